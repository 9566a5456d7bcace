#include <unistd.h>

#include <memory>
#include <string>

#include "DaoTestEnvironment.h"
#include "dao/recordset/RowReader.h"

namespace {

class ReadWindowTest : public DaoTest {
protected:
  // A new database whose Lines table holds (`orderOf`, i) for i in 1 .. rows, opened straight on
  // SQLite, the way the engine's row reader sees it.
  std::unique_ptr<dao::store::Connection> LinesDatabase(const std::string& file, int rows, const std::string& orderOf) {
    Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = Call(ws, "CreateDatabase", {Path(file), ";LANGID=0x0409"});
    Call(db, "Execute", {"CREATE TABLE Lines (OrderID LONG, Quantity LONG)"});
    Call(db, "Close");
    auto c = std::make_unique<dao::store::Connection>(Path(file), dao::store::Connection::Mode::ReadWrite);
    c->Exec("INSERT INTO Lines WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(rows) + ") SELECT " + orderOf + ", i FROM n");
    return c;
  }
  // The record source that reads the Quantity of Lines.
  static dao::recordset::RecordSource QuantityOfLines() {
    dao::recordset::RecordSource source;
    source.table = "Lines";
    dao::store::FieldDef quantity;
    quantity.name = "Quantity";
    quantity.type = dao::store::type::Long;
    source.columns = {{quantity, "Quantity", "Lines"}};
    return source;
  }
};

// A recordset reads rows ahead; a commit by another connection must still show once the refresh
// interval has passed, even for rows it has already read.
TEST_F(ReadWindowTest, AnotherConnectionsCommitShowsAfterTheRefreshInterval) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  Variant db = Call(ws, "CreateDatabase", {Path("window.mdb"), ";LANGID=0x0409"});
  Call(db, "Execute", {"CREATE TABLE Counters (Name TEXT(10), Value LONG)"});
  for (const char* name : {"a", "b", "c", "d"})
    Call(db, "Execute", {Variant(std::string("INSERT INTO Counters VALUES ('") + name + "', 1)")});
  Variant other = Call(Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Variant(Path("window.mdb"))});

  auto value = [](const Variant& rs) { return Get(Get(rs, "Fields", {Variant("Value")}), "Value").AsInteger(); };
  for (int type : {1, 2}) {
    Variant rs = Call(db, "OpenRecordset", {"Counters", type});
    EXPECT_EQ(value(rs), 1);  // reads the window that holds every row
    Call(other, "Execute", {"UPDATE Counters SET Value = Value + 1 WHERE Name = 'c'"});
    ::usleep(30 * 1000);
    Call(rs, "Move", {2});
    EXPECT_EQ(value(rs), type + 1) << "recordset type " << type;
  }
}

// A keyset of a few rows far apart, such as a detail's lines, reads those rows and not every row
// between them: SQLite's progress handler counts the virtual-machine steps the reads take.
TEST_F(ReadWindowTest, ScatteredKeysReadOnlyTheirOwnRows) {
  auto database = LinesDatabase("scattered.mdb", 100000, "i % 1000");
  dao::store::Connection& c = *database;
  const dao::recordset::RecordSource source = QuantityOfLines();  // the reader keeps a reference
  dao::recordset::RowReader reader(c, source);

  int progressCalls = 0;
  sqlite3_progress_handler(c.Handle(), 100, [](void* calls) { return ++*static_cast<int*>(calls), 0; }, &progressCalls);
  const std::vector<int64_t> keys{7, 50007, 99007};
  for (int64_t slot = 0; slot < 3; ++slot) {
    const std::vector<Variant>* row = reader.Read(keys, slot);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ((*row)[0].AsInt64(), keys[static_cast<size_t>(slot)]);
  }
  sqlite3_progress_handler(c.Handle(), 0, nullptr, nullptr);
  EXPECT_LT(progressCalls, 20);
}

// Reading from the first record on takes one range scan for a detail's few lines; a jump reads
// only its own row, then widens as the reads go on. SQLite's trace counts the row reads.
TEST_F(ReadWindowTest, AWalkFromTheStartReadsAWindowAtOnce) {
  auto database = LinesDatabase("start.mdb", 100, "i / 4");
  dao::store::Connection& c = *database;
  const dao::recordset::RecordSource source = QuantityOfLines();

  int rowReads = 0;
  sqlite3_trace_v2(c.Handle(), SQLITE_TRACE_STMT,
                   [](unsigned, void* reads, void*, void* sql) {
                     if (std::string_view(static_cast<const char*>(sql)).starts_with("SELECT rowid")) ++*static_cast<int*>(reads);
                     return 0;
                   },
                   &rowReads);
  const std::vector<int64_t> keys{40, 41, 42, 43};
  struct Case {
    std::vector<int64_t> slots;
    int reads;
  };
  for (const Case& c2 : {Case{{0, 1, 2, 3}, 1}, Case{{2, 3}, 2}}) {
    dao::recordset::RowReader reader(c, source);
    rowReads = 0;
    for (int64_t slot : c2.slots) {
      const std::vector<Variant>* row = reader.Read(keys, slot);
      ASSERT_NE(row, nullptr);
      EXPECT_EQ((*row)[0].AsInt64(), keys[static_cast<size_t>(slot)]);
    }
    EXPECT_EQ(rowReads, c2.reads) << "first slot " << c2.slots.front();
  }
  sqlite3_trace_v2(c.Handle(), 0, nullptr, nullptr);
}

// A recordset in row id order reads its first records with their ids and the ids of the rest after
// them: every record once and in order, at and around the number read first, with and without a
// restriction and with bound values before the continuation's own.
TEST_F(ReadWindowTest, KeysetReadWithItsFirstRecordsHoldsEveryRecordOnce) {
  for (int rows : {32, 33, 34, 80}) {
    const std::string file = "first" + std::to_string(rows) + ".mdb";
    LinesDatabase(file, rows, "i % 2");
    Variant db = Call(Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2}), "OpenDatabase", {Variant(Path(file))});
    struct Case {
      const char* source;
      int first, step;  // the quantities expected: first, first + step, ... up to rows
    };
    for (const Case& c : {Case{"Lines", 1, 1}, Case{"SELECT * FROM Lines WHERE OrderID = 1", 1, 2},
                          Case{"SELECT * FROM Lines WHERE OrderID = 1 AND Quantity > 2", 3, 2}}) {
      std::vector<int> expected, read;
      for (int q = c.first; q <= rows; q += c.step) expected.push_back(q);
      Variant rs = Call(db, "OpenRecordset", {Variant(c.source), 2});
      for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"))
        read.push_back(Get(Get(rs, "Fields", {Variant("Quantity")}), "Value").AsInteger());
      EXPECT_EQ(read, expected) << c.source << ", " << rows << " rows";
      EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), static_cast<int>(expected.size())) << c.source;
    }
    Call(db, "Close");
  }
}

// A detail's recordset: a Select restricted on an indexed field. Opened again and requeried on the
// same connection (its statements and the table's definition kept), it still sees the rows
// another connection added and changed meanwhile.
TEST_F(ReadWindowTest, RestrictedSelectSeesOtherConnectionsRowsWhenRequeried) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  Variant db = Call(ws, "CreateDatabase", {Path("lines.mdb"), ";LANGID=0x0409"});
  Call(db, "Execute", {"CREATE TABLE Lines (OrderID LONG, Quantity LONG)"});
  Call(db, "Execute", {"CREATE INDEX ByOrder ON Lines (OrderID)"});
  for (const char* row : {"(1, 10)", "(2, 20)", "(1, 11)", "(2, 21)"})
    Call(db, "Execute", {Variant(std::string("INSERT INTO Lines VALUES ") + row)});
  Variant other = Call(Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Variant(Path("lines.mdb"))});
  const auto total = [](const Variant& rs) {
    int sum = 0;
    for (Call(rs, "MoveFirst"); !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"))
      sum += Get(Get(rs, "Fields", {Variant("Quantity")}), "Value").AsInteger();
    return sum;
  };
  Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM Lines WHERE OrderID = 2", 2});
  EXPECT_EQ(total(rs), 41);
  Call(other, "Execute", {"INSERT INTO Lines VALUES (2, 22)"});
  Call(other, "Execute", {"UPDATE Lines SET Quantity = 30 WHERE Quantity = 20"});
  ::usleep(30 * 1000);
  Call(rs, "Requery");
  EXPECT_EQ(total(rs), 73);
  EXPECT_EQ(total(Call(db, "OpenRecordset", {"SELECT * FROM Lines WHERE OrderID = 2", 2})), 73);
}

}  // namespace

