#pragma once
// A foreign table held in memory for the tests: a vector of rows with one index, transactions and
// savepoints kept as copies of the rows. It compares as the interface asks (numbers by value,
// text columns in Jet's order), refuses a key its unique index holds already (3022) and, when
// told, every change (3027) or a scan past a given row (3343). What the engine asked of it is
// counted in a log the test keeps after the store owns the table.

#include <memory>
#include <optional>
#include <vector>

#include "dao/store/ForeignTable.h"

namespace foreigntest {

using dao::store::ForeignCondition;
using dao::store::ForeignIndex;
using dao::store::ForeignValue;

struct MemoryRow {
  int64_t id = 0;
  std::vector<ForeignValue> values;
};

struct MemoryLog {
  std::vector<MemoryRow> rows;
  std::vector<bool> textColumns;  // compared in Jet's order
  ForeignIndex index;
  std::optional<int> counterColumn;  // numbered by the table when a new row leaves it Null
  bool refuseChanges = false;
  std::optional<size_t> failScanAfter;  // a Scan or Walk raises 3343 on reaching this row
  bool failCommit = false;  // Commit raises 3026, as a full disk would
  bool failIndexes = false;  // Indexes raises 3343, as a damaged index page would
  int scans = 0, finds = 0, walks = 0, begins = 0, commits = 0, rollbacks = 0, rollbacksTo = 0;
  std::vector<ForeignCondition> lastConditions;
  int64_t nextId = 1;
};

class MemoryTable : public dao::store::ForeignTable {
public:
  explicit MemoryTable(std::shared_ptr<MemoryLog> log) : log_(std::move(log)) {}

  int64_t EstimatedRows() override { return static_cast<int64_t>(log_->rows.size()); }
  std::unique_ptr<dao::store::ForeignCursor> Scan() override;
  std::unique_ptr<dao::store::ForeignCursor> Find(int64_t rowId) override;
  std::vector<ForeignIndex> Indexes() override;
  std::unique_ptr<dao::store::ForeignCursor> Walk(int index, const std::vector<ForeignCondition>& conditions) override;

  int64_t Insert(const std::vector<ForeignValue>& values) override;
  void Update(int64_t rowId, const std::vector<ForeignValue>& values) override;
  void Delete(int64_t rowId) override;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(int level) override;
  void Release(int level) override;
  void RollbackTo(int level) override;

  // <0, 0, >0 for two values of column `column`, Nulls first.
  int Compare(int column, const ForeignValue& a, const ForeignValue& b) const;

private:
  std::unique_ptr<dao::store::ForeignCursor> cursorOver(std::vector<MemoryRow> rows);
  void requireUniqueKey(const std::vector<ForeignValue>& values, int64_t except) const;
  void refuseWhenTold() const;

  std::shared_ptr<MemoryLog> log_;
  std::vector<MemoryRow> atBegin_;
  std::vector<std::pair<int, std::vector<MemoryRow>>> savepoints_;
};

}  // namespace foreigntest
