// The table component on a PostgreSQL server through ODBC, in a Jet workspace and in an ODBC
// direct workspace: browsing, sorting, filtering, locating, editing, the post error when another
// connection changed the record, and master/detail.

#include <stdlib.h>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/com/ClassRegistry.h"
#include "platform/db/DataSource.h"

using daoapi::Call;
using daoapi::Get;

namespace {

// Execute option that hands the SQL to the server as written. The setup statements need it, since
// SERIAL and DROP TABLE IF EXISTS are PostgreSQL's syntax and not Jet's.
constexpr int kPassThrough = 64;

// The parameter is the engine type, 2 for Jet and 1 for ODBC direct, and each test runs once with
// either. table_ is the component under test, while other_ acts as a second user who changes and
// checks the data behind its back.
class OdbcTableTest : public TableTest, public ::testing::WithParamInterface<int> {
protected:
  void SetUp() override {
    TableTest::SetUp();
    // The ODBC driver manager finds the data source name zeda_pg through these two variables, so
    // they are set before the first connection.
    const char* folder = ::getenv("ZEDA_ODBC_FOLDER");
    ASSERT_TRUE(folder && *folder) << "run through ctest: the servers' fixture names ZEDA_ODBC_FOLDER";
    ::setenv("ODBCSYSINI", folder, 1);
    ::setenv("ODBCINI", (std::string(folder) + "/odbc.ini").c_str(), 1);
    other_ = OpenServer();
    // Dropping the tables first gives each test the same start and restarts the serial numbers:
    // Bob is 1, Ann 2 and Cid 3.
    for (const char* sql :
         {"DROP TABLE IF EXISTS lines, orders, people",
          "CREATE TABLE people (id SERIAL PRIMARY KEY, name VARCHAR(50) NOT NULL, score DOUBLE PRECISION)",
          "INSERT INTO people (name, score) VALUES ('Bob', 2.5), ('Ann', 1.5), ('Cid', 0)",
          "CREATE TABLE orders (id INTEGER PRIMARY KEY, code VARCHAR(10))",
          "CREATE TABLE lines (id SERIAL PRIMARY KEY, orderid INTEGER, item VARCHAR(10))",
          "INSERT INTO orders VALUES (1, 'A'), (2, 'B'), (3, 'C')",
          "INSERT INTO lines (orderid, item) VALUES (1, 'b'), (2, 'c'), (1, 'a')"})
      Server(sql);
    database_ = std::make_unique<TZedaDatabase>(nullptr);
    database_->SetDatabaseType("ODBC");
    // The engine type is chosen before connecting, because the connection is made in that kind of
    // workspace.
    database_->SetEngineType(GetParam());
    database_->SetDatabase("zeda_pg");
    database_->SetConnected(true);
    table_ = std::make_unique<TZedaTable>(nullptr);
    table_->SetDatabase(database_.get());
  }

  // Another user's connection to the server.
  static Variant OpenServer() {
    // This workspace is of type 2 whatever the test parameter, so the second user behaves alike in
    // both runs.
    Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
    Variant workspace = Call(engine, "CreateWorkspace", {"Other", "Admin", "", 2});
    return Call(workspace, "OpenDatabase", {"zeda_pg", 1, false, "ODBC;DSN=zeda_pg"});
  }
  void Server(const std::string& sql) { Call(other_, "Execute", {sql, kPassThrough}); }
  static void AddName(std::string& names, const std::string& name) {
    if (!names.empty()) names += ',';
    names += name;
  }
  // Reads over the second connection, so a change counts only once it has reached the server.
  // Sorting by id gives insertion order.
  std::string ServerNames() {
    Variant rs = Call(other_, "OpenRecordset", {"SELECT name FROM people ORDER BY id", 4});
    std::string names;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) AddName(names, Get(Get(rs, "Fields", {"name"}), "Value").AsString());
    return names;
  }
  // Walks the table itself and leaves it at the end; a test that needs a certain record afterwards
  // has to move there first.
  std::string Names() {
    std::string names;
    for (table_->First(); !table_->Eof(); table_->Next()) AddName(names, table_->FieldByName("name").AsString());
    return names;
  }
  void OpenPeople() {
    table_->SetTableName("people");
    table_->Open();
  }

  Variant other_;
};

TEST_P(OdbcTableTest, BrowsesSortsFiltersAndLocates) {
  // Jet lists the server's tables, while the ODBC direct connection lists none.
  if (GetParam() == 2) EXPECT_EQ(database_->TableNames().IndexOf("people") >= 0, true);
  else EXPECT_EQ(database_->TableNames().Count(), 0);
  OpenPeople();
  EXPECT_EQ(Names(), "Bob,Ann,Cid");
  EXPECT_EQ(table_->RecordCount(), 3);
  // Sorting and filtering act on the open table without a reopen by the caller. The filter keeps
  // Bob (2.5) and Ann (1.5), drops Cid (0), and leaves the descending order in force.
  table_->SetSortedBy(TStringList{"name DESC"});
  EXPECT_EQ(Names(), "Cid,Bob,Ann");
  table_->SetFilter("score > 1");
  table_->SetFiltered(true);
  EXPECT_EQ(Names(), "Bob,Ann");
  table_->SetFiltered(false);
  // Text compares as the server compares it: PostgreSQL tells case apart.
  EXPECT_FALSE(table_->Locate("name", Variant("ann"), {}));
  EXPECT_TRUE(table_->Locate("name", Variant("Ann"), {}));
  EXPECT_EQ(table_->FieldByName("score").AsFloat(), 1.5);
  EXPECT_FALSE(table_->Locate("name", Variant("Dan"), {}));
}

TEST_P(OdbcTableTest, EditsAndDeletesReachTheServer) {
  OpenPeople();
  // A freshly opened table stands on its first record, so this edits Bob.
  table_->Edit();
  table_->FieldByName("name").SetAsString("Bea");
  table_->Post();
  EXPECT_EQ(table_->FieldByName("name").AsString(), "Bea");
  ASSERT_TRUE(table_->Locate("name", Variant("Ann"), {}));
  table_->Delete();
  EXPECT_EQ(ServerNames(), "Bea,Cid");
  EXPECT_EQ(Names(), "Bea,Cid");
  EXPECT_EQ(table_->RecordCount(), 2);
}

// A Jet workspace finds the posted record through LastModified; an ODBC direct recordset stands on
// the record it inserted.
TEST_P(OdbcTableTest, InsertsReachTheServerAndStayCurrent) {
  OpenPeople();
  table_->Append();
  table_->FieldByName("name").SetAsString("Dan");
  table_->FieldByName("score").SetAsFloat(4);
  table_->Post();
  EXPECT_EQ(table_->FieldByName("name").AsString(), "Dan");
  // The id was never set here. The server assigned 4 after the three rows of the setup, so the
  // table must have read it back from the inserted record.
  EXPECT_EQ(table_->FieldByName("id").AsInteger(), 4);
  EXPECT_EQ(ServerNames(), "Bob,Ann,Cid,Dan");
  EXPECT_EQ(Names(), "Bob,Ann,Cid,Dan");
}

TEST_P(OdbcTableTest, AChangeByAnotherConnectionGivesThePostError) {
  OpenPeople();
  table_->Edit();
  table_->FieldByName("score").SetAsFloat(9);
  // The other user's update has to fall between Edit and Post; that is what makes the record
  // differ from the one the edit began with.
  Server("UPDATE people SET score = 3 WHERE name = 'Bob'");
  int errors = 0;
  table_->OnPostError = [&](TDataSet*, Exception& error, TDataAction& action) {
    ++errors;
    auto* ole = dynamic_cast<EOleException*>(&error);
    ASSERT_NE(ole, nullptr);
    EXPECT_EQ(ole->Number(), 3197);
    // With daAbort, Post returns without an exception, but the change is not saved. That is why
    // the edit is cancelled before the refresh.
    action = TDataAction::daAbort;
  };
  table_->Post();
  EXPECT_EQ(errors, 1);
  table_->Cancel();
  table_->Refresh();
  ASSERT_TRUE(table_->Locate("name", Variant("Bob"), {}));
  // The other user's 3, neither the original 2.5 nor the abandoned 9.
  EXPECT_EQ(table_->FieldByName("score").AsFloat(), 3);
}

// Refresh shows the current record as the server has it now; a name longer than its field is
// refused by DAO at post, and the server keeps the old one.
TEST_P(OdbcTableTest, RefreshReadsTheRecordAndATooLongTextIsRefused) {
  OpenPeople();
  Server("UPDATE people SET score = 9 WHERE name = 'Bob'");
  table_->Refresh();
  EXPECT_EQ(table_->FieldByName("name").AsString(), "Bob");
  EXPECT_EQ(table_->FieldByName("score").AsFloat(), 9.0);
  table_->Edit();
  // One character more than the VARCHAR(50) column holds.
  table_->FieldByName("name").SetAsString(std::string(51, 'b'));
  EXPECT_THROW(table_->Post(), EOleException);
  EXPECT_EQ(ServerNames(), "Bob,Ann,Cid");
}

TEST_P(OdbcTableTest, DetailRecordsFollowTheirMaster) {
  TZedaTable master(nullptr);
  master.SetDatabase(database_.get());
  master.SetTableName("orders");
  TDataSource source(nullptr);
  source.SetDataSet(&master);
  table_->SetTableName("lines");
  table_->SetSortedBy(TStringList{"item"});
  table_->SetMasterSource(&source);
  table_->SetMasterFields(TStringList{"orderid -> id"});
  // The test never opens master itself; opening the detail does that, or master.Next() below could
  // not work.
  table_->Open();
  // Joins the items in sort order, so order 1, stored as 'b' then 'a', reads "ab". Leaves the
  // table at its end.
  auto items = [&] {
    std::string text;
    for (table_->First(); !table_->Eof(); table_->Next()) text += table_->FieldByName("item").AsString();
    return text;
  };
  EXPECT_EQ(items(), "ab");
  master.Next();
  EXPECT_EQ(items(), "c");
  master.Next();
  // Order 3 has no lines.
  EXPECT_TRUE(table_->IsEmpty());
  master.First();
  EXPECT_EQ(items(), "ab");
  // Needed because items() left the cursor past the last record.
  table_->First();
  table_->Edit();
  table_->FieldByName("item").SetAsString("e");
  table_->Post();
  // Leaving the order and coming back fetches its lines afresh, which puts the renamed 'e' after
  // 'b'.
  master.Next();
  master.First();
  EXPECT_EQ(items(), "be");
  // table_ belongs to the fixture and outlives the local master and source, so it is closed while
  // both still exist.
  table_->Close();
}

INSTANTIATE_TEST_SUITE_P(Workspaces, OdbcTableTest, ::testing::Values(2, 1),
                         [](const auto& info) { return info.param == 2 ? "Jet" : "OdbcDirect"; });

}  // namespace
