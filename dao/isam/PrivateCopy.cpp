/*
 * Reads a file whole, and replaces one by writing a temporary file beside it and renaming that
 * over the target. PrivateFile owns the descriptor and the temporary name, so a throw before
 * Placed closes and deletes the file. The steps must stay in the order write, set mode, sync,
 * rename.
 */
#include "dao/isam/PrivateCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dao/isam/IsamErrors.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

namespace {

[[noreturn]] void failWrite(const std::string& path, int error) {
  if (error == ENOSPC) throw store::DaoFailure(3026, "Not enough space on disk to write '" + path + "'.");
  throw store::DaoFailure(3043, "Disk or network error writing '" + path + "': " + std::strerror(error) + ".");
}

// Closes the descriptor and removes the private file unless it was put in place.
class PrivateFile {
public:
  // mkstemp overwrites the six X's in place, so path_ then holds the real name. The file lies in
  // the target's folder because rename cannot cross file systems.
  explicit PrivateFile(const std::string& target) : path_(target + ".XXXXXX") {
    fd_ = mkstemp(path_.data());
    if (fd_ < 0) failWrite(target, errno);
  }
  ~PrivateFile() {
    if (fd_ >= 0) close(fd_);
    if (!placed_) unlink(path_.c_str());
  }
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  int Fd() const { return fd_; }
  const std::string& Path() const { return path_; }
  void Placed() { placed_ = true; }

private:
  std::string path_;
  int fd_ = -1;
  bool placed_ = false;
};

// lstat examines the link itself, where stat would follow it.
bool isLink(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) FailFileNotFound(path);
    throw store::DaoFailure(3043, "Disk or network error reading '" + path + "': " + std::strerror(errno) + ".");
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 16];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, as close may change errno.
      int error = errno;
      close(fd);
      throw store::DaoFailure(3043, "Disk or network error reading '" + path + "': " + std::strerror(error) + ".");
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  close(fd);
  return bytes;
}

void ReplaceFile(const std::string& path, std::span<const uint8_t> bytes) {
  // rename would replace the link and leave the file it points to unchanged.
  if (isLink(path))
    throw store::DaoFailure(3027, "Cannot update. Database or object is read-only. ('" + path + "' is a link.)");
  struct stat info {};
  bool existed = stat(path.c_str(), &info) == 0;
  PrivateFile copy(path);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(copy.Fd(), bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) failWrite(path, errno);
    // write may take fewer bytes than it was given, so the loop goes on from what was taken.
    done += static_cast<size_t>(put);
  }
  // mkstemp creates the file with mode 0600, so the old file's mode is carried over; a new file
  // gets 0644.
  if (fchmod(copy.Fd(), existed ? (info.st_mode & 07777) : 0644) != 0) failWrite(path, errno);
  // Without this a crash after the rename could leave the name on a file whose bytes never reached
  // the disk.
  if (fsync(copy.Fd()) != 0) failWrite(path, errno);
  if (rename(copy.Path().c_str(), path.c_str()) != 0) failWrite(path, errno);
  copy.Placed();
}

}  // namespace dao::isam
