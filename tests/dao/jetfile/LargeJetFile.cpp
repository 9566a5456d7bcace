#include "LargeJetFile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "JetBytes.h"
#include "dao/jetfile/IndexKey.h"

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

// Where a record lies: its data page and its number in the page's offset table.
struct RowPlace {
  uint32_t page;
  uint8_t row;
};

// Appends the pages holding `count` records; returns their page numbers and each record's place.
std::vector<size_t> appendDataPages(std::string& file, int count, std::vector<RowPlace>& places) {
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
    places.push_back({static_cast<uint32_t>(file.size() / kPageSize), static_cast<uint8_t>(rows.size())});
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

// Table3's two real indexes (both over `id` alone, ascending): the definition's index entries
// follow the columns and their names, 52 bytes each, their ten column slots 4 bytes in, the page
// of the index's usage map (a row pointer) 34 bytes in and its root page 38 bytes in.
size_t realIndexEntry(size_t index) {
  const size_t names = at(kDefinitionPage, 0x3f + 2 * 12 + 2 * 25);
  return names + (2 + 2 * 2) + (2 + 2 * 4) + 52 * index;  // after "id" and "data" in UCS-2
}

// A row of page 34 as a map: rows fill the page from its end, so row N ends where row N-1 starts.
MapRow mapRowOfPage34(const std::string& file, uint32_t pointer) {
  require(pointer >> 8 == 34, "an index's usage map is a row of page 34");
  const size_t row = pointer & 0xFF;
  require(row < littleEndian(file, at(34, 0x0c), 2), "the usage map's row is on page 34");
  const size_t start = littleEndian(file, at(34, kRowsStart + 2 * row), 2) & 0x1FFF;
  const size_t end = row == 0 ? kPageSize : littleEndian(file, at(34, kRowsStart + 2 * (row - 1)), 2) & 0x1FFF;
  require(start > kRowsStart && start < end && end <= kPageSize, "the usage map's row lies inside page 34");
  return {at(34, start), end - start};
}

// The index pages of Jet 4: the type (3 intermediate, 4 leaf), the free space of the entry area,
// the table definition, the previous, next and tail page of the level, the length of the prefix
// every entry shares with the first (left out of all but the first), a bitmap of the entry area
// with a bit set where each entry ends, and the entries from 0x1E0.
constexpr size_t kIndexPrevious = 0x0c, kIndexNext = 0x10, kIndexPrefix = 0x18, kIndexBitmap = 0x1b;
constexpr size_t kIndexEntries = 0x1e0, kIndexArea = kPageSize - kIndexEntries;

size_t sharedPrefix(const std::string& a, const std::string& b) {
  return static_cast<size_t>(std::mismatch(a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
}

// One level of the tree: its entries (of one length) packed onto consecutive pages, each page
// taking as many as fit with their shared prefix left out; `lastEntries` gets the position of
// each page's last entry.
std::vector<std::string> indexLevel(const std::vector<std::string>& entries, bool leaf, size_t firstPage,
                                    std::vector<size_t>& lastEntries) {
  std::vector<std::string> pages;
  for (size_t from = 0; from < entries.size();) {
    const std::string& first = entries[from];
    size_t prefix = first.size(), to = from + 1;
    for (; to < entries.size(); ++to) {
      const size_t shared = std::min(prefix, sharedPrefix(first, entries[to]));
      if (first.size() + (to - from) * (first.size() - shared) > kIndexArea) break;
      prefix = shared;
    }
    if (to == from + 1) prefix = 0;
    std::string page(kPageSize, '\0');
    page[0] = leaf ? 0x04 : 0x03;
    page[1] = 0x01;
    putLittleEndian(page, 4, kDefinitionPage, 4);
    const size_t number = firstPage + pages.size();
    if (from > 0) putLittleEndian(page, kIndexPrevious, static_cast<uint32_t>(number - 1), 4);
    if (to < entries.size()) putLittleEndian(page, kIndexNext, static_cast<uint32_t>(number + 1), 4);
    putLittleEndian(page, kIndexPrefix, static_cast<uint32_t>(prefix), 2);
    size_t end = 0;
    for (size_t i = from; i < to; ++i) {
      const std::string stored = i == from ? entries[i] : entries[i].substr(prefix);
      page.replace(kIndexEntries + end, stored.size(), stored);
      end += stored.size();
      page[kIndexBitmap + end / 8] = static_cast<char>(page[kIndexBitmap + end / 8] | (1 << (end % 8)));
    }
    putLittleEndian(page, 2, static_cast<uint32_t>(kIndexArea - end), 2);
    pages.push_back(std::move(page));
    lastEntries.push_back(to - 1);
    from = to;
  }
  return pages;
}

// The entries of an index whose tree is one leaf of entries stored whole (as Access left Table3's).
std::vector<std::string> entriesOfOneLeaf(const std::string& file, size_t page) {
  const size_t base = at(page);
  require(file[base] == 0x04 && littleEndian(file, base + 4, 4) == kDefinitionPage, "the index is one leaf of Table3");
  require(littleEndian(file, base + kIndexNext, 4) == 0 && littleEndian(file, base + kIndexPrefix, 2) == 0,
          "the leaf has no next page and no shared prefix");
  const size_t used = kIndexArea - littleEndian(file, base + 2, 2);
  std::vector<std::string> entries;
  for (size_t start = 0, end = 1; end <= used; ++end)
    if (static_cast<unsigned char>(file[base + kIndexBitmap + end / 8]) >> (end % 8) & 1) {
      entries.push_back(file.substr(base + kIndexEntries + start, end - start));
      start = end;
    }
  return entries;
}

// Rebuilds each of Table3's indexes over every record: the entries Access made for the four
// records it holds, then one for each appended record (their ids rise from 1000, after the first
// four's), a leaf entry being the key `IndexKey` makes and the row's page (3 bytes, big-endian) and
// row. Leaves, then levels of intermediate pages (an entry per page below: its last entry's key
// and row, then the page's number, 4 bytes big-endian) until one page, the root, holds them all.
// The pages are appended, the root goes into the definition, and the index's usage map becomes a
// reference to an appended map page naming them.
void writeIndexes(std::string& file, const std::vector<RowPlace>& places) {
  const dao::jetfile::KeyDefinition idKey{dao::jetfile::JetFormat::Jet4, {{dao::jetfile::jettype::Long}}};
  for (size_t index = 0; index < 2; ++index) {
    const size_t entry = realIndexEntry(index), slots = entry + 4;
    require(littleEndian(file, slots, 2) == 0 && file[slots + 2] == 1 && littleEndian(file, slots + 3, 2) == 0xFFFF,
            "an index over id alone, ascending");
    std::vector<std::string> entries = entriesOfOneLeaf(file, littleEndian(file, entry + 38, 4));
    require(entries.size() == kLargeTableOriginalRows, "the index holds Table3's four records");
    for (size_t n = 0; n < places.size(); ++n) {
      const std::vector<uint8_t> key = dao::jetfile::EncodeKey(idKey, {int64_t{LargeTableId(static_cast<int>(n))}});
      std::string bytes(key.begin(), key.end());
      bytes += {static_cast<char>(places[n].page >> 16), static_cast<char>(places[n].page >> 8),
                static_cast<char>(places[n].page), static_cast<char>(places[n].row)};
      require(bytes > entries.back(), "the appended ids come after the index's entries");
      entries.push_back(std::move(bytes));
    }
    std::vector<size_t> indexPages;
    for (bool leaf = true;; leaf = false) {
      const size_t first = file.size() / kPageSize;
      std::vector<size_t> lastEntries;
      const std::vector<std::string> level = indexLevel(entries, leaf, first, lastEntries);
      for (size_t i = 0; i < level.size(); ++i) indexPages.push_back(first + i), file += level[i];
      if (level.size() == 1) break;
      std::vector<std::string> above;
      for (size_t i = 0; i < level.size(); ++i) {
        const std::string& last = entries[lastEntries[i]];
        std::string up = last.substr(0, last.size() - (leaf ? 0 : 4));  // its key and row, without its child
        const uint32_t child = static_cast<uint32_t>(first + i);
        up += {static_cast<char>(child >> 24), static_cast<char>(child >> 16), static_cast<char>(child >> 8),
               static_cast<char>(child)};
        above.push_back(std::move(up));
      }
      entries = std::move(above);
    }
    putLittleEndian(file, entry + 38, static_cast<uint32_t>(indexPages.back()), 4);
    mapPages(file, mapRowOfPage34(file, littleEndian(file, entry + 34, 4)), indexPages);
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
  std::vector<RowPlace> places;
  for (size_t page : appendDataPages(file, rows, places)) pages.push_back(page);
  mapPages(file, map, pages);
  writeIndexes(file, places);
  putLittleEndian(file, at(kDefinitionPage, 0x10), kLargeTableOriginalRows + rows, 4);
  WriteFile(path, file);
}

}  // namespace jetfiletest
