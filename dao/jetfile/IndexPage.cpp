/*
 * Reads an index page into an IndexPage and lays one out as bytes again. ParseIndexPage checks
 * size and type, reads the links at the format's offsets, then follows the entry bitmap and puts
 * the shared prefix back before SplitEntry cuts an entry into key, row position and child.
 * PackIndexPage goes the other way: it joins each entry with EntryBytes, finds the shared prefix
 * and writes header fields, bitmap and entries over a copy of the original page.
 */
#include "dao/jetfile/IndexPage.h"

#include <algorithm>

namespace dao::jetfile {

namespace {

constexpr uint8_t kIntermediatePage = 0x03, kLeafPage = 0x04;
constexpr size_t kRowPositionSize = 4, kChildSize = 4;

// Where the header fields, the entry bitmap and the entries lie; Jet 4 moved them all.
struct PageLayout {
  // Byte offsets from the start of the page, except prefixSize, which is the width of the prefix
  // field.
  size_t previous, next, tail, prefix, prefixSize, bitmap, entries;
};
constexpr PageLayout kJet3Layout{0x08, 0x0c, 0x10, 0x14, 1, 0x16, 0xf8};
// The bitmap reaches up to the entries: 0x1e0 - 0x1b is 453 bytes. A 4096-byte page has an entry
// area of 3616 bytes, whose last end bit, 3616, lies in byte 452.
constexpr PageLayout kJet4Layout{0x0c, 0x10, 0x14, 0x18, 2, 0x1b, 0x1e0};
constexpr size_t kFreeSpace = 0x02, kTablePage = 0x04;

const PageLayout& LayoutOf(JetFormat format) { return format == JetFormat::Jet3 ? kJet3Layout : kJet4Layout; }

uint32_t Little(std::span<const uint8_t> bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[at + i];
  return value;
}

uint32_t Big(std::span<const uint8_t> bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value = (value << 8) | bytes[at + i];
  return value;
}

// Splits an entry's bytes (prefix restored) into key, row position and, above the leaves, child.
IndexEntry SplitEntry(uint32_t page, bool leaf, std::vector<uint8_t> bytes) {
  // An entry of exactly this size is accepted and has an empty key.
  const size_t tail = kRowPositionSize + (leaf ? 0 : kChildSize);
  if (bytes.size() < tail)
    throw DamagedIndexPage(page, "an entry of " + std::to_string(bytes.size()) + " bytes is shorter than its page pointers");
  IndexEntry entry;
  const size_t keySize = bytes.size() - tail;
  entry.row.page = Big(bytes, keySize, 3);
  entry.row.row = bytes[keySize + 3];
  if (!leaf) entry.child = Big(bytes, keySize + kRowPositionSize, kChildSize);
  // Row and child must be read before this cuts them off.
  bytes.resize(keySize);
  entry.key = std::move(bytes);
  return entry;
}

void PutLittle(std::vector<uint8_t>& bytes, size_t at, size_t size, uint32_t value) {
  for (size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> EntryBytes(const IndexEntry& entry, bool leaf) {
  std::vector<uint8_t> bytes = entry.key;
  bytes.push_back(static_cast<uint8_t>(entry.row.page >> 16));
  bytes.push_back(static_cast<uint8_t>(entry.row.page >> 8));
  bytes.push_back(static_cast<uint8_t>(entry.row.page));
  bytes.push_back(entry.row.row);
  if (!leaf)
    for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<uint8_t>(entry.child >> shift));
  return bytes;
}

std::vector<uint8_t> PackIndexPage(const IndexPage& page, std::span<const uint8_t> original) {
  const PageLayout& layout = kJet4Layout;
  std::vector<uint8_t> bytes(original.begin(), original.end());
  const size_t area = bytes.size() - layout.entries;
  std::vector<std::vector<uint8_t>> whole;
  for (const IndexEntry& entry : page.entries) whole.push_back(EntryBytes(entry, page.leaf));
  // Every stored entry after the first keeps at least one byte, or the bitmap could not end it.
  size_t prefix = whole.size() > 1 ? whole[0].size() : 0;
  // The prefix starts as the whole first entry and can only shrink.
  for (size_t i = 1; i < whole.size(); ++i) {
    size_t same = 0;
    while (same < prefix && same < whole[i].size() && whole[i][same] == whole[0][same]) ++same;
    // EntryBytes gives at least 4 bytes, so the subtraction cannot wrap.
    prefix = std::min(same, whole[i].size() - 1);
  }
  // The first entry is stored whole: three entries of 9 bytes with a prefix of 6 use 9 + 3 + 3 =
  // 15 bytes.
  size_t used = 0;
  for (size_t i = 0; i < whole.size(); ++i) used += whole[i].size() - (i > 0 ? prefix : 0);
  // Callers must test for this empty result before they write the page.
  if (used > area) return {};

  bytes[0] = page.leaf ? kLeafPage : kIntermediatePage;
  PutLittle(bytes, kFreeSpace, 2, static_cast<uint32_t>(area - used));
  PutLittle(bytes, kTablePage, 4, page.tablePage);
  PutLittle(bytes, layout.previous, 4, page.previous);
  PutLittle(bytes, layout.next, 4, page.next);
  PutLittle(bytes, layout.tail, 4, page.tail);
  PutLittle(bytes, layout.prefix, layout.prefixSize, static_cast<uint32_t>(prefix));
  // Old bits left in the bitmap would end entries in the wrong places.
  std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(layout.bitmap), bytes.end(), 0);
  size_t at = 0;
  for (size_t i = 0; i < whole.size(); ++i) {
    const size_t skip = i > 0 ? prefix : 0;
    std::copy(whole[i].begin() + static_cast<std::ptrdiff_t>(skip), whole[i].end(), bytes.begin() + static_cast<std::ptrdiff_t>(layout.entries + at));
    at += whole[i].size() - skip;
    // The bit is set after `at` has moved on, so it names the byte behind the entry: entries
    // stored in 9 and 3 bytes set bits 9 and 12, both in bitmap byte 1.
    bytes[layout.bitmap + at / 8] |= static_cast<uint8_t>(1u << (at % 8));
  }
  return bytes;
}

DamagedIndexPage::DamagedIndexPage(uint32_t page, const std::string& what)
    : std::runtime_error("index page " + std::to_string(page) + ": " + what), page_(page) {}

IndexPage ParseIndexPage(JetFormat format, uint32_t number, std::span<const uint8_t> bytes) {
  const size_t pageSize = static_cast<size_t>(PageSize(format));
  // The fixed offsets used below rely on a page of full size.
  if (bytes.size() != pageSize)
    throw DamagedIndexPage(number, "the page holds " + std::to_string(bytes.size()) + " bytes, not " + std::to_string(pageSize));
  if (bytes[0] != kIntermediatePage && bytes[0] != kLeafPage)
    throw DamagedIndexPage(number, "page type " + std::to_string(bytes[0]) + " is no index page");
  const PageLayout& layout = LayoutOf(format);
  IndexPage page;
  page.number = number;
  page.leaf = bytes[0] == kLeafPage;
  page.tablePage = Little(bytes, kTablePage, 4);
  page.previous = Little(bytes, layout.previous, 4);
  page.next = Little(bytes, layout.next, 4);
  page.tail = Little(bytes, layout.tail, 4);

  const size_t area = pageSize - layout.entries;
  const size_t freeSpace = Little(bytes, kFreeSpace, 2);
  // Without this test the unsigned subtraction below would wrap, and the loop would read past the
  // page.
  if (freeSpace > area)
    throw DamagedIndexPage(number, "its free space of " + std::to_string(freeSpace) + " bytes is larger than its entry area");
  const size_t used = area - freeSpace;
  const size_t prefix = Little(bytes, layout.prefix, layout.prefixSize);

  // Bit k of the bitmap set: an entry ends k bytes into the entry area (the first one starts at 0).
  std::vector<uint8_t> first;
  size_t start = 0;
  // Starts at 1, so a stored entry has at least one byte.
  for (size_t end = 1; end <= used; ++end) {
    if (!(bytes[layout.bitmap + end / 8] >> (end % 8) & 1)) continue;
    std::span<const uint8_t> stored = bytes.subspan(layout.entries + start, end - start);
    std::vector<uint8_t> whole;
    if (page.entries.empty()) {
      // Testing the first entry is enough, since later ones copy their prefix from it.
      if (prefix > stored.size())
        throw DamagedIndexPage(number, "its shared prefix of " + std::to_string(prefix) + " bytes is longer than its first entry");
      whole.assign(stored.begin(), stored.end());
    } else {
      whole.assign(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(prefix));
      whole.insert(whole.end(), stored.begin(), stored.end());
    }
    // The copy must be made before the bytes are moved away and the list stops being empty.
    if (page.entries.empty()) first = whole;
    page.entries.push_back(SplitEntry(number, page.leaf, std::move(whole)));
    start = end;
  }
  // A page with no used bytes passes, with no entries.
  if (start != used)
    throw DamagedIndexPage(number, "its entries end at byte " + std::to_string(start) + " of a used area of " + std::to_string(used));
  return page;
}

}  // namespace dao::jetfile
