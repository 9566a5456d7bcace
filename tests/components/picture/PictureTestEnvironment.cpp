/*
 * Gives a test a throwaway folder, points the environment at it, starts Qt, COM and the DAO
 * engine, and creates an empty picture table there. Rows are then added through SQLite, Open binds
 * the control to them, and the stored bytes and leftover files can be read back. TearDown removes
 * the form, COM and the folder, in that order.
 */
#include "PictureTestEnvironment.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>

#include "components/database/DaoApi.h"
#include "components/picture/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/ui/QtPlatform.h"

using daoapi::Call;

// LeakSanitizer finds this hook by its C name, so the extern "C" must stay. Leaks whose stack
// passes through fontconfig are then not reported.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace picturetest {

// The base folder is looked up once per process: after the first test TMPDIR names a folder that
// TearDown has deleted, and a new lookup would throw.
void PictureTest::SetUp() {
  // The tests move TMPDIR into their own folder; the folders themselves go where it first pointed.
  static const std::string base = std::filesystem::temp_directory_path().string();
  std::string pattern = base + "/zeda_picture_XXXXXX";
  std::string home = ::mkdtemp(pattern.data());
  folder_ = home + "/";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  std::filesystem::create_directory(Path("runtime"));
  // Qt complains about a runtime folder that others can enter, so only the owner gets rights.
  std::filesystem::permissions(Path("runtime"), std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 0);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::filesystem::create_directory(Path("tmp"));
  ::setenv("TMPDIR", Path("tmp").c_str(), 1);
  // Qt chooses its platform plugin when the application is created, so the variables above must be
  // set first.
  ui::EnsureQt();
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterPictureComponents();

  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {Path("pics.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Pics (ID LONG, Name TEXT(120), Pic LONGBINARY)"});
  Call(db, "Close");
}

// The form goes first, while COM and the database file still exist. The components were created
// with it as their owner and are not deleted here.
void PictureTest::TearDown() {
  form_.reset();
  com::CoUninitialize();
  std::filesystem::remove_all(folder_);
}

void PictureTest::AddRow(int id, const std::string& picture, const std::string& name) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path("pics.mdb").c_str(), &raw), SQLITE_OK);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "INSERT INTO Pics (ID, Name, Pic) VALUES (?, ?, ?)", -1, &statement, nullptr);
  sqlite3_bind_int(statement, 1, id);
  // The name is a temporary string that dies at the end of this statement, so SQLite must take its
  // own copy.
  sqlite3_bind_text(statement, 2, (name.empty() ? "Row " + std::to_string(id) : name).c_str(), -1, SQLITE_TRANSIENT);
  if (picture.empty())
    sqlite3_bind_null(statement, 3);
  else
    sqlite3_bind_blob(statement, 3, picture.data(), static_cast<int>(picture.size()), SQLITE_TRANSIENT);
  EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
  sqlite3_finalize(statement);
  sqlite3_close(raw);
}

// Opened read-only, so that checking cannot alter the file. An id without a row gives an empty
// string.
std::string PictureTest::StoredBytes(int id) const {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(Path("pics.mdb").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "SELECT Pic FROM Pics WHERE ID = ?", -1, &statement, nullptr);
  sqlite3_bind_int(statement, 1, id);
  std::string bytes;
  if (sqlite3_step(statement) == SQLITE_ROW)
    bytes.assign(static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
  sqlite3_finalize(statement);
  sqlite3_close(raw);
  return bytes;
}

void PictureTest::Open() {
  form_ = std::make_unique<TForm>(nullptr);
  form_->SetBounds(50, 40, 400, 300);
  database_ = new TZedaDatabase(form_.get());
  database_->SetDatabase(Path("pics.mdb"));
  database_->SetConnected(true);
  table_ = new TZedaTable(form_.get());
  table_->SetDatabase(database_);
  table_->SetTableName("Pics");
  source_ = new TDataSource(form_.get());
  source_->SetDataSet(table_);
  image_ = new TZedaDBImage(form_.get());
  image_->SetParent(form_.get());
  image_->SetBounds(10, 20, 177, 177);
  image_->SetDataSource(source_);
  image_->SetDataField("Pic");
  table_->Open();
}

int PictureTest::TemporaryFiles() const {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator(Path("tmp")), {}));
}

}  // namespace picturetest
