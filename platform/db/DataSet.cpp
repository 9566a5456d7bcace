// TDataSet: opening and closing, states, data events, temporary states, filtering properties
// and the defaults of the optional hooks.

#include "platform/db/DataSet.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "platform/classes/ExceptionHandler.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"

void TDataSet::DeclarePublished(TPublished<TDataSet>& p) {
  p.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  p.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered).Default(false);
  p.Property("OnFilterRecord", &TDataSet::OnFilterRecord, &TDataSet::SetOnFilterRecord);
  p.Property("BeforeOpen", &TDataSet::BeforeOpen);
  p.Property("AfterOpen", &TDataSet::AfterOpen);
  p.Property("BeforeClose", &TDataSet::BeforeClose);
  p.Property("AfterClose", &TDataSet::AfterClose);
  p.Property("BeforeInsert", &TDataSet::BeforeInsert);
  p.Property("AfterInsert", &TDataSet::AfterInsert);
  p.Property("BeforeEdit", &TDataSet::BeforeEdit);
  p.Property("AfterEdit", &TDataSet::AfterEdit);
  p.Property("BeforePost", &TDataSet::BeforePost);
  p.Property("AfterPost", &TDataSet::AfterPost);
  p.Property("BeforeCancel", &TDataSet::BeforeCancel);
  p.Property("AfterCancel", &TDataSet::AfterCancel);
  p.Property("BeforeDelete", &TDataSet::BeforeDelete);
  p.Property("AfterDelete", &TDataSet::AfterDelete);
  p.Property("BeforeScroll", &TDataSet::BeforeScroll);
  p.Property("AfterScroll", &TDataSet::AfterScroll);
  p.Property("OnCalcFields", &TDataSet::OnCalcFields);
  p.Property("OnDeleteError", &TDataSet::OnDeleteError);
  p.Property("OnEditError", &TDataSet::OnEditError);
  p.Property("OnNewRecord", &TDataSet::OnNewRecord);
  p.Property("OnPostError", &TDataSet::OnPostError);
  p.Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields).Default(true);
  // While the component is being read, this setter only notes the value, so the dataset does not
  // open before its other properties are loaded.
  p.Property("Active", &TDataSet::Active, &TDataSet::SetActive).Default(false);
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// The hooks are gone by now, so a dataset class closes itself in its own destructor (one that
// does not leaks its buffers). What is left to do here is to let go of the data sources and
// fields that point at this dataset.
TDataSet::~TDataSet() {
  Destroying();
  // Assigned directly rather than through setState, so no event goes out from a half-destroyed
  // object.
  state_ = TDataSetState::dsInactive;
  while (!dataSources_.empty()) dataSources_.back()->SetDataSet(nullptr);
  detachFields();
}

// ---- Opening and closing ----------------------------------------------------------------------

void TDataSet::SetActive(bool value) {
  if (ComponentState().Contains(TComponentStateItem::csReading)) {
    // FinishLoading acts on this once loading is done.
    streamedActive_ = value;
    return;
  }
  // An open runs the dataset's own code, which may reach this dataset again (a detail opening its
  // master, which opens its details): that dataset is already on its way.
  if (value == Active() || state_ == TDataSetState::dsOpening) return;
  if (value) {
    // An exception here leaves the dataset closed, as nothing has been opened yet.
    BeforeOpen(this);
    openCursor();
    AfterOpen(this);
    return;
  }
  if (!IsDestroying()) BeforeClose(this);
  // Closing drops an unposted edit; it does not post it.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) DiscardEdit();
  // Announced before the cursor closes, while the fields and buffers still exist, so that links
  // can let go of them.
  setState(TDataSetState::dsInactive);
  closeCursor();
  if (!IsDestroying()) AfterClose(this);
}

void TDataSet::openCursor() {
  setState(TDataSetState::dsOpening);
  // Must be decided before the table is activated, while the list holds only fields that were
  // there before the open.
  defaultFields_ = fields_.Count() == 0;
  try {
    ActivateTable();
    // Allocates the window, which needs a state other than inactive; the fetches below need the
    // buffers.
    updateBufferCount();
    ResetBufferWindow();
    getNextRecords();
    // The first fetch cleared this flag, but a freshly opened dataset stands at its beginning.
    bof_ = true;
    eof_ = recordCount_ == 0;
  } catch (...) {
    // Goes inactive before cleaning up, in the same order as a normal close.
    setState(TDataSetState::dsInactive);
    try {
      closeCursor();
    } catch (...) {
      // The open's own error is the one the caller needs to see.
    }
    throw;
  }
  // Browse state is announced only once the window is filled, so listeners find records in it.
  setState(TDataSetState::dsBrowse);
}

void TDataSet::closeCursor() {
  // The second step releases everything on this side even if closing the source raises an error.
  RunFinally([this] { ShutRecordset(); },
             [this] {
               freeBuffers();
               ResetBufferWindow();
               bookmarkSize_ = 0;
               // These may refer to record buffers that have just been freed, so they are cleared
               // with them.
               filterBuffer_ = nullptr;
               oldValuesBuffer_ = nullptr;
               calcBuffer_ = nullptr;
               // Fields are unbound first, as the default ones are destroyed next.
               UnbindFieldObjects();
               DestroyDefaultFields();
             });
}

void TDataSet::setState(TDataSetState state) {
  if (state_ == state) return;
  state_ = state;
  // Every real state change starts with clean change marks, and they are reset before listeners
  // hear of it.
  modified_ = false;
  clearBlobModified();
  DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::FinishLoading() {
  TComponent::FinishLoading();
  if (!streamedActive_) return;
  try {
    SetActive(true);
  } catch (...) {
    // A failed open is reported instead of thrown, so it does not abort the loading of the other
    // components.
    ReportError(std::current_exception());
  }
}

void TDataSet::GetChildren(const ChildProc& proc, TComponent* root) {
  for (TField* field : fields_) {
    // Fields with another owner, such as those created at run time, are not passed on as children
    // of this root.
    if (field->Owner() == root) proc(*field);
  }
}

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(dberrors::kDataSetClosed, this);
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(dberrors::kDataSetOpen, this);
}

// ---- Temporary states and the buffer of a state -----------------------------------------------

TDataSetState TDataSet::EnterTempState(TDataSetState state) {
  // Bypasses setState: change marks survive and no event is sent. The depth also silences
  // DataEvent towards the data sources. The caller must hand the returned state to LeaveTempState,
  // with nested calls undone in reverse order.
  TDataSetState previous = state_;
  state_ = state;
  ++tempDepth_;
  return previous;
}

void TDataSet::LeaveTempState(TDataSetState previous) {
  state_ = previous;
  --tempDepth_;
}

TRecordBuffer TDataSet::CurrentBuffer() const {
  return buffers_.empty() ? nullptr : buffers_[static_cast<size_t>(activeRecord_)];
}

TRecordBuffer TDataSet::StateBuffer() const {
  // The state decides which record fields read and write, which is how a temporary state redirects
  // them to another buffer. Null means there is no record to work on.
  switch (state_) {
    case TDataSetState::dsBrowse:
      return IsEmptyTable() ? nullptr : CurrentBuffer();
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
    case TDataSetState::dsNewValue:
    case TDataSetState::dsCurValue:
      return CurrentBuffer();
    case TDataSetState::dsCalcFields:
      return calcBuffer_;
    case TDataSetState::dsFilter:
      return filterBuffer_;
    case TDataSetState::dsOldValue:
      // Without a saved copy the current values stand in for the old ones.
      return oldValuesBuffer_ ? oldValuesBuffer_ : CurrentBuffer();
    case TDataSetState::dsInactive:
    case TDataSetState::dsSetKey:
    case TDataSetState::dsOpening:
      return nullptr;
  }
  return nullptr;
}

void TDataSet::RunCalculations(TRecordBuffer buffer) {
  if (calcFieldsSize_ == 0 || !buffer) return;
  // Saved because calculations can nest, for example when a handler triggers another one.
  TRecordBuffer savedCalcBuffer = calcBuffer_;
  calcBuffer_ = buffer;
  TDataSetState previous = EnterTempState(TDataSetState::dsCalcFields);
  struct Restore {
    TDataSet& dataSet;
    TDataSetState previous;
    TRecordBuffer calcBuffer;
    // Runs on every way out, so an exception in the handler cannot leave the dataset in the
    // calculating state.
    ~Restore() {
      dataSet.LeaveTempState(previous);
      dataSet.calcBuffer_ = calcBuffer;
    }
  } restore{*this, previous, savedCalcBuffer};
  // Clearing comes first so that values the handler leaves unset do not linger. Lookups follow, so
  // OnCalcFields can use their results.
  ClearCalculatedArea(buffer);
  calculateLookups();
  OnCalcFields(this);
}

// ---- Data events ------------------------------------------------------------------------------

void TDataSet::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  if (event == TDataEvent::deFieldChange && info.field) {
    TField* field = info.field;
    // Changes to calculated and lookup fields neither mark the record as modified nor start
    // another calculation, which would otherwise call itself without end.
    bool dataField = field->FieldKind() == TFieldKind::fkData || field->FieldKind() == TFieldKind::fkInternalCalc;
    if (dataField) {
      modified_ = true;
      if (autoCalcFields_ && state_ != TDataSetState::dsSetKey) RunCalculations(CurrentBuffer());
    }
    // Called after the calculations, so the field's own handlers see up-to-date calculated values.
    field->Change();
  }
  // Field handling above still happens in a temporary state; only the data sources are kept out of
  // it.
  if (tempDepth_ > 0) return;
  // Requests to write or settle pending input reach the links even while controls are
  // disabled, or what a user typed would be lost; so does the close, so that no link keeps a
  // field that closing destroys.
  bool request = event == TDataEvent::deUpdateRecord || event == TDataEvent::deCheckBrowseMode;
  bool closing = event == TDataEvent::deUpdateState && state_ == TDataSetState::dsInactive;
  if (disableCount_ == 0 || request || closing) {
    notifyDataSources(event, info);
  } else if (event == TDataEvent::deLayoutChange || event == TDataEvent::deFieldListChange) {
    // Remembers the stronger event for EnableControls. Other events are dropped, since a general
    // change is sent at the end anyway.
    enableEvent_ = TDataEvent::deLayoutChange;
  }
}

void TDataSet::DisableControls() {
  // Only the outermost call records the state and resets the event, so a nested one cannot lose a
  // layout change already noted.
  if (disableCount_ == 0) {
    disableState_ = state_;
    enableEvent_ = TDataEvent::deDataSetChange;
  }
  ++disableCount_;
}

void TDataSet::EnableControls() {
  // Surplus calls are ignored. After two disables the first enable lowers the count to 1 and
  // returns; the second reaches 0 and notifies.
  if (disableCount_ == 0 || --disableCount_ > 0) return;
  // The state is announced before the data event, so links have their flags right when they
  // refresh. A close was already sent while controls were disabled.
  if (state_ != disableState_ && state_ != TDataSetState::dsInactive) {
    notifyDataSources(TDataEvent::deUpdateState, {});
  }
  if (state_ != TDataSetState::dsInactive) notifyDataSources(enableEvent_, {});
}

void TDataSet::addDataSource(TDataSource* source) {
  dataSources_.push_back(source);
  // The links of the new source may show more rows than the window holds.
  updateBufferCount();
}

void TDataSet::removeDataSource(TDataSource* source) {
  std::erase(dataSources_, source);
  updateBufferCount();
}

void TDataSet::notifyDataSources(TDataEvent event, const TDataEventInfo& info) {
  // Handlers may attach or detach sources, which would invalidate iteration over the member
  // itself. The copy is walked, and a source removed meanwhile is skipped.
  std::vector<TDataSource*> sources = dataSources_;
  for (TDataSource* source : sources) {
    if (std::find(dataSources_.begin(), dataSources_.end(), source) != dataSources_.end()) {
      source->DataEvent(event, info);
    }
  }
}

bool TDataSet::IsLinkedTo(const TDataSource* source) const {
  std::set<const TDataSet*> seen;
  while (source) {
    const TDataSet* dataSet = source->DataSet();
    if (!dataSet) return false;
    if (dataSet == this) return true;
    // Stops at a loop that does not include this dataset: a chain B, C, B ends here with false.
    if (!seen.insert(dataSet).second) return false;
    source = dataSet->DataSource();
  }
  return false;
}

// ---- Filtering --------------------------------------------------------------------------------

void TDataSet::SetFiltered(bool value) {
  if (filtered_ == value) return;
  filtered_ = value;
  // The window holds records chosen under the old setting, so it is rebuilt from the first record.
  if (Active()) GoFirstRecord();
}

void TDataSet::SetFilter(const std::string& text) {
  filter_ = text;
  // The text is stored in any case but refetches only while filtering is on.
  if (Active() && filtered_) GoFirstRecord();
}

void TDataSet::SetOnFilterRecord(const TFilterRecordEvent& handler) {
  onFilterRecord_ = handler;
  if (Active() && filtered_) GoFirstRecord();
}

// ---- BLOB streams ------------------------------------------------------------------------------

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField* field, TBlobStreamMode mode) {
  if (!field || !field->IsBlob()) {
    DatabaseError(dberrors::FieldNotBlob(field ? field->DisplayName() : std::string()), this);
  }
  CheckActive();
  // Writing is also allowed while calculating, so that a handler can fill a calculated BLOB.
  if (mode != TBlobStreamMode::bmRead && !IsEditState(state_) && state_ != TDataSetState::dsCalcFields) {
    DatabaseError(dberrors::kNotEditing, this);
  }
  return OpenBlobStream(field, mode);
}

// ---- Defaults of the optional hooks ------------------------------------------------------------

void TDataSet::ClearCalculatedArea(TRecordBuffer) {}

void TDataSet::PrepareNewRecord() { OnNewRecord(this); }

TBookmark TDataSet::CurrentBookmarkString() {
  // Follows the temporary state, unlike GetBookmark, so a filter or calculation handler gets the
  // record it is working on.
  TRecordBuffer buffer = StateBuffer();
  if (!buffer || bookmarkSize_ == 0) return {};
  TBookmark bookmark(static_cast<size_t>(bookmarkSize_), '\0');
  CopyBookmarkOut(buffer, bookmark.data());
  return bookmark;
}

bool TDataSet::AllowsModification() { return true; }

// -1 stands for a number the dataset class does not provide.
int TDataSet::CountRecords() { return -1; }

int TDataSet::CurrentRecordNumber() { return -1; }

void TDataSet::DiscardEdit() {}

void TDataSet::BeginEdit() {}

// The empty mode keeps the active row and accepts a neighbour if the current record is gone.
void TDataSet::RefreshRecords() { ResyncBuffers({}); }

void TDataSet::MoveToBookmarkString(const TBookmark& bookmark) {
  if (!bookmark.empty()) GotoBookmark(bookmark);
}

void TDataSet::MoveToRecordNumber(int) {}

void TDataSet::CopyBookmarkOut(TRecordBuffer, void*) {}

void TDataSet::ReportError(std::exception_ptr error) { HandleApplicationException(error, this); }

void TDataSet::CopyBookmarkIn(TRecordBuffer, const void*) {}

bool TDataSet::IsBookmarkValid(const void*) { return false; }

int TDataSet::OrderBookmarks(const void* a, const void* b) {
  // Two nulls are equal; a single null sorts last, so (null, b) gives 1 and (a, null) gives -1.
  if (!a || !b) return a == b ? 0 : (a ? -1 : 1);
  // Compares raw bytes, which gives record order only if the bookmark's byte layout does. A class
  // with other bookmarks has to override this.
  int order = std::memcmp(a, b, static_cast<size_t>(bookmarkSize_));
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::unique_ptr<TStream> TDataSet::OpenBlobStream(TField*, TBlobStreamMode) {
  // DatabaseError does not return, so no stream has to be returned here.
  DatabaseError(dberrors::kBlobStreamsUnsupported, this);
}

bool TDataSet::CopyActiveRecord(TRecordBuffer) { return false; }
