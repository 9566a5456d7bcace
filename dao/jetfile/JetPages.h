#pragma once
// The pages of a Jet or ACE file, read on demand through a small cache of fixed size.
//
// The file is opened once, read-only; its header page says the format (and so the page size:
// 2048 bytes for Jet 3, 4096 for Jet 4 and ACE) and whether the other pages are encoded. Jet 3
// and Jet 4 encode a page with RC4 keyed by the file's encoding key XOR the page number; such
// pages are decoded as they are read. ACE files encrypt with a password by other means, which
// this reader does not read: they are refused with 3343 and a sentence that says so.
//
// A page is handed out as a shared pointer to its bytes, which stay valid for as long as the
// caller holds it, whatever the cache does meanwhile. Not for use by two threads at once.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dao/jetfile/JetHeader.h"

namespace dao::jetfile {

using PageBytes = std::vector<uint8_t>;
using Page = std::shared_ptr<const PageBytes>;

// Pages a transaction has changed or added and not yet written (PageWriter.h): read in place of
// the file's own.
class PendingPages {
public:
  virtual ~PendingPages() = default;
  // The changed page `number`, decoded; null when the transaction has not changed it.
  virtual Page Find(uint32_t number) const = 0;
  // The file's page count with the pages the transaction added.
  virtual uint32_t PageCount() const = 0;
};

class JetPages {
public:
  // Raises 3343 naming `displayPath` when the file cannot be opened, has no Jet or ACE header,
  // does not hold whole pages (at least two), or is an encrypted ACE file.
  JetPages(const std::string& nativePath, std::string displayPath);
  ~JetPages();
  JetPages(const JetPages&) = delete;
  JetPages& operator=(const JetPages&) = delete;

  const JetHeaderFacts& Header() const { return header_; }
  JetFormat Format() const { return header_.format; }
  bool Jet3() const { return header_.format == JetFormat::Jet3; }
  uint32_t PageSize() const { return pageSize_; }
  uint32_t PageCount() const { return pending_ ? pending_->PageCount() : pageCount_; }
  // The pages on disk, whatever a transaction has added.
  uint32_t StoredPageCount() const { return pageCount_; }
  const std::string& DisplayPath() const { return displayPath_; }

  // Page `number`; raises 3343 naming the page (and `table`, when given) when it lies past the
  // end of the file or cannot be read.
  Page Read(uint32_t number, const std::string& table = {}) const;

  // Encodes or decodes (RC4 is its own inverse) page `number` as the file keeps it; the header
  // page and the pages of a file without an encoding key are kept as they are.
  void ApplyPageCode(uint32_t number, PageBytes& bytes) const;
  // Reads see `pending` (which must outlive the pages, or be detached by nullptr) before the file.
  void Attach(const PendingPages* pending) { pending_ = pending; }
  // Forgets every cached page and takes the file's size again, after a writer changed the file.
  void Reload();
  // How many pages have been read from the file so far (those the cache held not counted).
  uint64_t PagesRead() const { return pagesRead_; }

  [[noreturn]] void Fail(const std::string& table = {}, std::optional<uint32_t> page = {}) const;
  // Raises PageBeyondEnd naming `table` and `page` unless the page lies inside the file.
  void RequireInside(uint32_t page, const std::string& table = {}) const;

private:
  static constexpr size_t kCacheSlots = 64;

  int fd_ = -1;
  std::string displayPath_;
  JetHeaderFacts header_;
  uint32_t pageSize_ = 0;
  uint32_t pageCount_ = 0;
  struct Slot {
    uint32_t number = 0;
    Page page;
  };
  mutable std::array<Slot, kCacheSlots> cache_;
  const PendingPages* pending_ = nullptr;
  mutable uint64_t pagesRead_ = 0;
};

}  // namespace dao::jetfile
