/*
 * Resolves the link's field names to the master's field objects and turns the master's events into
 * the detail's two notifications. Changes of activity or names rebuild the fields first and then
 * notify; record events only test the fields already resolved.
 */
#include "platform/db/MasterDataLink.h"

#include <algorithm>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldNames.h"

void TMasterDataLink::SetFieldNames(const std::string& names) {
  if (names == fieldNames_) return;
  fieldNames_ = names;
  rebuildAndNotify();
}

void TMasterDataLink::rebuildFields() {
  // Collected in a local list, because FieldByName may raise halfway through and fields_ must not
  // be left half filled.
  std::vector<TField*> fields;
  TDataSet* master = DataSet();
  if (Active() && master) {
    for (const std::string& name : SplitFieldNames(fieldNames_)) fields.push_back(&master->FieldByName(name));
  }
  fields_ = std::move(fields);
}

void TMasterDataLink::rebuildAndNotify() {
  try {
    rebuildFields();
  } catch (...) {
    // The old pointers may belong to fields that are gone, so none are kept after a failure.
    fields_.clear();
    throw;
  }
  if (!detailListens()) return;
  if (Active() && !fields_.empty()) {
    OnMasterChange(this);
  } else {
    OnMasterDisable(this);
  }
}

bool TMasterDataLink::detailListens() const { return !detail_ || (detail_->Active() && !detail_->IsDestroying()); }

bool TMasterDataLink::masterInSetKey() const {
  return DataSource() && DataSource()->State() == TDataSetState::dsSetKey;
}

void TMasterDataLink::ActiveChanged() { rebuildAndNotify(); }

// The master's fields may have been created anew; the restriction itself has not changed.
void TMasterDataLink::LayoutChanged() { rebuildFields(); }

void TMasterDataLink::CheckBrowseMode() {
  if (detail_ && detail_->Active()) detail_->SettlePendingEdit();
}

void TMasterDataLink::DataSetChanged() {
  if (!fields_.empty() && !masterInSetKey() && detailListens()) OnMasterChange(this);
}

void TMasterDataLink::RecordChanged(TField* field) {
  // A null field names no particular field, so there is nothing to look for among the link fields.
  if (!field || fields_.empty() || masterInSetKey() || !detailListens()) return;
  if (std::find(fields_.begin(), fields_.end(), field) != fields_.end()) OnMasterChange(this);
}
