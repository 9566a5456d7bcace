#include "JetFileWithPicture.h"

#include "JetBytes.h"

#include <cstring>
#include <stdexcept>

namespace jetfiletest {

namespace {

constexpr size_t kPageSize = kJet4PageSize;

// The table definition of `test` is page 26 (mdb-hexdump shows it). Its header ends at 0x3f with
// one 12-byte entry per real index (it has none), then come the 25-byte column entries, the first
// byte of each the type code: col1's is 12 (memo) and becomes 11 (OLE).
void makeTheMemoColumnOle(std::string& file) {
  const size_t definition = 26 * kPageSize;
  require(file[definition] == 0x02, "page 26 is a table definition");
  require(littleEndian(file, definition + 0x2d, 2) == 7, "seven columns");
  require(littleEndian(file, definition + 0x33, 4) == 0, "no real indexes");
  const size_t firstColumn = definition + 0x3f;
  require(file[firstColumn] == 12 && littleEndian(file, firstColumn + 5, 2) == 0, "col1 is a memo column");
  file[firstColumn] = 11;
}

constexpr uint32_t kSinglePage = 0x40000000;
constexpr size_t kRowsStart = 0x10;  // a data page's header with the offset of its one row
constexpr size_t kLinkSize = 4;      // a chained row starts with where the next part is

// Where a long value's part is: the row number in the low byte, the page in the upper three.
uint32_t rowPointer(size_t page) { return static_cast<uint32_t>(page) << 8; }

// The record's memo is held in the row: a 12-byte header (length 11 with the in-row flag 0x80 in
// its top byte, then 8 unused bytes) followed by "some data" as compressed Unicode. The header is
// rewritten to say that the value, `length` bytes, is row 0 of page `page`: the whole value
// (flag 0x40 in the top byte) or the first part of a chain (no flag). The old bytes after the
// header stay in the row; nothing reads them any more.
void pointTheValueAt(std::string& file, size_t page, size_t length, bool singlePage) {
  std::string header(12, '\0');
  putLittleEndian(header, 0, 11 | 0x80000000u, 4);
  const std::string memo = header + "\xff\xfesome data";
  const size_t at = file.find(memo);
  require(at != std::string::npos && file.find(memo, at + 1) == std::string::npos, "one in-row memo 'some data'");
  putLittleEndian(file, at, static_cast<uint32_t>(length) | (singlePage ? kSinglePage : 0), 4);
  putLittleEndian(file, at + 4, rowPointer(page), 4);
}

// A data page holding one row: type 1, free space at 2, "LVAL" where a table's page names its
// table (as Jet marks pages of long values), the row count at 0x0c and the row's start at 0x0e;
// the row fills the page from its start to the end.
std::string longValuePage(const std::string& row) {
  std::string page(kPageSize, '\0');
  page[0] = 0x01;
  page[1] = 0x01;
  putLittleEndian(page, 2, static_cast<uint32_t>(kPageSize - kRowsStart - row.size()), 2);
  std::memcpy(page.data() + 4, "LVAL", 4);
  putLittleEndian(page, 0x0c, 1, 2);
  putLittleEndian(page, 0x0e, static_cast<uint32_t>(kPageSize - row.size()), 2);
  std::memcpy(page.data() + kPageSize - row.size(), row.data(), row.size());
  return page;
}

// The pages of a value that does not fit on one: each row holds the pointer to the next part
// (zero after the last) and then its part.
std::string chainedPages(const std::string& value, size_t firstPage) {
  constexpr size_t kPart = kPageSize - kRowsStart - kLinkSize;
  const size_t parts = (value.size() + kPart - 1) / kPart;
  std::string pages;
  for (size_t i = 0; i < parts; ++i) {
    std::string row(kLinkSize, '\0');
    if (i + 1 < parts) putLittleEndian(row, 0, rowPointer(firstPage + i + 1), 4);
    pages += longValuePage(row + value.substr(i * kPart, kPart));
  }
  return pages;
}

}  // namespace

uint32_t QuarteredBitmapPixel(int x, int y, int width, int height) {
  static const uint32_t kQuarters[2][2] = {{0xE01010, 0x10C020}, {0x2040E0, 0xF0E040}};
  return kQuarters[y >= height / 2][x >= width / 2];
}

std::string QuarteredBitmap(int width, int height) {
  if (width % 4 != 0) throw std::invalid_argument("a width that needs row padding");
  const uint32_t rowBytes = width * 3;
  const uint32_t imageBytes = rowBytes * height;
  std::string bitmap(54 + imageBytes, '\0');
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  putLittleEndian(bitmap, 2, static_cast<uint32_t>(bitmap.size()), 4);
  putLittleEndian(bitmap, 10, 54, 4);
  putLittleEndian(bitmap, 14, 40, 4);
  putLittleEndian(bitmap, 18, width, 4);
  putLittleEndian(bitmap, 22, height, 4);
  putLittleEndian(bitmap, 26, 1, 2);
  putLittleEndian(bitmap, 28, 24, 2);
  putLittleEndian(bitmap, 34, imageBytes, 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const size_t at = 54 + (height - 1 - y) * rowBytes + x * 3;
      putLittleEndian(bitmap, at, QuarteredBitmapPixel(x, y, width, height), 3);  // stored blue, green, red
    }
  }
  return bitmap;
}

void WriteJetFileWithPicture(const std::string& path, const std::string& stored) {
  std::string file = ReadFixture("jackcess-fixedNumericTestV2000.mdb");
  require(!file.empty() && file.size() % kPageSize == 0, "whole pages");
  const size_t firstNewPage = file.size() / kPageSize;
  const bool singlePage = stored.size() <= kPageSize - kRowsStart;
  makeTheMemoColumnOle(file);
  pointTheValueAt(file, firstNewPage, stored.size(), singlePage);
  file += singlePage ? longValuePage(stored) : chainedPages(stored, firstNewPage);
  WriteFile(path, file);
}

}  // namespace jetfiletest
