/*
 * Turns a table's page bitmap into a list of page numbers. The first byte of the map's row picks
 * the form, and both forms hand their bitmaps to addPages, which does the bit arithmetic and
 * checks each page before adding it. A malformed map ends the read through pages.Fail instead of
 * giving a partial list.
 */
#include "dao/jetfile/UsageMap.h"

#include "dao/jetfile/DataRows.h"

#include <algorithm>

namespace dao::jetfile {

namespace {

constexpr uint8_t kInlineMap = 0, kReferenceMap = 1;
constexpr uint8_t kBitmapPage = 0x05;
constexpr size_t kInlineHeader = 5, kBitmapPageHeader = 4;

// Adds the pages whose bits are set in `bitmap`, the first bit standing for `first`.
void addPages(const JetPages& pages, const uint8_t* bitmap, size_t bytes, uint64_t first, const std::string& table,
              uint32_t mapPage, std::vector<uint32_t>& out) {
  for (size_t i = 0; i < bytes; ++i) {
    if (bitmap[i] == 0) continue;
    for (int bit = 0; bit < 8; ++bit) {
      if (!(bitmap[i] & (1u << bit))) continue;
      // Bits count from the lowest of each byte: with `first` 100, byte 2 and bit 3 give page 100
      // + 16 + 3 = 119. The 64-bit sum cannot wrap round to a small page number, and the check
      // below sees a too large one as UINT32_MAX.
      const uint64_t page = first + i * 8 + static_cast<uint64_t>(bit);
      pages.RequireInside(static_cast<uint32_t>(std::min<uint64_t>(page, UINT32_MAX)), table);
      out.push_back(static_cast<uint32_t>(page));
    }
  }
}

}  // namespace

std::vector<uint32_t> ReadUsageMap(const JetPages& pages, RowPointer where, const std::string& table) {
  if (where.page == 0) pages.Fail(table, where.page);
  DataPage holder(pages, where.page, pages.Read(where.page, table), table);
  auto row = holder.Slot(where.row);
  if (!row || row->end - row->start < 1) pages.Fail(table, where.page);
  const uint8_t* map = holder.Bytes().data() + row->start;
  const size_t length = row->end - row->start;
  std::vector<uint32_t> out;
  if (map[0] == kInlineMap) {
    if (length < kInlineHeader) pages.Fail(table, where.page);
    addPages(pages, map + kInlineHeader, length - kInlineHeader, Le32(map + 1), table, where.page, out);
  } else if (map[0] == kReferenceMap) {
    const uint64_t pagesPerBitmap = (pages.PageSize() - kBitmapPageHeader) * 8ull;
    // `i` also counts the zero entries, since an absent bitmap page still takes up its range: with
    // 4096-byte pages an entry covers 4092 * 8 = 32736 pages, so entry 2 starts at page 65472.
    for (size_t at = 1, i = 0; at + 4 <= length; at += 4, ++i) {
      const uint32_t bitmapPage = Le32(map + at);
      if (bitmapPage == 0) continue;
      Page bitmap = pages.Read(bitmapPage, table);
      if ((*bitmap)[0] != kBitmapPage) pages.Fail(table, bitmapPage);
      addPages(pages, bitmap->data() + kBitmapPageHeader, pages.PageSize() - kBitmapPageHeader, i * pagesPerBitmap, table,
               bitmapPage, out);
    }
  } else {
    pages.Fail(table, where.page);
  }
  return out;
}

}  // namespace dao::jetfile
