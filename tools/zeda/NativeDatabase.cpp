/*
 * Creates a Jet database file through DAO and runs the given SQL statements in it in order,
 * closing the database whether they succeed or one of them fails.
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

void CreateNativeDatabase(const std::string& path, const std::vector<std::string>& statements,
                          const std::string& password) {
  PrepareEngine();
  const Variant engine = com::CreateOleObject(daoapi::kPrivateEngine36);
  const Variant workspace = com::Call(engine, "CreateWorkspace", {"zeda", "Admin", "", daoapi::dbUseJet});
  // The password is one more part of the locale string: "x" gives
  // ";LANGID=0x0409;CP=1252;COUNTRY=0;PWD=x", and an empty password adds nothing.
  const std::string locale = std::string(kGeneralTextOrder) + (password.empty() ? "" : ";PWD=" + password);
  const Variant database = com::Call(workspace, "CreateDatabase", {path, locale});
  try {
    for (const std::string& statement : statements) com::Call(database, "Execute", {statement});
  } catch (...) {
    // A failed statement ends the loop, and the database is closed before the error reaches the
    // caller.
    com::Call(database, "Close");
    throw;
  }
  com::Call(database, "Close");
}

}  // namespace zedatool
