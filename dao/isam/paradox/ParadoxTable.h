#pragma once
// One Paradox table (.db, with its .mb file of memos and BLOBs) served to the engine as a foreign
// table, its records read through pxlib and its .mb by MbFile: its fields as DAO fields, its
// records in file order, and a keyed table's key fields (the first fields, as Paradox keeps them)
// as its primary key. The records are read whole when the table opens.
//
// An unkeyed table takes changes: they go to the records in memory, and the .db is written anew
// by pxlib into a private file that then takes the table's name (PrivateCopy.h), when a
// transaction commits or after each change made outside one, so a failed change leaves the file
// as it was. A keyed table is refused with 3027 (pxlib writes its records but not its .px primary
// index), and so are a table pxlib would write with another version or block size and new memo
// and binary values (see docs/isam-paradox.md).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/isam/TransactionMarks.h"
#include "dao/isam/dbase/CodePage.h"
#include "dao/isam/paradox/ParadoxWriter.h"
#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam::paradox {

class ParadoxTable : public store::ForeignTable {
public:
  // Opens `path` (a native path). Raises DaoFailure 3024 when it is missing, 3274 naming the file
  // with pxlib's words when it is no Paradox table or is damaged.
  static std::unique_ptr<ParadoxTable> Open(const std::string& path, bool readOnly = true);

  const store::TableDef& Definition() const { return definition_; }

  int64_t EstimatedRows() override { return static_cast<int64_t>(rows_.size()); }
  std::unique_ptr<store::ForeignCursor> Scan() override;
  bool ScansInRowIdOrder() override { return true; }
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

  bool TakesChanges() override { return !readOnly_ && !keyed_; }
  int64_t Insert(const std::vector<store::ForeignValue>& values) override;
  void Update(int64_t rowId, const std::vector<store::ForeignValue>& values) override;
  void Delete(int64_t rowId) override;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(int level) override;
  void Release(int level) override;
  void RollbackTo(int level) override;

  // One record: its bytes as the file keeps them, its values in storage form, and whether it is
  // still there (a deleted record keeps its place, so identities stay stable, until the table
  // closes; the file is written without it).
  struct Row {
    std::vector<char> bytes;
    std::vector<store::ForeignValue> values;
    bool live = true;
  };
  const std::vector<Row>& Rows() const { return rows_; }

private:
  ParadoxTable() : codePage_(437) {}

  // A change to undo: the row before it, or nothing for a row that was added.
  struct Undo {
    size_t row;
    std::optional<Row> before;
  };
  struct Mark {
    size_t undoCount = 0;
    long autoIncrement = 0;
  };

  void checkWritable();
  size_t liveRow(int64_t rowId) const;  // raises 3167 for a deleted or unknown row
  Row encodeRow(const std::vector<store::ForeignValue>& values, const Row* current);
  template <typename Change>
  void change(Change&& apply);
  Mark mark() const { return {undo_.size(), layout_.autoIncrement}; }
  void undoTo(const Mark& mark);
  void writeFile();

  std::string path_;
  bool readOnly_ = true;
  bool keyed_ = false;
  std::optional<std::string> formatRefusal_;  // once known: empty when pxlib writes the table as it is
  ParadoxLayout layout_;
  dbase::CodePage codePage_;
  store::TableDef definition_;
  std::vector<Row> rows_;

  std::vector<Undo> undo_;
  TransactionMarks<Mark> marks_;
};

}  // namespace dao::isam::paradox
