#pragma once
// TFieldDataLink: the link of a control that shows and edits one field (a picture control, a
// media player, an edit box). It finds its field by name whenever the dataset opens or its
// fields change (a name the dataset does not have leaves the link without a field), and calls
// three handlers:
//   OnDataChange     the field's value or the record changed, or the link became active: show it;
//   OnEditingChange  the link started or stopped editing;
//   OnUpdateData     the record is being posted and the control marked the link Modified: write
//                    the control's value into the field.
// A control that changes the value asks Edit() first (false: the dataset cannot be edited, the
// field or the link is read-only), then calls Modified().

#include <string>

#include "platform/classes/Event.h"
#include "platform/db/DataLink.h"

class TComponent;

class TFieldDataLink : public TDataLink {
public:
  TFieldDataLink() = default;

  // The control the link serves (for the program's reference; the link does not own it).
  TComponent* Control() const { return control_; }
  void SetControl(TComponent* control) { control_ = control; }
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(const std::string& name);
  TField* Field() const { return field_; }

  // A field that is there, not read-only, of a dataset that allows changes, on a link that is
  // not read-only.
  bool CanModify() const;
  bool Editing() const override { return fieldEditing_; }
  bool Edit();
  // The control changed the value; UpdateData will call OnUpdateData.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Shows the field's value again, dropping what the control changed.
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

private:
  void updateField();
  void setField(TField* field);

  TComponent* control_ = nullptr;
  std::string fieldName_;
  TField* field_ = nullptr;
  bool fieldEditing_ = false;
  bool modified_ = false;
};
