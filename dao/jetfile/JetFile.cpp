#include "dao/jetfile/JetFile.h"

#include <unistd.h>

#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/jetfile/JetHeader.h"
#include "dao/jetfile/Mirror.h"
#include "dao/jetfile/RollbackJournal.h"
#include "platform/os/Files.h"

namespace dao::jetfile {

namespace {

constexpr int kGeneralCollatingOrder = 1033;

// The 3.5 engine reads Jet 3 files only; DAO's 3343 does not say that another engine would do.
constexpr const char* kNeedsNewerEngine = "An Access 2000 or later file opens with the 3.6 engine (DAO.DBEngine.36).";

// The password is checked on the header alone, before any other page is read, so a protected file
// that is also damaged says only that the password is wrong to whoever lacks it.
std::unique_ptr<Mirror> openFile(const std::string& path, const std::string& password) {
  std::string native = os::NativePath(path);
  RecoverFromJournal(native, path);
  auto header = ReadJetHeaderOf(native);
  if (!header) store::Fail(err::UnrecognizedFormat, {path});
  if (!PasswordOpens(*header, password)) store::Fail(err::BadDatabasePassword);
  return std::make_unique<Mirror>(std::make_unique<JetPageFile>(native, path));
}

constexpr const char* kDesignRefused =
    "The design of an Access file (its tables, fields, indexes and relations) is not changed by this engine; its records are.";

// The file and its folder (where the rollback journal is made) can be written.
bool writable(const std::string& native) {
  std::string folder = std::filesystem::path(native).parent_path().string();
  return ::access(native.c_str(), W_OK) == 0 && ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

}  // namespace

bool IsJetFile(const std::string& path) { return ReadJetFormat(os::NativePath(path)).has_value(); }

std::unique_ptr<store::NativeStore> OpenJetFile(const std::string& path, const std::string& engineVersion,
                                                const std::string& password, bool readOnly) {
  // A writer that stopped part-way left its journal: the file is put back first (RollbackJournal.h).
  RecoverFromJournal(os::NativePath(path), path);
  auto format = ReadJetFormat(os::NativePath(path));
  if (!format) store::Fail(err::UnrecognizedFormat, {path});
  if (engineVersion.rfind("3.5", 0) == 0 && *format != JetFormat::Jet3)
    throw store::DaoFailure(err::UnrecognizedFormat,
                            DaoErrorText(err::UnrecognizedFormat, {path}) + " " + kNeedsNewerEngine);
  std::shared_ptr<Mirror> mirror = openFile(path, password);
  // An empty path is SQLite's private temporary database, removed when the store closes.
  auto store = store::NativeStore::Create("", kGeneralCollatingOrder);
  std::vector<std::string> notCopied;
  mirror->CreateTables(*store, Mirror::Purpose::ReadOnlyMirror, notCopied);
  mirror->SaveQueries(*store, true, notCopied);
  mirror->SaveRelations(*store, Mirror::Purpose::ReadOnlyMirror, notCopied);
  store->ServeReadOnly([mirror](store::Connection& connection, const std::string& table) {
    mirror->LoadRecords(connection, table);
  });
  // Rows of Jet 4 files only are written yet; a Jet 3 or ACE file stays read-only whole.
  if (!readOnly && *format == JetFormat::Jet4 && writable(os::NativePath(path))) store->AllowRowChanges(kDesignRefused);
  return store;
}

CopyReport CopyJetFile(const std::string& source, const std::string& destination, const std::string& password) {
  std::unique_ptr<Mirror> owned = openFile(source, password);
  Mirror& mirror = *owned;
  auto store = store::NativeStore::Create(destination, kGeneralCollatingOrder);
  CopyReport report;
  try {
    mirror.CreateTables(*store, Mirror::Purpose::Copy, report.notCopied);
    for (const store::TableDef& table : store->Tables()) {
      if (table.attributes & store::tableattr::SystemObject) continue;
      report.records += mirror.LoadRecords(store->Sql(), table.name);
      ++report.tables;
    }
    report.queries = mirror.SaveQueries(*store, false, report.notCopied);
    report.relations = mirror.SaveRelations(*store, Mirror::Purpose::Copy, report.notCopied);
  } catch (...) {
    // A copy that fails half-way leaves nothing behind, as a failed CreateDatabase does.
    store.reset();
    store::RemoveDatabaseFiles(os::NativePath(destination));
    throw;
  }
  return report;
}

}  // namespace dao::jetfile
