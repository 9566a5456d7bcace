#include "tools/zeda/StagedOutput.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "dao/DaoErrors.h"
#include "platform/rtl/Exceptions.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

EOleException engineError(int number, std::initializer_list<std::string> inserts = {}) {
  return EOleException(number, "DAO.Database", dao::DaoErrorText(number, inserts));
}

// The destination is what these failures are about, not the command's first argument.
[[noreturn]] void failExisting(const std::string& destination) {
  throw ExistingPathError(destination, engineError(dao::err::DatabaseExists));
}

[[noreturn]] void failInvalidPath(const std::string& destination) {
  throw EngineErrorAbout(destination, engineError(dao::err::NotValidPath, {destination}));
}

bool somethingStandsAt(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// rename(2) that fails with EEXIST instead of replacing; link and unlink where the file system
// cannot rename that way (a link is refused for an existing name as well).
bool moveWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

}  // namespace

StagedOutput::StagedOutput(const std::string& destination) : destination_(destination) {
  if (somethingStandsAt(destination)) failExisting(destination);
  const std::filesystem::path target(destination);
  const std::string parent = target.parent_path().empty() ? "." : target.parent_path().string();
  std::string pattern = parent + "/." + target.filename().string() + ".zeda-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) failInvalidPath(destination);
  folder_ = pattern;
  path_ = folder_ + "/" + target.filename().string();
}

StagedOutput::~StagedOutput() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void StagedOutput::Publish() {
  if (!moveWithoutReplacing(path_, destination_)) {
    if (errno == EEXIST) failExisting(destination_);
    failInvalidPath(destination_);
  }
}

}  // namespace zedatool
