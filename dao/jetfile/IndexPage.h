#pragma once
// One page of a Jet index tree (Jet 3, Jet 4 and ACE): an intermediate page (type 0x03) or a leaf
// page (type 0x04), with its entries in the page's order.
//
// Both kinds hold a header (the table definition's page, the previous and next page of the same
// level, the tail page), an entry bitmap (one bit for each byte of the entry area, set where an
// entry ends) and the entries. Every entry after the first leaves out the first `prefix` bytes it
// shares with the first entry; the parser puts them back. A leaf entry is the key followed by the
// row's position (a 3-byte page number, big-endian, and a row byte); an intermediate entry is
// the same for the last entry of its child, followed by the child's page number (4 bytes,
// big-endian).
//
// The parser trusts nothing on the page: a free-space count past the entry area, an entry
// shorter than its row position or its shared prefix, a prefix longer than the first entry, an
// entry ending past the used area or a used area the entries do not fill all give
// DamagedIndexPage naming the page.

#include <cstdint>
#include <compare>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "dao/jetfile/JetHeader.h"

namespace dao::jetfile {

// A source of the file's pages: the bytes of page `number` (exactly the format's page size), or an
// empty span when the file has no such page. The span must stay valid until the next call.
using PageSource = std::function<std::span<const uint8_t>(uint32_t number)>;

// Where a row lives: its data page and its number in that page's row table.
struct RowPosition {
  uint32_t page = 0;
  uint8_t row = 0;
  auto operator<=>(const RowPosition&) const = default;
};

// A damaged index page: the text names the page and what is wrong with it.
class DamagedIndexPage : public std::runtime_error {
public:
  DamagedIndexPage(uint32_t page, const std::string& what);
  uint32_t Page() const { return page_; }

private:
  uint32_t page_;
};

struct IndexEntry {
  std::vector<uint8_t> key;  // the key bytes, shared prefix restored, without the row position
  RowPosition row;
  uint32_t child = 0;  // intermediate pages only: the page below, whose entries end with this one
};

struct IndexPage {
  uint32_t number = 0;
  bool leaf = false;
  uint32_t tablePage = 0;  // the table definition the index belongs to
  uint32_t previous = 0;   // the page before this one on its level, 0 for none
  uint32_t next = 0;       // the page after this one on its level, 0 for none
  // Intermediate pages: the last child, below every entry of the page and holding the keys after
  // them (Jet appends new leaves there without updating the tree above); 0 for none.
  uint32_t tail = 0;
  std::vector<IndexEntry> entries;
};

// Parses page `number`, whose bytes are `bytes` (the format's page size). Raises DamagedIndexPage
// when the page is not an index page or its header or entries do not fit the page.
IndexPage ParseIndexPage(JetFormat format, uint32_t number, std::span<const uint8_t> bytes);

// The bytes of `page` laid out as Jet 4 lays out an index page: `original` (the page as it was,
// whose other header bytes are kept) with the page's links, its entries in their order, the
// longest prefix the first entry shares with every other, the entry bitmap and the free space
// rewritten. Empty when the entries do not fit the page's entry area. Jet 4 and ACE only.
std::vector<uint8_t> PackIndexPage(const IndexPage& page, std::span<const uint8_t> original);

// An entry's bytes as the page holds them before prefix compression: key, row position, child.
std::vector<uint8_t> EntryBytes(const IndexEntry& entry, bool leaf);

}  // namespace dao::jetfile
