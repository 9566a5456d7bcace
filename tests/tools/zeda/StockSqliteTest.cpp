// A native database is a plain SQLite file: the stock sqlite3 program may VACUUM, REINDEX and
// check it, and the engine still finds the right rows in it afterwards.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "ToolTestEnvironment.h"
#include "dao/sql/TextCollation.h"

namespace {

class StockSqliteTest : public ToolTest {
protected:
  static ZedaRun Stock(const std::string& db, const std::string& sql) { return RunProgram(SQLITE3_PROGRAM, {db, sql}); }

  // Names whose order differs between Jet's order and SQLite's own NOCASE.
  std::string MakeShop(const std::string& name) {
    std::vector<std::string> statements = {"CREATE TABLE Products (ID LONG, ProductName TEXT(40))",
                                           "CREATE UNIQUE INDEX ByName ON Products (ProductName)"};
    int id = 1;
    for (const char* product : kProducts)
      statements.push_back("INSERT INTO Products VALUES (" + std::to_string(id++) + ", '" + product + "')");
    return MakeDatabase(name, statements);
  }

  // What the engine answers: the one row asked for (in any case), and every row in Jet's order.
  void ExpectRightRows(const std::string& db) {
    ZedaRun one = RunZeda({"sql", db, "SELECT ProductName FROM Products WHERE ProductName = 'Rössle Sauerkraut'"});
    EXPECT_EQ(one.out, "ProductName\nRössle Sauerkraut\n") << one.err;
    ZedaRun folded = RunZeda({"sql", db, "SELECT ID FROM Products WHERE ProductName = 'RØGEDE SILD'"});
    EXPECT_EQ(folded.out, "ID\n2\n") << folded.err;
    ZedaRun range = RunZeda({"sql", db, "SELECT ProductName FROM Products WHERE ProductName >= 'Ro' AND ProductName < 'S'"
                                        " ORDER BY ProductName"});
    EXPECT_EQ(range.out, "ProductName\nRøgede sild\nRössle Sauerkraut\n") << range.err;
    ZedaRun all = RunZeda({"sql", db, "SELECT ProductName FROM Products ORDER BY ProductName"});
    EXPECT_EQ(all.out,
              "ProductName\nÄpfel\nBruxelles\nRaclette Courdavault\nRhönbräu Klosterbier\nRøgede sild\n"
              "Rössle Sauerkraut\nZaanse koeken\n")
        << all.err;
    ZedaRun duplicate = RunZeda({"sql", db, "INSERT INTO Products VALUES (9, 'rössle SAUERKRAUT')"});
    EXPECT_NE(duplicate.err.find("error 3022"), std::string::npos) << duplicate.err;
  }

  static constexpr const char* kProducts[] = {"Rössle Sauerkraut", "Røgede sild", "Raclette Courdavault",
                                              "Rhönbräu Klosterbier", "Äpfel", "Zaanse koeken", "Bruxelles"};
};

TEST_F(StockSqliteTest, VacuumReindexAndIntegrityCheckOfTheStockProgram) {
  const std::string db = MakeShop("shop.mdb");
  EXPECT_EQ(Stock(db, "PRAGMA integrity_check").out, "ok\n") << "a healthy file passes the stock check";
  ExpectRightRows(db);
  for (const char* maintenance : {"VACUUM", "REINDEX", "REINDEX NOCASE"}) {
    SCOPED_TRACE(maintenance);
    ZedaRun run = Stock(db, maintenance);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Stock(db, "PRAGMA integrity_check").out, "ok\n");
    ExpectRightRows(db);
  }
  // The stock program reads and sorts with its own NOCASE, which folds ASCII letters only.
  EXPECT_EQ(Stock(db, "SELECT count(*) FROM Products WHERE ProductName = 'RÖSSLE SAUERKRAUT'").out, "0\n");
  // Keys of a unique index are Jet's to compare: the stock program may delete, but its insert is
  // refused before anything changes.
  ZedaRun insert = Stock(db, "INSERT INTO Products VALUES (8, 'Tofu')");
  EXPECT_NE(insert.exitCode, 0);
  EXPECT_NE(insert.err.find("no such collation sequence: JETTEXT"), std::string::npos) << insert.err;
  EXPECT_EQ(Stock(db, "DELETE FROM Products WHERE ID = 7").exitCode, 0);
  EXPECT_EQ(RunZeda({"sql", db, "SELECT count(*) AS N FROM Products"}).out, "N\n6\n");
}

// A file whose NOCASE indexes were built in Jet's order, as the engine kept them before, is
// rebuilt in SQLite's own order when the engine first opens it for writing.
TEST_F(StockSqliteTest, FileOfTheFormerTextOrderIsRebuiltWhenOpened) {
  const std::string db = MakeShop("former.mdb");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
  const auto jetOrder = [](void*, int n1, const void* s1, int n2, const void* s2) {
    return jetsql::CompareText(std::string_view(static_cast<const char*>(s1), static_cast<size_t>(n1)),
                               std::string_view(static_cast<const char*>(s2), static_cast<size_t>(n2)));
  };
  sqlite3_create_collation(raw, "NOCASE", SQLITE_UTF8, nullptr, jetOrder);
  EXPECT_EQ(sqlite3_exec(raw, "REINDEX NOCASE; UPDATE MSysDatabase SET Value = '2' WHERE Property = 'TextOrder'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  ASSERT_NE(Stock(db, "PRAGMA integrity_check").out, "ok\n") << "the former order is not SQLite's";

  ZedaRun opened = RunZeda({"sql", db, "SELECT count(*) AS N FROM Products"});
  EXPECT_EQ(opened.out, "N\n7\n") << opened.err;
  EXPECT_EQ(Stock(db, "PRAGMA integrity_check").out, "ok\n");
  EXPECT_EQ(Stock(db, "SELECT Value FROM MSysDatabase WHERE Property = 'TextOrder'").out,
            std::to_string(jetsql::kTextOrderVersion) + "\n");
  ExpectRightRows(db);
}

}  // namespace
