/*
 * Creates a Jet database file through the DAO engine's own objects: engine, workspace, database,
 * then the statements in the order given. The database is closed before the call returns or
 * throws, so the caller can open the file afresh afterwards.
 */
#include "tools/zeda/NativeDatabase.h"

#include "components/database/DaoApi.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "tools/zeda/DatabaseSession.h"

namespace zedatool {

namespace {

constexpr const char* kGeneralTextOrder = ";LANGID=0x0409;CP=1252;COUNTRY=0";  // dbLangGeneral

}  // namespace

void CreateNativeDatabase(const std::string& path, const std::vector<std::string>& statements) {
  // Comes first, before the engine object is created.
  PrepareEngine();
  const Variant engine = com::CreateOleObject(daoapi::kPrivateEngine36);
  const Variant workspace = com::Call(engine, "CreateWorkspace", {"zeda", "Admin", "", daoapi::dbUseJet});
  const Variant database = com::Call(workspace, "CreateDatabase", {path, kGeneralTextOrder});
  try {
    for (const std::string& statement : statements) com::Call(database, "Execute", {statement});
  } catch (...) {
    // Closes before passing the error on; the statements after the failed one are not run.
    com::Call(database, "Close");
    throw;
  }
  com::Call(database, "Close");
}

}  // namespace zedatool
