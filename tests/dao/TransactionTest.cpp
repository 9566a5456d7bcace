/*
 * Checks workspace transactions by changing rows and tables through SQL and recordsets, ending the
 * transaction, and comparing what can then be read. The transaction belongs to ws_, so one Begin
 * covers both db_ and log_, which were created in it. Rows turns the Stock table into one line of
 * text to compare with original_ or with the changed rows. The last test forks, since a second
 * process shows what has really been committed.
 */
#include <sys/wait.h>
#include <unistd.h>

#include "DaoTestEnvironment.h"

namespace {

// Two databases in one workspace: Stock with three items, and Log, empty.
class TransactionTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("stock.mdb"), ";LANGID=0x0409"});
    Execute(db_, "CREATE TABLE Stock (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Item TEXT(10) NOT NULL, Qty LONG)");
    Execute(db_, "CREATE UNIQUE INDEX ByItem ON Stock (Item)");
    for (const char* row : {"('Nut', 10)", "('Bolt', 20)", "('Gear', 30)"})
      Execute(db_, std::string("INSERT INTO Stock (Item, Qty) VALUES ") + row);
    log_ = Call(ws_, "CreateDatabase", {Path("log.mdb"), ";LANGID=0x0409"});
    Execute(log_, "CREATE TABLE Log (Line TEXT(50))");
  }

  static void Execute(const Variant& db, const std::string& sql) { Call(db, "Execute", {Variant(sql)}); }
  static Variant Open(const Variant& db, const std::string& source, int type) {
    return Call(db, "OpenRecordset", {Variant(source), type});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {Variant(name)}), "Value"); }
  static void SetField(const Variant& rs, const char* name, const Variant& value) {
    com::Put(Get(rs, "Fields", {Variant(name)}), "Value", value);
  }
  // "Item=Qty ..." in item order, read through a fresh recordset.
  static std::string Rows(const Variant& db) {
    Variant rs = Open(db, "SELECT * FROM Stock ORDER BY Item", 2);
    std::string out;
    // Each row adds a space after it, so the text ends in one, as original_ does; an empty Stock
    // gives an empty string.
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"))
      out += Field(rs, "Item").AsString() + "=" + std::to_string(Field(rs, "Qty").AsInteger()) + " ";
    return out;
  }
  static int LogLines(const Variant& db) { return Get(Open(db, "Log", 2), "RecordCount").AsInteger(); }
  void Begin() { Call(ws_, "BeginTrans"); }
  void Commit() { Call(ws_, "CommitTrans"); }
  void Rollback() { Call(ws_, "Rollback"); }

  Variant ws_, db_, log_;
  const std::string original_ = "Bolt=20 Gear=30 Nut=10 ";
};

TEST_F(TransactionTest, RollbackUndoesWhatRecordsetsAndExecuteChangedInEveryDatabase) {
  // The recordsets are opened before Begin, so the rollback has to reach what they already hold.
  Variant dynaset = Open(db_, "SELECT * FROM Stock WHERE Item = 'Nut'", 2);
  Variant table = Open(db_, "Stock", 1);
  Variant locking = Open(db_, "SELECT * FROM Stock WHERE Item = 'Gear'", 2);
  Put(locking, "LockEdits", Variant(true));

  Begin();
  Call(dynaset, "Edit");
  SetField(dynaset, "Qty", Variant(11));
  Call(dynaset, "Update");
  Call(table, "AddNew");
  SetField(table, "Item", Variant("Cog"));
  SetField(table, "Qty", Variant(0));
  Call(table, "Update");
  Call(table, "MoveFirst");
  // No Index is set, so the rows are expected in the order they were inserted: Nut, then Bolt one
  // step on.
  Call(table, "Move", {1});
  Call(table, "Delete");  // Bolt
  Call(locking, "Edit");
  SetField(locking, "Qty", Variant(33));
  Call(locking, "Update");
  // Raises what the recordsets left: Cog 0 to 1, Gear 33 to 34, Nut 11 to 12. Bolt is already
  // deleted.
  Execute(db_, "UPDATE Stock SET Qty = Qty + 1");
  Execute(log_, "INSERT INTO Log VALUES ('counted')");
  Execute(log_, "CREATE TABLE Extra (A LONG)");
  EXPECT_EQ(Get(Get(log_, "TableDefs"), "Count").AsInteger(), 10);

  // Inside the transaction the changes are there for this workspace to read...
  EXPECT_EQ(Rows(db_), "Cog=1 Gear=34 Nut=12 ");
  Call(table, "MoveFirst");
  EXPECT_EQ(Field(table, "Qty").AsInteger(), 12);
  EXPECT_EQ(LogLines(log_), 1);
  Rollback();
  // ...and after the rollback none of them is, in either database.
  EXPECT_EQ(Rows(db_), original_);
  EXPECT_EQ(LogLines(log_), 0);
  EXPECT_EQ(Get(Get(log_, "TableDefs"), "Count").AsInteger(), 9);  // eight system tables and Log
  Call(table, "MoveFirst");
  EXPECT_EQ(Field(table, "Qty").AsInteger(), 10);  // not the value read ahead before the rollback
  Call(dynaset, "Requery");
  EXPECT_EQ(Field(dynaset, "Qty").AsInteger(), 10);
}

TEST_F(TransactionTest, NestedLevelsCommitIntoTheirParentAndRollBackAlone) {
  Begin();
  Execute(db_, "UPDATE Stock SET Qty = 1 WHERE Item = 'Nut'");
  Begin();
  Execute(db_, "UPDATE Stock SET Qty = 2 WHERE Item = 'Bolt'");
  // The inner commit only hands Bolt=2 to the outer level; nothing is final until that one ends.
  Commit();
  EXPECT_EQ(Rows(db_), "Bolt=2 Gear=30 Nut=1 ");
  Rollback();  // the outer level takes the committed inner one with it
  EXPECT_EQ(Rows(db_), original_);

  Begin();
  Execute(db_, "UPDATE Stock SET Qty = 1 WHERE Item = 'Nut'");
  Begin();
  Execute(db_, "UPDATE Stock SET Qty = 2 WHERE Item = 'Bolt'");
  // Undoes Bolt=2 alone, so the commit that follows keeps Nut=1.
  Rollback();
  Commit();
  EXPECT_EQ(Rows(db_), "Bolt=20 Gear=30 Nut=1 ");
}

TEST_F(TransactionTest, NestingLimitAndCommitsWithoutATransaction) {
  EXPECT_EQ(DaoErrorOf([&] { Commit(); }), 3034);
  EXPECT_EQ(DaoErrorOf([&] { Rollback(); }), 3034);
  for (int level = 1; level <= 5; ++level) Begin();
  // Five levels may be open at once. The refused sixth must not count as a level, or the five
  // commits below would leave one open and the last 3034 check would fail.
  EXPECT_EQ(DaoErrorOf([&] { Begin(); }), 3003);
  // A refused option must leave its level open: the next call commits that one and the loop the
  // other four.
  EXPECT_EQ(DaoErrorOf([&] { Call(ws_, "CommitTrans", {2}); }), 3001);
  Call(ws_, "CommitTrans", {1});  // dbForceOSFlush
  for (int level = 2; level <= 5; ++level) Commit();
  EXPECT_EQ(DaoErrorOf([&] { Commit(); }), 3034);

  // The engine's own members act on its default workspace.
  Variant engine = Engine();
  Variant db = Call(engine, "OpenDatabase", {Variant(Path("stock.mdb"))});
  // db was opened through the engine, so it is in the default workspace and this transaction
  // covers it.
  Call(engine, "BeginTrans");
  Execute(db, "DELETE FROM Stock");
  Call(engine, "Rollback");
  EXPECT_EQ(Rows(db), original_);
}

TEST_F(TransactionTest, AFailedStatementUndoesOnlyItselfInsideATransaction) {
  Begin();
  Execute(db_, "INSERT INTO Stock (Item, Qty) VALUES ('Cog', 5)");
  // Nut is renamed before Bolt's new name collides with Gear: the statement fails as a whole.
  EXPECT_EQ(DaoErrorOf([&] {
              Execute(db_, "UPDATE Stock SET Qty = 0, Item = IIf(Item = 'Nut', 'Nut2', 'Gear') WHERE Item IN ('Nut', 'Bolt')");
            }),
            3022);
  Variant rs = Open(db_, "Stock", 1);
  Call(rs, "AddNew");
  SetField(rs, "Item", Variant("Nut"));
  // Nut is a duplicate only if the failed UPDATE gave the row its old name back; had Nut2 stayed,
  // this would succeed.
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3022);
  Call(rs, "CancelUpdate");
  Commit();
  EXPECT_EQ(Rows(db_), "Bolt=20 Cog=5 Gear=30 Nut=10 ");
}

TEST_F(TransactionTest, ClosingTheDatabaseOrWorkspaceRollsBack) {
  Begin();
  Execute(db_, "DELETE FROM Stock");
  Call(db_, "Close");
  // Closing db_ leaves log_ usable, and this row is never committed, so it must be gone once ws_
  // is closed.
  Execute(log_, "INSERT INTO Log VALUES ('kept until the workspace closes')");
  Call(ws_, "Close");

  Variant ws = Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2});
  EXPECT_EQ(Rows(Call(ws, "OpenDatabase", {Variant(Path("stock.mdb"))})), original_);
  EXPECT_EQ(LogLines(Call(ws, "OpenDatabase", {Variant(Path("log.mdb"))})), 0);
}

// Runs `look` in a child process with its own engine; returns its exit status.
template <typename F>
int InChild(F&& look) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // Stays 2 if look throws, which differs from the counts the test expects, 3 and 5. An exit
    // status carries eight bits, so look has to return 0 to 255. The child leaves through _exit,
    // which skips the exit handlers and static destructors it inherited from the test process.
    int status = 2;
    try {
      com::CoInitialize();
      status = look();
    } catch (...) {
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status; 99 is returned for it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(TransactionTest, AnotherProcessSeesOnlyCommittedRows) {
  std::string file = Path("stock.mdb");
  auto countInChild = [file] {
    return InChild([file] {
      Variant ws = Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
      Variant db = Call(ws, "OpenDatabase", {Variant(file)});
      return Get(Open(db, "Stock", 2), "RecordCount").AsInteger();
    });
  };
  Begin();
  Execute(db_, "INSERT INTO Stock (Item, Qty) VALUES ('Cog', 5)");
  Variant rs = Open(db_, "Stock", 1);
  Call(rs, "AddNew");
  SetField(rs, "Item", Variant("Pin"));
  Call(rs, "Update");
  // Cog came by SQL and Pin by a recordset; neither may show until the commit, which brings 3 to
  // 5.
  EXPECT_EQ(countInChild(), 3);
  Commit();
  EXPECT_EQ(countInChild(), 5);
}

}  // namespace
