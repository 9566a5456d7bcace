#pragma once
// One .dbf file (and its memo file) served to the engine as a foreign table: its columns as DAO
// fields, its records in file order with the record number as identity, and changes written back
// as dBASE writes them (a new record at the end, a deleted one marked '*' and kept in place, a
// changed memo in new blocks).
//
// The files are read whole when the table opens. Changes go to the copy in memory; the files are
// rewritten through private copies (PrivateCopy.h) when a transaction commits, or after each
// change made outside one, so a failed change leaves both files as they were.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/isam/TransactionMarks.h"
#include "dao/isam/dbase/CodePage.h"
#include "dao/isam/dbase/DbfLayout.h"
#include "dao/isam/dbase/DbfMemo.h"
#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam::dbase {

class DbfTable : public store::ForeignTable {
public:
  // Opens `path` (a native path). Raises DaoFailure 3024 when the file or the memo file its
  // columns need is missing, 3274 naming the file when either is damaged.
  static std::unique_ptr<DbfTable> Open(const std::string& path, bool readOnly);

  // The table's DAO description: its name (the file's name without .dbf) and fields.
  const store::TableDef& Definition() const { return definition_; }

  int64_t EstimatedRows() override { return layout_.recordCount; }
  std::unique_ptr<store::ForeignCursor> Scan() override;
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

  int64_t Insert(const std::vector<store::ForeignValue>& values) override;
  void Update(int64_t rowId, const std::vector<store::ForeignValue>& values) override;
  void Delete(int64_t rowId) override;

  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(int level) override;
  void Release(int level) override;
  void RollbackTo(int level) override;

  // For the cursors: whether record `record` (from 0) holds a live row, and a column's value.
  uint32_t RecordCount() const { return layout_.recordCount; }
  bool IsLive(uint32_t record) const;
  store::ForeignValue Value(uint32_t record, int column) const;

private:
  DbfTable(std::string path, std::vector<uint8_t> file, DbfLayout layout, bool readOnly);

  // A change to undo: the record's bytes before it, or nothing for a record that was added.
  struct Undo {
    uint32_t record;
    std::optional<std::vector<uint8_t>> before;
  };
  struct Mark {
    size_t undoCount = 0;
    size_t memoSize = 0;
  };

  uint8_t* recordBytes(uint32_t record);
  const uint8_t* recordBytes(uint32_t record) const;
  uint32_t liveRecord(int64_t rowId) const;  // raises 3167 for a deleted or unknown row
  void checkWritable() const;
  // The bytes of a whole record holding `values`; memo values are added to the memo file.
  std::vector<uint8_t> encodeRecord(const std::vector<store::ForeignValue>& values, const uint8_t* current);
  void encodeMemo(const DbfColumn& column, const store::ForeignValue& value, uint8_t* bytes);
  // Runs a change; outside a transaction also writes the files, undoing the change if that fails.
  template <typename Change>
  void change(Change&& apply);
  Mark mark() const;
  void undoTo(const Mark& mark);
  void writeFiles();

  std::string path_;
  std::string memoPath_;
  std::vector<uint8_t> file_;  // the header and the records, without the end-of-file byte
  DbfLayout layout_;
  std::vector<int> columns_;  // the layout's column of each field
  std::optional<DbfMemo> memo_;
  CodePage codePage_;
  bool readOnly_;
  store::TableDef definition_;

  std::vector<Undo> undo_;
  TransactionMarks<Mark> marks_;
};

}  // namespace dao::isam::dbase
