#pragma once
// A table whose rows live outside SQLite (a page of a Jet file, a .dbf, a text file, a sheet of a
// workbook) and that the engine serves as if it were a native table: the store puts it in its
// SQLite connection as a virtual table (ForeignTables.h), so the SQL, recordset, sort, filter, find
// and seek code work on it unchanged and no row is copied.
//
// Values cross this boundary in the storage forms of docs/sqlite-storage.md (a date as its text,
// currency in ten-thousandths, a Boolean as -1 or 0, a GUID in braces), so a foreign table and a
// native one give the SQL layer the same values.
//
// Errors: a foreign table raises store::DaoFailure (DAO's number and its finished description,
// naming the file and, where it can, the table, page or row); the virtual table hands it to the
// statement that was running, and the engine raises it with the same number and text.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dao::store {

[[noreturn]] void Fail(int number, std::initializer_list<std::string> inserts);  // NativeStore.h

// One value in its storage form. monostate is Null.
using ForeignValue = std::variant<std::monostate, int64_t, double, std::string, std::vector<uint8_t>>;

// A condition SQLite hands down for one column: column OP value. The value has the column's
// storage class (a number for a numeric column, a text for a text, date or GUID column, bytes for
// a binary one); numbers compare by value, whether integer or real. A condition on a Text or Memo
// column compares in Jet's text order (jetsql::CompareText: case set aside), one on any other
// text column (a date, a GUID) byte by byte. SQLite checks every condition again on the rows a
// walk gives, so a walk may give more rows than meet them, never fewer.
struct ForeignCondition {
  enum class Op { Equal, Less, LessOrEqual, Greater, GreaterOrEqual };
  int column = 0;  // position in the table's columns
  Op op = Op::Equal;
  ForeignValue value;
};

// An index the table can walk: rows come out ordered by these columns (each ascending unless
// `descending` says so), and a condition on a leading column narrows the walk. The order is
// SQLite's for the storage forms (Nulls first, numbers by value, texts as the conditions above
// compare them); the engine lets the index spare a sort only for columns that hold no text. Rows
// of equal keys come in increasing identity, so a unique index also gives ORDER BY its columns
// and then rowid (the recordsets' order of a table by its primary key).
struct ForeignIndex {
  std::string name;
  std::vector<int> columns;
  std::vector<bool> descending;  // one per column
  bool unique = false;
};

// A position in a walk over rows.
class ForeignCursor {
public:
  virtual ~ForeignCursor() = default;
  // Moves to the next row (the first, on the first call). False when there is none.
  virtual bool Next() = 0;
  // The current row's identity: positive, unique within the table, stable while the table is
  // open (it is what a dynaset's keyset keeps).
  virtual int64_t RowId() const = 0;
  // A value of the current row.
  virtual ForeignValue Value(int column) = 0;
};

class ForeignTable {
public:
  virtual ~ForeignTable() = default;

  // A rough count of rows, for SQLite's planner.
  virtual int64_t EstimatedRows() = 0;
  // Every row, in the order the file keeps them.
  virtual std::unique_ptr<ForeignCursor> Scan() = 0;
  // True when Scan gives the rows in increasing order of their identities, so that a statement
  // ordered by rowid (the recordsets' order of a table without an index) needs no sort.
  virtual bool ScansInRowIdOrder() { return false; }
  // The row with this identity, or nothing when it is not (or no longer) there.
  virtual std::unique_ptr<ForeignCursor> Find(int64_t rowId) = 0;

  // The indexes Walk can use, none by default.
  virtual std::vector<ForeignIndex> Indexes() { return {}; }
  // The rows of index `index` (a position in Indexes()) that meet every condition, which all name
  // columns of that index, in the index's order. Only called for an index Indexes() lists.
  virtual std::unique_ptr<ForeignCursor> Walk(int /*index*/, const std::vector<ForeignCondition>& /*conditions*/) {
    return Scan();
  }

  // Changes. A table that refuses one raises the DAO error its format gives (by default 3027,
  // read-only). `values` holds one value per column; Insert returns the new row's identity. A
  // change of a row found by its identity may come while the cursor that found it is still open
  // (SQLite changes such a row in one pass); that cursor is moved on or dropped afterwards, not read
  // again. Changes of several rows come after the walk that found them has ended.
  virtual int64_t Insert(const std::vector<ForeignValue>& /*values*/) { Fail(3027, {}); }
  virtual void Update(int64_t /*rowId*/, const std::vector<ForeignValue>& /*values*/) { Fail(3027, {}); }
  virtual void Delete(int64_t /*rowId*/) { Fail(3027, {}); }

  // A transaction around changes: every change between Begin and Commit lands whole or, after
  // Rollback or a failure, not at all. Tables that do not change do nothing here. Begin comes
  // before the first change of a transaction; a failure in Commit undoes the whole transaction
  // (the engine's own tables too), so Commit is where a table writes its file.
  virtual void Begin() {}
  virtual void Commit() {}
  virtual void Rollback() {}

  // Savepoints inside a transaction, numbered from 0 up as they nest: the engine's own
  // transactions, each Update of a recordset inside one and each statement that changes several
  // rows are savepoints. Savepoint(n) marks the table's state as savepoint n (the state at every
  // lower savepoint that was not marked is the state at Begin); RollbackTo(n) goes back to the
  // state at savepoint n, which stays open, and forgets the savepoints above it; Release(n) keeps
  // the changes and forgets savepoint n and those above it. A table that changes implements them.
  virtual void Savepoint(int /*level*/) {}
  virtual void Release(int /*level*/) {}
  virtual void RollbackTo(int /*level*/) {}
};

}  // namespace dao::store
