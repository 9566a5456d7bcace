// TMemoryDataSet: the hooks.

#include "platform/db/MemoryDataSet.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/db/RunFinally.h"

// Keeps a table's rows in memory and serves them to the base dataset through its hooks. The vector
// rows_ is the store and cursor_ an index into it; reading copies a row into a record buffer,
// fields read and write that buffer, and posting copies it back. A buffer holds a header (id,
// position, flag, BLOB values), then the row's bytes, then the calculated area. The id identifies
// a record, while the position is only a hint that other inserts and deletes can make stale.
// ActivateTable fixes the layout and buffer size, so it has to run before buffers are allocated.
void TMemoryDataSet::DeclarePublished(TPublished<TMemoryDataSet>& p) {
  p.Property("ReadOnly", &TMemoryDataSet::ReadOnly, &TMemoryDataSet::SetReadOnly).Default(false);
}

TMemoryDataSet::TMemoryDataSet(TComponent* owner) : TDataSet(owner) {}

// Closing happens here, while this class's hooks can still be reached by virtual calls; in the
// base destructor they no longer could. An exception leaving a destructor would end the program,
// so it is reported instead.
TMemoryDataSet::~TMemoryDataSet() {
  Destroying();
  try {
    Close();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

void TMemoryDataSet::EmptyDataSet() {
  if (!Active()) {
    rows_.clear();
    return;
  }
  // The pending edit is dropped before its row disappears, and GoFirstRecord then moves off the
  // erased rows. nextId_ is not reset here, so bookmarks of the removed rows do not match rows
  // added later.
  Cancel();
  rows_.clear();
  GoFirstRecord();
}

// ---- Opening and closing ------------------------------------------------------------------------

void TMemoryDataSet::BuildFieldDefs() {
  // Definitions already present win; only an empty list is derived from the dataset's data fields.
  if (FieldDefs().Count() > 0) return;
  for (TField* field : Fields()) {
    if (field->FieldKind() == TFieldKind::fkData) {
      FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    }
  }
}

void TMemoryDataSet::ActivateTable() {
  BuildFieldDefs();
  if (FieldDefs().Count() == 0) DatabaseError("The dataset has no field definitions", this);
  buildLayout();
  if (DefaultFields()) CreateDefaultFields();
  BindFieldObjects();
  SetBookmarkSize(sizeof(uint32_t));
  // The size depends on the row layout and the calculated area, and NewRecordBuffer allocates by
  // it, so oldValues_ can only be created after this line.
  bufferSize_ = kDataOffset + static_cast<size_t>(rowSize_) + static_cast<size_t>(CalcFieldsSize());
  oldValues_ = NewRecordBuffer();
  // Before the first row, so that the first gmNext fetch lands on index 0.
  cursor_ = -1;
  open_ = true;
}

// Withdraws the old-values pointer before freeing the buffer it refers to. The rows are not
// cleared here, so they outlast a close.
void TMemoryDataSet::ShutRecordset() {
  SetOldValuesBuffer(nullptr);
  if (oldValues_) DisposeRecordBuffer(oldValues_);
  open_ = false;
}

// ---- Record buffers -------------------------------------------------------------------------------

TRecordBuffer TMemoryDataSet::NewRecordBuffer() {
  // The bytes start zeroed, which reads as null for each field. The header owns strings and needs
  // real construction, so a buffer must be released through DisposeRecordBuffer, which runs the
  // header's destructor; a plain delete[] would leak the BLOB values.
  TRecordBuffer buffer = new char[bufferSize_]();
  new (buffer) BufferHeader{};
  header(buffer).blobs.resize(static_cast<size_t>(blobCount_));
  return buffer;
}

void TMemoryDataSet::DisposeRecordBuffer(TRecordBuffer& buffer) {
  if (!buffer) return;
  header(buffer).~BufferHeader();
  delete[] buffer;
  buffer = nullptr;
}

// Capped at 65535 to fit the return type; allocation uses bufferSize_, which is not capped.
uint16_t TMemoryDataSet::RecordBufferSize() { return static_cast<uint16_t>(std::min<size_t>(bufferSize_, UINT16_MAX)); }

void TMemoryDataSet::ClearCalculatedArea(TRecordBuffer buffer) {
  std::memset(calcAreaOf(buffer), 0, static_cast<size_t>(CalcFieldsSize()));
}

TBookmarkFlag TMemoryDataSet::ReadBookmarkFlag(TRecordBuffer buffer) { return header(buffer).flag; }

void TMemoryDataSet::WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) { header(buffer).flag = flag; }

void TMemoryDataSet::CopyBookmarkOut(TRecordBuffer buffer, void* bookmark) {
  std::memcpy(bookmark, &header(buffer).id, sizeof(uint32_t));
}

void TMemoryDataSet::CopyBookmarkIn(TRecordBuffer buffer, const void* bookmark) {
  std::memcpy(&header(buffer).id, bookmark, sizeof(uint32_t));
}

// The position must be a valid index. The calculated area is left as it was; acceptRecord fills it
// afterwards.
void TMemoryDataSet::fillBuffer(TRecordBuffer buffer, int position) {
  const Row& row = rows_[static_cast<size_t>(position)];
  BufferHeader& target = header(buffer);
  target.id = row.id;
  target.position = position;
  target.flag = TBookmarkFlag::bfCurrent;
  target.blobs = row.blobs;
  std::memcpy(dataOf(buffer), row.data.get(), static_cast<size_t>(rowSize_));
}

void TMemoryDataSet::copyBuffer(TRecordBuffer source, TRecordBuffer target) const {
  header(target) = header(source);
  // The calculated area directly follows the row's bytes, so one copy covers both. The header is
  // assigned separately because its strings cannot be copied bytewise.
  std::memcpy(dataOf(target), dataOf(source), static_cast<size_t>(rowSize_) + static_cast<size_t>(CalcFieldsSize()));
}

bool TMemoryDataSet::CopyActiveRecord(TRecordBuffer destination) {
  TRecordBuffer buffer = StateBuffer();
  if (!buffer || !destination) return false;
  copyBuffer(buffer, destination);
  return true;
}

void TMemoryDataSet::BlankRecordBuffer(TRecordBuffer buffer) {
  BufferHeader& target = header(buffer);
  // Id 0 means no stored row: positionOf answers -1 for it, and insertRow gives the real id.
  target.id = 0;
  target.position = -1;
  target.flag = TBookmarkFlag::bfInserted;
  for (std::string& blob : target.blobs) blob.clear();
  std::memset(dataOf(buffer), 0, static_cast<size_t>(rowSize_));
  for (TField* field : Fields()) {
    const Slot* slot = slotOf(field);
    if (!slot || field->DefaultExpression().empty()) continue;
    std::string text = field->DefaultExpression();
    // One pair of enclosing quotes is removed, so 'Paris' in quotes is stored as Paris. The length
    // test keeps a lone quote from counting as both ends.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') text = text.substr(1, text.size() - 2);
    storeValue(*slot, Variant(text), dataOf(buffer), target.blobs);
  }
}

// ---- The cursor ---------------------------------------------------------------------------------

int TMemoryDataSet::positionOf(uint32_t id, int hint) const {
  if (id == 0) return -1;
  // The hint saves the search when the row has not moved. For id 7 with hint 3, rows_[3] is tried
  // first; if an earlier row was deleted, the search finds it at 2.
  if (hint >= 0 && hint < static_cast<int>(rows_.size()) && rows_[static_cast<size_t>(hint)].id == id) return hint;
  auto it = std::find_if(rows_.begin(), rows_.end(), [id](const Row& row) { return row.id == id; });
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

bool TMemoryDataSet::acceptRecord(TRecordBuffer buffer) {
  // Calculations come first so that the filter handler can use calculated fields. The handler runs
  // in dsFilter state, which is left again even if it throws, and a handler that does not touch
  // accept lets the record through.
  RunCalculations(buffer);
  if (!Filtered() || !OnFilterRecord()) return true;
  SetFilterBuffer(buffer);
  TDataSetState previous = EnterTempState(TDataSetState::dsFilter);
  bool accept = true;
  RunFinally([&] { OnFilterRecord()(this, accept); }, [&] { LeaveTempState(previous); });
  return accept;
}

// Steps until a record passes the filter or an end is reached. With three rows, the cursor on 0
// and row 1 rejected, gmNext tries 1, then 2, and returns grOK with the cursor on 2. The cursor
// stays within -1 to count, so stepping back from either end works.
TGetResult TMemoryDataSet::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  const int count = static_cast<int>(rows_.size());
  for (;;) {
    int position = cursor_;
    switch (mode) {
      case TGetMode::gmNext:
        position = std::min(cursor_ + 1, count);
        break;
      case TGetMode::gmPrior:
        position = std::max(cursor_ - 1, -1);
        break;
      case TGetMode::gmCurrent:
        break;
    }
    cursor_ = position;
    if (position < 0) return TGetResult::grBOF;
    if (position >= count) return TGetResult::grEOF;
    fillBuffer(buffer, position);
    if (acceptRecord(buffer)) return TGetResult::grOK;
    // The cursor does not move in this mode, so trying again would loop forever on a rejected
    // record.
    if (mode == TGetMode::gmCurrent) return TGetResult::grError;
  }
}

void TMemoryDataSet::SyncToRecord(TRecordBuffer buffer) {
  const BufferHeader& source = header(buffer);
  int position = positionOf(source.id, source.position);
  // A record that is no longer stored leaves the cursor where it was.
  if (position >= 0) cursor_ = position;
}

void TMemoryDataSet::InternalGotoBookmark(const void* bookmark) {
  uint32_t id = 0;
  std::memcpy(&id, bookmark, sizeof id);
  // A bookmark carries only the id, so there is no position to offer as a hint.
  int position = positionOf(id, -1);
  if (position < 0) DatabaseError(dberrors::kRecordNotFound, this);
  cursor_ = position;
}

bool TMemoryDataSet::IsBookmarkValid(const void* bookmark) {
  uint32_t id = 0;
  std::memcpy(&id, bookmark, sizeof id);
  return positionOf(id, -1) >= 0;
}

int TMemoryDataSet::OrderBookmarks(const void* a, const void* b) {
  if (!a || !b) return TDataSet::OrderBookmarks(a, b);
  uint32_t first = 0;
  uint32_t second = 0;
  std::memcpy(&first, a, sizeof first);
  std::memcpy(&second, b, sizeof second);
  if (first == second) return 0;
  // A bookmark of a record that is gone orders after every other.
  auto place = [this](uint32_t id) {
    int position = positionOf(id, -1);
    return position < 0 ? static_cast<int>(rows_.size()) : position;
  };
  // Two different bookmarks whose records are both gone get the same place and compare equal.
  int order = place(first) - place(second);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// ---- Counting -----------------------------------------------------------------------------------

// Counts the records the filter accepts, up to and including the record `untilId` (all of them
// for 0), on a scratch buffer; the cursor is put back.
int TMemoryDataSet::walkCount(uint32_t untilId) {
  int saved = cursor_;
  TRecordBuffer scratch = NewRecordBuffer();
  int count = 0;
  RunFinally(
      [&] {
        cursor_ = -1;
        while (FetchRecord(scratch, TGetMode::gmNext, false) == TGetResult::grOK) {
          ++count;
          // Returning here skips the -1 below. If ids 4, 9 and 12 pass the filter, walkCount(9)
          // gives 2, walkCount(0) gives 3 and walkCount(5) gives -1.
          if (untilId != 0 && header(scratch).id == untilId) return;
        }
        if (untilId != 0) count = -1;
      },
      [&] {
        DisposeRecordBuffer(scratch);
        cursor_ = saved;
      });
  return count;
}

int TMemoryDataSet::CountRecords() {
  if (Filtered() && OnFilterRecord()) return walkCount(0);
  return static_cast<int>(rows_.size());
}

int TMemoryDataSet::CurrentRecordNumber() {
  TRecordBuffer buffer = StateBuffer();
  // Only a buffer filled from a stored row has a number; a blank one for an insert gives -1.
  // Numbers start at 1 and, under a filter, count accepted records only.
  if (!buffer || header(buffer).flag != TBookmarkFlag::bfCurrent) return -1;
  if (Filtered() && OnFilterRecord()) return walkCount(header(buffer).id);
  int position = positionOf(header(buffer).id, header(buffer).position);
  return position < 0 ? -1 : position + 1;
}

void TMemoryDataSet::MoveToRecordNumber(int recNo) {
  // Settled before counting, since posting can change the number of records. On an empty dataset
  // any number is out of range and raises.
  SettlePendingEdit();
  int count = CountRecords();
  if (recNo < 1 || recNo > count) {
    DatabaseError("Record number " + std::to_string(recNo) + " is out of range 1 to " + std::to_string(count), this);
  }
  BeforeScrollEvent();
  if (Filtered() && OnFilterRecord()) {
    TRecordBuffer scratch = NewRecordBuffer();
    RunFinally(
        [&] {
          cursor_ = -1;
          // Each fetch skips rejected rows, so the cursor ends on the recNo-th accepted one: with
          // rows 1 and 4 accepted, record number 2 is index 4.
          for (int i = 0; i < recNo; ++i) FetchRecord(scratch, TGetMode::gmNext, false);
        },
        [&] { DisposeRecordBuffer(scratch); });
  } else {
    cursor_ = recNo - 1;
  }
  ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  AfterScrollEvent();
}

// ---- Field values -------------------------------------------------------------------------------

const TMemoryDataSet::Slot* TMemoryDataSet::slotOf(const TField* field) const {
  if (field->FieldKind() != TFieldKind::fkData) return nullptr;
  // Field numbers start at 1, so field 1 uses slot 0; a field numbered 0 gets no slot.
  int index = field->FieldNo() - 1;
  return index >= 0 && index < static_cast<int>(slots_.size()) ? &slots_[static_cast<size_t>(index)] : nullptr;
}

bool TMemoryDataSet::ReadFieldValue(TField* field, void* destination) {
  TRecordBuffer buffer = StateBuffer();
  if (!buffer) return false;
  if (const Slot* slot = slotOf(field)) {
    // For a BLOB this only tells whether there is a value; destination is not filled, and the
    // content is read through the BLOB stream.
    if (slot->blobIndex >= 0) return !header(buffer).blobs[static_cast<size_t>(slot->blobIndex)].empty();
    const uint8_t* source = dataOf(buffer) + slot->offset;
    // The byte before each value is its null flag, 0 meaning null. A null destination just asks
    // whether there is a value.
    if (!source[0]) return false;
    size_t size = static_cast<size_t>(std::min(slot->dataSize, field->DataSize()));
    if (destination) std::memcpy(destination, source + 1, size);
    return true;
  }
  // A data field without a slot reads as null; it must not go on to the calculated area, where its
  // offset has no meaning.
  if (field->FieldKind() == TFieldKind::fkData) return false;
  const uint8_t* source = calcAreaOf(buffer) + field->Offset();
  if (!source[0]) return false;
  if (destination) std::memcpy(destination, source + 1, static_cast<size_t>(field->DataSize()));
  return true;
}

void TMemoryDataSet::WriteFieldValue(TField* field, const void* source) {
  TRecordBuffer buffer = StateBuffer();
  if (!buffer) return;
  if (const Slot* slot = slotOf(field)) {
    if (field->ReadOnly()) DatabaseError(dberrors::FieldReadOnly(field->DisplayName()), this);
    // Validation comes before the buffer is touched, so a refused value leaves the old one in
    // place.
    field->Validate(source);
    if (slot->blobIndex >= 0) {
      if (!source) header(buffer).blobs[static_cast<size_t>(slot->blobIndex)].clear();
    } else {
      // A string field hands its text whole; one longer than the slot is refused, not cut.
      if (source && field->DataType() == TFieldType::ftString &&
          !std::memchr(source, 0, static_cast<size_t>(slot->dataSize))) {
        DatabaseError(dberrors::FieldInvalidValue(static_cast<const char*>(source), field->DisplayName()), this);
      }
      uint8_t* target = dataOf(buffer) + slot->offset;
      // Clearing the whole slot removes the tail of a longer earlier value and also makes the null
      // case complete.
      std::memset(target, 0, 1 + static_cast<size_t>(slot->dataSize));
      target[0] = source ? 1 : 0;
      size_t size = static_cast<size_t>(std::min(slot->dataSize, field->DataSize()));
      if (source) std::memcpy(target + 1, source, size);
    }
  } else if (field->FieldKind() != TFieldKind::fkData) {
    uint8_t* target = calcAreaOf(buffer) + field->Offset();
    target[0] = source ? 1 : 0;
    if (source) std::memcpy(target + 1, source, static_cast<size_t>(field->DataSize()));
  } else {
    return;
  }
  TDataSetState state = State();
  // Writes in these states raise no change event. acceptRecord runs the calculations for each row
  // it tests, so events there would fire during plain fetching.
  if (state != TDataSetState::dsCalcFields && state != TDataSetState::dsFilter && state != TDataSetState::dsNewValue) {
    DataEvent(TDataEvent::deFieldChange, {.field = field});
  }
}

// ---- Editing ------------------------------------------------------------------------------------

void TMemoryDataSet::BeginEdit() {
  // Keeps the record as it was before the edit; the changes go to the record buffer, and rows_
  // stays unchanged until WriteRecord.
  copyBuffer(CurrentBuffer(), oldValues_);
  SetOldValuesBuffer(oldValues_);
}

void TMemoryDataSet::DiscardEdit() { SetOldValuesBuffer(nullptr); }

void TMemoryDataSet::insertRow(TRecordBuffer buffer) {
  BufferHeader& source = header(buffer);
  const int count = static_cast<int>(rows_.size());
  // An append goes to the end, other inserts before the cursor's row: with the cursor on 1, the
  // new row becomes 1 and the old one 2. Clamping turns a cursor of -1 into 0.
  int position = source.flag == TBookmarkFlag::bfEOF ? count : std::clamp(cursor_, 0, count);
  Row row = newRow(nextId_);
  std::memcpy(row.data.get(), dataOf(buffer), static_cast<size_t>(rowSize_));
  row.blobs = source.blobs;
  numberAutoIncrements(row);
  // Advanced only after the row is complete, so a failure in the steps above uses up no id and
  // leaves rows_ unchanged.
  ++nextId_;
  source.id = row.id;
  source.position = position;
  rows_.insert(rows_.begin() + position, std::move(row));
  cursor_ = position;
}

void TMemoryDataSet::WriteRecord() {
  TRecordBuffer buffer = StateBuffer();
  if (State() == TDataSetState::dsInsert) {
    insertRow(buffer);
  } else {
    const BufferHeader& source = header(buffer);
    // Found by id, because the row may have moved since the buffer was filled.
    int position = positionOf(source.id, source.position);
    if (position < 0) DatabaseError(dberrors::kRecordNotFound, this);
    Row& row = rows_[static_cast<size_t>(position)];
    std::memcpy(row.data.get(), dataOf(buffer), static_cast<size_t>(rowSize_));
    row.blobs = source.blobs;
    cursor_ = position;
  }
  SetOldValuesBuffer(nullptr);
}

void TMemoryDataSet::StoreNewRecord(TRecordBuffer buffer, bool append) {
  // insertRow takes the bfEOF flag as the request to append.
  if (append) WriteBookmarkFlag(buffer, TBookmarkFlag::bfEOF);
  insertRow(buffer);
}

void TMemoryDataSet::RemoveCurrentRecord() {
  const BufferHeader& source = header(CurrentBuffer());
  int position = positionOf(source.id, source.position);
  if (position < 0) DatabaseError(dberrors::kRecordNotFound, this);
  rows_.erase(rows_.begin() + position);
  // The cursor now stands on the row that followed. After deleting the last row it equals the row
  // count, which FetchRecord answers with grEOF.
  cursor_ = position;
  SetOldValuesBuffer(nullptr);
}
