/*
 * Checks what becomes of open recordsets when the table under them is dropped or altered. The
 * fixture builds a new parts.mdb for each test and keeps its connection in db_. One test makes the
 * changes through db_ itself and expects them refused until the last recordset is closed. The
 * other drops the table through a second workspace, where the drop goes through and the recordsets
 * left behind have to report an error.
 */
#include <functional>

#include "DaoTestEnvironment.h"

namespace {

// Parts: a counter key, a unique Name index, three rows.
class TableInUseTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("parts.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE Parts (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(10), Qty LONG)");
    Execute("CREATE UNIQUE INDEX ByName ON Parts (Name)");
    for (const char* row : {"('Nut', 1)", "('Bolt', 2)", "('Gear', 3)"})
      Execute(std::string("INSERT INTO Parts (Name, Qty) VALUES ") + row);
  }
  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  // Seek searches the recordset's current index, so Index is set here for the tests that seek by
  // Name. Type 1 asks for a table-type recordset, the kind that has Index and Seek.
  Variant OpenTable() {
    Variant rs = Call(db_, "OpenRecordset", {"Parts", 1});
    Put(rs, "Index", Variant("ByName"));
    return rs;
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {Variant(name)}), "Value"); }

  Variant ws_, db_;
};

// Every way of dropping or altering the table; each must leave it as it was.
const char* const kSchemaChanges[] = {
    "DROP TABLE Parts",
    "ALTER TABLE Parts ADD COLUMN Extra LONG",
    "ALTER TABLE Parts DROP COLUMN Qty",
    "CREATE INDEX ByQty ON Parts (Qty)",
    "DROP INDEX ByName ON Parts",
};

TEST_F(TableInUseTest, OpenRecordsetsKeepTheirTableFromBeingDroppedOrAltered) {
  Variant table = OpenTable();
  Variant dynaset = Call(db_, "OpenRecordset", {"SELECT * FROM parts WHERE Qty > 1", 2});
  for (const char* change : kSchemaChanges) {
    EXPECT_EQ(DaoErrorOf([&] { Execute(change); }), 3211) << change;
  }
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(db_, "TableDefs"), "Delete", {"Parts"}); }), 3211);

  // The recordsets go on working on the untouched table.
  Call(table, "Seek", {"=", "Gear"});
  // The seek runs on ByName, which the last change in the list tried to drop.
  EXPECT_FALSE(Get(table, "NoMatch").AsBoolean());
  EXPECT_EQ(Field(table, "Qty").AsInteger(), 3);
  EXPECT_GT(Get(table, "DateCreated").AsDouble(), 0);
  EXPECT_EQ(Get(Get(Get(Get(db_, "TableDefs"), "Item", {"Parts"}), "Fields"), "Count").AsInteger(), 3);

  // A clone holds the table as well; closing the last recordset frees it.
  Variant clone = Call(table, "Clone");
  // Both first recordsets close before the next attempt, so only the clone can be what refuses it.
  Call(table, "Close");
  Call(dynaset, "Close");
  EXPECT_EQ(DaoErrorOf([&] { Execute("DROP TABLE Parts"); }), 3211);
  Call(clone, "Close");
  Execute("CREATE INDEX ByQty ON Parts (Qty)");
  Execute("DROP TABLE Parts");
  EXPECT_EQ(Get(Get(db_, "TableDefs"), "Count").AsInteger(), 8);  // the system tables are left
}

TEST_F(TableInUseTest, ATableDroppedByAnotherConnectionFailsCleanly) {
  struct Case {
    const char* what;
    std::function<void(const Variant&)> call;
  };
  // DaoErrorOf wraps the whole lambda, so in a case of several calls the error may come from any
  // of them.
  const Case cases[] = {
      {"Seek", [](const Variant& rs) { Call(rs, "Seek", {"=", "Nut"}); }},
      {"DateCreated", [](const Variant& rs) { Get(rs, "DateCreated"); }},
      {"LastUpdated", [](const Variant& rs) { Get(rs, "LastUpdated"); }},
      {"read", [](const Variant& rs) { Call(rs, "MoveLast"); Field(rs, "Name"); }},
      {"Edit", [](const Variant& rs) { Call(rs, "MoveFirst"); Call(rs, "Edit"); }},
      {"AddNew", [](const Variant& rs) {
         Call(rs, "AddNew");
         com::Put(Get(rs, "Fields", {Variant("Name")}), "Value", Variant("Cog"));
         Call(rs, "Update");
       }},
      {"Delete", [](const Variant& rs) { Call(rs, "MoveFirst"); Call(rs, "Delete"); }},
      {"Requery", [](const Variant& rs) { Call(rs, "Requery"); }},
  };
  std::vector<Variant> recordsets;
  // Opened before the drop, while the table is still there, and one for each case, so that none
  // starts from a recordset an earlier failure has touched.
  for (size_t i = 0; i < std::size(cases); ++i) recordsets.push_back(OpenTable());

  Variant other = Call(Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Variant(Path("parts.mdb"))});
  // Not wrapped in DaoErrorOf: the drop must succeed although eight recordsets are open through
  // db_.
  Call(other, "Execute", {"DROP TABLE Parts"});

  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(DaoErrorOf([&] { cases[i].call(recordsets[i]); }), 3078) << cases[i].what;
  }
}

}  // namespace
