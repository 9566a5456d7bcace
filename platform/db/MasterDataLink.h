#pragma once
// TMasterDataLink: the link through which a detail dataset follows its master. It keeps the
// master's fields named in FieldNames (";"-separated; an unknown name raises the field error)
// and tells the detail:
//   OnMasterChange   the link became active or its field names changed, and it has fields; the
//                    master moved to another record or rebuilt its window; a link field changed
//                    (outside the master's set-key state);
//   OnMasterDisable  the link became inactive, or has no fields.
// When the master settles a pending edit (CheckBrowseMode), the detail settles its own. Nothing
// is told while the detail is closed or being destroyed.

#include <string>
#include <vector>

#include "platform/classes/Event.h"
#include "platform/db/DataLink.h"

class TDataSet;

class TMasterDataLink : public TDataLink {
public:
  // `detail` may be null for a consumer that is not a dataset; it is then always told.
  explicit TMasterDataLink(TDataSet* detail) : detail_(detail) {}

  TDataSet* DetailDataSet() const { return detail_; }
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(const std::string& names);
  // The master's link fields, in the order of FieldNames; empty while inactive.
  const std::vector<TField*>& Fields() const { return fields_; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void DataSetChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;

private:
  void rebuildFields();
  void rebuildAndNotify();
  bool detailListens() const;
  bool masterInSetKey() const;

  TDataSet* detail_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};
