/*
 * Answers the storage engine's calls on one table from the shared log, so a test can set rows and
 * failures there and read the call counts afterwards. Reads hand out cursors over copies of the
 * rows, so later changes don't disturb a cursor already open. Changes first pass the refusal
 * switch, and inserts and updates then the unique-key check, before any row is touched. Compare is
 * the one ordering behind conditions, index order and key uniqueness. Transactions and savepoints
 * are whole copies of the rows, put back on rollback.
 */
#include "MemoryTable.h"

#include <algorithm>

#include "dao/sql/TextCollation.h"
#include "dao/store/NativeStore.h"

namespace foreigntest {

namespace {

class MemoryCursor : public dao::store::ForeignCursor {
public:
  // With failAfter 2, rows 0 and 1 are delivered and the third Next throws.
  MemoryCursor(std::vector<MemoryRow> rows, std::optional<size_t> failAfter)
      : rows_(std::move(rows)), failAfter_(failAfter) {}
  bool Next() override {
    ++at_;
    // Tested before the end of the rows, so a value equal to the row count throws where the scan
    // would otherwise finish.
    if (failAfter_ && at_ == *failAfter_)
      throw dao::store::DaoFailure(3343, "Unrecognized database format 'people.dat' (page 7 of table People).");
    return at_ < rows_.size();
  }
  int64_t RowId() const override { return rows_[at_].id; }
  ForeignValue Value(int column) override { return rows_[at_].values[static_cast<size_t>(column)]; }

private:
  std::vector<MemoryRow> rows_;
  std::optional<size_t> failAfter_;
  // One before the first row: the first Next wraps the unsigned value round to 0. RowId and Value
  // need a Next that returned true.
  size_t at_ = static_cast<size_t>(-1);
};

// Ranks the kinds of value: Null 0, numbers 1, text 2, bytes 3. Integers and doubles share a rank
// so that 5 and 5.0 compare equal.
int classOf(const ForeignValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return 0;
  if (std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v)) return 1;
  return std::holds_alternative<std::string>(v) ? 2 : 3;
}

double number(const ForeignValue& v) {
  return std::holds_alternative<int64_t>(v) ? static_cast<double>(std::get<int64_t>(v)) : std::get<double>(v);
}

bool meets(int order, ForeignCondition::Op op) {
  switch (op) {
    case ForeignCondition::Op::Equal: return order == 0;
    case ForeignCondition::Op::Less: return order < 0;
    case ForeignCondition::Op::LessOrEqual: return order <= 0;
    case ForeignCondition::Op::Greater: return order > 0;
    case ForeignCondition::Op::GreaterOrEqual: return order >= 0;
  }
  return false;
}

}  // namespace

int MemoryTable::Compare(int column, const ForeignValue& a, const ForeignValue& b) const {
  const int ca = classOf(a), cb = classOf(b);
  if (ca != cb) return ca - cb;
  if (ca == 1) return number(a) < number(b) ? -1 : (number(a) > number(b) ? 1 : 0);
  if (ca == 2) {
    const auto& x = std::get<std::string>(a);
    const auto& y = std::get<std::string>(b);
    return log_->textColumns[static_cast<size_t>(column)] ? jetsql::CompareText(x, y) : x.compare(y);
  }
  if (ca == 3) return std::get<std::vector<uint8_t>>(a) < std::get<std::vector<uint8_t>>(b) ? -1 : (a == b ? 0 : 1);
  return 0;
}

std::unique_ptr<dao::store::ForeignCursor> MemoryTable::cursorOver(std::vector<MemoryRow> rows) {
  return std::make_unique<MemoryCursor>(std::move(rows), log_->failScanAfter);
}

std::unique_ptr<dao::store::ForeignCursor> MemoryTable::Scan() {
  ++log_->scans;
  return cursorOver(log_->rows);
}

std::unique_ptr<dao::store::ForeignCursor> MemoryTable::Find(int64_t rowId) {
  ++log_->finds;
  // Rows stay in id order: new ones get the next id and go last.
  auto row = std::lower_bound(log_->rows.begin(), log_->rows.end(), rowId, [](const MemoryRow& r, int64_t id) { return r.id < id; });
  if (row == log_->rows.end() || row->id != rowId) return nullptr;
  // No failure position is passed, so failScanAfter has no effect on a lookup by id.
  return std::make_unique<MemoryCursor>(std::vector<MemoryRow>{*row}, std::nullopt);
}

std::vector<ForeignIndex> MemoryTable::Indexes() {
  if (log_->failIndexes) dao::store::Fail(3343, {"people.dat"});
  return {log_->index};
}

std::unique_ptr<dao::store::ForeignCursor> MemoryTable::Walk(int, const std::vector<ForeignCondition>& conditions) {
  ++log_->walks;
  log_->lastConditions = conditions;
  std::vector<MemoryRow> rows;
  for (const MemoryRow& row : log_->rows)
    if (std::all_of(conditions.begin(), conditions.end(), [&](const ForeignCondition& c) {
          return meets(Compare(c.column, row.values[static_cast<size_t>(c.column)], c.value), c.op);
        }))
      rows.push_back(row);
  const ForeignIndex& index = log_->index;
  // The sort is stable, so rows with equal keys stay in id order. In a descending column 3 against
  // 5 gives -1, turned to 1, which puts 5 first.
  std::stable_sort(rows.begin(), rows.end(), [&](const MemoryRow& a, const MemoryRow& b) {
    for (size_t i = 0; i < index.columns.size(); ++i) {
      const int c = index.columns[i];
      int order = Compare(c, a.values[static_cast<size_t>(c)], b.values[static_cast<size_t>(c)]);
      if (index.descending[i]) order = -order;
      if (order) return order < 0;
    }
    return false;
  });
  // The failure position counts the rows that met the conditions, not those of the whole table.
  return cursorOver(std::move(rows));
}

void MemoryTable::refuseWhenTold() const {
  if (log_->refuseChanges) dao::store::Fail(3027, {});
}

void MemoryTable::requireUniqueKey(const std::vector<ForeignValue>& values, int64_t except) const {
  if (!log_->index.unique) return;
  for (const MemoryRow& row : log_->rows) {
    if (row.id == except) continue;
    if (std::all_of(log_->index.columns.begin(), log_->index.columns.end(), [&](int c) {
          return Compare(c, row.values[static_cast<size_t>(c)], values[static_cast<size_t>(c)]) == 0;
        }))
      dao::store::Fail(3022, {});
  }
}

int64_t MemoryTable::Insert(const std::vector<ForeignValue>& values) {
  refuseWhenTold();
  std::vector<ForeignValue> row = values;
  // Filled in before the key check, so a unique index on the counter column is tested with the
  // final number. With nextId 4, both the counter and the row id become 4.
  if (log_->counterColumn && std::holds_alternative<std::monostate>(row[static_cast<size_t>(*log_->counterColumn)]))
    row[static_cast<size_t>(*log_->counterColumn)] = log_->nextId;
  // Ids are handed out from 1, so 0 exempts no row.
  requireUniqueKey(row, 0);
  log_->rows.push_back({log_->nextId, std::move(row)});
  // Advanced only here: an insert refused earlier uses up no id.
  return log_->nextId++;
}

void MemoryTable::Update(int64_t rowId, const std::vector<ForeignValue>& values) {
  refuseWhenTold();
  // The row's own id is exempt, or an update that keeps its key would collide with itself.
  requireUniqueKey(values, rowId);
  for (MemoryRow& row : log_->rows)
    if (row.id == rowId) row.values = values;
}

void MemoryTable::Delete(int64_t rowId) {
  refuseWhenTold();
  std::erase_if(log_->rows, [&](const MemoryRow& row) { return row.id == rowId; });
}

void MemoryTable::Begin() {
  ++log_->begins;
  atBegin_ = log_->rows;
  savepoints_.clear();
}

void MemoryTable::Commit() {
  ++log_->commits;
  // Thrown before the savepoints are cleared; rows and atBegin_ are untouched too, so Rollback can
  // still restore the state at Begin.
  if (log_->failCommit) dao::store::Fail(3026, {});
  savepoints_.clear();
}

void MemoryTable::Rollback() {
  ++log_->rollbacks;
  // Only the rows go back. nextId keeps its value, so ids given out since Begin are not used
  // again.
  log_->rows = atBegin_;
  savepoints_.clear();
}

void MemoryTable::Savepoint(int level) {
  // Setting a level again replaces it and drops the deeper ones: with 1, 2 and 3 held,
  // Savepoint(2) leaves 1 and a new 2.
  Release(level);
  savepoints_.emplace_back(level, log_->rows);
}

void MemoryTable::Release(int level) {
  std::erase_if(savepoints_, [&](const auto& s) { return s.first >= level; });
}

void MemoryTable::RollbackTo(int level) {
  ++log_->rollbacksTo;
  auto marked = std::find_if(savepoints_.begin(), savepoints_.end(), [&](const auto& s) { return s.first == level; });
  // A level that was never marked, or was released, falls back to the rows at Begin.
  log_->rows = marked != savepoints_.end() ? marked->second : atBegin_;
  // The level itself is kept, unlike in Release, so it can be rolled back to again.
  std::erase_if(savepoints_, [&](const auto& s) { return s.first > level; });
}

}  // namespace foreigntest
