#include "dao/jetfile/JetPages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dao/DaoErrors.h"
#include "dao/jetfile/JetDamage.h"
#include "dao/jetfile/Rc4.h"
#include "dao/jetfile/WholeIo.h"

namespace dao::jetfile {

namespace {

constexpr const char* kEncryptedAce =
    "The file is encrypted with a password (Office encryption of an Access 2007 or later file), which this engine does not read.";

}  // namespace

JetPages::JetPages(const std::string& nativePath, std::string displayPath) : displayPath_(std::move(displayPath)) {
  fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) Fail();
  try {
    struct stat info {};
    PageBytes first(4096);
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || !ReadWhole(fd_, first.data(), 0x100, 0)) Fail();
    auto header = ReadJetHeader(first);
    if (!header) Fail();
    header_ = *header;
    pageSize_ = static_cast<uint32_t>(jetfile::PageSize(header_.format));
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size < 2u * pageSize_ || size % pageSize_ != 0 || size / pageSize_ > UINT32_MAX) Fail();
    pageCount_ = static_cast<uint32_t>(size / pageSize_);
    if (header_.encodingKey != 0 && header_.format == JetFormat::Ace)
      throw store::DaoFailure(err::UnrecognizedFormat, DaoErrorText(err::UnrecognizedFormat, {displayPath_}) + " " + kEncryptedAce);
  } catch (...) {
    ::close(fd_);
    throw;
  }
}

JetPages::~JetPages() { ::close(fd_); }

void JetPages::ApplyPageCode(uint32_t number, PageBytes& bytes) const {
  if (header_.encodingKey == 0 || number == 0) return;
  const uint32_t key = header_.encodingKey ^ number;
  const uint8_t keyBytes[4] = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8), static_cast<uint8_t>(key >> 16),
                               static_cast<uint8_t>(key >> 24)};
  ApplyRc4(keyBytes, bytes);
}

void JetPages::Reload() {
  for (Slot& slot : cache_) slot = {};
  struct stat info {};
  if (::fstat(fd_, &info) != 0) Fail();
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size % pageSize_ != 0 || size / pageSize_ > UINT32_MAX) Fail();
  pageCount_ = static_cast<uint32_t>(size / pageSize_);
}

void JetPages::Fail(const std::string& table, std::optional<uint32_t> page) const { FailJetDamage(displayPath_, table, page); }

void JetPages::RequireInside(uint32_t page, const std::string& table) const {
  if (page >= PageCount()) throw PageBeyondEnd(JetDamageText(displayPath_, table, page));
}

Page JetPages::Read(uint32_t number, const std::string& table) const {
  if (pending_)
    if (Page changed = pending_->Find(number)) return changed;
  Slot& slot = cache_[number % kCacheSlots];
  if (slot.page && slot.number == number) return slot.page;
  RequireInside(number, table);
  auto bytes = std::make_shared<PageBytes>(pageSize_);
  if (!ReadWhole(fd_, bytes->data(), pageSize_, static_cast<off_t>(number) * pageSize_)) Fail(table, number);
  ++pagesRead_;
  ApplyPageCode(number, *bytes);
  slot.number = number;
  slot.page = std::move(bytes);
  return slot.page;
}

}  // namespace dao::jetfile
