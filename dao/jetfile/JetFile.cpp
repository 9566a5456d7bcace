#include "dao/jetfile/JetFile.h"

#include "dao/DaoErrors.h"
#include "dao/jetfile/JetHeader.h"
#include "dao/jetfile/Mirror.h"
#include "platform/os/Files.h"

namespace dao::jetfile {

namespace {

constexpr int kGeneralCollatingOrder = 1033;

// The 3.5 engine reads Jet 3 files only; DAO's 3343 does not say that another engine would do.
constexpr const char* kNeedsNewerEngine = "An Access 2000 or later file opens with the 3.6 engine (DAO.DBEngine.36).";

// The page layer serves the tables; mdbtools' reading gives the saved queries.
std::unique_ptr<Mirror> openFile(const std::string& path) {
  std::string native = os::NativePath(path);
  auto format = ReadJetFormat(native);
  if (!format) store::Fail(err::UnrecognizedFormat, {path});
  auto pages = std::make_unique<JetPageFile>(native, path);
  return std::make_unique<Mirror>(std::move(pages), std::make_unique<MdbFile>(native, path, *format));
}

}  // namespace

bool IsJetFile(const std::string& path) { return ReadJetFormat(os::NativePath(path)).has_value(); }

std::unique_ptr<store::NativeStore> OpenJetFile(const std::string& path, const std::string& engineVersion) {
  auto format = ReadJetFormat(os::NativePath(path));
  if (!format) store::Fail(err::UnrecognizedFormat, {path});
  if (engineVersion.rfind("3.5", 0) == 0 && *format != JetFormat::Jet3)
    throw store::DaoFailure(err::UnrecognizedFormat,
                            DaoErrorText(err::UnrecognizedFormat, {path}) + " " + kNeedsNewerEngine);
  std::shared_ptr<Mirror> mirror = openFile(path);
  // An empty path is SQLite's private temporary database, removed when the store closes.
  auto store = store::NativeStore::Create("", kGeneralCollatingOrder);
  std::vector<std::string> notCopied;
  mirror->CreateTables(*store, Mirror::Purpose::ReadOnlyMirror, notCopied);
  mirror->SaveQueries(*store, true, notCopied);
  mirror->SaveRelations(*store, Mirror::Purpose::ReadOnlyMirror, notCopied);
  store->ServeReadOnly([mirror](store::Connection& connection, const std::string& table) {
    mirror->LoadRecords(connection, table);
  });
  return store;
}

CopyReport CopyJetFile(const std::string& source, const std::string& destination) {
  std::unique_ptr<Mirror> owned = openFile(source);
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
