/*
 * Connects a consumer to a data source and turns the dataset's state and events into calls of the
 * virtual handlers. State changes go through updateState, which derives the active and editing
 * flags and calls a handler only when a flag changes. Other events arrive in DataEvent, which
 * adjusts the link's first row before the handlers run, so that they read valid rows.
 */
#include "platform/db/DataLink.h"

#include <algorithm>
#include <string>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/RunFinally.h"
#include "platform/rtl/Exceptions.h"

// By now the derived part is gone, so handlers called while detaching are this class's own.
TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == dataSource_) return;
  if (dataSource_) dataSource_->removeDataLink(this);
  dataSource_ = source;
  if (dataSource_) dataSource_->addDataLink(this);
  updateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  readOnly_ = value;
  updateState();
}

void TDataLink::updateState() {
  TDataSetState state = dataSource_ ? dataSource_->State() : TDataSetState::dsInactive;
  bool active = state != TDataSetState::dsInactive;
  bool editing = active && !readOnly_ && IsEditState(state);
  // Editing ends before the link goes inactive and starts after it becomes active, so no handler
  // sees an inactive link that edits.
  if (!active) setEditing(false);
  setActive(active);
  setEditing(editing);
}

void TDataLink::setActive(bool value) {
  if (value == active_) return;
  active_ = value;
  if (value) {
    updateRange();
  } else {
    firstRecord_ = 0;
  }
  ActiveChanged();
}

void TDataLink::setEditing(bool value) {
  if (value == editing_) return;
  editing_ = value;
  EditingChanged();
}

// Keeps the link's rows inside the window and around the active record.
void TDataLink::updateRange() {
  TDataSet* dataSet = DataSet();
  if (!active_ || !dataSet) {
    firstRecord_ = 0;
    return;
  }
  int active = dataSet->ActiveRecord();
  // The lowest first row that still shows the active record: 5 for active record 7 and 3 rows. The
  // upper limit avoids blank rows where it can; with 8 records in the window it is 5 too, with 10
  // it is 7.
  int low = std::max(0, active - bufferCount_ + 1);
  int high = std::max(low, std::min(active, std::max(0, dataSet->WindowRecordCount() - bufferCount_)));
  firstRecord_ = std::clamp(firstRecord_, low, high);
}

void TDataLink::SetBufferCount(int count) {
  count = std::max(1, count);
  if (count == bufferCount_) return;
  bufferCount_ = count;
  TDataSet* dataSet = DataSet();
  if (!active_ || !dataSet) return;
  updateRange();
  // The dataset asks its links for their counts, so the new count is stored first. Resizing may
  // shift the window, hence the second updateRange.
  dataSet->updateBufferCount();
  updateRange();
}

int TDataLink::ActiveRecord() const {
  TDataSet* dataSet = DataSet();
  return active_ && dataSet ? dataSet->ActiveRecord() - firstRecord_ : 0;
}

void TDataLink::SetActiveRecord(int row) {
  if (row < 0 || row >= RecordCount()) {
    throw EListError("Row index out of range (" + std::to_string(row) + ")");
  }
  DataSet()->setLinkActiveRecord(firstRecord_ + row);
}

int TDataLink::RecordCount() const {
  TDataSet* dataSet = DataSet();
  if (!active_ || !dataSet) return 0;
  return std::max(0, std::min(dataSet->WindowRecordCount() - firstRecord_, bufferCount_));
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  return Editing();
}

void TDataLink::UpdateRecord() {
  // While set, field changes caused by UpdateData do not come back as RecordChanged to the control
  // being read.
  updating_ = true;
  RunFinally([this] { UpdateData(); }, [this] { updating_ = false; });
}

void TDataLink::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
      if (!updating_) RecordChanged(info.field);
      break;
    case TDataEvent::deDataSetChange:
      updateRange();
      DataSetChanged();
      break;
    case TDataEvent::deDataSetScroll: {
      int before = firstRecord_;
      // Follows the same records first; updateRange may then pull the rows back to the active one.
      // From row 2 with scroll 1, staying at 1 reports a distance of 0, while being pushed back to
      // 2 reports 1.
      firstRecord_ -= info.scroll;
      updateRange();
      DataSetScrolled(firstRecord_ - before + info.scroll);
      break;
    }
    case TDataEvent::deLayoutChange:
    case TDataEvent::deFieldListChange:
    case TDataEvent::dePropertyChange:
      updateRange();
      LayoutChanged();
      break;
    case TDataEvent::deUpdateRecord:
      UpdateRecord();
      break;
    case TDataEvent::deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case TDataEvent::deFocusControl:
      FocusControl(info.focusField);
      break;
    // Nothing to do here: updateState is what turns a state change into handler calls.
    case TDataEvent::deUpdateState:
      break;
  }
}
