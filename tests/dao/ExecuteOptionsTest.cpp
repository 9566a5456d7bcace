#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "DaoTestEnvironment.h"

namespace {

// Accounts with a unique name and three rows.
class ExecuteOptionsTest : public DaoTest {
protected:
  // The base SetUp must run first: it sets HOME and registers the engine used here.
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("bank.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE Accounts (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(10), Balance LONG)");
    Execute("CREATE UNIQUE INDEX ByName ON Accounts (Name)");
    for (const char* row : {"('Ann', 100)", "('Bob', 200)", "('Cid', 300)"})
      Execute(std::string("INSERT INTO Accounts (Name, Balance) VALUES ") + row);
  }
  void Execute(const std::string& sql, int options = 0) { Call(db_, "Execute", {Variant(sql), options}); }
  int Total() {
    Variant rs = Call(db_, "OpenRecordset", {"SELECT Sum(Balance) AS Total FROM Accounts", 4});
    return Get(Get(rs, "Fields", {Variant("Total")}), "Value").AsInteger();
  }

  Variant ws_, db_;
};

TEST_F(ExecuteOptionsTest, OptionsAreCheckedAndAFailingRowUndoesTheStatement) {
  // Ann's row changes before Bob's new name collides with Cid: nothing of the statement stays,
  // with dbFailOnError and (unlike Jet, which keeps the rows that succeeded) without it.
  const char* collide = "UPDATE Accounts SET Balance = 0, Name = IIf(Name = 'Ann', 'Ann', 'Cid')";
  for (int options : {128, 128 | 512, 0}) {
    EXPECT_EQ(DaoErrorOf([&] { Execute(collide, options); }), 3022) << options;
    EXPECT_EQ(Total(), 600) << options;
  }
  // Each of the three accepted values adds 1 to three rows: 600 + 3 * 3 = 609.
  for (int options : {1, 512, 128 | 512 | 1}) Execute("UPDATE Accounts SET Balance = Balance + 1", options);
  EXPECT_EQ(Total(), 609);
  // Refused without effect: had one of these updates run, the sum would be 0.
  for (int options : {2, 64, 1024, 4096}) {
    EXPECT_EQ(DaoErrorOf([&] { Execute("UPDATE Accounts SET Balance = 0", options); }), 3001) << options;
  }
  EXPECT_EQ(Total(), 609);
}

// A child process that opens the file, takes its write lock with a pessimistic Edit, says so on a
// pipe, and lets go when the test says so (or when the holder is destroyed): the lock's lifetime
// depends on no timing, so a slow machine changes nothing the test checks.
class LockHolder {
public:
  explicit LockHolder(const std::string& file) {
    int locked[2], release[2];
    EXPECT_EQ(::pipe(locked), 0);
    EXPECT_EQ(::pipe(release), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(locked[0]);
      ::close(release[1]);
      int status = 1;
      try {
        com::CoInitialize();
        Variant ws = com::Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
        Variant rs = com::Call(com::Call(ws, "OpenDatabase", {Variant(file)}), "OpenRecordset", {"Accounts", 2});
        com::Put(rs, "LockEdits", Variant(true));
        com::Call(rs, "Edit");
        status = ::write(locked[1], "L", 1) == 1 ? 0 : 1;
        char go = 0;
        if (::read(release[0], &go, 1) < 0) status = 1;  // a closed pipe lets go too
        com::Call(rs, "CancelUpdate");
      } catch (...) {
        status = 2;
      }
      ::_exit(status);
    }
    ::close(locked[1]);
    ::close(release[0]);
    release_ = release[1];
    char signal = 0;
    locked_ = ::read(locked[0], &signal, 1) == 1;
    ::close(locked[0]);
  }
  ~LockHolder() {
    Release();
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool Locked() const { return locked_; }
  void Release() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
  }

private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool locked_ = false;
};

double SecondsOf(const std::function<void()>& call) {
  auto start = std::chrono::steady_clock::now();
  call();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(ExecuteOptionsTest, QueryTimeoutBoundsTheWaitForAnotherProcessLock) {
  const char* raise = "UPDATE Accounts SET Balance = Balance + 1";
  {
    LockHolder holder(Path("bank.mdb"));  // holds on until the statement has given up
    ASSERT_TRUE(holder.Locked());
    Put(db_, "QueryTimeout", Variant(1));
    int error = 0;
    double waited = SecondsOf([&] { error = DaoErrorOf([&] { Execute(raise); }); });
    EXPECT_EQ(error, 3260);
    EXPECT_GT(waited, 0.8);
    EXPECT_LT(waited, 10.0);  // bounded by the timeout, not by the holder, which never lets go
  }
  {
    LockHolder holder(Path("bank.mdb"));
    ASSERT_TRUE(holder.Locked());
    Put(db_, "QueryTimeout", Variant(10));
    // The holder lets go half a second after the clock starts, so the statement has waited at
    // least that long when it returns, however slowly the machine runs.
    double waited = SecondsOf([&] {
      std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        holder.Release();
      });
      Execute(raise);  // waits until the other process lets go
      releaser.join();
    });
    EXPECT_GE(waited, 0.5);
  }
  EXPECT_EQ(Total(), 603);
  EXPECT_EQ(Get(db_, "QueryTimeout").AsInteger(), 10);
  EXPECT_EQ(DaoErrorOf([&] { Put(db_, "QueryTimeout", Variant(-1)); }), 3001);
}

}  // namespace
