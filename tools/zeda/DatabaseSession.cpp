#include "tools/zeda/DatabaseSession.h"

#include <string_view>

#include "components/database/DaoApi.h"
#include "components/database/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"

namespace zedatool {

namespace {

constexpr std::string_view kOdbcPrefix = "ODBC;";

bool isOdbcText(const std::string& target) {
  return target.size() >= kOdbcPrefix.size() && daoapi::SameText(target.substr(0, kOdbcPrefix.size()), kOdbcPrefix);
}

// The value of `key` in "KEY=value;KEY=value" (keys without regard to case); empty when absent.
std::string connectValue(std::string_view text, std::string_view key) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view item = text.substr(start, end - start);
    const size_t equals = item.find('=');
    if (equals != std::string_view::npos && daoapi::SameText(item.substr(0, equals), key))
      return std::string(item.substr(equals + 1));
    start = end + 1;
  }
  return {};
}

void configure(TZedaDatabase& database, const std::string& target, OpenMode mode) {
  database.SetLoginPrompt(false);
  // A missing file is an error here, not a reason to look beside the program.
  database.SetSmartOpen(false);
  database.SetReadOnly(mode == OpenMode::ReadOnly);
  if (isOdbcText(target)) {
    database.SetDatabaseType("ODBC");
    database.SetDatabase(connectValue(target, "DSN"));
    // Without UID and PWD the component keeps its own login (Admin, no password).
    if (const std::string user = connectValue(target, "UID"); !user.empty()) database.SetUserName(user);
    if (const std::string password = connectValue(target, "PWD"); !password.empty()) database.SetPassword(password);
  } else {
    database.SetDatabase(target);
    // A Jet 4 or ACE file needs the 3.6 engine; the component tells them by their header.
    database.SetMdbVersionAutoDetect(true);
  }
}

}  // namespace

std::string TargetDisplayName(const std::string& target) {
  return isOdbcText(target) ? "ODBC;DSN=" + connectValue(target, "DSN") : target;
}

void PrepareEngine() {
  static const bool prepared = [] {
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterDatabaseComponents();
    return true;
  }();
  (void)prepared;
}

DatabaseSession::DatabaseSession(const std::string& target, OpenMode mode) {
  PrepareEngine();
  component_ = std::make_unique<TZedaDatabase>(nullptr);
  configure(*component_, target, mode);
  component_->SetConnected(true);
}

DatabaseSession::~DatabaseSession() {
  try {
    component_->SetConnected(false);
  } catch (const std::exception&) {
    // The outcome was decided before; a failed close changes nothing the user can act on.
  }
}

}  // namespace zedatool
