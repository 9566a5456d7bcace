/*
 * Gives each test its own folder, environment and running engine, and two separate ways to look at
 * the database afterwards. SetUp points the environment into a fresh temporary folder before it
 * starts COM and registers the engine; TearDown shuts COM down and then deletes the folder.
 * CreateItemsDatabase builds the table through DAO, StoredItems reads it back through a new DAO
 * connection, and IntegrityCheck opens the same file directly with SQLite.
 */
#include "ReliabilityTest.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "ItemsTable.h"
#include "components/database/DaoApi.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

// LeakSanitizer finds this hook by its C name; leaks with libfontconfig.so in their stack are then
// left out of its report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace reliability {

// Only the exact value full selects the long run; an unset or different value gives 200 records, 6
// kills, 3 editors and 12 seconds.
RunSize SizeOfRun() {
  const char* size = std::getenv("ZEDA_RELIABILITY_SIZE");
  if (size && std::strcmp(size, "full") == 0) return {10000, 50, 4, 300};
  return {200, 6, 3, 12};
}

void ReliabilityTest::SetUp() {
  // mkdtemp overwrites the six X's in place, so it needs a writable string; the slash added to its
  // result lets Path join names by plain concatenation.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_reliability_XXXXXX";
  folder_ = std::string(::mkdtemp(pattern.data())) + "/";
  // The workers inherit this environment, so they share the registry and profile files.
  ::setenv("HOME", folder_.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::filesystem::create_directory(Path("runtime"));
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
  com::CoInitialize();
  dao::RegisterEngine();
}

void ReliabilityTest::TearDown() {
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

namespace {

void addField(const Variant& table, const char* name, int type, int size = 0, int attributes = 0) {
  Variant field = Call(table, "CreateField", {name, type});
  if (size) Put(field, "Size", Variant(size));
  if (attributes) Put(field, "Attributes", Variant(attributes));
  Call(Get(table, "Fields"), "Append", {field});
}

Variant openDatabase(const std::string& path) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Check", "Admin", "", 2});
  return Call(workspace, "OpenDatabase", {path});
}

}  // namespace

void ReliabilityTest::CreateItemsDatabase(const std::string& path, int records) {
  constexpr int kLong = 4, kText = 10, kAutoIncrement = 16;
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Variant table = Call(db, "CreateTableDef", {kItemsTable});
  addField(table, "ID", kLong, 0, kAutoIncrement);
  addField(table, "Tag", kLong);
  addField(table, "Hits", kLong);
  addField(table, "Twice", kLong);
  addField(table, "Label", kText, 50);
  Variant byTag = Call(table, "CreateIndex", {"ByTag"});
  Put(byTag, "Unique", Variant(true));
  Call(Get(byTag, "Fields"), "Append", {Call(byTag, "CreateField", {"Tag"})});
  Call(Get(table, "Indexes"), "Append", {byTag});
  // Fields and index are attached before this, since appending the definition to TableDefs is what
  // creates the table; the inserts below depend on it.
  Call(Get(db, "TableDefs"), "Append", {table});
  // ID is left to the counter. Label becomes n0, so each starting row already passes Consistent
  // with 0, 0 and n0.
  for (int tag = 1; tag <= records; ++tag)
    Call(db, "Execute", {"INSERT INTO Items (Tag, Hits, Twice, Label) VALUES (" + std::to_string(tag) + ", 0, 0, '" +
                             LabelOf(0) + "')"});
  Call(db, "Close");
}

std::vector<StoredItem> ReliabilityTest::StoredItems(const std::string& path) {
  Variant db = openDatabase(path);
  Variant rows = Call(db, "OpenRecordset", {"SELECT Tag, Hits, Twice, Label FROM Items ORDER BY Tag"});
  std::vector<StoredItem> items;
  const auto value = [&](const char* name) { return Get(Get(rows, "Fields", {name}), "Value"); };
  while (!Get(rows, "EOF").AsBoolean()) {
    items.push_back({value("Tag").AsInteger(), value("Hits").AsInteger(), value("Twice").AsInteger(), value("Label").AsString()});
    Call(rows, "MoveNext");
  }
  Call(rows, "Close");
  Call(db, "Close");
  return items;
}

std::string ReliabilityTest::IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  std::string verdict = "cannot open";
  // Without the create flag a missing file fails to open, rather than becoming a new empty
  // database that would pass the check.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) == SQLITE_OK) {
      // Cleared only once the statement is ready, so a failed prepare still returns "cannot open";
      // several result rows are joined without a separator.
      verdict.clear();
      while (sqlite3_step(statement) == SQLITE_ROW) verdict += reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return verdict;
}

}  // namespace reliability
