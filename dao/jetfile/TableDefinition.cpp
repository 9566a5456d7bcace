/*
 * Parses a table definition in two steps: DefinitionBytes joins the chain of pages into one run of
 * bytes, and Reader walks that run from front to back with the offsets of the file's format. The
 * read helpers take a position and return the one after their entry, because the sections lie end
 * to end and names vary in length; the order of the calls in Read is therefore the order of the
 * file. Bytes are reached through DefinitionBytes::At, which refuses a range outside the run.
 */
#include "dao/jetfile/TableDefinition.h"

#include <algorithm>

#include "dao/jetfile/JetText.h"
#include "dao/store/Schema.h"

namespace dao::jetfile {

namespace {

constexpr uint8_t kDefinitionPage = 0x02;
constexpr size_t kPageHeader = 8;
constexpr int kIndexColumnSlots = 10;
constexpr uint32_t kNoColumn = 0xFFFF;
constexpr uint8_t kSystemTable = 0x53;

// Where a format keeps the parts of a definition.
struct Layout {
  size_t rowCount, tableKind, variableColumns, columnCount, indexCount, realIndexCount, usageMap, columnsStart;
  size_t realIndexEntry, columnEntry, nameLength, realIndexBlock, realIndexColumnsAt, logicalIndexEntry, logicalIndexAt;
  // Within a column entry.
  size_t colNumber, colVarIndex, colPrecision, colScale, colFlags, colFixedOffset, colSize, colComplexId, colExtraFlags;
};

// The last two offsets, for the complex id and the extra flags, are zero here because readColumn
// uses them only for a file that is not Jet 3.
constexpr Layout kJet3 = {12, 20, 23, 25, 27, 31, 35, 43, 8, 18, 1, 39, 0, 20, 0, 1, 3, 11, 12, 13, 14, 16, 0, 0};
constexpr Layout kJet4 = {16, 40, 43, 45, 47, 51, 55, 63, 12, 25, 2, 52, 4, 28, 4, 5, 7, 11, 12, 15, 21, 23, 11, 16};

constexpr int kFixedFlag = 0x01, kAutoLongFlag = 0x04;
constexpr int kCompressedTextFlag = 0x01;

// The definition's bytes: its first page whole, then each further page without its header.
class DefinitionBytes {
public:
  DefinitionBytes(const JetPages& pages, uint32_t first, const std::string& name) : pages_(pages), name_(name) {
    std::vector<bool> seen(pages.PageCount());
    // Each page of the chain is a page of the file, so the chain has at most as many pages.
    for (uint32_t at = first; at != 0;) {
      // The number must be known to lie inside the file before it serves as a position in seen,
      // which has one entry per page.
      pages.RequireInside(at, name);
      if (seen[at]) pages.Fail(name, at);
      seen[at] = true;
      Page page = pages.Read(at, name);
      if ((*page)[0] != kDefinitionPage) pages.Fail(name, at);
      // The first page keeps its header, so the offsets in Layout are also offsets on that page.
      // The later ones drop their 8 bytes, so an entry split between two pages reads as one.
      bytes_.insert(bytes_.end(), page->begin() + (bytes_.empty() ? 0 : kPageHeader), page->end());
      at = Le32(page->data() + 4);
    }
  }
  // `count` bytes at `at`, which must be inside the definition.
  const uint8_t* At(size_t at, size_t count) const {
    // Written as a subtraction so that a huge count cannot wrap around: with 100 bytes and at 90,
    // a count of 10 passes and 11 fails.
    if (at > bytes_.size() || count > bytes_.size() - at) pages_.Fail(name_);
    return bytes_.data() + at;
  }
  uint32_t U8(size_t at) const { return *At(at, 1); }
  uint32_t U16(size_t at) const { return Le16(At(at, 2)); }
  uint32_t U32(size_t at) const { return Le32(At(at, 4)); }

private:
  const JetPages& pages_;
  const std::string& name_;
  std::vector<uint8_t> bytes_;
};

class Reader {
public:
  Reader(const JetPages& pages, uint32_t page, const std::string& name)
      : pages_(pages), name_(name), bytes_(pages, page, name), layout_(pages.Jet3() ? kJet3 : kJet4) {}

  TableDefinition Read(uint32_t page) {
    TableDefinition table;
    table.name = name_;
    table.page = page;
    table.rowCount = bytes_.U32(layout_.rowCount);
    table.systemTable = bytes_.U8(layout_.tableKind) == kSystemTable;
    table.variableColumns = static_cast<int>(bytes_.U16(layout_.variableColumns));
    table.usageMap = PointerAt(bytes_.At(layout_.usageMap, 4));
    const size_t columns = bytes_.U16(layout_.columnCount);
    const size_t indexes = bytes_.U32(layout_.indexCount), realIndexes = bytes_.U32(layout_.realIndexCount);
    // Bounded by the bytes they need before any is read: a count of noise stops here.
    if (realIndexes > indexes) pages_.Fail(name_);
    bytes_.At(layout_.columnsStart, realIndexes * layout_.realIndexEntry + columns * (layout_.columnEntry + layout_.nameLength) +
                                        realIndexes * layout_.realIndexBlock + indexes * (layout_.logicalIndexEntry + layout_.nameLength));
    // The entries of the real indexes come before the columns and are stepped over: with two of
    // them in Jet 4 the columns begin at 63 + 2 * 12 = 87.
    size_t at = layout_.columnsStart + realIndexes * layout_.realIndexEntry;
    std::vector<ColumnDefinition> read(columns);
    for (ColumnDefinition& column : read) at = readColumn(at, column);
    for (ColumnDefinition& column : read) at = readName(at, column.name);
    // Sorted only after the names are read, since names follow the order of the column entries. It
    // has to come before the indexes, whose columns are kept as positions in the sorted list.
    std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    table.columns = std::move(read);
    for (size_t i = 0; i < table.columns.size(); ++i)
      for (size_t k = 0; k < i; ++k)
        if (table.columns[i].name.empty() || store::SameName(table.columns[i].name, table.columns[k].name)) pages_.Fail(name_);
    table.realIndexes.resize(realIndexes);
    for (RealIndex& index : table.realIndexes) at = readRealIndex(at, table, index);
    table.indexes.resize(indexes);
    for (LogicalIndex& index : table.indexes) at = readLogicalIndex(at, index);
    for (LogicalIndex& index : table.indexes) {
      at = readName(at, index.name);
      if (index.realIndex < 0 || static_cast<size_t>(index.realIndex) >= realIndexes) pages_.Fail(name_);
    }
    return table;
  }

private:
  size_t readColumn(size_t at, ColumnDefinition& column) {
    const uint8_t* entry = bytes_.At(at, layout_.columnEntry);
    column.type = entry[0];
    column.number = static_cast<int>(Le16(entry + layout_.colNumber));
    column.varIndex = static_cast<int>(Le16(entry + layout_.colVarIndex));
    column.precision = entry[layout_.colPrecision];
    column.scale = entry[layout_.colScale];
    column.flags = entry[layout_.colFlags];
    column.fixed = (column.flags & kFixedFlag) != 0;
    column.autoNumber = (column.flags & kAutoLongFlag) != 0;
    column.fixedOffset = static_cast<int>(Le16(entry + layout_.colFixedOffset));
    column.size = static_cast<int>(Le16(entry + layout_.colSize));
    if (!pages_.Jet3()) {
      column.compressedText = (entry[layout_.colExtraFlags] & kCompressedTextFlag) != 0;
      // The id takes bytes 11 to 14 of the entry, so precision and scale, read from 11 and 12,
      // hold parts of it for a complex column.
      if (column.type == coltype::Complex) column.complexId = Le32(entry + layout_.colComplexId);
    }
    return at + layout_.columnEntry;
  }

  // The length counts bytes, not characters: a Jet 4 name of four Latin letters has length 8 and
  // takes 10 bytes with its two-byte prefix.
  size_t readName(size_t at, std::string& name) {
    const size_t length = layout_.nameLength == 1 ? bytes_.U8(at) : bytes_.U16(at);
    at += layout_.nameLength;
    std::span<const uint8_t> bytes(bytes_.At(at, length), length);
    name = pages_.Jet3() ? Jet3Text(bytes, pages_.Header().codePage) : Utf16ToUtf8(bytes);
    return at + length;
  }

  size_t readRealIndex(size_t at, const TableDefinition& table, RealIndex& index) {
    const uint8_t* entry = bytes_.At(at, layout_.realIndexBlock);
    const uint8_t* slot = entry + layout_.realIndexColumnsAt;
    // A slot is three bytes: the column's number and a direction byte, where 0 means descending.
    // The number is not a position, since deleted columns leave gaps: with columns 0, 2 and 3
    // left, number 2 becomes position 1.
    for (int k = 0; k < kIndexColumnSlots; ++k, slot += 3) {
      const uint32_t number = Le16(slot);
      if (number == kNoColumn) continue;
      auto found = std::find_if(table.columns.begin(), table.columns.end(),
                                [&](const ColumnDefinition& c) { return c.number == static_cast<int>(number); });
      if (found == table.columns.end()) pages_.Fail(name_);
      index.columns.push_back({static_cast<int>(found - table.columns.begin()), slot[2] == 0});
    }
    const uint8_t* after = entry + layout_.realIndexColumnsAt + 3 * kIndexColumnSlots;
    index.usageMap = PointerAt(after);
    index.firstPage = Le32(after + 4);
    // In Jet 4 this is byte 4 + 30 + 12 = 46 of the 52-byte block, in Jet 3 byte 0 + 30 + 8 = 38,
    // the last of 39.
    index.flags = after[pages_.Jet3() ? 8 : 12];
    return at + layout_.realIndexBlock;
  }

  // realIndex is taken as it stands here; Read checks it against the count of real indexes after
  // it has read the index's name.
  size_t readLogicalIndex(size_t at, LogicalIndex& index) {
    const uint8_t* entry = bytes_.At(at, layout_.logicalIndexEntry) + layout_.logicalIndexAt;
    index.number = static_cast<int>(Le32(entry));
    index.realIndex = static_cast<int>(Le32(entry + 4));
    index.relatedTableKind = entry[8];
    index.relatedIndex = static_cast<int32_t>(Le32(entry + 9));
    index.relatedTablePage = Le32(entry + 13);
    index.cascadeUpdates = entry[17] != 0;
    index.cascadeDeletes = (entry[18] & 0x01) != 0;
    index.cascadeNull = (entry[18] & 0x02) != 0;
    index.kind = entry[19];
    return at + layout_.logicalIndexEntry;
  }

  const JetPages& pages_;
  const std::string& name_;
  DefinitionBytes bytes_;
  const Layout& layout_;
};

}  // namespace

int TableDefinition::FindColumn(const std::string& columnName) const {
  for (size_t i = 0; i < columns.size(); ++i)
    if (store::SameName(columns[i].name, columnName)) return static_cast<int>(i);
  return -1;
}

TableDefinition ReadTableDefinition(const JetPages& pages, uint32_t page, const std::string& name) {
  // Zero marks the end of a chain, so no definition can start there.
  if (page == 0) pages.Fail(name);
  return Reader(pages, page, name).Read(page);
}

}  // namespace dao::jetfile
