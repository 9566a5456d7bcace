#include "dao/jetfile/PageWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <stdexcept>

#include "dao/DaoErrors.h"
#include "dao/jetfile/RollbackJournal.h"
#include "dao/jetfile/WholeIo.h"
#include "dao/store/DaoFailure.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

namespace {

[[noreturn]] void failDisk(const JetPages& pages, const std::string& what) {
  throw store::DaoFailure(err::DiskError,
                          DaoErrorText(err::DiskError, {}) + " " + what + " '" + pages.DisplayPath() + "': " + std::strerror(errno) + ".");
}

off_t placeOf(uint32_t number, const PageBytes& bytes) { return static_cast<off_t>(number) * static_cast<off_t>(bytes.size()); }

bool readRaw(int fd, PageBytes& bytes, uint32_t number) { return ReadWhole(fd, bytes.data(), bytes.size(), placeOf(number, bytes)); }

bool writeRaw(int fd, const PageBytes& bytes, uint32_t number) { return WriteWhole(fd, bytes.data(), bytes.size(), placeOf(number, bytes)); }

// The file's exclusive lock for as long as it lives.
class FileLock {
public:
  FileLock(int fd, const JetPages& pages) : fd_(fd) {
    if (::flock(fd_, LOCK_EX) != 0) failDisk(pages, "The file cannot be locked:");
  }
  ~FileLock() { ::flock(fd_, LOCK_UN); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

private:
  int fd_;
};

}  // namespace

PageWriter::PageWriter(JetPages& pages, std::string nativePath) : pages_(pages), nativePath_(std::move(nativePath)) {
  current_.pageCount = pages_.StoredPageCount();
  pages_.Attach(this);
}

PageWriter::~PageWriter() {
  pages_.Attach(nullptr);
  if (fd_ < 0) return;
  // The empty journal of the last commit goes, under the lock so that no other writer is using it.
  if (::flock(fd_, LOCK_EX) == 0) RemoveEmptyJournal(nativePath_);
  ::close(fd_);  // closing drops the lock
}

int PageWriter::file() {
  if (fd_ < 0) fd_ = ::open(nativePath_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) failDisk(pages_, "The file cannot be opened for writing:");
  return fd_;
}

void PageWriter::requireTransaction() const {
  if (!inTransaction_) throw std::logic_error("PageWriter: a page changed outside a transaction");
}

void PageWriter::Begin() {
  if (inTransaction_) return;
  pages_.Reload();
  current_ = {{}, pages_.StoredPageCount()};
  inTransaction_ = true;
}

void PageWriter::end() {
  inTransaction_ = false;
  savepoints_.clear();
  readBefore_.clear();
  current_ = {{}, 0};
  pages_.Reload();
  current_.pageCount = pages_.StoredPageCount();
}

void PageWriter::Rollback() { end(); }

void PageWriter::Commit() {
  if (!inTransaction_) return;
  if (current_.pages.empty()) return end();
  try {
    FileLock lock(file(), pages_);
    writeTransaction(fd_);
  } catch (...) {
    end();
    throw;
  }
  end();
}

// Under the lock: the check against other writers, the journal, the pages, the journal's removal.
void PageWriter::writeTransaction(int fd) {
  const uint32_t pageSize = pages_.PageSize();
  const uint32_t stored = pages_.StoredPageCount();
  std::vector<JournalPage> before;
  for (const auto& [number, page] : current_.pages) {
    if (number >= stored) break;
    const PageBytes& first = readBefore_.at(number);
    PageBytes now(pageSize);
    if (!readRaw(fd, now, number)) failDisk(pages_, "A page cannot be read from");
    PageBytes decoded = now;
    pages_.ApplyPageCode(number, decoded);
    if (decoded != first) store::Fail(err::WriteConflict, {});
    before.push_back({number, std::move(now)});
  }
  WriteJournal(nativePath_, pages_.DisplayPath(), pageSize, stored, before);
  bool written = true;
  for (const auto& [number, page] : current_.pages) {
    PageBytes coded = *page;
    pages_.ApplyPageCode(number, coded);
    if (!(written = writeRaw(fd, coded, number))) break;
  }
  if (written && ::fsync(fd) == 0) return EndJournal(nativePath_, pages_.DisplayPath());
  // Put back what was there; if even that fails, the journal stays for the next open to apply.
  const int error = errno;
  bool restored = true;
  for (const JournalPage& page : before) restored = restored && writeRaw(fd, page.bytes, page.number);
  if (restored && ::ftruncate(fd, static_cast<off_t>(stored) * pageSize) == 0 && ::fsync(fd) == 0)
    EndJournal(nativePath_, pages_.DisplayPath());
  errno = error;
  failDisk(pages_, "The transaction's pages cannot be written to");
}

void PageWriter::Savepoint(int level) {
  if (!inTransaction_ || level < 0) return;
  const auto at = static_cast<size_t>(level);
  if (savepoints_.size() <= at) savepoints_.resize(at + 1);
  if (!savepoints_[at]) savepoints_[at] = current_;
}

void PageWriter::Release(int level) {
  if (level >= 0 && static_cast<size_t>(level) < savepoints_.size()) savepoints_.resize(static_cast<size_t>(level));
}

void PageWriter::RollbackTo(int level) {
  if (!inTransaction_) return;
  // The nearest savepoint marked at or below `level`; none marked (or a level below every
  // savepoint: the transaction's start) is the state at Begin.
  size_t at = level < 0 ? 0 : std::min(static_cast<size_t>(level) + 1, savepoints_.size());
  while (at > 0 && !savepoints_[at - 1]) --at;
  current_ = at > 0 ? *savepoints_[at - 1] : State{{}, pages_.StoredPageCount()};
  savepoints_.resize(std::min(savepoints_.size(), static_cast<size_t>(std::max(level, -1) + 1)));
}

PageWriter::Mark PageWriter::Marked() const {
  Mark mark;
  mark.pages = current_.pages;
  mark.pageCount = current_.pageCount;
  return mark;
}

void PageWriter::BackTo(const Mark& mark) {
  if (!inTransaction_) return;
  current_.pages = mark.pages;
  current_.pageCount = mark.pageCount;
}

void PageWriter::Put(uint32_t number, PageBytes bytes) {
  requireTransaction();
  if (number >= current_.pageCount || bytes.size() != pages_.PageSize())
    throw std::logic_error("PageWriter: a page outside the file or of the wrong size");
  if (number < pages_.StoredPageCount() && !readBefore_.count(number) && !current_.pages.count(number))
    readBefore_.emplace(number, *pages_.Read(number));
  current_.pages[number] = std::make_shared<const PageBytes>(std::move(bytes));
}

uint32_t PageWriter::Append(PageBytes bytes) {
  requireTransaction();
  if (bytes.size() != pages_.PageSize()) throw std::logic_error("PageWriter: a page of the wrong size");
  const uint32_t number = current_.pageCount++;
  current_.pages[number] = std::make_shared<const PageBytes>(std::move(bytes));
  return number;
}

Page PageWriter::Find(uint32_t number) const {
  auto found = current_.pages.find(number);
  return found == current_.pages.end() ? nullptr : found->second;
}

}  // namespace dao::jetfile
