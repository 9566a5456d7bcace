// TDataSet: the buffer window and navigation.
//
// buffers_ holds BufferCount window buffers and one spare. The first recordCount_ of them hold
// consecutive records; activeRecord_ is the record fields read; currentRecord_ is the buffer
// whose record the dataset's cursor stands on (-1: unknown). Records enter the window at either
// end through FetchRecord into the first unused buffer (the spare when the window is full), and
// the buffers are rotated so that the window stays in record order. Nothing here walks the
// dataset: each step fetches one record.

#include <algorithm>

#include "platform/db/DBErrors.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/RunFinally.h"

namespace {
constexpr std::string_view kInvalidBookmark = "Invalid bookmark";
}

// ---- Window size ----------------------------------------------------------------------------

void TDataSet::updateBufferCount() {
  // The opening state passes this test: openCursor calls here after ActivateTable, and that call
  // makes the first buffers.
  if (state_ == TDataSetState::dsInactive) return;
  int needed = 1;
  for (TDataSource* source : dataSources_) {
    for (TDataLink* link : source->links_) needed = std::max(needed, link->BufferCount());
  }
  setBufferCount(needed);
}

void TDataSet::setBufferCount(int count) {
  if (count == bufferCount_) return;
  if (count < bufferCount_) {
    // Keep the active record and as many records before it as still fit.
    int keepBefore = std::min(activeRecord_, count - 1);
    // Buffers before `first` are rotated to the back, where the loop below disposes of the
    // surplus. With 8 records, active 5 and a new count of 3, keepBefore is 2 and first is 3, so
    // old buffers 3 to 5 become 0 to 2 and the active index becomes 2.
    int first = activeRecord_ - keepBefore;
    std::rotate(buffers_.begin(), buffers_.begin() + first, buffers_.end());
    recordCount_ = std::max(0, std::min(recordCount_ - first, count));
    activeRecord_ = keepBefore;
    // A cursor position outside the kept part becomes unknown, so the next setCurrentRecord moves
    // the cursor again.
    currentRecord_ = (currentRecord_ >= first && currentRecord_ - first < recordCount_) ? currentRecord_ - first : -1;
    while (static_cast<int>(buffers_.size()) > count + 1) {
      DisposeRecordBuffer(buffers_.back());
      buffers_.pop_back();
    }
    bufferCount_ = count;
  } else {
    while (static_cast<int>(buffers_.size()) < count + 1) buffers_.push_back(NewRecordBuffer());
    bufferCount_ = count;
    // The new room is filled in browse state only. While opening, openCursor does the filling
    // itself.
    if (state_ == TDataSetState::dsBrowse && recordCount_ > 0) {
      // Following records come first; preceding ones take whatever room is left and push the
      // active index along with them.
      getNextRecords();
      getPriorRecords();
    }
  }
  if (Active()) DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::freeBuffers() {
  for (TRecordBuffer& buffer : buffers_) {
    if (buffer) DisposeRecordBuffer(buffer);
  }
  buffers_.clear();
  // A count of zero differs from any count updateBufferCount can ask for (at least 1), so the next
  // open allocates again.
  bufferCount_ = 0;
}

void TDataSet::ResetBufferWindow() {
  // The buffers stay allocated; only the indexes are reset. An empty window is at both its
  // beginning and its end.
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = true;
  eof_ = true;
}

void TDataSet::ActivateBufferWindow() {
  // Buffer 0 must already hold the fetched record when this is called.
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = false;
  eof_ = false;
}

// ---- Moving records within the window and the cursor ------------------------------------------

void TDataSet::moveBuffer(int from, int to) {
  if (from == to) return;
  auto begin = buffers_.begin();
  if (from < to) {
    // Rotating 0 to 3 turns A B C D into B C D A. Buffer pointers move, not record contents, and
    // currentRecord_ follows its buffer. The active index is left to the caller.
    std::rotate(begin + from, begin + from + 1, begin + to + 1);
    if (currentRecord_ == from) {
      currentRecord_ = to;
    } else if (currentRecord_ > from && currentRecord_ <= to) {
      --currentRecord_;
    }
  } else {
    // The other direction: moving 3 to 0 turns A B C D into D A B C, so a cursor index in between
    // goes up by one.
    std::rotate(begin + to, begin + from, begin + from + 1);
    if (currentRecord_ == from) {
      currentRecord_ = to;
    } else if (currentRecord_ >= to && currentRecord_ < from) {
      ++currentRecord_;
    }
  }
}

void TDataSet::setCurrentRecord(int index) {
  // Repeated requests for the same buffer cost no cursor movement.
  if (currentRecord_ == index) return;
  TRecordBuffer buffer = buffers_[static_cast<size_t>(index)];
  // A buffer flagged as the beginning or end has no record to position on, so the cursor goes to
  // that end of the dataset instead.
  switch (ReadBookmarkFlag(buffer)) {
    case TBookmarkFlag::bfCurrent:
    case TBookmarkFlag::bfInserted:
      SyncToRecord(buffer);
      break;
    case TBookmarkFlag::bfBOF:
      MoveToStart();
      break;
    case TBookmarkFlag::bfEOF:
      MoveToEnd();
      break;
  }
  // Stored last, so a move that throws does not leave the index claiming a position that was not
  // reached.
  currentRecord_ = index;
}

void TDataSet::SyncCursor() {
  if (recordCount_ > 0) setCurrentRecord(activeRecord_);
}

// Fetches the record after the window's last. A full window drops its first record, so its
// records move one place towards the start (scroll + 1).
bool TDataSet::getNextRecord(int& scroll) {
  // gmNext is relative to the cursor, which may stand elsewhere in the window after a fetch at the
  // other end.
  if (recordCount_ > 0) setCurrentRecord(recordCount_ - 1);
  if (FetchRecord(buffers_[static_cast<size_t>(recordCount_)], TGetMode::gmNext, true) != TGetResult::grOK) {
    NotifyCursorMoved();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBufferWindow();
  } else if (recordCount_ < bufferCount_) {
    ++recordCount_;
  } else {
    // With three buffers, A B C and D in the spare become B C D, and A's buffer is the new spare.
    moveBuffer(0, recordCount_);
    ++scroll;
  }
  // Set after the rotation, because moveBuffer adjusts the old value and knows nothing of the
  // fetch.
  currentRecord_ = recordCount_ - 1;
  return true;
}

// Fetches the record before the window's first; the window's records move one place towards
// its end (the active index follows them unless the window was full).
bool TDataSet::getPriorRecord(int& scroll) {
  if (recordCount_ > 0) setCurrentRecord(0);
  if (FetchRecord(buffers_[static_cast<size_t>(recordCount_)], TGetMode::gmPrior, true) != TGetResult::grOK) {
    NotifyCursorMoved();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBufferWindow();
  } else {
    // The new record goes to the front. In a full window the last record thereby lands in the
    // spare place, and the active index now names the record before the former one.
    moveBuffer(recordCount_, 0);
    if (recordCount_ < bufferCount_) {
      ++recordCount_;
      // Keeps the active index on the same record, which has moved up one place.
      ++activeRecord_;
    } else {
      --scroll;
    }
  }
  currentRecord_ = 0;
  return true;
}

int TDataSet::getNextRecords() {
  int fetched = 0;
  // Stays zero: the loop ends once the window is full, and only a full window scrolls.
  int scroll = 0;
  while (recordCount_ < bufferCount_ && getNextRecord(scroll)) ++fetched;
  return fetched;
}

int TDataSet::getPriorRecords() {
  int fetched = 0;
  int scroll = 0;
  while (recordCount_ < bufferCount_ && getPriorRecord(scroll)) ++fetched;
  return fetched;
}

// ---- Navigation -----------------------------------------------------------------------------

void TDataSet::GoFirstRecord() {
  SettlePendingEdit();
  BeforeScrollEvent();
  ResetBufferWindow();
  RunFinally(
      [this] {
        MoveToStart();
        int scroll = 0;
        // The first fetch turns the empty window into one of one record; the next call fills the
        // rest without moving the active index from 0.
        getNextRecord(scroll);
        getNextRecords();
      },
      [this] {
        // Activating the window cleared both flags, so they are set again after the fetches. Both
        // are true when no record was found.
        bof_ = true;
        eof_ = recordCount_ == 0;
        DataEvent(TDataEvent::deDataSetChange);
      });
  AfterScrollEvent();
}

void TDataSet::GoLastRecord() {
  SettlePendingEdit();
  BeforeScrollEvent();
  ResetBufferWindow();
  RunFinally(
      [this] {
        MoveToEnd();
        int scroll = 0;
        // Working back from the end, each further record raises the active index. For X Y Z in
        // three buffers it goes 0, 1, 2 and so ends on Z.
        getPriorRecord(scroll);
        getPriorRecords();
      },
      [this] {
        eof_ = true;
        bof_ = recordCount_ == 0;
        DataEvent(TDataEvent::deDataSetChange);
      });
  AfterScrollEvent();
}

// One record on: within the window, or by fetching the next record into it.
bool TDataSet::stepForward(int& scroll) {
  if (activeRecord_ < recordCount_ - 1) {
    ++activeRecord_;
    return true;
  }
  // Must be read before the fetch, which changes recordCount_.
  bool wasFull = recordCount_ == bufferCount_;
  if (!getNextRecord(scroll)) {
    eof_ = true;
    return false;
  }
  // In a full window the records moved down beneath the index, so it already names the new record.
  if (!wasFull) ++activeRecord_;
  return true;
}

bool TDataSet::stepBackward(int& scroll) {
  if (activeRecord_ > 0) {
    --activeRecord_;
    return true;
  }
  bool wasFull = recordCount_ == bufferCount_;
  if (!getPriorRecord(scroll)) {
    bof_ = true;
    return false;
  }
  // getPriorRecord raised the index to keep the old record active; this brings it back to the new
  // first one. A full window needs no correction.
  if (!wasFull) --activeRecord_;
  return true;
}

int TDataSet::MoveByRecords(int distance) {
  SettlePendingEdit();
  // Tested after the pending edit is settled; no scroll event is raised when there is nowhere to
  // go.
  if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_)) return 0;
  BeforeScrollEvent();
  bof_ = false;
  eof_ = false;
  int oldRecordCount = recordCount_;
  int scroll = 0;
  int moved = 0;
  auto notify = [&] {
    // A grown window needs a full refresh. Otherwise links get the net scroll: two steps on from
    // the last row of a full window give 2, and a move inside the window gives 0.
    if (recordCount_ != oldRecordCount) {
      DataEvent(TDataEvent::deDataSetChange);
    } else {
      DataEvent(TDataEvent::deDataSetScroll, {.scroll = scroll});
    }
  };
  RunFinally(
      [&] {
        // The sign of the distance picks one of the two loops. The result is signed and may fall
        // short: asking for -5 with two records before the active one returns -2.
        for (; distance > 0 && stepForward(scroll); --distance) ++moved;
        for (; distance < 0 && stepBackward(scroll); ++distance) --moved;
      },
      notify);
  AfterScrollEvent();
  return moved;
}

void TDataSet::ResyncBuffers(TResyncMode mode) {
  CheckActive();
  // The first unused buffer takes the fetch, so the window's records stay intact until one has
  // been found.
  TRecordBuffer target = buffers_[static_cast<size_t>(recordCount_)];
  if (mode.Contains(TResyncModeItem::rmExact)) {
    NotifyCursorMoved();
    if (FetchRecord(target, TGetMode::gmCurrent, true) != TGetResult::grOK) {
      DatabaseError(dberrors::kRecordNotFound, this);
    }
  } else if (FetchRecord(target, TGetMode::gmCurrent, false) != TGetResult::grOK &&
             FetchRecord(target, TGetMode::gmNext, false) != TGetResult::grOK &&
             FetchRecord(target, TGetMode::gmPrior, false) != TGetResult::grOK) {
    // Neither the current, the next nor the previous record could be read, so the window is left
    // empty without an error.
    ResetBufferWindow();
    DataEvent(TDataEvent::deDataSetChange);
    return;
  }
  // Read before activation resets the active index. Centring in 5 buffers asks for 2 records
  // before the target; otherwise the target keeps its present row.
  int before = mode.Contains(TResyncModeItem::rmCenter) ? (bufferCount_ - 1) / 2 : activeRecord_;
  moveBuffer(recordCount_, 0);
  ActivateBufferWindow();
  RunFinally(
      [this, before]() mutable {
        // After the wanted records before the target, the rest is filled forwards, then backwards.
        // A centred target that is the dataset's last record in 5 buffers thus ends up with four
        // before it.
        int scroll = 0;
        while (before > 0 && getPriorRecord(scroll)) --before;
        getNextRecords();
        getPriorRecords();
      },
      [this] { DataEvent(TDataEvent::deDataSetChange); });
}

// ---- Record numbers and counts --------------------------------------------------------------

int TDataSet::RecNo() {
  CheckActive();
  // A dataset class that does not override the hook reports -1, and so does RecordCount.
  return CurrentRecordNumber();
}

void TDataSet::SetRecNo(int value) {
  CheckActive();
  MoveToRecordNumber(value);
}

int TDataSet::RecordCount() {
  CheckActive();
  return CountRecords();
}

// ---- Bookmarks ------------------------------------------------------------------------------

TBookmark TDataSet::GetBookmark() {
  // A record not yet posted carries another flag than bfCurrent and yields an empty bookmark,
  // which GotoBookmark ignores.
  bool available =
      (state_ == TDataSetState::dsBrowse || state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) &&
      !IsEmptyTable() && bookmarkSize_ > 0 && ReadBookmarkFlag(CurrentBuffer()) == TBookmarkFlag::bfCurrent;
  if (!available) return {};
  TBookmark bookmark(static_cast<size_t>(bookmarkSize_), '\0');
  CopyBookmarkOut(CurrentBuffer(), bookmark.data());
  return bookmark;
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.empty()) return;
  CheckActive();
  // Checked before the pending edit is settled, so a bookmark of the wrong length changes nothing.
  if (static_cast<int>(bookmark.size()) != bookmarkSize_) DatabaseError(kInvalidBookmark, this);
  SettlePendingEdit();
  BeforeScrollEvent();
  InternalGotoBookmark(bookmark.data());
  // The exact mode raises an error if the record cannot be read, rather than settling on a
  // neighbour.
  ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  AfterScrollEvent();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
  if (!Active() || bookmarkSize_ == 0 || static_cast<int>(bookmark.size()) != bookmarkSize_) return false;
  return IsBookmarkValid(bookmark.data());
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  auto pointer = [this](const TBookmark& bookmark) -> const void* {
    // An empty bookmark is passed as null; the default OrderBookmarks sorts it after any other and
    // equal to another empty one.
    if (bookmark.empty()) return nullptr;
    if (static_cast<int>(bookmark.size()) != bookmarkSize_) DatabaseError(kInvalidBookmark, this);
    return bookmark.data();
  };
  return OrderBookmarks(pointer(a), pointer(b));
}
