// TZedaTable: record buffers, the walk of the DAO cursor, bookmarks, record numbers and counts,
// and the recovery when DAO reports a record deleted by another user.
//
// The table counts the cursor's position itself (CurrentRecNo), because DAO's own position is
// not known for every recordset type. Counts and record numbers take the engine's keyset size
// and position (RecordCount, AbsolutePosition); the engine reads a large keyset in steps, and a
// clone's MoveLast makes it whole without moving the table's cursor. Only an OnFilterRecord
// handler makes the table walk the records it accepts.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "components/database/DaoApi.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/com/Dispatch.h"
#include "platform/com/RecordCursor.h"
#include "platform/db/RunFinally.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

namespace {

constexpr int32_t kRecordDeleted = 3167;

// Members called once or more per record: their dispatch ids are kept.
const com::Member& memberEOF() {
  static const com::Member member("EOF");
  return member;
}
const com::Member& memberBOF() {
  static const com::Member member("BOF");
  return member;
}
const com::Member& memberMoveNext() {
  static const com::Member member("MoveNext");
  return member;
}
const com::Member& memberBookmark() {
  static const com::Member member("Bookmark");
  return member;
}

int32_t readBookmark(const void* bookmark) {
  int32_t value = 0;
  std::memcpy(&value, bookmark, sizeof value);
  return value;
}

bool isDeletedError(const Exception& error) {
  const auto* ole = dynamic_cast<const EOleException*>(&error);
  return ole && ole->Number() == kRecordDeleted;
}

}  // namespace

// ---- Buffers --------------------------------------------------------------------------------------

TRecordBuffer TZedaTable::NewRecordBuffer() {
  TRecordBuffer buffer = new char[static_cast<size_t>(bufferLength_)]();
  new (buffer) TZedaRecordHeader{};
  Header(buffer).values.resize(static_cast<size_t>(FieldDefs().Count()));
  return buffer;
}

void TZedaTable::DisposeRecordBuffer(TRecordBuffer& buffer) {
  if (!buffer) return;
  Header(buffer).~TZedaRecordHeader();
  delete[] buffer;
  buffer = nullptr;
}

void TZedaTable::ClearCalculatedArea(TRecordBuffer buffer) {
  std::memset(buffer + calcOffset_, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TZedaTable::copyHeader(const TZedaRecordHeader& from, TZedaRecordHeader& to) const {
  to.recNo = from.recNo;
  to.flag = from.flag;
  to.bookmark = from.bookmark;
  to.values = from.values;
}

bool TZedaTable::CopyActiveRecord(TRecordBuffer destination) {
  TRecordBuffer buffer = cursorOpen_ && !IsEmptyTable() ? StateBuffer() : nullptr;
  if (!buffer || !destination) return false;
  copyHeader(Header(buffer), Header(destination));
  std::memcpy(destination + calcOffset_, buffer + calcOffset_, static_cast<size_t>(CalcFieldsSize()));
  return true;
}

// ---- Moving the DAO cursor -------------------------------------------------------------------------

bool TZedaTable::daoNoMatch(const Variant& recordset) {
  return &recordset == &recordset_ && cursor_ ? cursor_->NoMatch() : Get(recordset, "NoMatch").AsBoolean();
}

int32_t TZedaTable::daoAbsolutePosition(const Variant& recordset) {
  return &recordset == &recordset_ && cursor_ ? cursor_->AbsolutePosition()
                                              : Get(recordset, "AbsolutePosition").AsInteger();
}

bool TZedaTable::daoBOF() { return cursor_ ? cursor_->AtBOF() : memberBOF().Get(recordset_).AsBoolean(); }
bool TZedaTable::daoEOF() { return cursor_ ? cursor_->AtEOF() : memberEOF().Get(recordset_).AsBoolean(); }

void TZedaTable::daoMoveFirst() {
  if (cursor_) {
    cursor_->MoveFirst();
  } else {
    Call(recordset_, "MoveFirst");
  }
}

void TZedaTable::daoMoveNext() {
  if (cursor_) {
    cursor_->MoveNext();
  } else {
    memberMoveNext().Call(recordset_);
  }
}

void TZedaTable::daoMovePrevious() {
  if (cursor_) {
    cursor_->MovePrevious();
  } else {
    Call(recordset_, "MovePrevious");
  }
}

int32_t TZedaTable::daoRecordCount() {
  return cursor_ ? cursor_->RecordCount() : Get(recordset_, "RecordCount").AsInteger();
}

void TZedaTable::daoClose() {
  if (cursor_) {
    cursor_->Close();
  } else {
    Call(recordset_, "Close");
  }
}

bool TZedaTable::recordsetEmpty() {
  return daoBOF() && daoEOF();
}

// Before the first record; the first record's bookmark becomes the template of every bookmark
// the table hands back to DAO. A forward-only recordset stays on its first record, which the
// first fetch reads without moving.
void TZedaTable::MoveToStart() {
  currentRecNo_ = -1;
  forwardRecNo_ = -1;
  try {
    if (recordsetEmpty() || forwardOnly()) return;
    daoMoveFirst();
    if (bookmarkable_) bookmarkTemplate_ = memberBookmark().Get(recordset_);
    daoMovePrevious();
  } catch (const Exception&) {
  }
}

void TZedaTable::MoveToEnd() {
  try {
    if (recordsetEmpty()) {
      currentRecNo_ = -1;
      return;
    }
    if (forwardOnly()) {
      bool stepped = false;
      while (!daoEOF()) {
        daoMoveNext();
        ++forwardRecNo_;
        stepped = true;
      }
      if (stepped) --forwardRecNo_;
      currentRecNo_ = forwardRecNo_;
      return;
    }
    Call(recordset_, "MoveLast");
    daoMoveNext();
    int32_t old = currentRecNo_;
    currentRecNo_ = Get(recordset_, "RecordCount").AsInteger();
    if (tableType_ == 1 && (currentRecNo_ > highestRecNo_ || currentRecNo_ < old)) {
      // The engine's RecordCount of a table is exact, so the snapshot recount only serves to
      // warn about a damaged database.
      if (warnOnBadDatabase_ && recountOnSnapshot() != currentRecNo_) raiseRepairMessage();
      highestRecNo_ = currentRecNo_;
    }
  } catch (const EDatabaseError&) {
    throw;
  } catch (const Exception&) {
  }
}

int32_t TZedaTable::recountOnSnapshot() {
  Variant snapshot = Call(recordset_, "OpenRecordset", {int32_t{4}});
  Call(snapshot, "MoveLast");
  int32_t count = Get(snapshot, "RecordCount").AsInteger();
  Call(snapshot, "Close");
  return count;
}

void TZedaTable::raiseRepairMessage() {
  std::string message = tablemsg::kNeedsRepair;
  message.replace(message.find("%s"), 2, database_ ? database_->Database() : std::string());
  throw EDatabaseError(message);
}

// One step of the cursor in `mode`, with the position counters; ok, at-start or at-end.
TGetResult TZedaTable::fetchOne(TGetMode mode, com::IRecordCursor::Step& step, bool& stepped) {
  stepped = false;
  switch (mode) {
    case TGetMode::gmNext:
      if (cursor_ && !(forwardOnly() && currentRecNo_ == -1)) {
        if (!cursor_->StepForward(step)) return TGetResult::grEOF;
        stepped = true;
        ++currentRecNo_;
        ++forwardRecNo_;
        return TGetResult::grOK;
      }
      if (!(forwardOnly() && currentRecNo_ == -1) && !daoEOF()) {
        daoMoveNext();
      }
      if (daoEOF()) return TGetResult::grEOF;
      ++currentRecNo_;
      ++forwardRecNo_;
      return TGetResult::grOK;
    case TGetMode::gmPrior:
      if (forwardOnly()) return TGetResult::grBOF;
      if (!daoBOF()) daoMovePrevious();
      if (daoBOF()) return TGetResult::grBOF;
      --currentRecNo_;
      --forwardRecNo_;
      return TGetResult::grOK;
    case TGetMode::gmCurrent:
      if (daoEOF()) return TGetResult::grEOF;
      if (daoBOF()) return TGetResult::grBOF;
      return TGetResult::grOK;
  }
  return TGetResult::grError;
}

bool TZedaTable::acceptRecord(TRecordBuffer buffer) {
  RunCalculations(buffer);
  if (!filterHandlerActive()) return true;
  SetFilterBuffer(buffer);
  TDataSetState previous = EnterTempState(TDataSetState::dsFilter);
  bool accept = true;
  RunFinally([&] { OnFilterRecord()(this, accept); }, [&] { LeaveTempState(previous); });
  return accept;
}

// While a record is edited or inserted the window must stay as it is: nothing is fetched.
TGetResult TZedaTable::FetchRecord(TRecordBuffer buffer, TGetMode mode, bool) {
  if (State() == TDataSetState::dsInsert) return TGetResult::grEOF;
  if (State() == TDataSetState::dsEdit) return TGetResult::grError;
  TGetResult result;
  bool accepted = true;
  com::IRecordCursor::Step step;
  bool stepped = false;
  do {
    result = fetchOne(mode, step, stepped);
    if (result == TGetResult::grEOF) {
      highestRecNo_ = currentRecNo_;
    } else if (highestRecNo_ < currentRecNo_) {
      highestRecNo_ = currentRecNo_;
    }
    if (result != TGetResult::grOK) break;
    if (!FillRecordBuffer(recordset_, buffer, stepped ? &step : nullptr)) {
      // Another user deleted the record: stepping passes over it, and the count must be taken
      // again.
      countStale_ = true;
      keysetStale_ = true;
      if (mode == TGetMode::gmCurrent) return TGetResult::grError;
      // Numbered as the fresh keyset will number the records that remain.
      const int32_t back = mode == TGetMode::gmNext ? -1 : 1;
      currentRecNo_ += back;
      forwardRecNo_ += back;
      accepted = false;
      continue;
    }
    accepted = acceptRecord(buffer);
    if (!accepted && mode == TGetMode::gmCurrent) return TGetResult::grError;
  } while (!accepted);
  return result;
}

void TZedaTable::SyncToRecord(TRecordBuffer buffer) {
  if (!buffer || recordsetEmpty()) return;
  const TZedaRecordHeader& header = Header(buffer);
  // A new record is not in DAO yet: the cursor and its count stay where they are.
  if (header.flag != TBookmarkFlag::bfCurrent) return;
  int32_t old = currentRecNo_;
  currentRecNo_ = header.recNo;
  if (forwardOnly() || State() == TDataSetState::dsSetKey) return;
  if (!bookmarkable_) {
    int32_t delta = currentRecNo_ - old;
    if (delta == 0) return;
    try {
      if (filterHandlerActive()) throw EDatabaseError("restart");
      Call(recordset_, "Move", {delta});
    } catch (const Exception&) {
      Call(recordset_, "MoveFirst");
      Call(recordset_, "Move", {currentRecNo_});
    }
    return;
  }
  if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert) return;
  if (standsOn(header.bookmark)) return;
  try {
    GotoBookmarkValue(header.bookmark);
  } catch (const Exception& error) {
    std::string description = error.Message();
    MoveToStart();
    ResyncBuffers({TResyncModeItem::rmCenter});
    throw EDatabaseError(description);
  }
}

// ---- Bookmarks -----------------------------------------------------------------------------------

int32_t TZedaTable::BookmarkValueOf(const Variant& recordset) {
  if (!bookmarkable_) return 0;
  try {
    if (&recordset == &recordset_ && cursor_) {
      return cursor_->AtBOF() || cursor_->AtEOF() ? 0 : cursor_->BookmarkNumber();
    }
    if (memberBOF().Get(recordset).AsBoolean() || memberEOF().Get(recordset).AsBoolean()) return 0;
    std::string bytes = memberBookmark().Get(recordset).AsBytes();
    return bytes.size() >= 4 ? readBookmark(bytes.data()) : 0;
  } catch (const Exception&) {
    MoveToStart();
    return 0;
  }
}

// A DAO bookmark made from the template with its first four bytes replaced.
Variant TZedaTable::daoBookmark(int32_t value) const {
  std::string bytes = bookmarkTemplate_.IsArray() ? bookmarkTemplate_.AsBytes() : std::string(4, '\0');
  if (bytes.size() < 4) bytes.resize(4, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return Variant::FromBytes(bytes);
}

// Whether the table's own recordset stands on the record of bookmark `value`, asked only of a
// typed cursor (the question costs more than the move through the members). Going to the record
// the cursor stands on reads it again from the file, which only a refresh wants.
bool TZedaTable::standsOn(int32_t value) {
  return cursor_ && value != 0 && !cursor_->AtBOF() && !cursor_->AtEOF() && cursor_->BookmarkNumber() == value;
}

void TZedaTable::GotoBookmarkValue(int32_t value) {
  try {
    memberBookmark().Put(recordset_, daoBookmark(value));
  } catch (const Exception& error) {
    if (isDeletedError(error)) GoFirstRecord();
    throw;
  }
}

void TZedaTable::rememberBookmark(const TZedaRecordHeader& header) {
  auto found = std::find(bookmarkRecNos_.begin(), bookmarkRecNos_.end(), header.recNo);
  if (found != bookmarkRecNos_.end()) {
    bookmarkValues_[static_cast<size_t>(found - bookmarkRecNos_.begin())] = header.bookmark;
    return;
  }
  bookmarkRecNos_.push_back(header.recNo);
  bookmarkValues_.push_back(header.bookmark);
}

TBookmark TZedaTable::CurrentBookmarkString() {
  TBookmark result(static_cast<size_t>(BookmarkSize()), '\0');
  try {
    TRecordBuffer buffer = StateBuffer();
    if (!bookmarkable_ || !buffer) return result;
    std::memcpy(result.data(), &Header(buffer).bookmark, std::min<size_t>(result.size(), 4));
    rememberBookmark(Header(buffer));
  } catch (const Exception&) {
    return TBookmark(static_cast<size_t>(BookmarkSize()), '\0');
  }
  return result;
}

void TZedaTable::CopyBookmarkOut(TRecordBuffer buffer, void* bookmark) {
  if (!bookmark) return;
  if (bookmarkable_ && buffer) {
    std::memcpy(bookmark, &Header(buffer).bookmark, 4);
    rememberBookmark(Header(buffer));
  } else {
    std::memset(bookmark, 0, static_cast<size_t>(BookmarkSize()));
  }
}

void TZedaTable::CopyBookmarkIn(TRecordBuffer buffer, const void* bookmark) {
  if (buffer && bookmark) Header(buffer).bookmark = readBookmark(bookmark);
}

void TZedaTable::InternalGotoBookmark(const void* bookmark) {
  if (!cursorOpen_) throw EDatabaseError(tablemsg::kGotoClosed);
  if (!bookmark) throw EDatabaseError(tablemsg::kInvalidBookmark);
  if (IsEmptyTable()) return;
  int32_t value = readBookmark(bookmark);
  if (!bookmarkable_ || value == 0) throw EDatabaseError(tablemsg::kNoBookmarks);
  auto found = std::find(bookmarkValues_.begin(), bookmarkValues_.end(), value);
  if (found == bookmarkValues_.end()) throw EDatabaseError(tablemsg::kInvalidBookmark);
  try {
    memberBookmark().Put(recordset_, daoBookmark(value));
    currentRecNo_ = bookmarkRecNos_[static_cast<size_t>(found - bookmarkValues_.begin())];
  } catch (const Exception& error) {
    if (!isDeletedError(error)) return;
    RecoverAfterDelete();
    MoveToStart();
    throw;
  }
}

void TZedaTable::MoveToBookmarkString(const TBookmark& bookmark) {
  if (IsEmptyTable() || !bookmarkable_ || bookmark.size() < 4) return;
  InternalGotoBookmark(bookmark.data());
  ResyncBuffers({});
}

bool TZedaTable::IsBookmarkValid(const void* bookmark) {
  if (IsEmptyTable() || !cursorOpen_ || !bookmarkable_ || !bookmark) return false;
  TBookmark current = GetBookmark();
  try {
    InternalGotoBookmark(bookmark);
  } catch (const Exception&) {
    if (current.size() >= 4) {
      try {
        InternalGotoBookmark(current.data());
      } catch (const Exception&) {
      }
    }
    NotifyCursorMoved();
    return false;
  }
  NotifyCursorMoved();
  return true;
}

int TZedaTable::OrderBookmarks(const void* a, const void* b) {
  if (!a && !b) return 0;
  if (!b) return -1;
  if (!a) return 1;
  int32_t first = readBookmark(a);
  int32_t second = readBookmark(b);
  return first < second ? -1 : (first > second ? 1 : 0);
}

// ---- Counts and record numbers -----------------------------------------------------------------------

// Walks the records the OnFilterRecord handler accepts from the start, on a scratch buffer: all
// of them (untilBookmark 0) or up to the record with that bookmark. Returns how many it saw.
int TZedaTable::walkAcceptedRecords(int32_t untilBookmark) {
  int32_t savedRecNo = currentRecNo_;
  TDataSetState previous = EnterTempState(TDataSetState::dsBrowse);
  TRecordBuffer scratch = NewRecordBuffer();
  int count = 0;
  int32_t last = 0;
  RunFinally(
      [&] {
        MoveToStart();
        while (FetchRecord(scratch, TGetMode::gmNext, true) == TGetResult::grOK) {
          last = Header(scratch).bookmark;
          if (untilBookmark != 0 && last == untilBookmark) return;
          ++count;
        }
      },
      [&] {
        DisposeRecordBuffer(scratch);
        LeaveTempState(previous);
      });
  if (untilBookmark == 0) currentRecNo_ = savedRecNo;
  if (untilBookmark != 0 && last != untilBookmark) NotifyCursorMoved();
  return count;
}

// The keyset still holds records another user deleted while they were stepped over; counts and
// positions come from a fresh one.
void TZedaTable::renewStaleKeyset() {
  if (!keysetStale_ || State() != TDataSetState::dsBrowse) return;
  RecoverAfterDelete();
}

int TZedaTable::CountRecords() {
  if (forwardOnly()) return -1;
  renewStaleKeyset();
  if (useRecordCount_ && !countStale_) {
    highestRecNo_ = cachedRecordCount_;
    return cachedRecordCount_;
  }
  countStale_ = false;
  int32_t count = 0;
  if (recordsetEmpty()) {
    currentRecNo_ = -1;
  } else if (filterHandlerActive()) {
    count = walkAcceptedRecords(0);
    NotifyCursorMoved();
  } else {
    // Until its keyset is whole the engine's RecordCount counts the records visited, as DAO's
    // does: a clone shares the keyset, and its MoveLast reads the rest without moving the cursor.
    try {
      Call(Call(recordset_, "Clone"), "MoveLast");
      count = daoRecordCount();
      if (tableType_ == 1 && highestRecNo_ < count && warnOnBadDatabase_ && recountOnSnapshot() != count) {
        raiseRepairMessage();
      }
    } catch (const EDatabaseError&) {
      throw;
    } catch (const Exception&) {
    }
  }
  cachedRecordCount_ = count;
  highestRecNo_ = count;
  return count;
}

int TZedaTable::CurrentRecordNumber() {
  SyncCursor();
  if (!useGetRecNo_) return -1;
  if (currentRecNo_ < -1) recNoUnknown_ = true;
  if (forwardOnly()) return currentRecNo_ + 1;
  if (daoBOF()) return -1;
  renewStaleKeyset();
  if (filterHandlerActive()) {
    TRecordBuffer buffer = StateBuffer();
    if (!buffer) return -1;
    return walkAcceptedRecords(Header(buffer).bookmark) + 1;
  }
  TRecordBuffer buffer = StateBuffer();
  if (recNoUnknown_ && buffer) {
    // The engine knows the cursor's position in its keyset; no walk back to the start.
    currentRecNo_ = Get(recordset_, "AbsolutePosition").AsInteger();
    Header(buffer).recNo = currentRecNo_;
    recNoUnknown_ = false;
    BeforeScrollEvent();
    NotifyCursorMoved();
    ResyncBuffers({});
    AfterScrollEvent();
  }
  return currentRecNo_ + 1;
}

void TZedaTable::MoveToRecordNumber(int recNo) {
  SettlePendingEdit();
  NotifyCursorMoved();
  BeforeScrollEvent();
  if (filterHandlerActive()) {
    int32_t saved = currentRecNo_;
    TDataSetState previous = EnterTempState(TDataSetState::dsBrowse);
    TRecordBuffer scratch = NewRecordBuffer();
    RunFinally(
        [&] {
          MoveToStart();
          for (int i = 0; i < recNo; ++i) {
            if (FetchRecord(scratch, TGetMode::gmNext, true) != TGetResult::grOK) {
              currentRecNo_ = saved;
              return;
            }
          }
        },
        [&] {
          DisposeRecordBuffer(scratch);
          LeaveTempState(previous);
        });
  } else {
    currentRecNo_ = recNo - 1;
    Call(recordset_, "MoveFirst");
    Call(recordset_, "Move", {currentRecNo_});
  }
  ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  AfterScrollEvent();
}

// The 0-based number of the record with bookmark `value` in `recordset`: a guess from the
// percent position, then a walk forward (from the start again when the guess was too far).
int32_t TZedaTable::RecNoOfBookmark(const Variant& recordset, int32_t value) {
  double percent = std::max(0.0, Get(recordset, "PercentPosition").AsDouble() - 5.0);
  int32_t n = static_cast<int32_t>(std::lround(CountRecords() * percent * 0.01));
  Call(recordset, "MoveFirst");
  Call(recordset, "Move", {n});
  while (!memberEOF().Get(recordset).AsBoolean() && BookmarkValueOf(recordset) != value) {
    memberMoveNext().Call(recordset);
    ++n;
  }
  if (memberEOF().Get(recordset).AsBoolean()) {
    n = 0;
    Call(recordset, "MoveFirst");
    while (BookmarkValueOf(recordset) != value) {
      memberMoveNext().Call(recordset);
      ++n;
    }
  }
  return n;
}

// ---- Refreshing and recovering ------------------------------------------------------------------------

void TZedaTable::RefreshRecords() {
  countStale_ = true;
  if (ControlsDisabled()) return;
  rereadCurrentRecord();
  resyncOrReopen();
}

// DAO keeps the values it read when the cursor came to a record; going to the record's own
// bookmark reads them again, so the refreshed window shows what another table, statement or
// user changed meanwhile. A record deleted meanwhile is left to resyncOrReopen.
void TZedaTable::rereadCurrentRecord() {
  if (!bookmarkable_ || recordsetEmpty()) return;
  try {
    if (daoBOF() || daoEOF()) return;
    memberBookmark().Put(recordset_, memberBookmark().Get(recordset_));
  } catch (const Exception&) {
  }
}

// Another user deleted a record. The engine's keyset learns of that only when the recordset is
// opened again, so it is: the window rebuilt on the fresh keyset near the old place keeps counts,
// record numbers and bookmarks true.
void TZedaTable::RecoverAfterDelete() {
  countStale_ = true;
  reopenNearCurrent();
}

// Rebuilds the window around the cursor's record; when that record is gone, opens the recordset
// again and goes back to about the same place.
void TZedaTable::resyncOrReopen() {
  try {
    ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
    return;
  } catch (const Exception&) {
  }
  reopenNearCurrent();
}

void TZedaTable::reopenNearCurrent() {
  keysetStale_ = false;
  int32_t saved = currentRecNo_;
  ResetBufferWindow();
  closeDaoRecordset();
  OpenDaoRecordset();
  ActivateBufferWindow();
  GoFirstRecord();
  if (saved < CountRecords()) {
    MoveByRecords(saved);
  } else {
    GoLastRecord();
  }
}
