// Jet's IN clause: a statement of a native database names a table of another database after the
// table's name (FROM t IN 'other.mdb', IN '' [Text;DATABASE=folder], IN 'folder' 'Text;').

#include "JoinedSources.h"

namespace {

const std::string kAccessFile = ZEDA_FIXTURES_DIR "/mdb/jackcess-testV1997.mdb";

class InClauseTest : public JoinedSourcesTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    MakeSources();
  }
};

// A native table, a text file's table and a workbook's sheet in one statement, and the three ways
// of writing the clause reading the same rows.
TEST_F(InClauseTest, TablesOfOtherDatabasesJoinANativeTable) {
  const std::string text = Path("text");
  EXPECT_EQ(Rows("SELECT o.Id, p.City, r.Rate FROM (Orders AS o INNER JOIN [people#csv] AS p IN '' [Text;DATABASE=" +
                 text + "] ON o.Who = p.Name) INNER JOIN [Rates$] IN '" + Path("text/rates.xlsx") +
                 "' 'Excel 12.0 Xml;' AS r ON p.City = r.City ORDER BY o.Id"),
            "1|Köln|1.5\n2|Rome|2.5\n3|Oslo|4\n");
  for (const std::string& from : {"[people#csv] IN '' [Text;DATABASE=" + text + "]",
                                  "[people#csv] IN '" + text + "' 'Text;'",
                                  "[people#csv] IN '" + text + "' [Text;HDR=Yes]"})
    EXPECT_EQ(Rows("SELECT Name FROM " + from + " ORDER BY Name"), "Ann\nBob\nCid\n") << from;
  // Another native database, and a real Access file.
  EXPECT_EQ(Rows("SELECT o.Id, s.Items FROM Orders AS o INNER JOIN Stock IN '" + Path("stock.mdb") +
                 "' AS s ON o.Who = s.Who"),
            "1|7\n");
  EXPECT_EQ(Rows("SELECT Count(*) FROM Table1 IN '" + kAccessFile + "'"), "2\n");
}

// Appends go to the other database: a text file takes the row, a native database too, an Access
// file refuses it as every change of it (3027); a make-table query there is refused.
TEST_F(InClauseTest, AppendsReachTheOtherDatabase) {
  const std::string text = Path("text");
  Call(db_, "Execute", {"INSERT INTO [people#csv] IN '' [Text;DATABASE=" + text + "] SELECT Who AS Name, 'Lund' AS City "
                        "FROM Orders WHERE Id = 3"});
  EXPECT_NE(ReadFile(Path("text/people.csv")).find("Bob\",\"Lund"), std::string::npos) << ReadFile(Path("text/people.csv"));
  Call(db_, "Execute", {"INSERT INTO Stock IN '" + Path("stock.mdb") + "' (Who, Items) VALUES ('Cid', 3)"});
  Variant other = Call(Get(Engine(), "Workspaces", {0}), "OpenDatabase", {Path("stock.mdb")});
  Variant rs = Call(other, "OpenRecordset", {"SELECT Sum(Items) FROM Stock", 4});
  EXPECT_EQ(Get(Get(Get(rs, "Fields"), "Item", {0}), "Value").AsInteger(), 10);

  struct Case {
    std::string sql;
    int number;
  };
  const Case refused[] = {
      {"INSERT INTO Table1 IN '" + kAccessFile + "' (A) VALUES ('x')", 3027},
      {"SELECT * INTO Copied IN '" + Path("stock.mdb") + "' FROM Orders", 3027},
      {"SELECT * INTO Stock IN '" + Path("stock.mdb") + "' FROM Orders", 3010},
  };
  for (const Case& c : refused) EXPECT_EQ(DaoErrorOf([&] { Call(db_, "Execute", {c.sql}); }), c.number) << c.sql;
}

// The other database's rows change with the workspace's transaction, also when the statement
// that first names the table runs inside it.
TEST_F(InClauseTest, ChangesOfOtherDatabasesFollowTheTransaction) {
  const std::string people = "[people#csv] IN '' [Text;DATABASE=" + Path("text") + "]";
  const std::string before = ReadFile(Path("text/people.csv"));
  Call(ws_, "BeginTrans");
  Call(db_, "Execute", {"INSERT INTO " + people + " VALUES ('Eve', 'Bern')"});
  Call(ws_, "Rollback");
  EXPECT_EQ(ReadFile(Path("text/people.csv")), before);

  const std::string stock = "Stock IN '" + Path("stock.mdb") + "'";
  Call(ws_, "BeginTrans");
  Call(db_, "Execute", {"INSERT INTO " + stock + " VALUES ('Bob', 1)"});
  Call(ws_, "BeginTrans");
  Call(db_, "Execute", {"INSERT INTO " + stock + " VALUES ('Cid', 2)"});
  Call(ws_, "Rollback");  // the inner one only
  Call(db_, "Execute", {"INSERT INTO " + stock + " VALUES ('Dee', 4)"});
  Call(ws_, "CommitTrans");
  EXPECT_EQ(Rows("SELECT Who FROM " + stock + " ORDER BY Who"), "Ann\nBob\nDee\n");
  Call(ws_, "BeginTrans");
  Call(db_, "Execute", {"UPDATE " + stock + " SET Items = 0"});
  Call(db_, "Execute", {"DELETE FROM " + stock + " WHERE Who = 'Ann'"});
  Call(ws_, "Rollback");
  Call(db_, "Close");
  Variant other = Call(ws_, "OpenDatabase", {Path("stock.mdb")});
  Variant rs = Call(other, "OpenRecordset", {"SELECT Count(*), Sum(Items) FROM Stock", 4});
  EXPECT_EQ(Get(Get(Get(rs, "Fields"), "Item", {0}), "Value").AsInteger(), 3);
  EXPECT_EQ(Get(Get(Get(rs, "Fields"), "Item", {1}), "Value").AsInteger(), 12);
}

// Only the statement's own literal names a database: a parameter or a field in its place is a
// syntax error, and what cannot be opened is reported as it is for OpenDatabase.
TEST_F(InClauseTest, WhatCannotBeOpenedIsReported) {
  struct Case {
    std::string sql;
    int number;
  };
  const Case cases[] = {
      {"SELECT * FROM Stock IN [Which File]", 3131},
      {"SELECT * FROM Stock IN Who", 3131},
      {"SELECT * FROM [people#csv] IN '' [Text;DATABASE=" + Path("none") + "]", 3044},
      {"SELECT * FROM [people#csv] IN '" + Path("text") + "' 'Paradise 9.0;'", 3170},
      {"SELECT * FROM Stock IN '" + Path("none.mdb") + "'", 3024},
      {"SELECT * FROM Nothing IN '" + Path("stock.mdb") + "'", 3078},
      {"SELECT * FROM MSysObjects IN '" + Path("stock.mdb") + "'", 3078},
  };
  for (const Case& c : cases) EXPECT_EQ(DaoErrorOf([&] { Call(db_, "OpenRecordset", {c.sql, 4}); }), c.number) << c.sql;
}

}  // namespace
