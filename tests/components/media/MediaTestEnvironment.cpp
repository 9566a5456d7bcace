#include "MediaTestEnvironment.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "components/database/DaoApi.h"
#include "components/media/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/Register.h"
#include "platform/ui/Register.h"
#include "platform/rtl/Streams.h"

using daoapi::Call;
using daoapi::Get;

// LeakSanitizer looks for this function by name and leaves out leaks whose stack passes through
// fontconfig; it has no effect in a build without the sanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

void createClipsDatabase(const std::string& path) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Clips (ID COUNTER, Name TEXT(50), Media LONGBINARY)"});
  Call(db, "Close");
}

// One HOME for the whole run, so the engine's system database is made once; GStreamer's plugin
// registry lives in the build folder, so each test process (ctest starts one a test) finds it
// made, and no other run or user on the machine shares it. GStreamer replaces the file by a
// rename, so test processes that write it at once do not tear it.
std::string makeProcessHome() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_media_home_XXXXXX";
  std::string folder = ::mkdtemp(pattern.data());
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("GST_REGISTRY", ZEDA_MEDIA_GST_REGISTRY, 0);
  std::filesystem::create_directory(folder + "/runtime");
  std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
  ::setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 0);
  return folder;
}

const std::string& processHome() {
  static const std::string home = makeProcessHome();
  // Registered once the folder's name is made, so it runs before that name is destroyed.
  static const bool removedAtExit = std::atexit([] {
    // The error_code form keeps a failed removal from throwing while the process exits.
    std::error_code ignored;
    std::filesystem::remove_all(processHome(), ignored);
  }) == 0;
  (void)removedAtExit;
  return home;
}

}  // namespace

void MediaTest::SetUp() {
  std::string pattern = processHome() + "/test_XXXXXX";
  folder_ = std::string(::mkdtemp(pattern.data())) + "/";
  ::setenv("ZEDA_REGISTRY_MACHINE", Path("machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", Path("user.reg").c_str(), 1);
  ::setenv("ZEDA_PROFILE", Path("win.ini").c_str(), 1);
  // The folder has to exist before TMPDIR points to it, and folder_ must be set already, since
  // TempFolder is built from it.
  std::filesystem::create_directory(TempFolder());
  ::setenv("TMPDIR", TempFolder().c_str(), 1);
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterMediaComponents();
  createClipsDatabase(Path("clips.mdb"));
  database_ = std::make_unique<TZedaDatabase>(nullptr);
  database_->SetDatabase(Path("clips.mdb"));
  database_->SetConnected(true);
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetDatabase(database_.get());
  table_->SetTableName("Clips");
  source_ = std::make_unique<TDataSource>(nullptr);
  source_->SetDataSet(table_.get());
}

void MediaTest::TearDown() {
  // The source refers to the table and the table to the database, so the users go first. COM is
  // shut down only after the last engine object has been released.
  source_.reset();
  table_.reset();
  database_.reset();
  com::CoUninitialize();
  ::unsetenv("TMPDIR");
  std::filesystem::remove_all(folder_);
}

std::vector<std::string> MediaTest::TempFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void MediaTest::OpenTable() {
  table_->Open();
  table_->First();
}

// Uses a recordset of its own, so the table component's state plays no part. The ID is left to the
// counter column, and empty content is stored as Null rather than as a value of no bytes.
void MediaTest::AddRecord(const std::string& name, const std::string& content) {
  Variant recordset = Call(database_->DatabaseObject(), "OpenRecordset", {"Clips", 2});
  Call(recordset, "AddNew");
  Variant fields = Get(recordset, "Fields");
  daoapi::Put(Get(fields, "Item", {"Name"}), "Value", Variant(name));
  daoapi::Put(Get(fields, "Item", {"Media"}), "Value", content.empty() ? Variant::Null() : Variant::FromBytes(content));
  Call(recordset, "Update");
  Call(recordset, "Close");
}

std::string MediaTest::StoredMedia() {
  TMemoryStream bytes;
  static_cast<TBlobField&>(table_->FieldByName("Media")).SaveToStream(bytes);
  return bytes.Bytes();
}
