#include "LargeJetFile.h"

#include <cstdio>
#include <vector>

#include "JetBytes.h"

namespace jetfiletest {

namespace {

constexpr size_t kPageSize = kJet4PageSize;
constexpr size_t kDefinitionPage = 33;  // Table3's definition (mdb-hexdump shows it)
constexpr size_t kRowsStart = 0x0e;     // a Jet 4 data page's offset table
constexpr size_t kMostRowsOnAPage = 255;  // a row pointer keeps the row's number in one byte
constexpr size_t kBitsOnAMapPage = (kPageSize - 4) * 8;

size_t at(size_t page, size_t offset = 0) { return page * kPageSize + offset; }

// Table3 is `id` (Long, fixed, first in the row) and `data` (Text(50), the only variable column),
// with two real indexes, so the column entries start after two 12-byte index entries.
void requireTheExpectedTable(const std::string& file) {
  const size_t definition = at(kDefinitionPage);
  require(file[definition] == 0x02, "page 33 is a table definition");
  require(littleEndian(file, definition + 0x10, 4) == kLargeTableOriginalRows, "Table3 has four records");
  require(littleEndian(file, definition + 0x2b, 2) == 1 && littleEndian(file, definition + 0x2d, 2) == 2,
          "two columns, one of them variable");
  require(littleEndian(file, definition + 0x33, 4) == 2, "two real indexes");
  const size_t id = definition + 0x3f + 2 * 12, data = id + 25;
  require(file[id] == 4 && (file[id + 15] & 1) && littleEndian(file, id + 21, 2) == 0, "id is the first fixed Long");
  require(file[data] == 10 && littleEndian(file, data + 7, 2) == 0, "data is the first variable text");
}

// The table's page map is a row named by its definition: row 0 of page 34, an inline map (type 0:
// a start page and a bitmap from there) as long as the row.
struct MapRow {
  size_t start;
  size_t length;
};

MapRow tablePageMap(const std::string& file) {
  require(littleEndian(file, at(kDefinitionPage, 0x37), 4) == (34u << 8), "the page map is row 0 of page 34");
  const size_t start = littleEndian(file, at(34, kRowsStart), 2) & 0x1FFF;
  require(start > kRowsStart && start < kPageSize, "row 0 of page 34 lies inside the page");
  MapRow map{at(34, start), kPageSize - start};
  require(file[map.start] == 0 && map.length > 5, "an inline page map");
  return map;
}

std::vector<size_t> pagesInInlineMap(const std::string& file, const MapRow& map) {
  const size_t first = littleEndian(file, map.start + 1, 4);
  std::vector<size_t> pages;
  for (size_t bit = 0; bit < (map.length - 5) * 8; ++bit)
    if (static_cast<unsigned char>(file[map.start + 5 + bit / 8]) & (1u << (bit % 8))) pages.push_back(first + bit);
  for (size_t page : pages)
    require(file[at(page)] == 0x01 && littleEndian(file, at(page, 4), 4) == kDefinitionPage, "mapped pages are Table3's data");
  return pages;
}

std::string ucs2(const std::string& ascii) {
  std::string wide;
  for (char c : ascii) wide += {c, '\0'};
  return wide;
}

// A row: the column count, `id`, the text, then (read backwards from the end) the null mask, the
// number of variable columns, where each starts and where the variable data ends.
std::string record(int n) {
  const std::string text = LargeTableText(n);
  std::string row(6, '\0');
  putLittleEndian(row, 0, 2, 2);
  putLittleEndian(row, 2, static_cast<uint32_t>(LargeTableId(n)), 4);
  row += n % 2 == 0 ? "\xff\xfe" + text : ucs2(text);
  std::string tail(7, '\0');
  putLittleEndian(tail, 0, static_cast<uint32_t>(row.size()), 2);
  putLittleEndian(tail, 2, 6, 2);
  putLittleEndian(tail, 4, 1, 2);
  tail[6] = 0x03;  // neither column is Null
  return row + tail;
}

// A data page of the table: type 1, free space, the owning definition, the row count and each
// row's offset; the rows fill the page from its end.
std::string dataPage(const std::vector<std::string>& rows) {
  std::string page(kPageSize, '\0');
  page[0] = 0x01;
  page[1] = 0x01;
  putLittleEndian(page, 4, kDefinitionPage, 4);
  putLittleEndian(page, 0x0c, static_cast<uint32_t>(rows.size()), 2);
  size_t end = kPageSize;
  for (size_t i = 0; i < rows.size(); ++i) {
    end -= rows[i].size();
    page.replace(end, rows[i].size(), rows[i]);
    putLittleEndian(page, kRowsStart + 2 * i, static_cast<uint32_t>(end), 2);
  }
  putLittleEndian(page, 2, static_cast<uint32_t>(end - kRowsStart - 2 * rows.size()), 2);
  return page;
}

// Appends the pages holding `count` records; returns their page numbers.
std::vector<size_t> appendDataPages(std::string& file, int count) {
  std::vector<size_t> pages;
  std::vector<std::string> rows;
  size_t used = kRowsStart;
  auto flush = [&] {
    pages.push_back(file.size() / kPageSize);
    file += dataPage(rows);
    rows.clear();
    used = kRowsStart;
  };
  for (int n = 0; n < count; ++n) {
    std::string row = record(n);
    if (used + 2 + row.size() > kPageSize || rows.size() == kMostRowsOnAPage) flush();
    used += 2 + row.size();
    rows.push_back(std::move(row));
  }
  if (!rows.empty()) flush();
  return pages;
}

// An inline map reaches only eight pages a byte of its row from its start, so the map becomes a
// reference map (type 1: page numbers of map pages, each a bitmap of the pages from 32,736 times its place)
// with one map page appended.
void mapPages(std::string& file, const MapRow& map, const std::vector<size_t>& pages) {
  const size_t mapPage = file.size() / kPageSize;
  require(mapPage < kBitsOnAMapPage, "one map page reaches every page");
  std::string bitmap(kPageSize, '\0');
  bitmap[0] = 0x05;
  bitmap[1] = 0x01;
  for (size_t page : pages) bitmap[4 + page / 8] = static_cast<char>(bitmap[4 + page / 8] | (1 << (page % 8)));
  file += bitmap;
  file.replace(map.start, map.length, std::string(map.length, '\0'));
  file[map.start] = 0x01;
  putLittleEndian(file, map.start + 1, static_cast<uint32_t>(mapPage), 4);
}

// The appended records are in neither of Table3's indexes (both over `id`): an index would give
// only the four records it holds. Each real index entry of the definition (after the columns and
// their names, 52 bytes each, its ten column slots 4 bytes in) loses its columns, so readers take
// the table as having no index over any column.
void dropIndexColumns(std::string& file) {
  const size_t names = at(kDefinitionPage, 0x3f + 2 * 12 + 2 * 25);
  const size_t realIndexes = names + (2 + 2 * 2) + (2 + 2 * 4);  // "id" and "data" in UCS-2
  for (size_t index = 0; index < 2; ++index) {
    const size_t slots = realIndexes + 52 * index + 4;
    require(littleEndian(file, slots, 2) == 0 && littleEndian(file, slots + 3, 2) == 0xFFFF, "an index over id alone");
    for (size_t slot = 0; slot < 10; ++slot) putLittleEndian(file, slots + 3 * slot, 0xFFFF, 2);
  }
}

}  // namespace

int32_t LargeTableId(int n) { return 1000 + n; }

std::string LargeTableText(int n) {
  char text[64];
  std::snprintf(text, sizeof text, "record %07d of a large table made for timing", n);
  return text;
}

void WriteLargeJetFile(const std::string& path, int rows) {
  std::string file = ReadFixture(kLargeJetFileSource);
  requireTheExpectedTable(file);
  const MapRow map = tablePageMap(file);
  std::vector<size_t> pages = pagesInInlineMap(file, map);
  for (size_t page : appendDataPages(file, rows)) pages.push_back(page);
  mapPages(file, map, pages);
  dropIndexColumns(file);
  putLittleEndian(file, at(kDefinitionPage, 0x10), kLargeTableOriginalRows + rows, 4);
  WriteFile(path, file);
}

}  // namespace jetfiletest
