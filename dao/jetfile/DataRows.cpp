/*
 * Finds where rows lie in a data page and where each column's value lies in a row, without copying
 * either. DataPage checks the page's offset table once, in its constructor, and turns it into row
 * bounds. CrackRow takes one of those bounds, works from both ends of the row (column count in
 * front, null mask and offset table behind) and gives a span for each column of the table. The
 * spans count from the start of the page, so they are of use only together with its bytes.
 */
#include "dao/jetfile/DataRows.h"

namespace dao::jetfile {

namespace {

constexpr uint8_t kDataPage = 0x01;
constexpr uint32_t kNoRowHere = 0x4000, kMovedHere = 0x8000, kOffsetMask = 0x1FFF;

struct RowOffsets {
  std::vector<uint32_t> offsets;  // one per variable column present, then the end of the data
  int variableColumns = 0;
};

// Jet 4: two-byte offsets stored backwards from before the variable-column count, the end of the
// variable data last.
bool jet4Offsets(const uint8_t* row, uint32_t length, uint32_t maskBytes, RowOffsets& out) {
  if (length < 2 + maskBytes + 2) return false;
  // With a 30-byte row, a 1-byte mask and 2 variable columns, the count is at 27 and the offsets
  // at 25, 23 and 21, the last being the end of the data.
  const uint32_t countAt = length - maskBytes - 2;
  out.variableColumns = static_cast<int>(Le16(row + countAt));
  const uint64_t tableBytes = 2ull * (out.variableColumns + 1);
  if (tableBytes + 2 > countAt) return false;
  out.offsets.resize(out.variableColumns + 1);
  for (int i = 0; i <= out.variableColumns; ++i) out.offsets[i] = Le16(row + countAt - 2 - 2 * i);
  return true;
}

// Jet 3: one-byte offsets, and a jump table naming the first column past each 256 bytes.
bool jet3Offsets(const uint8_t* row, uint32_t length, uint32_t maskBytes, RowOffsets& out) {
  if (length < 1 + maskBytes + 1) return false;
  const uint32_t countAt = length - maskBytes - 1;
  out.variableColumns = row[countAt];
  uint32_t jumps = (length - 1) / 256;
  if (jumps + out.variableColumns + 1 > countAt) return false;
  const uint32_t offsetsEnd = countAt - jumps;  // the first offset is the byte before this
  // The jump count comes from the row's length, so the last entry may be a dummy.
  if (jumps > 0 && (offsetsEnd - 1 - out.variableColumns) / 256 < jumps) --jumps;
  out.offsets.resize(out.variableColumns + 1);
  // In a 300-byte row with one jump entry of 3, columns 0 to 2 take their byte as it is and those
  // from 3 on add 256.
  uint32_t used = 0;
  for (int i = 0; i <= out.variableColumns; ++i) {
    while (used < jumps && static_cast<uint32_t>(i) == row[countAt - 1 - used]) ++used;
    out.offsets[i] = row[offsetsEnd - 1 - i] + 256 * used;
  }
  return true;
}

// The bytes a fixed column takes: its type's, whatever the definition says, so a value is never
// read from fewer bytes than it needs.
uint32_t fixedSizeOf(const ColumnDefinition& column) {
  switch (column.type) {
    case coltype::Boolean: return 0;
    case coltype::Byte: return 1;
    case coltype::Integer: return 2;
    case coltype::Long: case coltype::Single: case coltype::Complex: return 4;
    case coltype::Currency: case coltype::Double: case coltype::DateTime: case coltype::BigInt: return 8;
    case coltype::Guid: return 16;
    case coltype::Numeric: return 17;
    default: return static_cast<uint32_t>(column.size);
  }
}

}  // namespace

DataPage::DataPage(const JetPages& pages, uint32_t number, Page page, const std::string& table)
    : number_(number), page_(std::move(page)) {
  const uint32_t size = pages.PageSize();
  const uint32_t countAt = pages.Jet3() ? 8 : 12;
  const uint32_t count = Le16(page_->data() + countAt);
  const uint32_t tableEnd = countAt + 2 + 2 * count;
  if (tableEnd > size) pages.Fail(table, number);
  rows_.resize(count);
  // Each row ends where the previous slot's starts, so deleted and pointer slots must be measured
  // as well. Offsets 4000 and 3900 in a 4096-byte page give rows 4000 to 4096 and 3900 to 4000.
  uint32_t end = size;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t word = Le16(page_->data() + countAt + 2 + 2 * i);
    RowBounds& row = rows_[i];
    row.start = word & kOffsetMask;
    row.end = end;
    row.live = (word & kNoRowHere) == 0;
    // 0x4000 together with 0x8000 is a deleted row, so both bits are compared; 0x8000 alone is a
    // live row that moved here.
    row.pointer = (word & (kNoRowHere | kMovedHere)) == kNoRowHere;
    if (row.start < tableEnd || row.start > row.end) pages.Fail(table, number);
    end = row.start;
  }
}

bool DataPage::BelongsTo(const PageBytes& page, uint32_t definitionPage) {
  return page[0] == kDataPage && Le32(page.data() + 4) == definitionPage;
}

std::optional<RowBounds> DataPage::Slot(int row) const {
  if (row < 0 || row >= RowCount()) return std::nullopt;
  return rows_[static_cast<size_t>(row)];
}

bool CrackRow(const TableDefinition& table, bool jet3, const PageBytes& page, const RowBounds& bounds, std::vector<FieldSpan>& fields) {
  const uint8_t* row = page.data() + bounds.start;
  const uint32_t length = bounds.end - bounds.start;
  const uint32_t countBytes = jet3 ? 1 : 2;
  if (length < countBytes) return false;
  // The count is the row's own and may be lower than the table's; columns numbered at or past it
  // come out null, or No for a Yes/No column.
  const uint32_t columns = jet3 ? row[0] : Le16(row);
  const uint32_t maskBytes = (columns + 7) / 8;
  if (countBytes + maskBytes > length) return false;
  const uint8_t* mask = row + length - maskBytes;
  RowOffsets offsets;
  if (table.variableColumns > 0 && !(jet3 ? jet3Offsets(row, length, maskBytes, offsets) : jet4Offsets(row, length, maskBytes, offsets)))
    return false;
  // The offsets run forwards through the row's variable data, which ends before its offset table.
  const uint32_t dataEnd = length - maskBytes - countBytes;
  for (size_t i = 0; i < offsets.offsets.size(); ++i)
    if (offsets.offsets[i] > dataEnd || (i > 0 && offsets.offsets[i] < offsets.offsets[i - 1])) return false;
  // Ten columns of which three are variable leave seven fixed ones. The min keeps a variable count
  // above the column count from wrapping below zero.
  const uint32_t fixedColumns = columns - std::min<uint32_t>(columns, static_cast<uint32_t>(offsets.variableColumns));
  uint32_t fixedFound = 0;
  fields.assign(table.columns.size(), FieldSpan{});
  for (size_t i = 0; i < table.columns.size(); ++i) {
    const ColumnDefinition& column = table.columns[i];
    FieldSpan& field = fields[i];
    const auto number = static_cast<uint32_t>(column.number);
    const bool present = number < columns && (mask[number / 8] & (1u << (number % 8))) != 0;
    if (column.type == coltype::Boolean) {
      field.truth = present;
      if (column.fixed) ++fixedFound;
      continue;
    }
    if (column.fixed && fixedFound < fixedColumns) {
      // Counted before the null test, because a null fixed column still uses up one of the row's
      // fixed places.
      ++fixedFound;
      const uint32_t size = fixedSizeOf(column);
      // Widened to 64 bits so that a damaged, even negative, offset fails the length check instead
      // of wrapping round it.
      const uint64_t start = uint64_t{countBytes} + static_cast<uint32_t>(column.fixedOffset);
      if (!present) continue;
      if (start + size > length) return false;
      field = {false, false, bounds.start + static_cast<uint32_t>(start), size};
    } else if (!column.fixed && column.varIndex < offsets.variableColumns) {
      if (!present) continue;
      const uint32_t from = offsets.offsets[static_cast<size_t>(column.varIndex)];
      const uint32_t to = offsets.offsets[static_cast<size_t>(column.varIndex) + 1];
      field = {false, false, bounds.start + from, to - from};
    }
  }
  return true;
}

}  // namespace dao::jetfile
