#include "tools/zeda/DatabaseSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "components/database/DaoApi.h"
#include "components/database/Register.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "tools/zeda/IsamTarget.h"
#include "tools/zeda/ToolErrors.h"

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

constexpr size_t kLongestPasswordLine = 4096;

std::optional<std::string>& passwordFromFile() {
  static std::optional<std::string> password;
  return password;
}

// Where a native target's ";PWD=" starts (keys without regard to case); npos when it has none.
size_t passwordStart(const std::string& target) {
  constexpr std::string_view kKey = ";PWD=";
  for (size_t at = target.find(';'); at != std::string::npos; at = target.find(';', at + 1))
    if (daoapi::SameText(std::string_view(target).substr(at, kKey.size()), kKey)) return at;
  return std::string::npos;
}

void configure(TZedaDatabase& database, const std::string& target, OpenMode mode) {
  database.SetLoginPrompt(false);
  // A missing file is an error here, not a reason to look beside the program.
  database.SetSmartOpen(false);
  database.SetReadOnly(mode == OpenMode::ReadOnly);
  if (auto isam = ParseIsamTarget(target)) {
    // The component passes its DatabaseType to the engine as the connect text, so the format's
    // options (HDR, IMEX, ...) travel with the type.
    database.SetVersion("3.6");
    database.SetDatabaseType(isam->connect);
    database.SetDatabase(isam->path);
  } else if (isOdbcText(target)) {
    database.SetDatabaseType("ODBC");
    database.SetDatabase(connectValue(target, "DSN"));
    // Without UID and PWD the component keeps its own login (Admin, no password).
    if (const std::string user = connectValue(target, "UID"); !user.empty()) database.SetUserName(user);
    if (const std::string password = DatabasePassword(target); !password.empty()) database.SetPassword(password);
  } else {
    database.SetDatabase(TargetFile(target));
    database.SetDatabasePassword(DatabasePassword(target));
    // A Jet 4 or ACE file needs the 3.6 engine; the component tells them by their header.
    database.SetMdbVersionAutoDetect(true);
  }
}

}  // namespace

std::string TargetDisplayName(const std::string& target) {
  if (auto isam = ParseIsamTarget(target)) return isam->path;
  return isOdbcText(target) ? "ODBC;DSN=" + connectValue(target, "DSN") : TargetFile(target);
}

std::string TargetFile(const std::string& target) {
  return isOdbcText(target) ? target : target.substr(0, passwordStart(target));
}

std::string DatabasePassword(const std::string& target) {
  if (passwordFromFile()) return *passwordFromFile();
  if (isOdbcText(target)) return connectValue(target, "PWD");
  const size_t start = passwordStart(target);
  return start == std::string::npos ? std::string() : connectValue(std::string_view(target).substr(start + 1), "PWD");
}

void UsePasswordFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ToolError(path, std::string("cannot read the password file: ") + std::strerror(errno));
  std::string text(kLongestPasswordLine + 2, '\0');
  size_t filled = 0;
  ssize_t n = 0;
  while (filled < text.size() && (n = ::read(fd, text.data() + filled, text.size() - filled)) != 0) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    const bool lineEnded = std::memchr(text.data() + filled, '\n', static_cast<size_t>(n)) != nullptr;
    filled += static_cast<size_t>(n);
    if (lineEnded) break;
  }
  const int readError = n < 0 ? errno : 0;
  ::close(fd);
  if (readError != 0) throw ToolError(path, std::string("cannot read the password file: ") + std::strerror(readError));
  text.resize(filled);
  std::string line = text.substr(0, text.find('\n'));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kLongestPasswordLine)
    throw ToolError(path, "the first line of the password file is longer than 4096 bytes");
  // The engine takes a password inside a connect text, where ';' would end it early.
  if (line.find(';') != std::string::npos)
    throw ToolError(path, "the password in the password file holds a ';', which a connect text cannot carry");
  passwordFromFile() = std::move(line);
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
