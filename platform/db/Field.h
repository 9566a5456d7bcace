#pragma once
// TField: one column of a dataset's current record, with conversions between its value and
// texts, numbers, dates and variants.
//
// A field reads and writes its value through its dataset (ReadFieldValue / WriteFieldValue) in
// the binary form of its type (DataTypes.h); the subclasses (ValueFields.h, DateTimeFields.h,
// BinaryFields.h) add the conversions of their types. Reading a null value gives 0, "" or false;
// a conversion the type does not have raises "Cannot access field ... as type ...".
//
// Writing requires the dataset to be in edit or insert state (or, for calculated and lookup
// fields, calculating); otherwise it raises "Dataset not in edit or insert mode". ReadOnly is
// a statement for data-aware controls and for the dataset: controls do not edit such a field
// (CanModify), and the dataset decides what a write to it does.
//
// Fields are components: default fields belong to their dataset; persistent fields, created by
// a program or a stored form, belong to their owner and join a dataset through SetDataSet (in a
// stored form, by being nested in it). Their published properties are stored in forms.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/db/DataTypes.h"
#include "platform/rtl/NumberFormat.h"
#include "platform/rtl/Variant.h"

class TDataSet;
class TField;
class TLookupList;

using TFieldNotifyEvent = TEvent<TField*>;
// (Sender, Text, DisplayText): fills Text; DisplayText is true for showing, false for editing.
using TFieldGetTextEvent = TEvent<TField*, std::string&, bool>;
using TFieldSetTextEvent = TEvent<TField*, const std::string&>;

class TField : public TComponent {
  ZEDA_CLASS(TField, TComponent)

public:
  explicit TField(TComponent* owner);
  ~TField() override;

  // ---- Identity ---------------------------------------------------------------------------
  TDataSet* DataSet() const { return dataSet_; }
  // Joins a dataset's field list (leaving the previous one); refused while either is open.
  void SetDataSet(TDataSet* dataSet);
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);  // refused while the dataset is open
  TFieldType DataType() const { return dataType_; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind kind);
  bool Calculated() const { return fieldKind_ == TFieldKind::fkCalculated; }
  bool Lookup() const { return fieldKind_ == TFieldKind::fkLookup; }
  // The 1-based position of a data field's definition; 0 before binding and for other kinds.
  int FieldNo() const { return fieldNo_; }
  int Size() const { return size_; }
  virtual void SetSize(int size);
  // The number of bytes of the binary form (0 for BLOB fields).
  virtual int DataSize() const { return 0; }
  // For calculated and lookup fields: where the field's has-value byte lies in the calculation
  // area of a record buffer; the binary form follows it.
  int Offset() const { return offset_; }
  // The position in the dataset's field list.
  int Index() const;
  void SetIndex(int index);
  virtual bool IsBlob() const { return false; }

  // ---- Presentation -------------------------------------------------------------------------
  // The label controls show; the field name when none was set.
  std::string DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const std::string& label);
  std::string DisplayName() const { return DisplayLabel(); }
  // In characters; the type's natural width when none was set.
  int DisplayWidth() const { return displayWidth_ >= 0 ? displayWidth_ : DefaultWidth(); }
  void SetDisplayWidth(int width);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  // A value (as SQL text) that a dataset gives the field in a new record.
  const std::string& DefaultExpression() const { return defaultExpression_; }
  void SetDefaultExpression(const std::string& text) { defaultExpression_ = text; }
  // Whether a control may change the value now: a data or lookup field that is not read-only,
  // of a dataset that allows changes.
  bool CanModify() const;

  // ---- Lookup fields ------------------------------------------------------------------------
  // The value is LookupResultField of the record of LookupDataSet whose LookupKeyFields equal
  // this dataset's KeyFields (";"-separated lists of equal length).
  TDataSet* LookupDataSet() const { return lookupDataSet_; }
  void SetLookupDataSet(TDataSet* dataSet);
  const std::string& KeyFields() const { return keyFields_; }
  void SetKeyFields(const std::string& names) { keyFields_ = names; }
  const std::string& LookupKeyFields() const { return lookupKeyFields_; }
  void SetLookupKeyFields(const std::string& names) { lookupKeyFields_ = names; }
  const std::string& LookupResultField() const { return lookupResultField_; }
  void SetLookupResultField(const std::string& name) { lookupResultField_ = name; }
  // With a cache, the lookup dataset is read once (RefreshLookupList) and lookups are answered
  // from memory.
  bool LookupCache() const { return lookupCache_; }
  void SetLookupCache(bool value);
  void RefreshLookupList();
  const TLookupList* LookupList() const { return lookupList_.get(); }

  // ---- Value ------------------------------------------------------------------------------
  // The binary form through the dataset; true when the field has a value.
  bool GetData(void* buffer) const;
  // Writes the binary form (null clears the value).
  void SetData(const void* buffer);
  bool IsNull() const { return !GetData(nullptr); }
  virtual void Clear() { SetData(nullptr); }

  virtual std::string AsString() const;
  virtual void SetAsString(const std::string& value);
  virtual int32_t AsInteger() const;
  virtual void SetAsInteger(int32_t value);
  virtual double AsFloat() const;
  virtual void SetAsFloat(double value);
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency value);
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool value);
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime value);
  // Null for a null value.
  virtual Variant AsVariant() const;
  virtual void SetAsVariant(const Variant& value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& value) { SetAsVariant(value); }

  // The value as the record held it when editing began, and as it is now.
  Variant OldValue() const { return valueInState(TDataSetState::dsOldValue); }
  Variant NewValue() const { return valueInState(TDataSetState::dsNewValue); }
  Variant CurValue() const { return valueInState(TDataSetState::dsCurValue); }

  // Texts through OnGetText / OnSetText when assigned.
  std::string Text() const { return textOf(false); }
  void SetText(const std::string& text);
  std::string DisplayText() const { return textOf(true); }

  // Runs OnValidate with `buffer` (the binary form about to be written) as the field's value.
  // Datasets call it from WriteFieldValue.
  void Validate(const void* buffer);
  // Fires OnChange (the dataset does, on a field change).
  void Change() { OnChange(this); }
  // Asks the control that shows this field to take the focus.
  void FocusControl();

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;

  // ---- Component model ------------------------------------------------------------------
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

protected:
  TField(TComponent* owner, TFieldType dataType, int size);
  void ComponentNotice(TComponent* component, TOperation operation) override;

  // The text shown (displayText) or edited. Default: AsString.
  virtual void GetText(std::string& text, bool displayText) const;
  virtual int DefaultWidth() const { return 10; }
  // Size changes of subclasses (strings, bytes) go through this guarded setter.
  void setSizeChecked(int size);
  [[noreturn]] void accessError(std::string_view typeName) const;
  [[noreturn]] void invalidValue(const std::string& text) const;
  // Null/Empty clear the field; other values go through the typed setters.
  bool setNullVariant(const Variant& value);
  void propertyChanged(bool layoutAffected);

private:
  friend class TDataSet;
  static void DeclarePublished(TPublished<TField>& p);

  Variant valueInState(TDataSetState state) const;
  std::string textOf(bool displayText) const;
  bool isDisplayWidthStored() const { return displayWidth_ >= 0; }
  void checkInactive() const;

  TDataSet* dataSet_ = nullptr;
  std::string fieldName_;
  TFieldType dataType_ = TFieldType::ftUnknown;
  TFieldKind fieldKind_ = TFieldKind::fkData;
  int size_ = 0;
  int fieldNo_ = 0;
  int offset_ = 0;
  std::string displayLabel_;
  int displayWidth_ = -1;
  bool visible_ = true;
  bool readOnly_ = false;
  bool required_ = false;
  std::string defaultExpression_;
  TDataSet* lookupDataSet_ = nullptr;
  std::string keyFields_;
  std::string lookupKeyFields_;
  std::string lookupResultField_;
  bool lookupCache_ = false;
  std::unique_ptr<TLookupList> lookupList_;
  // During OnValidate: the value about to be written.
  const void* validateBuffer_ = nullptr;
  bool validating_ = false;
};

// The remembered results of a lookup field with LookupCache: key values to result values.
class TLookupList {
public:
  void Add(const Variant& key, const Variant& value);
  void Clear() { entries_.clear(); }
  // The value of the first entry whose key equals `key`, or Null.
  Variant ValueOfKey(const Variant& key) const;
  int Count() const { return static_cast<int>(entries_.size()); }

private:
  std::vector<std::pair<Variant, Variant>> entries_;
};
