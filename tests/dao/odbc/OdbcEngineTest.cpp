// Opening ODBC data sources in both workspace kinds, their table definitions from the catalogue
// functions, and driver failures in DAO's error form.

#include <chrono>

#include "OdbcTestEnvironment.h"

namespace {

// The tests here talk to live servers and read each outcome back through DAO objects. DaoErrorOf
// turns a failing call into its DAO number, and the engine's Errors collection then holds the
// driver's text for that latest failure, so FirstError is read straight after the call that
// failed. Pass-through text goes to the server as written, whereas table names and plain SQL go
// through Jet's rules first, which is why similar mistakes give different numbers. The schema test
// runs once per server with one table of expectations.
TEST_F(OdbcTest, OpensByDsnAndByConnectTextInBothWorkspaceKinds) {
  struct Case {
    int workspace;
    const char* method;
    std::string name, connect;
    const char* typeName;
  };
  const std::string driverText =
      "ODBC;DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Database=zeda;UID=postgres;Port=" + PostgresPort();
  // The data source may be named by the name argument, by DSN= in the connect text, or by both;
  // the last case has neither and names driver, host and port instead.
  const Case cases[] = {
      {kWorkspaceJet, "OpenDatabase", kPostgresDsn, "ODBC;DSN=zeda_pg", "Database"},
      {kWorkspaceJet, "OpenDatabase", "", "ODBC;DSN=zeda_sqlite;UID=;PWD=", "Database"},
      {kWorkspaceOdbc, "OpenDatabase", kSqliteDsn, "ODBC;", "Database"},
      {kWorkspaceOdbc, "OpenConnection", kPostgresDsn, "ODBC;UID=;PWD=;DSN=zeda_pg", "Connection"},
      {kWorkspaceJet, "OpenDatabase", "", driverText, "Database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.connect);
    Variant db = Call(Workspace(c.workspace), c.method, {c.name, 1, false, c.connect});
    EXPECT_EQ(db.AsDispatch()->TypeName(), c.typeName);
    // The text must come back exactly as passed: a plain "ODBC;" stays that, even though the
    // source came from the name argument.
    EXPECT_EQ(Get(db, "Connect").AsString(), c.connect);
    Variant rs = Call(db, "OpenRecordset", {"SELECT 1 + 1 AS two", 4, kPassThrough});
    EXPECT_EQ(Value(rs, "two").AsInteger(), 2);
    Call(db, "Close");
    // The variable still refers to the closed object, so the call reaches it and must fail with a
    // DAO number.
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "OpenRecordset", {"SELECT 1", 4, kPassThrough}); }), 3420);
  }
}

TEST_F(OdbcTest, ADataSourceThatDoesNotConnectGivesTheDriversRecords) {
  EXPECT_EQ(DaoErrorOf([&] { Open("no_such_source"); }), 3151);
  Variant errors = Get(engine_, "Errors");
  // One failure leaves two records: the driver's own at index 0 and DAO's summary at index 1. The
  // count is asserted because index 1 is read below.
  ASSERT_EQ(Get(errors, "Count").AsInteger(), 2);
  EXPECT_NE(Get(FirstError(), "Description").AsString().find("[IM002]"), std::string::npos);
  Variant last = Get(errors, "Item", {1});
  EXPECT_EQ(Get(last, "Number").AsInteger(), 3151);
  EXPECT_NE(Get(last, "Description").AsString().find("ODBC--connection to 'no_such_source' failed."), std::string::npos);
  // A Jet workspace has no connections.
  EXPECT_EQ(DaoErrorOf([&] { Call(Workspace(kWorkspaceJet), "OpenConnection", {kPostgresDsn}); }), 3251);
}

TEST_F(OdbcTest, ServerFailuresCarryTheirSqlStateInDaosForm) {
  Variant db = Open(kPostgresDsn);
  // The server itself rejects this text, so the error is the general ODBC failure with
  // PostgreSQL's state for an undefined table. The same name opened without pass-through, two
  // lines on, gives Jet's 3078 instead.
  EXPECT_EQ(DaoErrorOf([&] { Server(db, "SELECT * FROM no_such_table"); }), 3146);
  EXPECT_NE(Get(FirstError(), "Description").AsString().find("[42P01]"), std::string::npos);
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "OpenRecordset", {"no_such_table"}); }), 3078);
  // Jet's own syntax errors come from the parser before the server sees the text.
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "OpenRecordset", {"SELECT * FROM t WHERE (a = 1"}); }), 3075);
}

class OdbcSchemaTest : public OdbcTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OdbcSchemaTest, TableDefinitionsComeFromTheCatalogue) {
  // The parameter is a char pointer, so it is wrapped in a string to compare the text and not the
  // addresses.
  bool postgres = std::string(GetParam()) == kPostgresDsn;
  Variant db = Open(GetParam());
  // The servers outlive a test run, so a table left by a run that stopped early has to go first.
  Server(db, "DROP TABLE IF EXISTS people");
  // Only the numbering of id and the spelling of the double type differ between the two servers,
  // which lets one list of expected fields serve both.
  Server(db, postgres ? "CREATE TABLE people (id SERIAL PRIMARY KEY, name VARCHAR(40) NOT NULL, born TIMESTAMP, "
                        "score DOUBLE PRECISION, active BOOLEAN, notes TEXT, code VARCHAR(8))"
                      : "CREATE TABLE people (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40) NOT NULL, "
                        "born TIMESTAMP, score DOUBLE, active BOOLEAN, notes TEXT, code VARCHAR(8))");
  Server(db, "CREATE UNIQUE INDEX people_code ON people (code)");
  Server(db, "CREATE INDEX people_born ON people (born DESC)");

  Variant tables = Get(db, "TableDefs");
  // The lookup ignores case, while Name returns the server's own spelling.
  Variant table = Get(tables, "Item", {"PEOPLE"});
  EXPECT_EQ(Get(table, "Name").AsString(), "people");
  Variant fields = Get(table, "Fields");
  struct Expected {
    const char* name;
    int type;
    int size;
    bool required;
    bool autoIncrement;
  };
  // Text takes its declared length as size (VARCHAR(40) gives type 10, size 40), and unbounded
  // TEXT becomes type 12 with size 0. The id counts as required although neither statement says
  // NOT NULL for it.
  const Expected expected[] = {{"id", 4, 4, true, true},       {"name", 10, 40, true, false},
                               {"born", 8, 8, false, false},   {"score", 7, 8, false, false},
                               {"active", 1, 1, false, false}, {"notes", 12, 0, false, false},
                               {"code", 10, 8, false, false}};
  ASSERT_EQ(Get(fields, "Count").AsInteger(), 7);
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.name);
    Variant f = Get(fields, "Item", {e.name});
    EXPECT_EQ(Get(f, "Type").AsInteger(), e.type);
    EXPECT_EQ(Get(f, "Size").AsInteger(), e.size);
    EXPECT_EQ(Get(f, "Required").AsBoolean(), e.required);
    // Attributes is a set of bits; 16 marks a self-numbering field, and the other bits are
    // ignored.
    EXPECT_EQ((Get(f, "Attributes").AsInteger() & 16) != 0, e.autoIncrement);
  }

  Variant indexes = Get(table, "Indexes");
  ASSERT_EQ(Get(indexes, "Count").AsInteger(), 3);
  // The primary key's index has no name given in the DDL, so it is recognised by its Primary flag
  // and counted, and the order of the indexes does not matter.
  int primaries = 0;
  for (int i = 0; i < 3; ++i) {
    Variant index = Get(indexes, "Item", {i});
    std::string name = Get(index, "Name").AsString();
    Variant first = Get(Get(index, "Fields"), "Item", {0});
    if (Get(index, "Primary").AsBoolean()) {
      ++primaries;
      EXPECT_EQ(Get(first, "Name").AsString(), "id");
    } else if (name == "people_code") {
      EXPECT_TRUE(Get(index, "Unique").AsBoolean());
      EXPECT_EQ(Get(first, "Name").AsString(), "code");
    } else {
      EXPECT_EQ(name, "people_born");
      EXPECT_FALSE(Get(index, "Unique").AsBoolean());
    }
  }
  EXPECT_EQ(primaries, 1);

  // The server owns the schema: these objects take no appends.
  EXPECT_EQ(DaoErrorOf([&] { Call(fields, "Append", {Variant()}); }), 3251);
  Server(db, "DROP TABLE people");
  // The table was dropped by pass-through text, so the collection is refreshed before the name is
  // looked up.
  Call(tables, "Refresh");
  EXPECT_EQ(DaoErrorOf([&] { Get(tables, "Item", {"people"}); }), 3265);
}

INSTANTIATE_TEST_SUITE_P(Servers, OdbcSchemaTest, ::testing::Values(kPostgresDsn, kSqliteDsn));

TEST_F(OdbcTest, AnOdbcDirectConnectionHasNoTableDefinitions) {
  Variant connection = Open(kPostgresDsn, kWorkspaceOdbc);
  EXPECT_EQ(DaoErrorOf([&] { Get(connection, "TableDefs"); }), 3251);
  EXPECT_EQ(Get(Get(connection, "QueryDefs"), "Count").AsInteger(), 0);
}

}  // namespace

namespace {

// QueryTimeout bounds the database's statements, ODBCTimeout a query definition's.
TEST_F(OdbcTest, StatementsGiveUpAfterTheirTimeout) {
  Variant db = Open(kPostgresDsn);
  // Checks the error number and returns the elapsed seconds. The limit of 10 used below lies
  // between the 1 second timeout and the 30 second sleep, so a timeout that was ignored would
  // show.
  auto seconds = [](auto&& call) {
    auto start = std::chrono::steady_clock::now();
    int number = DaoErrorOf(call);
    EXPECT_EQ(number, 3146);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  Put(db, "QueryTimeout", 1);
  EXPECT_LT(seconds([&] { Server(db, "SELECT pg_sleep(30)"); }), 10);
  EXPECT_NE(Get(FirstError(), "Description").AsString().find("[57014]"), std::string::npos);

  // At 60 seconds the database's limit can no longer cut a 30 second sleep short, so only the
  // query's own limit can end the next call early.
  Put(db, "QueryTimeout", 60);
  Variant query = Call(db, "CreateQueryDef", {"", "SELECT pg_sleep(30) AS nap"});
  Put(query, "ODBCTimeout", 1);
  EXPECT_LT(seconds([&] { Call(query, "OpenRecordset", {4}); }), 10);
}

}  // namespace
