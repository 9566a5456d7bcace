/*
 * Implements the part of a dataset column that does not depend on its type. The field holds no
 * value of its own: GetData and SetData pass the binary form through the owning dataset, and the
 * typed accessors raise an access error unless a subclass overrides them. Changes to a field's
 * identity or lookup source require a closed dataset, while presentation changes are allowed at
 * any time and announced to an open one. Two mechanisms redirect reads for a moment: Validate
 * makes GetData answer from the buffer about to be written, and valueInState switches the
 * dataset's state around a read.
 */
#include "platform/db/Field.h"

#include <cstring>

#include "platform/classes/Identifiers.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/RunFinally.h"

void TField::DeclarePublished(TPublished<TField>& p) {
  p.Property("DefaultExpression", &TField::DefaultExpression, &TField::SetDefaultExpression);
  // Reads the raw member, not DisplayLabel(), which would give the field name when no label was
  // set.
  p.Property(
      "DisplayLabel", [](const TField& f) { return f.displayLabel_; }, &TField::SetDisplayLabel);
  p.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth).Stored(&TField::isDisplayWidthStored);
  p.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind).Default(TFieldKind::fkData);
  p.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  p.Property("KeyFields", &TField::KeyFields, &TField::SetKeyFields);
  p.Property("LookupCache", &TField::LookupCache, &TField::SetLookupCache).Default(false);
  p.Property("LookupDataSet", &TField::LookupDataSet, &TField::SetLookupDataSet);
  p.Property("LookupKeyFields", &TField::LookupKeyFields, &TField::SetLookupKeyFields);
  p.Property("LookupResultField", &TField::LookupResultField, &TField::SetLookupResultField);
  p.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly).Default(false);
  p.Property("Required", &TField::Required, &TField::SetRequired).Default(false);
  p.Property("Visible", &TField::Visible, &TField::SetVisible).Default(true);
  p.Property("OnChange", &TField::OnChange);
  p.Property("OnGetText", &TField::OnGetText);
  p.Property("OnSetText", &TField::OnSetText);
  p.Property("OnValidate", &TField::OnValidate);
}

TField::TField(TComponent* owner) : TComponent(owner) {}

TField::TField(TComponent* owner, TFieldType dataType, int size)
    : TComponent(owner), dataType_(dataType), size_(size) {}

TField::~TField() {
  if (dataSet_) dataSet_->removeField(this);
}

// ---- Identity ---------------------------------------------------------------------------------

void TField::checkInactive() const {
  if (dataSet_ && dataSet_->Active()) DatabaseError(dberrors::kDataSetOpen, dataSet_);
}

// Null takes the field out of its dataset. Both datasets must be closed, and the name must be free
// in the new one. All checks come before removeField, so a refused move leaves the field where it
// was.
void TField::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  checkInactive();
  if (dataSet) {
    dataSet->CheckInactive();
    if (!fieldName_.empty() && dataSet->FindField(fieldName_)) {
      DatabaseError(dberrors::FieldNameDuplicate(fieldName_), dataSet);
    }
  }
  if (dataSet_) dataSet_->removeField(this);
  dataSet_ = dataSet;
  if (dataSet_) dataSet_->addField(this);
}

void TField::SetFieldName(const std::string& name) {
  if (name == fieldName_) return;
  checkInactive();
  if (dataSet_ && !name.empty()) {
    TField* other = dataSet_->FindField(name);
    // Finding this field itself under the new name is not a clash.
    if (other && other != this) DatabaseError(dberrors::FieldNameDuplicate(name), dataSet_);
  }
  fieldName_ = name;
}

void TField::SetFieldKind(TFieldKind kind) {
  if (kind == fieldKind_) return;
  checkInactive();
  fieldKind_ = kind;
}

void TField::SetSize(int size) { setSizeChecked(size); }

void TField::setSizeChecked(int size) {
  // An unchanged size returns before the check, so setting it again does not fail on an open
  // dataset.
  if (size == size_) return;
  checkInactive();
  if (size < 0) DatabaseError(dberrors::FieldInvalidValue(std::to_string(size), DisplayName()), dataSet_);
  size_ = size;
}

int TField::Index() const { return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1; }

void TField::SetIndex(int index) {
  if (!dataSet_) return;
  // Unlike the identity setters, this has no closed-dataset check: fields may be reordered while
  // records are shown, and the layout event reports it.
  dataSet_->fields_.move(this, index);
  propertyChanged(true);
}

void TField::propertyChanged(bool layoutAffected) {
  if (!dataSet_ || !dataSet_->Active()) return;
  dataSet_->DataEvent(layoutAffected ? TDataEvent::deLayoutChange : TDataEvent::dePropertyChange);
}

void TField::SetDisplayLabel(const std::string& label) {
  // A label equal to the field name is kept as "", so it follows a later rename: with name "Qty",
  // setting label "Qty" stores "", and after renaming to "Count" the label reads "Count".
  std::string stored = label == fieldName_ ? std::string() : label;
  if (stored == displayLabel_) return;
  displayLabel_ = stored;
  propertyChanged(false);
}

// A negative width returns the field to DefaultWidth and keeps the property out of stored forms.
void TField::SetDisplayWidth(int width) {
  if (width == displayWidth_) return;
  displayWidth_ = width;
  propertyChanged(true);
}

void TField::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  propertyChanged(true);
}

bool TField::CanModify() const {
  // Only fkCalculated is ruled out by kind; lookup and internally calculated fields get the
  // dataset's own answer.
  if (readOnly_ || !dataSet_ || fieldKind_ == TFieldKind::fkCalculated) return false;
  return dataSet_->CanModify();
}

TComponent* TField::GetParentComponent() const { return dataSet_; }

void TField::SetParentComponent(TComponent* parent) {
  TDataSet* dataSet = dynamic_cast<TDataSet*>(parent);
  // The cast gives null both for a null parent, which detaches the field, and for a parent of the
  // wrong class, which is an error; testing parent tells them apart.
  if (parent && !dataSet) {
    throw EComponentError("A field can only be placed in a dataset, not in " + parent->ClassName());
  }
  SetDataSet(dataSet);
}

void TField::ComponentNotice(TComponent* component, TOperation operation) {
  TComponent::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == lookupDataSet_) {
    // The pointer is cleared directly, since SetLookupDataSet would raise an error if this field's
    // dataset were open. The cached list goes with its source.
    lookupDataSet_ = nullptr;
    lookupList_.reset();
  }
}

// ---- Lookup fields ----------------------------------------------------------------------------

void TField::SetLookupDataSet(TDataSet* dataSet) {
  if (dataSet == lookupDataSet_) return;
  checkInactive();
  if (lookupDataSet_) lookupDataSet_->RemoveFreeNotification(this);
  lookupDataSet_ = dataSet;
  // Needed so that ComponentNotice hears of the dataset's removal and no dangling pointer stays
  // behind.
  if (lookupDataSet_) lookupDataSet_->FreeNotification(this);
  lookupList_.reset();
}

void TField::SetLookupCache(bool value) {
  lookupCache_ = value;
  // The list is dropped even when the value is unchanged, and is not rebuilt here;
  // RefreshLookupList does that.
  lookupList_.reset();
}

// Reads every record of the lookup dataset once, keeping its place and its controls still.
void TField::RefreshLookupList() {
  // Filled aside and installed at the end, so an exception while reading leaves the old list in
  // place. A missing or closed source gives an empty list, not a null one.
  auto list = std::make_unique<TLookupList>();
  TDataSet* source = lookupDataSet_;
  if (source && source->Active()) {
    source->DisableControls();
    RunFinally(
        [&] {
          TBookmark place = source->GetBookmark();
          for (source->First(); !source->Eof(); source->Next()) {
            list->Add(source->FieldValues(lookupKeyFields_), source->FieldValues(lookupResultField_));
          }
          if (!place.empty() && source->BookmarkValid(place)) source->GotoBookmark(place);
        },
        [&] { source->EnableControls(); });
  }
  lookupList_ = std::move(list);
}

// ---- Value ------------------------------------------------------------------------------------

bool TField::GetData(void* buffer) const {
  if (!dataSet_) DatabaseError(dberrors::FieldHasNoDataSet(fieldName_));
  // While OnValidate runs, the field's value is the pending one. A null validateBuffer_ means the
  // field is about to be cleared, so IsNull is then true. The caller's buffer, when given, must
  // have room for DataSize() bytes.
  if (validating_) {
    if (buffer && validateBuffer_) std::memcpy(buffer, validateBuffer_, static_cast<size_t>(DataSize()));
    return validateBuffer_ != nullptr;
  }
  return dataSet_->ReadFieldValue(const_cast<TField*>(this), buffer);
}

void TField::SetData(const void* buffer) {
  if (!dataSet_) DatabaseError(dberrors::FieldHasNoDataSet(fieldName_));
  TDataSetState state = dataSet_->State();
  bool writable = false;
  // The field kind decides which dataset states accept a write. For example, a lookup field can be
  // written in dsCalcFields but not in dsEdit, and dsNewValue admits data fields only.
  switch (fieldKind_) {
    case TFieldKind::fkData:
      writable = IsEditState(state) || state == TDataSetState::dsNewValue;
      break;
    case TFieldKind::fkInternalCalc:
      writable = IsEditState(state) || state == TDataSetState::dsCalcFields;
      break;
    case TFieldKind::fkCalculated:
    case TFieldKind::fkLookup:
      writable = state == TDataSetState::dsCalcFields;
      break;
  }
  if (!writable) {
    // In an edit state the obstacle is the field's kind, so the error names the field; otherwise
    // the obstacle is the dataset's state.
    if (fieldKind_ != TFieldKind::fkData && IsEditState(state)) {
      DatabaseError(dberrors::FieldReadOnly(DisplayName()), dataSet_);
    }
    DatabaseError(dberrors::kNotEditing, dataSet_);
  }
  dataSet_->WriteFieldValue(this, buffer);
}

std::string TField::AsString() const { accessError("String"); }
void TField::SetAsString(const std::string&) { accessError("String"); }
int32_t TField::AsInteger() const { accessError("Integer"); }
void TField::SetAsInteger(int32_t) { accessError("Integer"); }
double TField::AsFloat() const { accessError("Float"); }
void TField::SetAsFloat(double) { accessError("Float"); }
// Currency goes through the float accessors, so a type that overrides only those supports both;
// for other types the error names "Float".
Currency TField::AsCurrency() const { return Currency::FromDouble(AsFloat()); }
void TField::SetAsCurrency(Currency value) { SetAsFloat(value.ToDouble()); }
bool TField::AsBoolean() const { accessError("Boolean"); }
void TField::SetAsBoolean(bool) { accessError("Boolean"); }
TDateTime TField::AsDateTime() const { accessError("DateTime"); }
void TField::SetAsDateTime(TDateTime) { accessError("DateTime"); }
Variant TField::AsVariant() const { accessError("Variant"); }
void TField::SetAsVariant(const Variant&) { accessError("Variant"); }

void TField::accessError(std::string_view typeName) const {
  DatabaseError(dberrors::FieldAccess(DisplayName(), typeName), dataSet_);
}

void TField::invalidValue(const std::string& text) const {
  DatabaseError(dberrors::FieldInvalidValue(text, DisplayName()), dataSet_);
}

bool TField::setNullVariant(const Variant& value) {
  // True tells the calling setter that the value has been dealt with and no conversion should
  // follow.
  if (!value.IsEmptyOrNull()) return false;
  Clear();
  return true;
}

Variant TField::valueInState(TDataSetState state) const {
  if (!dataSet_) DatabaseError(dberrors::FieldHasNoDataSet(fieldName_));
  TDataSetState previous = dataSet_->EnterTempState(state);
  Variant value;
  // The state must be restored even when AsVariant throws, or the dataset would stay in the
  // temporary state.
  RunFinally([&] { value = AsVariant(); }, [&] { dataSet_->LeaveTempState(previous); });
  return value;
}

void TField::GetText(std::string& text, bool) const { text = AsString(); }

std::string TField::textOf(bool displayText) const {
  std::string text;
  if (OnGetText) {
    // The handler replaces GetText and starts with an empty text, so one that assigns nothing
    // shows nothing.
    OnGetText(const_cast<TField*>(this), text, displayText);
  } else {
    GetText(text, displayText);
  }
  return text;
}

void TField::SetText(const std::string& text) {
  if (OnSetText) {
    // The handler takes over completely: SetAsString is not called, so storing a value is up to
    // the handler.
    OnSetText(this, text);
  } else {
    SetAsString(text);
  }
}

void TField::Validate(const void* buffer) {
  if (!OnValidate) return;
  // A flag separate from the pointer is needed because a null buffer is itself a valid pending
  // value. Both are reset afterwards, even if the handler throws, as the buffer is only borrowed
  // for this call.
  validating_ = true;
  validateBuffer_ = buffer;
  RunFinally([&] { OnValidate(this); },
             [&] {
               validating_ = false;
               validateBuffer_ = nullptr;
             });
}

void TField::FocusControl() {
  if (!dataSet_ || !dataSet_->Active()) return;
  TField* field = this;
  // The event carries the address of a local variable, so listeners must not keep it after
  // DataEvent returns.
  dataSet_->DataEvent(TDataEvent::deFocusControl, {.focusField = &field});
}

// ---- Lookup list ------------------------------------------------------------------------------

namespace {

// Keys from two datasets may be of different variant types for the same value (a 16-bit and a
// 32-bit integer, an integer and a real): numbers compare as numbers, arrays element by element.
bool sameValue(const Variant& a, const Variant& b) {
  if (a.IsArray() || b.IsArray()) {
    // An array never equals a single value, not even an array of one element holding that value.
    if (!a.IsArray() || !b.IsArray() || a.Array().Count() != b.Array().Count()) return false;
    for (int32_t i = 0; i < a.Array().Count(); ++i) {
      // Positions count from each array's own low bound: with bounds 0 and 1, the first step
      // compares a[0] with b[1].
      if (!sameValue(a.ArrayItem(a.ArrayLowBound() + i), b.ArrayItem(b.ArrayLowBound() + i))) return false;
    }
    return true;
  }
  // Empty and Null count as the same value, so a null key matches an entry whose key is null.
  if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return a.IsEmptyOrNull() && b.IsEmptyOrNull();
  if (a.IsNumeric() && b.IsNumeric()) return a.AsDouble() == b.AsDouble();
  if (a.Type() == b.Type()) return a == b;
  // Different types that are not both numeric are compared as text; a value with no text form
  // counts as different instead of ending the search with an error.
  try {
    return a.AsString() == b.AsString();
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

void TLookupList::Add(const Variant& key, const Variant& value) { entries_.emplace_back(key, value); }

// Scans in the order of adding, so among duplicate keys the earliest record of the lookup dataset
// wins. A Null result may also be the stored value of a matching entry.
Variant TLookupList::ValueOfKey(const Variant& key) const {
  for (const auto& [entryKey, value] : entries_) {
    if (sameValue(entryKey, key)) return value;
  }
  return Variant::Null();
}
