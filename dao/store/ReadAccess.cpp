#include "dao/store/ReadAccess.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

namespace dao::store {

namespace {

std::string folderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool onReadOnlyMount(const std::string& path) {
  struct statvfs fs {};
  return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

// chattr +i: not even root may change it, or add a file to a folder that has it.
bool markedImmutable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  int flags = 0;
  const bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL) != 0;
  ::close(fd);
  return immutable;
}

// No permission bit lets a user other than root write it: no write bit at all, or the owner's
// alone with root the owner (as for what a package installs).
bool onlyRootMayWrite(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const bool ownerWrites = (st.st_mode & S_IWUSR) != 0 && st.st_uid != 0;
  return !ownerWrites && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Nobody but root can change it: a file no user may write, or a folder where no writer can make
// the log a WAL writer needs.
bool closedToWriters(const std::string& path) {
  return onReadOnlyMount(path) || markedImmutable(path) || onlyRootMayWrite(path);
}

}  // namespace

bool MayWrite(const std::string& nativePath) { return ::faccessat(AT_FDCWD, nativePath.c_str(), W_OK, AT_EACCESS) == 0; }

ReadAccess ChooseReadAccess(const std::string& nativePath) {
  if (MayWrite(nativePath) && MayWrite(folderOf(nativePath))) return ReadAccess::Shared;
  if (exists(nativePath + "-wal")) return exists(nativePath + "-shm") ? ReadAccess::BesideWriter : ReadAccess::Refused;
  if (closedToWriters(nativePath) || closedToWriters(folderOf(nativePath))) return ReadAccess::Unchanging;
  return ReadAccess::Refused;
}

}  // namespace dao::store
