// Linked tables: TableDefs.Append of a definition with a Connect text and a SourceTableName keeps
// the link in the native database and serves the other database's rows whenever it is named.

#include "JoinedSources.h"

namespace {

constexpr int kAttachedTable = 0x40000000;
constexpr int kOpenTable = 1, kOpenDynaset = 2;

class LinkedTableTest : public JoinedSourcesTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    MakeSources("s3cr3t-word");
  }
  void Link(const std::string& name, const std::string& source, const std::string& connect) {
    Variant def = Call(db_, "CreateTableDef", {name});
    Put(def, "Connect", connect);
    Put(def, "SourceTableName", source);
    Call(Get(db_, "TableDefs"), "Append", {def});
  }
  void Reopen() {
    Call(db_, "Close");
    db_ = Call(ws_, "OpenDatabase", {Path("orders.mdb")});
  }
};

// A link to a text file joins a native table and a workbook's sheet named by an IN clause; the
// link, listed as an attached table, is still there and still serves after the database reopens.
TEST_F(LinkedTableTest, LinksAreListedServedAndKept) {
  const std::string connect = "Text;DATABASE=" + Path("text");
  Link("People", "people#csv", connect);
  const std::string join = "SELECT o.Id, p.City, r.Rate FROM (Orders AS o INNER JOIN People AS p ON o.Who = p.Name) "
                           "INNER JOIN [Rates$] IN '" + Path("text/rates.xlsx") + "' 'Excel 12.0 Xml;' AS r "
                           "ON p.City = r.City ORDER BY o.Id";
  const char* joined = "1|Köln|1.5\n2|Rome|2.5\n3|Oslo|4\n";
  EXPECT_EQ(Rows(join), joined);
  for (int pass = 0; pass < 2; ++pass) {
    Variant def = Get(Get(db_, "TableDefs"), "Item", {"People"});
    EXPECT_EQ(Get(def, "Attributes").AsInteger() & kAttachedTable, kAttachedTable);
    EXPECT_EQ(Get(def, "Connect").AsString(), connect);
    EXPECT_EQ(Get(def, "SourceTableName").AsString(), "people#csv");
    EXPECT_EQ(Get(Get(def, "Fields"), "Count").AsInteger(), 2);
    // A linked table opens as a dynaset, and refuses table-type access as DAO does.
    Variant rs = Call(db_, "OpenRecordset", {"People"});
    EXPECT_EQ(Get(rs, "Type").AsInteger(), kOpenDynaset);
    EXPECT_EQ(DaoErrorOf([&] { Call(db_, "OpenRecordset", {"People", kOpenTable}); }), 3219);
    Call(rs, "Close");
    Reopen();
    EXPECT_EQ(Rows(join), joined) << "after reopening, pass " << pass;
  }
}

// Rows appended through a link reach the source; deleting the link leaves the source alone.
TEST_F(LinkedTableTest, AppendsReachTheSourceAndDeletionKeepsIt) {
  Link("People", "people#csv", "Text;DATABASE=" + Path("text"));
  Link("Stock", "Stock", ";DATABASE=" + Path("stock.mdb") + ";PWD=s3cr3t-word");
  Call(db_, "Execute", {"INSERT INTO People (Name, City) SELECT Who, 'Lund' FROM Orders WHERE Id = 3"});
  Variant rs = Call(db_, "OpenRecordset", {"Stock"});
  Call(rs, "AddNew");
  Put(Get(Get(rs, "Fields"), "Item", {"Who"}), "Value", Variant("Cid"));
  Put(Get(Get(rs, "Fields"), "Item", {"Items"}), "Value", Variant(3));
  Call(rs, "Update");
  Call(rs, "Close");
  EXPECT_EQ(Rows("SELECT Name, City FROM People WHERE City = 'Lund'"), "Bob|Lund\n");
  EXPECT_NE(ReadFile(Path("text/people.csv")).find("Bob\",\"Lund"), std::string::npos);

  Call(Get(db_, "TableDefs"), "Delete", {"People"});
  Call(db_, "Execute", {"DROP TABLE Stock"});
  EXPECT_EQ(DaoErrorOf([&] { Call(db_, "OpenRecordset", {"People"}); }), 3078);
  EXPECT_EQ(Rows("SELECT Name FROM [people#csv] IN '' [Text;DATABASE=" + Path("text") + "] ORDER BY Name"),
            "Ann\nBob\nBob\nCid\n");
  Variant other = Call(ws_, "OpenDatabase", {Path("stock.mdb"), false, false, ";PWD=s3cr3t-word"});
  Variant stock = Call(other, "OpenRecordset", {"SELECT Who, Items FROM Stock ORDER BY Who", 4});
  Call(stock, "MoveLast");
  EXPECT_EQ(Get(Get(Get(stock, "Fields"), "Item", {"Items"}), "Value").AsInteger(), 3);
}

// A link another connection of the file still serves goes when the link is deleted: a native
// table made there under its name is what that connection reads then.
TEST_F(LinkedTableTest, AnotherConnectionLetsADeletedLinkGo) {
  Link("People", "people#csv", "Text;DATABASE=" + Path("text"));
  Variant second = Call(ws_, "OpenDatabase", {Path("orders.mdb")});
  EXPECT_EQ(RowsOf(second, "SELECT Count(*) FROM People"), "3\n");
  Call(Get(db_, "TableDefs"), "Delete", {"People"});
  Call(db_, "Execute", {"CREATE TABLE People (Name TEXT(20))"});
  Call(db_, "Execute", {"INSERT INTO People VALUES ('Native')"});
  EXPECT_EQ(RowsOf(second, "SELECT Name FROM People"), "Native\n");
  EXPECT_EQ(Get(Call(second, "OpenRecordset", {"People"}), "Type").AsInteger(), kOpenTable);
}

// The password of a link's connect text is checked when the link is made and never stored: the
// link lists and keeps its connect text without it, and the file holds no trace of it.
TEST_F(LinkedTableTest, APasswordIsNotKept) {
  Link("Stock", "Stock", ";DATABASE=" + Path("stock.mdb") + ";PWD=s3cr3t-word");
  EXPECT_EQ(Get(Get(Get(db_, "TableDefs"), "Item", {"Stock"}), "Connect").AsString(), ";DATABASE=" + Path("stock.mdb"));
  EXPECT_EQ(Rows("SELECT Items FROM Stock"), "7\n");
  Call(db_, "Close");
  for (const char* file : {"orders.mdb", "orders.mdb-wal"})
    EXPECT_EQ(ReadFile(Path(file)).find("s3cr3t-word"), std::string::npos) << file;
  db_ = Call(ws_, "OpenDatabase", {Path("orders.mdb")});
  EXPECT_EQ(DaoErrorOf([&] { Rows("SELECT Items FROM Stock"); }), 3031);
  EXPECT_EQ(DaoErrorOf([&] { Link("Wrong", "Stock", ";DATABASE=" + Path("stock.mdb") + ";PWD=guess"); }), 3031);
}

// RefreshLink reads the source's fields again after the source changed.
TEST_F(LinkedTableTest, RefreshLinkTakesTheSourcesNewShape) {
  Link("People", "people#csv", "Text;DATABASE=" + Path("text"));
  ASSERT_TRUE(RunPython(Path("text"), R"(
with open('people.csv', 'w', newline='', encoding='cp1252') as f:
    csv.writer(f).writerows([['Name', 'City', 'Age'], ['Ann', 'Köln', 40]])
)"));
  Reopen();
  Variant def = Get(Get(db_, "TableDefs"), "Item", {"People"});
  EXPECT_EQ(Get(Get(def, "Fields"), "Count").AsInteger(), 2);  // as it was linked
  Call(def, "RefreshLink");
  EXPECT_EQ(Get(Get(def, "Fields"), "Count").AsInteger(), 3);
  EXPECT_EQ(Rows("SELECT Name, Age FROM People"), "Ann|40\n");
  Reopen();
  EXPECT_EQ(Get(Get(Get(Get(db_, "TableDefs"), "Item", {"People"}), "Fields"), "Count").AsInteger(), 3);
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(Get(db_, "TableDefs"), "Item", {"Orders"}), "RefreshLink"); }), 3219);
}

// A link that cannot be served is not made, and a link's shape belongs to its source.
TEST_F(LinkedTableTest, RefusalsLeaveNothingBehind) {
  const int tables = Get(Get(db_, "TableDefs"), "Count").AsInteger();
  struct Case {
    const char* name;
    std::string source, connect;
    int number;
  };
  const Case links[] = {
      {"A", "people#csv", "Text;DATABASE=" + Path("none"), 3044},
      {"B", "people#csv", "Paradise 9.0;DATABASE=" + Path("text"), 3170},
      {"C", "nobody#csv", "Text;DATABASE=" + Path("text"), 3078},
      {"Orders", "people#csv", "Text;DATABASE=" + Path("text"), 3367},  // the name of a table
      {"D", "Stock", ";DATABASE=" + Path("none.mdb"), 3024},
  };
  for (const Case& c : links) EXPECT_EQ(DaoErrorOf([&] { Link(c.name, c.source, c.connect); }), c.number) << c.name;
  Reopen();
  EXPECT_EQ(Get(Get(db_, "TableDefs"), "Count").AsInteger(), tables);

  Link("People", "people#csv", "Text;DATABASE=" + Path("text"));
  const std::string ddl[] = {"ALTER TABLE People ADD COLUMN Age LONG", "ALTER TABLE People DROP COLUMN City",
                             "CREATE INDEX ByName ON People (Name)"};
  for (const std::string& sql : ddl) EXPECT_EQ(DaoErrorOf([&] { Call(db_, "Execute", {sql}); }), 3611) << sql;
  Variant def = Get(Get(db_, "TableDefs"), "Item", {"People"});
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(def, "Fields"), "Append", {Call(def, "CreateField", {"Age", 4})}); }), 3611);
  EXPECT_EQ(DaoErrorOf([&] { Put(def, "Connect", Variant("Text;DATABASE=" + Path("none"))); }), 3219);
  EXPECT_EQ(Rows("SELECT Count(*) FROM People"), "3\n");
  EXPECT_EQ(ReadFile(Path("text/people.csv")).find("Age"), std::string::npos);
}

}  // namespace
