/*
 * Ties a control to one named field: the field is looked up again when the name, active state or
 * layout changes, and the control learns of editing, data and update requests through events.
 */
#include "platform/db/FieldDataLink.h"

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

void TFieldDataLink::SetFieldName(const std::string& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  updateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return fieldEditing_;
}

void TFieldDataLink::ActiveChanged() {
  updateField();
  OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
  bool editing = TDataLink::Editing() && CanModify();
  if (editing == fieldEditing_) return;
  fieldEditing_ = editing;
  OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged() { updateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  if (field && field != field_) return;
  OnDataChange(this);
  // Cleared after the event, so changes the handler makes to the control do not count as user
  // input.
  modified_ = false;
}

void TFieldDataLink::UpdateData() {
  if (!modified_) return;
  if (field_) OnUpdateData(this);
  modified_ = false;
}

void TFieldDataLink::updateField() {
  TDataSet* dataSet = DataSet();
  setField(Active() && dataSet && !fieldName_.empty() ? dataSet->FindField(fieldName_) : nullptr);
}

void TFieldDataLink::setField(TField* field) {
  if (field == field_) return;
  field_ = field;
  // Comes first, so that OnDataChange handlers find the editing state already settled for the new
  // field.
  EditingChanged();
  RecordChanged(nullptr);
}
