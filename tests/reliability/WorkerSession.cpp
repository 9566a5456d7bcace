/*
 * Takes a worker process from nothing to an open Items table, and turns its progress and
 * exceptions into text for the parent. The session registers the engine and components before it
 * creates any, and connects the database before it opens the table on it.
 */
#include "WorkerSession.h"

#include <cxxabi.h>
#include <unistd.h>

#include <cstdlib>
#include <typeinfo>

#include "components/table/Register.h"
#include "dao/DaoErrors.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/rtl/Exceptions.h"

namespace reliability {

WorkerSession::WorkerSession(const std::string& databasePath) {
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterTableComponents();
  database_ = std::make_unique<TZedaDatabase>(nullptr);
  database_->SetDatabase(databasePath);
  database_->SetConnected(true);
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetDatabase(database_.get());
  table_->SetTableName(kItemsTable);
  table_->Open();
}

WorkerSession::~WorkerSession() {
  // Reset by hand because members would otherwise be destroyed after this body, when COM is
  // already shut down; the table goes before the database it uses.
  table_.reset();
  database_.reset();
  com::CoUninitialize();
}

void Report(const std::string& line) {
  const std::string text = line + "\n";
  // A failed or short write ends the process at once with status 3, without running destructors.
  if (::write(STDOUT_FILENO, text.data(), text.size()) != static_cast<ssize_t>(text.size())) ::_exit(3);
}

int DaoNumberOf(const std::exception& error) {
  constexpr int kRecordDeleted = 3167;
  if (const auto* ole = dynamic_cast<const EOleException*>(&error)) return ole->Number();
  if (dynamic_cast<const EDatabaseError*>(&error) && error.what() == dao::DaoErrorText(kRecordDeleted)) return kRecordDeleted;
  return 0;
}

std::string FailureText(const std::exception& error) {
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below; if demangling fails, the
  // raw type name is used.
  char* name = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  std::string text = std::string(status == 0 ? name : typeid(error).name()) + ": " + error.what();
  std::free(name);
  return text;
}

void BackToBrowsing(TZedaTable& table) {
  if (table.State() == TDataSetState::dsEdit || table.State() == TDataSetState::dsInsert) table.Cancel();
}

}  // namespace reliability
