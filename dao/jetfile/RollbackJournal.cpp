#include "dao/jetfile/RollbackJournal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/jetfile/LittleEndian.h"
#include "dao/jetfile/WholeIo.h"
#include "dao/store/DaoFailure.h"

namespace dao::jetfile {

namespace {

// Header: the magic text, the page size, the file's page count before the transaction, the number
// of records, and a checksum of those 20 bytes. Each record: the page number, the page's bytes and
// a checksum of both.
constexpr char kMagic[8] = {'Z', 'E', 'D', 'A', 'J', 'R', 'N', '1'};
constexpr size_t kHeaderSize = 24;

uint32_t checksum(const uint8_t* bytes, size_t size, uint32_t hash = 2166136261u) {
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

void putLe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

[[noreturn]] void failDisk(const std::string& displayPath, const std::string& what) {
  throw store::DaoFailure(err::DiskError, DaoErrorText(err::DiskError, {}) + " " + what + " '" + displayPath + "': " + std::strerror(errno) + ".");
}

class Fd {
public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

bool syncFolderOf(const std::string& path) {
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

// The journal's records, or nothing when it is cut short or does not check.
struct ReadJournal {
  uint32_t pageSize = 0, pageCount = 0;
  std::vector<JournalPage> pages;
};

std::optional<ReadJournal> parseJournal(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  if (checksum(bytes.data(), 20) != Le32(bytes.data() + 20)) return std::nullopt;
  ReadJournal journal;
  journal.pageSize = Le32(bytes.data() + 8);
  journal.pageCount = Le32(bytes.data() + 12);
  const uint64_t records = Le32(bytes.data() + 16);
  const uint64_t recordSize = uint64_t{journal.pageSize} + 8;
  if (journal.pageSize == 0 || bytes.size() != kHeaderSize + records * recordSize) return std::nullopt;
  for (uint64_t i = 0; i < records; ++i) {
    const uint8_t* at = bytes.data() + kHeaderSize + i * recordSize;
    if (checksum(at, recordSize - 4) != Le32(at + recordSize - 4)) return std::nullopt;
    const uint32_t number = Le32(at);
    if (number >= journal.pageCount) return std::nullopt;
    journal.pages.push_back({number, PageBytes(at + 4, at + 4 + journal.pageSize)});
  }
  return journal;
}

bool readFile(int fd, std::vector<uint8_t>& out) {
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  out.resize(static_cast<size_t>(info.st_size));
  return ReadWhole(fd, out.data(), out.size(), 0);
}

// The empty journal of an earlier commit is used again; `made` says when a new one was made.
int openJournal(const std::string& path, bool& made) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  made = fd < 0 && errno == ENOENT;
  return made ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644) : fd;
}

}  // namespace

std::string JournalPathOf(const std::string& nativePath) { return nativePath + "-rollback"; }

void WriteJournal(const std::string& nativePath, const std::string& displayPath, uint32_t pageSize, uint32_t pageCount,
                  const std::vector<JournalPage>& pages) {
  std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
  putLe32(bytes, pageSize);
  putLe32(bytes, pageCount);
  putLe32(bytes, static_cast<uint32_t>(pages.size()));
  putLe32(bytes, checksum(bytes.data(), 20));
  for (const JournalPage& page : pages) {
    const size_t start = bytes.size();
    putLe32(bytes, page.number);
    bytes.insert(bytes.end(), page.bytes.begin(), page.bytes.end());
    putLe32(bytes, checksum(bytes.data() + start, bytes.size() - start));
  }
  const std::string path = JournalPathOf(nativePath);
  bool made = false;
  Fd fd(openJournal(path, made));
  if (fd.get() < 0) failDisk(displayPath, "The rollback journal cannot be made beside");
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != 0) {
    errno = EEXIST;
    failDisk(displayPath, "A rollback journal of a writer that stopped is beside the file (the next open restores it):");
  }
  if (!WriteWhole(fd.get(), bytes.data(), bytes.size(), 0) || ::fsync(fd.get()) != 0 || (made && !syncFolderOf(path))) {
    const int error = errno;
    if (::ftruncate(fd.get(), 0) != 0) ::unlink(path.c_str());
    errno = error;
    failDisk(displayPath, "The rollback journal cannot be written beside");
  }
}

void EndJournal(const std::string& nativePath, const std::string& displayPath) {
  Fd fd(::open(JournalPathOf(nativePath).c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0 || ::ftruncate(fd.get(), 0) != 0 || ::fsync(fd.get()) != 0)
    failDisk(displayPath, "The rollback journal cannot be emptied beside");
}

void RemoveEmptyJournal(const std::string& nativePath) {
  const std::string path = JournalPathOf(nativePath);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) ::unlink(path.c_str());
}

void RemoveJournal(const std::string& nativePath, const std::string& displayPath) {
  const std::string path = JournalPathOf(nativePath);
  if (::unlink(path.c_str()) != 0 || !syncFolderOf(path)) failDisk(displayPath, "The rollback journal cannot be removed beside");
}

bool RecoverFromJournal(const std::string& nativePath, const std::string& displayPath) {
  const std::string path = JournalPathOf(nativePath);
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  Fd database(::open(nativePath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (database.get() < 0) failDisk(displayPath, "A rollback journal is left beside the file, and it cannot be restored:");
  // A writer of another process holds the lock while its journal is there: wait for its commit.
  if (::flock(database.get(), LOCK_EX) != 0) failDisk(displayPath, "The file cannot be locked to restore it:");
  Fd journalFd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (journalFd.get() < 0) {
    if (errno == ENOENT) return false;  // that writer finished meanwhile
    failDisk(displayPath, "The rollback journal cannot be read beside");
  }
  std::vector<uint8_t> bytes;
  if (!readFile(journalFd.get(), bytes)) failDisk(displayPath, "The rollback journal cannot be read beside");
  auto journal = parseJournal(bytes);
  if (journal) {
    for (const JournalPage& page : journal->pages)
      if (!WriteWhole(database.get(), page.bytes.data(), page.bytes.size(), static_cast<off_t>(page.number) * journal->pageSize))
        failDisk(displayPath, "The file cannot be restored from its rollback journal:");
    if (::ftruncate(database.get(), static_cast<off_t>(journal->pageCount) * journal->pageSize) != 0 || ::fsync(database.get()) != 0)
      failDisk(displayPath, "The file cannot be restored from its rollback journal:");
  }
  RemoveJournal(nativePath, displayPath);
  return journal.has_value();
}

}  // namespace dao::jetfile
