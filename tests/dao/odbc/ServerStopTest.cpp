// A server that stops while the engine is connected: every call that needs it fails at once with
// DAO's ODBC error and the driver's reason, and no call waits for it.

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "OdbcTestEnvironment.h"

namespace {

// A cluster of its own, so stopping it leaves the shared test server alone.
class ServerStopTest : public OdbcTest {
protected:
  void SetUp() override {
    OdbcTest::SetUp();
    folder_ = Path("cluster");
    ASSERT_EQ(std::system((std::string(ZEDA_ODBC_SCRIPT) + " start " + folder_ + " >/dev/null").c_str()), 0);
  }
  void TearDown() override {
    std::system((std::string(ZEDA_ODBC_SCRIPT) + " stop " + folder_ + " >/dev/null 2>&1").c_str());
    OdbcTest::TearDown();
  }
  std::string ConnectText() {
    std::ifstream state(folder_ + "/cluster");
    std::string line;
    std::getline(state, line);
    std::getline(state, line);
    return "ODBC;DRIVER={PostgreSQL Unicode};Server=127.0.0.1;Database=zeda;UID=postgres;Port=" + line;
  }
  template <typename F>
  int ErrorWithin(std::chrono::seconds limit, F&& call) {
    auto start = std::chrono::steady_clock::now();
    int number = DaoErrorOf(call);
    EXPECT_LT(std::chrono::steady_clock::now() - start, limit);
    return number;
  }

  std::string folder_;
};

TEST_F(ServerStopTest, CallsAfterTheServerStoppedFailAtOnce) {
  const std::string connect = ConnectText();
  Variant db = Call(Workspace(kWorkspaceJet), "OpenDatabase", {"", 1, false, connect});
  Server(db, "CREATE TABLE rows (id INTEGER PRIMARY KEY, name VARCHAR(10))");
  Server(db, "INSERT INTO rows VALUES (1, 'a'), (2, 'b')");
  Variant rs = Call(db, "OpenRecordset", {"rows", 2});
  EXPECT_EQ(Value(rs, "name").AsString(), "a");

  ASSERT_EQ(std::system((std::string(ZEDA_ODBC_SCRIPT) + " stop " + folder_).c_str()), 0);
  constexpr auto kPromptly = std::chrono::seconds(10);
  // Edit reads the record from the server, whatever the recordset read ahead.
  EXPECT_EQ(ErrorWithin(kPromptly, [&] {
              Call(rs, "MoveNext");
              Call(rs, "Edit");
            }),
            3146);
  EXPECT_NE(Get(FirstError(), "Description").AsString().find("server closed the connection"), std::string::npos);
  EXPECT_EQ(ErrorWithin(kPromptly, [&] { Call(rs, "Requery"); }), 3146);
  EXPECT_EQ(ErrorWithin(kPromptly, [&] { Server(db, "SELECT 1"); }), 3146);
  EXPECT_EQ(ErrorWithin(kPromptly, [&] { Call(Workspace(kWorkspaceOdbc), "OpenConnection", {"", 1, false, connect}); }),
            3151);
}

}  // namespace
