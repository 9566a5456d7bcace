#pragma once
// Engine tests on the test servers: a PostgreSQL data source and a SQLite3-driver data source,
// named in the private unixODBC files that tests/odbc/servers.sh wrote into $ZEDA_ODBC_FOLDER
// (ctest passes it). Each test makes its own tables with the server's DDL, sent unchanged.

#include <stdlib.h>

#include <fstream>
#include <string>

#include "tests/dao/DaoTestEnvironment.h"

inline constexpr const char* kPostgresDsn = "zeda_pg";
inline constexpr const char* kSqliteDsn = "zeda_sqlite";
constexpr int kWorkspaceOdbc = 1, kWorkspaceJet = 2;
constexpr int kPassThrough = 64;

class OdbcTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    const char* folder = ::getenv("ZEDA_ODBC_FOLDER");
    ASSERT_TRUE(folder && *folder) << "run through ctest: the servers' fixture names ZEDA_ODBC_FOLDER";
    ::setenv("ODBCSYSINI", folder, 1);
    ::setenv("ODBCINI", (std::string(folder) + "/odbc.ini").c_str(), 1);
    engine_ = Engine();
  }

  Variant Workspace(int type) {
    return Call(engine_, "CreateWorkspace", {"ws" + std::to_string(type), "Admin", "", type});
  }
  // The data source opened the way the connection component opens it in a Jet workspace.
  Variant Open(const std::string& dsn, int workspaceType = kWorkspaceJet) {
    const char* method = workspaceType == kWorkspaceOdbc ? "OpenConnection" : "OpenDatabase";
    return Call(Workspace(workspaceType), method, {dsn, 1, false, "ODBC;UID=;PWD=;DSN=" + dsn});
  }
  static void Server(const Variant& db, const std::string& sql) { Call(db, "Execute", {sql, kPassThrough}); }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields"), "Item", {name}); }
  static Variant Value(const Variant& rs, const char* name) { return Get(Field(rs, name), "Value"); }
  static void SetValue(const Variant& rs, const char* name, const Variant& v) { Put(Field(rs, name), "Value", v); }
  // The port the test cluster listens on (the second line of the script's state file).
  static std::string PostgresPort() {
    std::ifstream state(std::string(::getenv("ZEDA_ODBC_FOLDER")) + "/cluster");
    std::string line;
    std::getline(state, line);
    std::getline(state, line);
    return line;
  }
  Variant FirstError() { return Get(Get(engine_, "Errors"), "Item", {0}); }

  Variant engine_;
};
