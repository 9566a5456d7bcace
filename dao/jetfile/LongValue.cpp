#include "dao/jetfile/LongValue.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace dao::jetfile {

namespace {

// The bits of a long value's length word that say where its bytes are.
constexpr uint32_t kInline = 0x80000000u, kSinglePage = 0x40000000u, kChain = 0xC0000000u, kLengthMask = 0x3FFFFFFFu;

uint32_t littleEndian32(const unsigned char* bytes) {
  uint32_t value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// A long value's page and row: the page number in the upper three bytes, the row in the lowest.
bool insideFile(uint32_t pageRow, uint32_t pageCount) { return (pageRow >> 8) != 0 && (pageRow >> 8) < pageCount; }

}  // namespace

std::optional<std::string> ReadLongValue(MdbHandle* mdb, MdbColumn* column, uint32_t pageCount) {
  if (column->cur_value_len < MDB_MEMO_OVERHEAD) return std::string();
  const int pageSize = static_cast<int>(mdb->fmt->pg_size);
  if (column->cur_value_start < 0 || column->cur_value_start > pageSize || column->cur_value_len > pageSize - column->cur_value_start)
    return std::nullopt;
  unsigned char header[MDB_MEMO_OVERHEAD];
  std::memcpy(header, mdb->pg_buf + column->cur_value_start, sizeof header);
  const uint32_t word = littleEndian32(header);
  const size_t length = word & kLengthMask;
  if (word & kInline) {
    size_t inRow = std::min(length, static_cast<size_t>(column->cur_value_len - MDB_MEMO_OVERHEAD));
    return std::string(reinterpret_cast<const char*>(mdb->pg_buf + column->cur_value_start + MDB_MEMO_OVERHEAD), inRow);
  }
  // Both flags set is no form mdbtools reads (it says so and gives nothing).
  if ((word & kChain) == kChain || !insideFile(littleEndian32(header + 4), pageCount)) return std::nullopt;
  // A value cannot hold more bytes than the file: a damaged length must not reserve them.
  const size_t fileBytes = static_cast<size_t>(pageCount) * mdb->fmt->pg_size;
  if (length > fileBytes) return std::nullopt;
  std::string bytes;
  bytes.reserve(length);
  std::unordered_set<uint32_t> visited{littleEndian32(header + 4)};
  size_t chunk = mdb_ole_read(mdb, column, header, mdb->bind_size);
  while (chunk > 0) {
    bytes.append(static_cast<const char*>(column->bind_ptr), chunk);
    if ((word & kSinglePage) || bytes.size() >= length) break;
    const uint32_t next = column->cur_blob_pg_row;
    if (next == 0) break;
    if (!insideFile(next, pageCount) || !visited.insert(next).second) return std::nullopt;
    chunk = mdb_ole_read_next(mdb, column, header);
  }
  if (bytes.size() < length) return std::nullopt;
  bytes.resize(length);
  return bytes;
}

}  // namespace dao::jetfile
