#pragma once
// One text file served as a table. The file is read whole when the table is made: its records,
// its columns (from schema.ini, else named by the header and typed from the first rows), and the
// rows as values of those types. Rows are appended to the file (INSERT, AddNew); changing or
// deleting one is refused with Jet's errors for this format (3616, 3617).

#include <map>
#include <string>
#include <vector>

#include "dao/isam/text/TextRecords.h"
#include "dao/isam/text/TextSpec.h"
#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam {

class TextTable : public store::ForeignTable {
public:
  // Reads the file at `path` (native). `shown` names it in errors. Raises 3274 naming the file for
  // a record with more fields than the table has columns or a quote never closed, 3024 when it
  // cannot be read. A table that is not `writable` refuses appends with 3027.
  TextTable(std::string path, std::string shown, TextSpec spec, bool writable);

  const std::vector<TextColumn>& Columns() const { return columns_; }
  // The DAO definition of the table under `name`.
  store::TableDef Definition(const std::string& name) const;

  int64_t EstimatedRows() override { return static_cast<int64_t>(records_.size()); }
  std::unique_ptr<store::ForeignCursor> Scan() override;
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

  // Appends the row to the file, at once outside a transaction, at Commit inside one. Raises 3421
  // for a value that is not of its column's type or has a character the file's code page lacks,
  // 3163 for a value wider than its fixed-length column; nothing is written then.
  int64_t Insert(const std::vector<store::ForeignValue>& values) override;
  void Update(int64_t rowId, const std::vector<store::ForeignValue>& values) override;
  void Delete(int64_t rowId) override;
  void Begin() override;
  void Commit() override;
  void Rollback() override;
  void Savepoint(int level) override;
  void Release(int level) override;
  void RollbackTo(int level) override;

private:
  class Cursor;
  void makeColumns(std::vector<TextRecord>& records);
  void checkRagged() const;
  std::string encodedLine(const std::vector<store::ForeignValue>& values) const;
  void append(const std::string& bytes);

  std::string path_, shown_;
  TextSpec spec_;
  bool writable_;
  std::vector<TextColumn> columns_;
  std::vector<TextRecord> records_;
  std::string lineBreak_ = "\r\n";  // the file's own, for appended rows
  bool endsWithBreak_ = true;
  bool inTransaction_ = false;
  std::vector<std::string> pending_;  // the encoded rows of the open transaction, in order
  std::map<int, size_t> savepoints_;  // how many of them each open savepoint had
  size_t committedRecords_ = 0;       // records_ beyond this are the open transaction's
};

}  // namespace dao::isam
