// A text file's table joined with a native table in one Jet SQL statement, the text table named
// by its folder's connect text: [Text;DATABASE=folder].[people#csv].

#include <filesystem>

#include "DaoTestEnvironment.h"
#include "JoinedSources.h"
#include "PythonFiles.h"

namespace {

class ExternalTableTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    std::filesystem::create_directory(Path("text"));
    ASSERT_TRUE(RunPython(Path("text"), kPeopleCsv));
    Variant ws = Get(Engine(), "Workspaces", {0});
    db_ = Call(ws, "CreateDatabase", {Path("orders.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
    Call(db_, "Execute", {"CREATE TABLE Orders (Id LONG, Who TEXT(20), Qty LONG)"});
    for (const char* row : {"1, 'Ann', 2", "2, 'Cid', 5", "3, 'ann', 1", "4, 'Dee', 9"})
      Call(db_, "Execute", {std::string("INSERT INTO Orders VALUES (") + row + ")"});
    source_ = "[Text;DATABASE=" + Path("text") + "]";
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  std::string Rows(const std::string& sql) { return RowsOf(db_, sql); }
  Variant db_;
  std::string source_;
};

TEST_F(ExternalTableTest, ATextTableJoinsANativeTable) {
  EXPECT_EQ(Rows("SELECT o.Id, p.City FROM Orders AS o INNER JOIN " + source_ + ".[people#csv] AS p ON o.Who = p.Name "
                 "ORDER BY o.Id"),
            "1|Köln\n2|Rome\n3|Köln\n");  // Jet compares texts without regard to case
  EXPECT_EQ(Rows("SELECT [people#csv].Name, Sum(Qty) AS Total FROM " + source_ + ".[people#csv] LEFT JOIN Orders ON "
                 "Orders.Who = [people#csv].Name GROUP BY [people#csv].Name ORDER BY [people#csv].Name"),
            "Ann|3\nBob|\nCid|5\n");
  // A make-table query copies the file's rows into a table of the database.
  Call(db_, "Execute", {"SELECT * INTO Imported FROM " + source_ + ".[people#csv]"});
  EXPECT_EQ(Rows("SELECT Name, City FROM Imported ORDER BY Name"), "Ann|Köln\nBob|Oslo\nCid|Rome\n");
  // The native database keeps no trace of the text table.
  Variant defs = Get(db_, "TableDefs");
  for (int i = 0; i < Get(defs, "Count").AsInteger(); ++i)
    EXPECT_EQ(Get(Get(defs, "Item", {i}), "Name").AsString().find("external"), std::string::npos);
}

TEST_F(ExternalTableTest, WhatCannotBeReachedIsReported) {
  struct Case {
    std::string sql;
    int number;
  };
  const Case cases[] = {
      {"SELECT * FROM " + source_ + ".[nobody#csv]", 3078},
      {"SELECT * FROM [Paradise 9.0;DATABASE=" + Path("text") + "].[people#csv]", 3170},
      {"SELECT * FROM [Text;DATABASE=" + Path("none") + "].[people#csv]", 3044},
  };
  for (const Case& c : cases) EXPECT_EQ(DaoErrorOf([&] { Call(db_, "OpenRecordset", {c.sql, 4}); }), c.number) << c.sql;
}

// A database opened read-only still serves the other database's table to its statements.
TEST_F(ExternalTableTest, AReadOnlyDatabaseReachesThemToo) {
  Call(db_, "Close");
  Variant readOnly = Call(Get(Engine(), "Workspaces", {0}), "OpenDatabase", {Path("orders.mdb"), false, true});
  Variant rs = Call(readOnly, "OpenRecordset", {"SELECT Count(*) AS N FROM " + source_ + ".[people#csv]", 4});
  EXPECT_EQ(Get(Get(rs, "Fields", {"N"}), "Value").AsInteger(), 3);
}

}  // namespace
