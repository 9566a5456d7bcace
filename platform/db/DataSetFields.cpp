// TDataSet: its fields, default fields from the field definitions, binding, and the calculated
// and lookup fields.

#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldNames.h"
#include "platform/rtl/Strings.h"

namespace {

// Types whose binary forms are the same, so that a persistent field of one may stand for a
// definition of another (an integer field for an auto-increment column, a memo for a BLOB).
int typeFamily(TFieldType type) {
  switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
      return 1;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      return 2;
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
      return 3;
    default:
      // Any other type is a family of its own, so it matches only itself. Adding 100 keeps these
      // numbers clear of the shared families 1 to 3.
      return 100 + static_cast<int>(type);
  }
}

// Picks the types whose length comes from the column and not from the type; BindFieldObjects
// copies the definition's size into fields of these types.
bool takesDefinitionSize(TFieldType type) {
  return type == TFieldType::ftString || type == TFieldType::ftBytes || type == TFieldType::ftVarBytes ||
         typeFamily(type) == 3;
}

// For a composite key a single missing part is enough: the array (5, Null) counts as null, and
// calculateLookups then skips the search.
bool hasNull(const Variant& value) {
  if (!value.IsArray()) return value.IsEmptyOrNull();
  for (int32_t i = value.ArrayLowBound(); i <= value.ArrayHighBound(); ++i) {
    if (value.ArrayItem(i).IsEmptyOrNull()) return true;
  }
  return false;
}

}  // namespace

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* field = FindField(name);
  if (!field) DatabaseError(dberrors::FieldNotFound(name), this);
  return *field;
}

TField* TDataSet::FieldByNumber(int fieldNo) const {
  for (TField* field : fields_) {
    // The kind test matters because BindFieldObjects gives calculated and lookup fields the number
    // 0, which identifies none of them.
    if (field->FieldKind() == TFieldKind::fkData && field->FieldNo() == fieldNo) return field;
  }
  return nullptr;
}

Variant TDataSet::FieldValues(std::string_view names) const {
  std::vector<std::string> list = SplitFieldNames(names);
  if (list.size() == 1) return FieldByName(list[0]).AsVariant();
  std::vector<Variant> values;
  values.reserve(list.size());
  for (const std::string& name : list) values.push_back(FieldByName(name).AsVariant());
  return Variant::FromArray(std::move(values));
}

void TDataSet::SetFieldValues(std::string_view names, const Variant& values) {
  std::vector<std::string> list = SplitFieldNames(names);
  if (list.size() == 1 && !values.IsArray()) {
    FieldByName(list[0]).SetAsVariant(values);
    return;
  }
  // A single name with an array value also lands here and needs an array of exactly one element.
  // The count is checked before the first assignment, so a mismatch changes no field.
  if (!values.IsArray() || values.Array().Count() != static_cast<int32_t>(list.size())) {
    DatabaseError(dberrors::kKeyCountMismatch, this);
  }
  for (size_t i = 0; i < list.size(); ++i) {
    // Names count from 0 but the array may start elsewhere: with a low bound of 1, the first name
    // takes item 1.
    FieldByName(list[i]).SetAsVariant(values.ArrayItem(values.ArrayLowBound() + static_cast<int32_t>(i)));
  }
}

void TDataSet::GetFieldNames(TStrings& list) const {
  list.Clear();
  for (TField* field : fields_) list.Add(field->FieldName());
}

void TDataSet::addField(TField* field) { fields_.add(field); }

void TDataSet::removeField(TField* field) {
  fields_.remove(field);
  // The field has already left the list, so links that react to the event no longer find it. A
  // closed dataset sends nothing.
  if (!Active()) return;
  // Reached from a field's destructor: nothing may escape from here.
  try {
    DataEvent(TDataEvent::deFieldListChange);
  } catch (...) {
    ReportError(std::current_exception());
  }
}

// Cuts the tie from both sides without deleting the fields. The list is cleared directly, not
// through removeField, so no deFieldListChange is sent.
void TDataSet::detachFields() {
  for (TField* field : fields_) field->dataSet_ = nullptr;
  fields_.list_.clear();
}

void TDataSet::clearBlobModified() {
  for (TField* field : fields_) {
    if (field->IsBlob()) static_cast<TBlobField*>(field)->modified_ = false;
  }
}

// ---- Default fields and binding --------------------------------------------------------------

void TDataSet::CreateDefaultFields() {
  for (const auto& definition : fieldDefs_) {
    // A field that already exists under the definition's name is kept, so persistent fields take
    // precedence over default ones.
    if (!FindField(definition->Name())) definition->CreateField(this, *this);
  }
}

void TDataSet::DestroyDefaultFields() {
  if (!defaultFields_) return;
  // Iterates over a copy because deleting a field takes it out of fields_ through removeField,
  // which would invalidate the loop's iterators.
  std::vector<TField*> fields(fields_.begin(), fields_.end());
  for (TField* field : fields) {
    // Fields with another owner are left alone; their owner decides how long they live.
    if (field->Owner() == this) delete field;
  }
}

void TDataSet::BindFieldObjects() {
  calcFieldsSize_ = 0;
  for (TField* field : fields_) {
    if (field->FieldKind() == TFieldKind::fkData) {
      const TFieldDef* definition = fieldDefs_.Find(field->FieldName());
      if (!definition) DatabaseError(dberrors::FieldNotFound(field->FieldName()), this);
      // Families are compared, not exact types: an ftInteger field binds to an ftAutoInc
      // definition (both 1), while an ftString field on an ftInteger definition raises.
      if (typeFamily(definition->DataType()) != typeFamily(field->DataType())) {
        DatabaseError(dberrors::FieldTypeMismatch(field->FieldName(), FieldTypeName(field->DataType()),
                                                  FieldTypeName(definition->DataType())),
                      this);
      }
      field->fieldNo_ = definition->FieldNo();
      // A definition size of 0 leaves the field's own size in place.
      if (takesDefinitionSize(field->DataType()) && definition->Size() > 0) field->size_ = definition->Size();
      continue;
    }
    if (field->Lookup() && (!field->LookupDataSet() || field->KeyFields().empty() || field->LookupKeyFields().empty() ||
                            field->LookupResultField().empty())) {
      DatabaseError(dberrors::LookupInfoIncomplete(field->DisplayName()), this);
    }
    field->fieldNo_ = 0;
    field->offset_ = calcFieldsSize_;
    // One has-value byte precedes each value. Two fields with data sizes 4 and 8 get offsets 0 and
    // 5, and the area is 14 bytes long.
    calcFieldsSize_ += 1 + field->DataSize();
  }
}

void TDataSet::UnbindFieldObjects() {
  for (TField* field : fields_) {
    field->fieldNo_ = 0;
    // Dropping the cached list makes calculateLookups build a fresh one the next time it needs it.
    field->lookupList_.reset();
  }
}

// Computes the lookup fields of the calculation buffer. A lookup into this dataset itself is
// left null: answering it would move the cursor that is filling the buffer.
void TDataSet::calculateLookups() {
  for (TField* field : fields_) {
    TDataSet* source = field->LookupDataSet();
    if (!field->Lookup() || !source || source == this || !source->Active()) continue;
    Variant keys = FieldValues(field->KeyFields());
    if (hasNull(keys)) continue;
    Variant value;
    if (field->LookupCache()) {
      // The list is built at the first record that needs it and then serves the following ones, so
      // later changes in the lookup dataset stay unseen until it is refreshed or dropped.
      if (!field->lookupList_) field->RefreshLookupList();
      value = field->lookupList_->ValueOfKey(keys);
    } else {
      value = source->Lookup(field->LookupKeyFields(), keys, field->LookupResultField());
    }
    // When no record matches, nothing is written and the field stays as it was in the calculation
    // buffer.
    if (!value.IsEmptyOrNull()) field->SetAsVariant(value);
  }
}
