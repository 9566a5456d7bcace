#include "DamagedCopies.h"

#include "JetBytes.h"
#include "dao/jetfile/JetPageFile.h"

namespace jetfiletest {

namespace {

struct Layout {
  size_t pageSize;
  uint32_t definitionPage;  // of the table asked for
  size_t indexCountOffset;  // in its definition page
  size_t rowCountOffset;    // in a data page
  // The definition's column entries: where they start (after one entry per index counted there),
  // how long each is, where the column count is, and the width of a name's length.
  size_t columnsOffset, columnEntrySize, columnCountOffset, nameLengthWidth;
  bool jet3;
};

// Where the definition keeps its counts and entries, by format (the public notes on the Jet format
// give the same offsets).
Layout LayoutOf(const std::string& fixture, const std::string& table) {
  const std::string path = ZEDA_FIXTURES_DIR "/mdb/" + fixture;
  auto format = dao::jetfile::ReadJetFormat(path);
  require(format.has_value(), "a Jet file");
  dao::jetfile::JetPageFile file(path, path);
  const dao::jetfile::CatalogEntry* entry = table.empty() ? nullptr : file.FindTable(table);
  require(table.empty() || entry, "the table is in the catalogue");
  const bool jet3 = *format == dao::jetfile::JetFormat::Jet3;
  const size_t pageSize = static_cast<size_t>(dao::jetfile::PageSize(*format));
  const uint32_t page = entry ? entry->definitionPage : 0;
  const size_t realIndexCountOffset = jet3 ? 31 : 51, realIndexEntrySize = jet3 ? 8 : 12;
  const std::string bytes = ReadFixture(fixture);
  const uint32_t countedIndexes = entry ? littleEndian(bytes, page * pageSize + realIndexCountOffset, 4) : 0;
  return {pageSize, page, static_cast<size_t>(jet3 ? 27 : 47), static_cast<size_t>(jet3 ? 8 : 12),
          (jet3 ? 43 : 63) + countedIndexes * realIndexEntrySize, static_cast<size_t>(jet3 ? 18 : 25),
          static_cast<size_t>(jet3 ? 25 : 45), static_cast<size_t>(jet3 ? 1 : 2), jet3};
}

}  // namespace

uint32_t IndexCount(const std::string& fixture, const std::string& table) {
  const Layout layout = LayoutOf(fixture, table);
  return littleEndian(ReadFixture(fixture), layout.definitionPage * layout.pageSize + layout.indexCountOffset, 4);
}

std::string WithIndexCount(const std::string& fixture, const std::string& table, uint32_t count) {
  const Layout layout = LayoutOf(fixture, table);
  std::string bytes = ReadFixture(fixture);
  putLittleEndian(bytes, layout.definitionPage * layout.pageSize + layout.indexCountOffset, count, 4);
  return bytes;
}

// The names follow the column entries, in their order: a length, then the name (Jet 3: one byte a
// character; Jet 4 and ACE: UCS-2).
std::string WithColumnType(const std::string& fixture, const std::string& table, const std::string& column, int type) {
  const Layout layout = LayoutOf(fixture, table);
  std::string bytes = ReadFixture(fixture);
  const size_t base = layout.definitionPage * layout.pageSize;
  require(littleEndian(bytes, base + 4, 4) == 0, "a definition on one page");
  const uint32_t columns = littleEndian(bytes, base + layout.columnCountOffset, 2);
  size_t at = base + layout.columnsOffset + columns * layout.columnEntrySize;
  for (uint32_t i = 0; i < columns; ++i) {
    const size_t length = littleEndian(bytes, at, static_cast<int>(layout.nameLengthWidth));
    at += layout.nameLengthWidth;
    std::string name;
    for (size_t k = 0; k < length; k += layout.jet3 ? 1 : 2) name += bytes[at + k];
    at += length;
    if (name != column) continue;
    bytes[base + layout.columnsOffset + i * layout.columnEntrySize] = static_cast<char>(type);
    return bytes;
  }
  require(false, "the column is in the definition");
  return bytes;
}

void RenameInCatalogue(std::string& bytes, const std::string& from, const std::string& to) {
  constexpr size_t kJet3PageSize = 2048;
  constexpr char kDataPage = 0x01;
  constexpr uint32_t kCatalogueDefinition = 2;
  require(from.size() == to.size() && bytes[0x14] == 0, "a Jet 3 file and names of one length");
  int renamed = 0;
  for (size_t base = kJet3PageSize; base + kJet3PageSize <= bytes.size(); base += kJet3PageSize) {
    if (bytes[base] != kDataPage || littleEndian(bytes, base + 4, 4) != kCatalogueDefinition) continue;
    for (size_t at = bytes.find(from, base); at != std::string::npos && at + from.size() <= base + kJet3PageSize;
         at = bytes.find(from, at + 1), ++renamed)
      bytes.replace(at, from.size(), to);
  }
  require(renamed == 1, "the name once in the catalogue");
}

// A data page of long values has the type 1 and "LVAL" where other data pages name their table;
// each row of a chain starts with the page (upper three bytes) and row of the next one, 0 at the end.
std::string WithLoopingLongValues(const std::string& fixture, int* linksChanged) {
  constexpr char kDataPage = 0x01;
  constexpr uint32_t kOffsetMask = 0x1FFF;
  const Layout layout = LayoutOf(fixture, "");
  std::string bytes = ReadFixture(fixture);
  *linksChanged = 0;
  for (size_t page = 1; page < bytes.size() / layout.pageSize; ++page) {
    const size_t base = page * layout.pageSize;
    if (bytes[base] != kDataPage || bytes.compare(base + 4, 4, "LVAL") != 0) continue;
    const uint32_t rows = littleEndian(bytes, base + layout.rowCountOffset, 2);
    for (uint32_t row = 0; row < rows; ++row) {
      const uint32_t start = littleEndian(bytes, base + layout.rowCountOffset + 2 + 2 * row, 2) & kOffsetMask;
      if (start == 0 || start + 4 > layout.pageSize || littleEndian(bytes, base + start, 4) == 0) continue;
      putLittleEndian(bytes, base + start, static_cast<uint32_t>(page << 8 | row), 4);
      ++*linksChanged;
    }
  }
  return bytes;
}

}  // namespace jetfiletest
