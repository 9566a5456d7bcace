#include "dao/recordset/RowReader.h"

#include "dao/recordset/Recordset.h"
#include "dao/sql/Storage.h"

namespace dao::recordset {

namespace {

// A jump (a search, a bookmark, a step backwards) reads only its own row: the next row may never
// be asked for, and a reader going on from there widens its windows quickly.
constexpr int64_t kFirstWindow = 1;
// The first read of the first record starts a walk from the start (a grid filling its rows, a
// detail's lines read after each master move): it reads a window at once, so a detail whose few
// lines lie close together costs one scan instead of a lookup and then growing windows.
constexpr int64_t kStartWindow = static_cast<int64_t>(kFirstRowsRead);
constexpr int64_t kWindow = 256;
// The widest gap between neighbouring row ids that one range scan reads across: the rows in a gap
// are read and thrown away, so beyond a few of them a lookup per row is cheaper. Without the limit
// a keyset of a few scattered rows (a detail's lines, a filter's matches) would read every row
// between its first and its last.
constexpr int64_t kMaxGap = 16;

std::string tableName(const RecordSource& source) {
  return (source.temporary ? "temp." : "") + store::QuoteIdentifier(source.table);
}

}  // namespace

std::string RowReader::ColumnList(const RecordSource& source) {
  std::string list;
  for (const ColumnMeta& c : source.columns) list += ", " + store::QuoteIdentifier(c.column);
  return list;
}

// Each value constructed in its place, not assigned over a default one.
std::vector<Variant> RowReader::ReadRow(store::Statement& s, int first, const RecordSource& source) {
  std::vector<Variant> row;
  row.reserve(source.columns.size());
  for (size_t i = 0; i < source.columns.size(); ++i)
    row.push_back(jetsql::ReadValue(s.Handle(), first + static_cast<int>(i), source.columns[i].def.type));
  return row;
}

void RowReader::ReadRowInto(std::vector<Variant>& row, store::Statement& s, int first, const RecordSource& source) {
  row.resize(source.columns.size());
  for (size_t i = 0; i < source.columns.size(); ++i)
    row[i] = jetsql::ReadValue(s.Handle(), first + static_cast<int>(i), source.columns[i].def.type);
}

void RowReader::startWindow(int64_t slot, size_t rows) {
  windowStart_ = slot;
  window_.resize(rows);
  for (WindowRow& row : window_) row.present = false;
}

RowReader::RowReader(store::Connection& connection, const RecordSource& source)
    : connection_(connection), source_(source) {}

// Written when first needed: a recordset whose records all came with its keyset (a detail's few
// lines) never reads a row by id.
const std::string& RowReader::Columns() {
  if (columns_.empty()) columns_ = ColumnList(source_);
  return columns_;
}

void RowReader::writeStatements() {
  const std::string select = "SELECT rowid" + Columns() + " FROM " + tableName(source_);
  pointSql_ = select + " WHERE rowid = ?1";
  rangeSql_ = select + " WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid";
}

bool RowReader::databaseChanged() {
  bool changed = false;
  int64_t changes = sqlite3_total_changes64(connection_.Handle()) + connection_.Rollbacks();
  if (changes != ownChanges_) {
    ownChanges_ = changes;
    changed = true;
  }
  int64_t version = connection_.RecentForeignVersion();
  if (version != dataVersion_) {
    dataVersion_ = version;
    changed = true;
  }
  return changed;
}

void RowReader::fillWindow(const std::vector<int64_t>& keys, int64_t slot) {
  // Reading on forwards near the last window counts as going on; anything else is a jump.
  const int64_t windowEnd = windowStart_ + static_cast<int64_t>(window_.size());
  const bool goesOn = windowStart_ >= 0 && slot >= windowEnd && slot < windowEnd + kWindow;
  const bool startsWalk = windowStart_ < 0 && slot == 0;
  windowSize_ = goesOn ? std::min(windowSize_ * 2, kWindow) : (startsWalk ? kStartWindow : kFirstWindow);
  int64_t end = std::min<int64_t>(slot + windowSize_, static_cast<int64_t>(keys.size()));
  // Only a run of close, ascending row ids is read with one range scan.
  int64_t last = keys[slot];
  int64_t runEnd = slot + 1;
  for (; runEnd < end; ++runEnd) {
    if (keys[runEnd] == kDeletedKey) continue;
    if (keys[runEnd] <= last || keys[runEnd] - last > kMaxGap) break;
    last = keys[runEnd];
  }
  startWindow(slot, static_cast<size_t>(runEnd - slot));
  if (pointSql_.empty()) writeStatements();
  if (runEnd - slot == 1) {
    store::CachedStatement point = connection_.Cached(pointSql_);
    point->Bind(1, keys[slot]);
    if (point->Step()) takeRow(window_[0], *point, 1);
    return;
  }
  store::CachedStatement lease = connection_.Cached(rangeSql_);
  store::Statement& range = *lease;
  range.Bind(1, keys[slot]).Bind(2, last);
  int64_t next = slot;
  while (range.Step()) {
    int64_t rowid = range.Int(0);
    while (next < runEnd && (keys[next] == kDeletedKey || keys[next] < rowid)) ++next;
    if (next == runEnd) break;
    if (keys[next] == rowid) takeRow(window_[static_cast<size_t>(next - slot)], range, 1);
  }
}

void RowReader::Keep(int64_t slot, store::Statement& s, int first) {
  // Whatever changed before this read is settled now, so the next Read does not drop the row.
  databaseChanged();
  windowSize_ = kFirstWindow;
  startWindow(slot, 1);
  takeRow(window_[0], s, first);
}

void RowReader::takeRow(WindowRow& row, store::Statement& s, int first) {
  ReadRowInto(row.values, s, first, source_);
  row.present = true;
}

void RowReader::KeepFirst(std::vector<std::vector<Variant>> rows) {
  if (rows.empty()) return;
  databaseChanged();
  windowSize_ = kStartWindow;
  startWindow(0, rows.size());
  for (size_t i = 0; i < rows.size(); ++i) window_[i] = {std::move(rows[i]), true};
}

const std::vector<Variant>* RowReader::Read(const std::vector<int64_t>& keys, int64_t slot) {
  if (databaseChanged()) windowStart_ = -1;
  bool inWindow = windowStart_ >= 0 && slot >= windowStart_ && slot < windowStart_ + static_cast<int64_t>(window_.size());
  if (!inWindow) fillWindow(keys, slot);
  const WindowRow& row = window_[static_cast<size_t>(slot - windowStart_)];
  return row.present ? &row.values : nullptr;
}

}  // namespace dao::recordset
