/*
 * Builds a fresh temporary folder for each test, points the environment at it, and starts COM, the
 * engine and the components. Tests then call OpenSample, which writes the sample database through
 * the engine, connects the database component and opens the table on it. The table and database
 * members are shared by the helpers, and a test may fill in the table beforehand to choose its
 * type or class. TearDown releases everything in the reverse order before the folder is deleted.
 */
#include "TableTestEnvironment.h"

#include <stdlib.h>

#include <filesystem>

#include "components/database/DaoApi.h"
#include "components/table/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

// LeakSanitizer calls this hook by name at run time. Leaks inside the font library are left out of
// its report, so they do not fail the tests.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

void TableTest::SetUp() {
  // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_table_XXXXXX";
  std::string home = ::mkdtemp(pattern.data());
  // Path only joins strings, so the slash must already be part of the folder.
  folder_ = home + "/";
  ::setenv("HOME", home.c_str(), 1);
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  // A runtime directory has to belong to its user alone, hence the owner-only permissions. It is
  // offered only as a fallback: the last argument of its setenv is 0, which keeps a value already
  // set.
  std::filesystem::create_directory(Path("runtime"));
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 0);
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterTableComponents();
}

// The order matters. The table uses the database, both hold COM objects that must go before COM is
// shut down, and the files are removed once nothing has them open.
void TableTest::TearDown() {
  table_.reset();
  database_.reset();
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

namespace {

// A size or attribute of 0 means the property is not written and the engine's own default stands.
// Both are set before the field is appended.
void addField(const Variant& table, const char* name, int type, int size = 0, int attributes = 0) {
  Variant field = Call(table, "CreateField", {name, type});
  if (size) Put(field, "Size", Variant(size));
  if (attributes) Put(field, "Attributes", Variant(attributes));
  Call(Get(table, "Fields"), "Append", {field});
}

Variant fieldOf(const Variant& table, const char* name) { return Get(Get(table, "Fields"), "Item", {name}); }

// The property is given type 10, the number also used for the text fields.
void addProperty(const Variant& field, const char* name, const char* value) {
  Call(Get(field, "Properties"), "Append", {Call(field, "CreateProperty", {name, 10, value})});
}

}  // namespace

// Fields, defaults, properties and the index are all put on the definition before it is appended
// to TableDefs, and the rows follow because they need the table to exist.
void TableTest::CreateSampleDatabase(const std::string& path) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Variant table = Call(db, "CreateTableDef", {"People"});
  // Attribute 16 makes ID a counter, so the INSERT statements leave it out and the rows are
  // numbered in the order they are added.
  addField(table, "ID", 4, 0, 16);
  addField(table, "Name", 10, 50);
  addField(table, "Born", 8);
  addField(table, "Alarm", 8);
  addField(table, "Stamp", 8);
  addField(table, "Active", 1);
  addField(table, "Score", 7);
  addField(table, "Notes", 12);
  addField(table, "Photo", 11);
  addField(table, "Nick", 10, 20);
  // A default is stored as an expression, not a value, so the text carries its own quotes and the
  // date its # signs.
  Put(fieldOf(table, "Name"), "DefaultValue", Variant("\"abc\""));
  Put(fieldOf(table, "Born"), "DefaultValue", Variant("#12/31/1999#"));
  Put(fieldOf(table, "Nick"), "DefaultValue", Variant("Null"));
  addProperty(fieldOf(table, "Born"), "Format", "Short Date");
  addProperty(fieldOf(table, "Alarm"), "Format", "short time");
  addProperty(fieldOf(table, "Born"), "Caption", "Date of birth");
  Variant byName = Call(table, "CreateIndex", {"ByName"});
  Put(byName, "Unique", Variant(true));
  Call(Get(byName, "Fields"), "Append", {Call(byName, "CreateField", {"Name"})});
  Call(Get(table, "Indexes"), "Append", {byName});
  Call(Get(db, "TableDefs"), "Append", {table});
  // The memo is joined with a carriage return and a line feed to give it two lines, and the birth
  // date carries noon so that its time part is not zero.
  Call(db, "Execute", {"INSERT INTO People (Name, Born, Active, Score, Notes, Photo) VALUES "
                       "('Ann', #12/31/1999 12:00:00#, True, 3.5, 'line one' & Chr(13) & Chr(10) & 'line two', 'PIC-A')"});
  Call(db, "Execute", {"INSERT INTO People (Name, Active, Score) VALUES ('Bob', False, -2)"});
  Call(db, "Execute", {"INSERT INTO People (Name, Photo) VALUES ('Cid', 'PIC-C')"});
  Call(db, "Execute", {"CREATE TABLE Empty (ID LONG, Name TEXT(10))"});
  Call(db, "CreateQueryDef",
       {"ByName", "PARAMETERS First Text, Middle Long, Last Text; SELECT * FROM People WHERE Name = First OR Name = Last"});
  Call(db, "Close");
}

// A separate engine and workspace keep this connection apart from the one the database component
// uses.
Variant TableTest::OpenOtherConnection(const std::string& path) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Other", "Admin", "", 2});
  return Call(workspace, "OpenDatabase", {path});
}

void TableTest::OpenSample(const std::string& tableName) {
  CreateSampleDatabase(Path("sample.mdb"));
  database_ = std::make_unique<TZedaDatabase>(nullptr);
  database_->SetDatabase(Path("sample.mdb"));
  database_->SetConnected(true);
  // A table prepared by the test is kept, with its class, type and encrypter. Such settings must
  // be made before this call, since it leaves the table open.
  if (!table_) table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetDatabase(database_.get());
  table_->SetTableName(tableName);
  table_->Open();
}

// Leaves the table past its last record, so a caller that needs a current record must move again.
std::string TableTest::Names() {
  std::string names;
  table_->First();
  while (!table_->Eof()) {
    if (!names.empty()) names += ',';
    names += table_->FieldByName("Name").AsString();
    table_->Next();
  }
  return names;
}

// The statement bypasses the table component; tests that add rows this way close and reopen the
// table to see them.
void TableTest::Execute(const std::string& sql) { Call(database_->DatabaseObject(), "Execute", {sql}); }
