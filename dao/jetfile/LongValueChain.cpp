#include "dao/jetfile/LongValueChain.h"

#include <unordered_set>

#include "dao/jetfile/DataRows.h"
#include "dao/jetfile/LittleEndian.h"

namespace dao::jetfile {

namespace {

constexpr uint32_t kInRow = 0x80000000u, kOneRow = 0x40000000u, kKindMask = 0xC0000000u, kLengthMask = 0x3FFFFFFFu;

// The bytes of the row `where` names.
std::span<const uint8_t> rowBytes(const JetPages& pages, RowPointer where, const std::string& table, Page& holder) {
  if (where.page == 0) pages.Fail(table, where.page);
  holder = pages.Read(where.page, table);
  DataPage page(pages, where.page, holder, table);
  auto row = page.Slot(where.row);
  if (!row) pages.Fail(table, where.page);
  return std::span(holder->data() + row->start, row->end - row->start);
}

}  // namespace

std::string ReadLongValueBytes(const JetPages& pages, std::span<const uint8_t> field, const std::string& table) {
  if (field.size() < kLongValueHeader) return {};
  const uint32_t word = Le32(field.data());
  const size_t length = word & kLengthMask;
  if ((word & kKindMask) == kInRow) {
    if (length > field.size() - kLongValueHeader) pages.Fail(table);
    return std::string(reinterpret_cast<const char*>(field.data()) + kLongValueHeader, length);
  }
  if ((word & kKindMask) == kKindMask || length > static_cast<uint64_t>(pages.PageCount()) * pages.PageSize()) pages.Fail(table);
  RowPointer at = PointerAt(field.data() + 4);
  Page holder;
  if (word & kOneRow) {
    auto bytes = rowBytes(pages, at, table, holder);
    if (bytes.size() < length) pages.Fail(table, at.page);
    return std::string(reinterpret_cast<const char*>(bytes.data()), length);
  }
  std::string value;
  value.reserve(length);
  std::unordered_set<uint64_t> visited;
  while (value.size() < length) {
    if (!visited.insert(uint64_t{at.page} << 8 | static_cast<unsigned>(at.row)).second) pages.Fail(table, at.page);
    auto bytes = rowBytes(pages, at, table, holder);
    if (bytes.size() < 4) pages.Fail(table, at.page);
    const size_t take = std::min(length - value.size(), bytes.size() - 4);
    value.append(reinterpret_cast<const char*>(bytes.data()) + 4, take);
    const RowPointer next = PointerAt(bytes.data());
    if (value.size() < length && next.page == 0) pages.Fail(table, at.page);
    at = next;
  }
  return value;
}

}  // namespace dao::jetfile
