/*
 * Gives each test a temporary home folder, with registry, profile and ODBC settings redirected
 * into it through environment variables, and then starts COM and registers the engine and the
 * components. Tear-down undoes the COM and engine state before deleting the folder. The helpers
 * prepare databases and workgroup users through a separate private engine, so test data does not
 * depend on the component being tested. TestTable plays an open table by entering itself in the
 * database's ActiveTables and leaving it again on closing.
 */
#include "DatabaseTestEnvironment.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "components/database/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

// The login form brings up Qt, whose font library keeps a cache it never frees; not a leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

void DatabaseTest::SetUp() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_database_XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of pattern.
  std::string home = ::mkdtemp(pattern.data());
  folder_ = home + "/";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  ::setenv("ODBCSYSINI", Path("odbc").c_str(), 1);
  ::setenv("ODBCINI", Path("odbc/user.ini").c_str(), 1);
  ::unsetenv("ODBCINSTINI");
  // Qt wants a private runtime folder; the first test that makes a login form brings Qt up.
  std::filesystem::create_directory(Path("runtime"));
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 0);
  // Paired with the CoUninitialize in TearDown; a test that gives this one up in between must take
  // it again before it ends.
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterDatabaseComponents();
}

void DatabaseTest::TearDown() {
  // The flags belong to the process, not to the test, so a test that switched a version off would
  // otherwise affect the next one.
  dao::SetEngineVersionInstalled("3.5", true);
  dao::SetEngineVersionInstalled("3.6", true);
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

void DatabaseTest::CreateDatabase(const std::string& path, const std::string& locale) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = com::Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = com::Call(workspace, "CreateDatabase", {path, locale});
  com::Call(db, "Execute", {"CREATE TABLE Table1 (ID LONG, Name TEXT(50))"});
  com::Call(db, "CreateQueryDef", {"AllRows", "SELECT * FROM Table1"});
  // Closes the setup connection, so the component under test opens a file that this helper no
  // longer uses.
  com::Call(db, "Close");
}

void DatabaseTest::AddWorkgroupUser(const std::string& name, const std::string& password) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant admin = com::Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  // CreateUser only makes the object; Append to Users is what stores the account. The identifier
  // is derived from the name, "pid-scott" for scott, so different names get different ones.
  com::Call(com::Get(admin, "Users"), "Append", {com::Call(admin, "CreateUser", {name, "pid-" + name, password})});
}

// Replaces the whole file rather than adding to it. The temporary stream closes at the end of the
// statement, so the text can be read at once.
void DatabaseTest::WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Returns the component disconnected and without FinishLoading; connecting is up to the caller,
// who owns it.
std::unique_ptr<TZedaDatabase> DatabaseTest::NewDatabase(const std::string& path) {
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  database->SetDatabase(path);
  return database;
}

TestTable::TestTable(TZedaDatabase& database, const std::string& name) : TMemoryDataSet(nullptr), database_(database) {
  SetName(name);
  FieldDefs().Add("ID", TFieldType::ftInteger);
  AfterOpen = [this](TDataSet*) { database_.ActiveTables().AddObject(Name(), this); };
  // With closedByDatabase_ set, the handler records the fact, resets the flag for the next close
  // and leaves ActiveTables alone. On any other close the table removes its own entry.
  AfterClose = [this](TDataSet*) {
    wasClosedByDatabase_ = closedByDatabase_;
    if (closedByDatabase_) {
      closedByDatabase_ = false;
      return;
    }
    // Searched by object, so a change of name since opening does no harm; a missing entry is
    // tolerated.
    int index = database_.ActiveTables().IndexOfObject(this);
    if (index >= 0) database_.ActiveTables().Delete(index);
  };
}

// The handlers use members of this class and may throw, so they are detached before the base
// destructor runs.
TestTable::~TestTable() {
  BeforeClose = nullptr;
  AfterClose = nullptr;
}

void TestTable::FailToClose(bool fail) {
  if (fail) BeforeClose = [](TDataSet*) { throw EDatabaseError("This table cannot close"); };
  else BeforeClose = nullptr;
}
