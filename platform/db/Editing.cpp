// TDataSet: the edit, insert, post, cancel and delete sequences and their error events.

#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"

// Runs a hook on the active record under an error event. The event sees only the framework's
// own errors (EDatabaseError); a dataset that raises other kinds offers them to the event itself.
// Returns false when the handler chose to abort.
bool TDataSet::checkOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError) {
  for (;;) {
    try {
      SyncCursor();
      (this->*operation)();
      return true;
    } catch (EDatabaseError& error) {
      TDataAction action = TDataAction::daFail;
      onError(this, error, action);
      if (action == TDataAction::daFail) throw;
      if (action == TDataAction::daAbort) return false;
    }
  }
}

void TDataSet::checkEditState() const {
  if (!IsEditState(state_)) DatabaseError(dberrors::kNotEditing, this);
}

void TDataSet::SettlePendingEdit() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode);
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  UpdateRecord();
  if (modified_) {
    Post();
  } else {
    Cancel();
  }
}

void TDataSet::UpdateRecord() {
  CheckActive();
  checkEditState();
  DataEvent(TDataEvent::deUpdateRecord);
}

void TDataSet::Edit() {
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  CheckActive();
  if (IsEmptyTable()) {
    Insert();
    return;
  }
  SettlePendingEdit();
  if (!CanModify()) DatabaseError(dberrors::kDataSetReadOnly, this);
  BeforeEdit(this);
  if (!checkOperation(&TDataSet::BeginEdit, OnEditError)) return;
  setState(TDataSetState::dsEdit);
  DataEvent(TDataEvent::deRecordChange);
  AfterEdit(this);
}

// ---- Insert and append ------------------------------------------------------------------------

void TDataSet::beginInsertAppend() {
  SettlePendingEdit();
  if (!CanModify()) DatabaseError(dberrors::kDataSetReadOnly, this);
  BeforeInsert(this);
  BeforeScrollEvent();
}

void TDataSet::initRecord(TRecordBuffer buffer) {
  BlankRecordBuffer(buffer);
  ClearCalculatedArea(buffer);
  WriteBookmarkFlag(buffer, TBookmarkFlag::bfInserted);
}

void TDataSet::endInsertAppend() {
  setState(TDataSetState::dsInsert);
  try {
    PrepareNewRecord();
    RunCalculations(CurrentBuffer());
  } catch (...) {
    SyncCursor();
    DiscardEdit();
    setState(TDataSetState::dsBrowse);
    ResyncBuffers({});
    throw;
  }
  modified_ = false;
  DataEvent(TDataEvent::deDataSetChange);
  AfterInsert(this);
  AfterScrollEvent();
}

// The new record takes the active record's place, pushing it down. The cursor is put on the
// active record first and the new buffer carries that record's bookmark, so that a dataset can
// find its place again when the insert is cancelled.
void TDataSet::Insert() {
  beginInsertAppend();
  TBookmark previous = GetBookmark();
  SyncCursor();
  moveBuffer(recordCount_, activeRecord_);
  TRecordBuffer buffer = CurrentBuffer();
  initRecord(buffer);
  if (recordCount_ == 0) {
    WriteBookmarkFlag(buffer, TBookmarkFlag::bfBOF);
  } else if (!previous.empty()) {
    CopyBookmarkIn(buffer, previous.data());
  }
  if (recordCount_ < bufferCount_) ++recordCount_;
  endInsertAppend();
}

// The window is rebuilt from the end: the new record after the last one, the last records
// before it.
void TDataSet::Append() {
  beginInsertAppend();
  ResetBufferWindow();
  TRecordBuffer buffer = buffers_[0];
  initRecord(buffer);
  WriteBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
  recordCount_ = 1;
  bof_ = false;
  getPriorRecords();
  endInsertAppend();
}

void TDataSet::InsertRecord(const std::vector<Variant>& values) { insertRecordWithValues(values, false); }

void TDataSet::AppendRecord(const std::vector<Variant>& values) { insertRecordWithValues(values, true); }

void TDataSet::insertRecordWithValues(const std::vector<Variant>& values, bool append) {
  beginInsertAppend();
  TBookmark previous = GetBookmark();
  if (!append) SyncCursor();
  DisableControls();
  RunFinally(
      [&] {
        moveBuffer(recordCount_, activeRecord_);
        TRecordBuffer buffer = CurrentBuffer();
        try {
          initRecord(buffer);
          if (!append && !previous.empty()) CopyBookmarkIn(buffer, previous.data());
          TDataSetState saved = EnterTempState(TDataSetState::dsInsert);
          RunFinally(
              [&] {
                size_t count = std::min(values.size(), static_cast<size_t>(fields_.Count()));
                for (size_t i = 0; i < count; ++i) {
                  if (!values[i].IsEmpty()) fields_[static_cast<int>(i)]->SetAsVariant(values[i]);
                }
                BeforePost(this);
                checkRequiredFields();
                StoreNewRecord(buffer, append);
              },
              [&] {
                LeaveTempState(saved);
                modified_ = false;
              });
        } catch (...) {
          moveBuffer(activeRecord_, recordCount_);
          throw;
        }
        ResyncBuffers({});
      },
      [this] { EnableControls(); });
  AfterPost(this);
}

// ---- Post, cancel, delete ---------------------------------------------------------------------

void TDataSet::checkRequiredFields() {
  for (TField* field : fields_) {
    // BLOB values may live outside the record buffer until read, so their null test is not
    // meaningful here; the dataset's own store checks them.
    if (!field->Required() || field->ReadOnly() || field->FieldKind() != TFieldKind::fkData || field->IsBlob()) {
      continue;
    }
    if (field->IsNull()) {
      field->FocusControl();
      DatabaseError(dberrors::FieldRequired(field->DisplayName()), this);
    }
  }
}

void TDataSet::CommitRecord() {
  UpdateRecord();
  DataEvent(TDataEvent::deCheckBrowseMode);
  BeforePost(this);
  checkRequiredFields();
  if (!checkOperation(&TDataSet::WriteRecord, OnPostError)) return;
  setState(TDataSetState::dsBrowse);
  ResyncBuffers({});
  AfterPost(this);
}

void TDataSet::Cancel() {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  DataEvent(TDataEvent::deCheckBrowseMode);
  BeforeCancel(this);
  bool inserting = state_ == TDataSetState::dsInsert;
  if (inserting) BeforeScrollEvent();
  SyncCursor();
  DiscardEdit();
  setState(TDataSetState::dsBrowse);
  ResyncBuffers({});
  AfterCancel(this);
  if (inserting) AfterScrollEvent();
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  if (IsEmptyTable()) DatabaseError(dberrors::kDataSetEmpty, this);
  if (!CanModify()) DatabaseError(dberrors::kDataSetReadOnly, this);
  DataEvent(TDataEvent::deCheckBrowseMode);
  BeforeDelete(this);
  BeforeScrollEvent();
  if (!checkOperation(&TDataSet::RemoveCurrentRecord, OnDeleteError)) return;
  setState(TDataSetState::dsBrowse);
  ResyncBuffers({});
  AfterDelete(this);
  AfterScrollEvent();
}

void TDataSet::Refresh() {
  SettlePendingEdit();
  SyncCursor();
  RefreshRecords();
}

void TDataSet::ClearFields() {
  CheckActive();
  checkEditState();
  for (TField* field : fields_) {
    if (field->FieldKind() == TFieldKind::fkData && !field->ReadOnly()) field->Clear();
  }
}
