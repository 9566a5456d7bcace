/*
 * Reads the streams of a compound file, a small file system inside one block of bytes. The
 * constructor does the groundwork in a fixed order: header, sector allocation table, directory,
 * then the table and contents of the small-stream area, each step needing the ones before it.
 * ReadStream then looks a name up in the directory and follows the stream's chain through one of
 * the two tables. The object reads from the caller's bytes and not from a copy, so they have to
 * outlive it. Numbers from the file that do not fit together end in EInvalidGraphic.
 */
#include "platform/graphics/CompoundFile.h"

#include <algorithm>
#include <cstdint>

#include "platform/graphics/GraphicsErrors.h"

namespace {

constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderDifatEntries = 109;
constexpr size_t kDirectoryEntrySize = 128;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

[[noreturn]] void refuse(const std::string& why) { throw EInvalidGraphic("Invalid compound file: " + why); }

// Little-endian: the bytes 34 12 give 0x1234. The casts to uint8_t keep a byte of 0x80 or more
// from being sign-extended into the upper bits. The caller makes sure that both bytes exist.
uint16_t u16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}
uint32_t u32(std::string_view bytes, size_t at) { return uint32_t{u16(bytes, at)} | uint32_t{u16(bytes, at + 2)} << 16; }

// Appends the sector numbers a table sector holds.
void appendEntries(std::vector<uint32_t>& table, std::string_view sector) {
  // An incomplete entry at the end of a shortened sector is left out.
  for (size_t at = 0; at + 4 <= sector.size(); at += 4) table.push_back(u32(sector, at));
}

std::string entryName(std::string_view entry) {
  // The length at offset 64 counts bytes, two per character. The cap of 64 keeps a wrong length
  // from reading the fields behind the name as characters.
  const size_t length = std::min<size_t>(u16(entry, 64), 64);
  std::string name;
  for (size_t at = 0; at + 1 < length; at += 2) {
    const uint16_t unit = u16(entry, at);
    if (unit == 0) break;
    // A character below 256 becomes one byte and any other a question mark, so ReadStream has to
    // be given names in this form.
    name.push_back(static_cast<char>(unit < 256 ? unit : '?'));
  }
  return name;
}

}  // namespace

bool TCompoundFile::HasSignature(std::string_view bytes) { return bytes.substr(0, kSignature.size()) == kSignature; }

std::string_view TCompoundFile::sector(uint32_t index) const {
  // With the index below sectorCount_ the start lies inside the bytes, so substr cannot throw; for
  // a shortened last sector it returns what is there.
  if (index >= sectorCount_) refuse("a sector number lies outside the file");
  return bytes_.substr(sectorsAt_ + size_t{index} * sectorSize_, sectorSize_);
}

TCompoundFile::TCompoundFile(std::string_view bytes) : bytes_(bytes) {
  // Has to come before any header field is read, as u16 and u32 do not check their offsets.
  if (!HasSignature(bytes) || bytes.size() < kHeaderSize) refuse("no compound file header");
  const uint16_t sectorShift = u16(bytes, 0x1E), miniShift = u16(bytes, 0x20);
  if ((sectorShift != 9 && sectorShift != 12) || miniShift != 6) refuse("the sector sizes are wrong");
  sectorSize_ = size_t{1} << sectorShift;
  miniSectorSize_ = size_t{1} << miniShift;
  // The header takes the first sector (of 4096 bytes in version 4 files). Some writers cut the
  // last sector short; it counts, with the bytes it has.
  sectorsAt_ = std::max(kHeaderSize, sectorSize_);
  if (bytes.size() < sectorsAt_) refuse("the file is shorter than its header");
  // Rounds up to count a partial sector: 1200 bytes with 512-byte sectors leave 688 after the
  // header, which makes 2 sectors, the second of 176 bytes.
  const size_t sectors = (bytes.size() - sectorsAt_ + sectorSize_ - 1) / sectorSize_;
  // The cap keeps every valid sector number below the special markers, so a comparison with
  // sectorCount_ also rejects kEndOfChain and kNoStream.
  sectorCount_ = static_cast<uint32_t>(std::min<size_t>(sectors, UINT32_MAX - 8));
  miniCutoff_ = u32(bytes, 0x38);

  // The allocation table's own sectors: 109 in the header, the rest in a chain of extension
  // sectors whose last entry names the next.
  const uint32_t fatSectors = u32(bytes, 0x2C);
  if (fatSectors > sectorCount_) refuse("more table sectors than the file holds");
  std::vector<uint32_t> fatSectorList;
  for (size_t i = 0; i < kHeaderDifatEntries && fatSectorList.size() < fatSectors; ++i)
    fatSectorList.push_back(u32(bytes, 0x4C + 4 * i));
  uint32_t difat = u32(bytes, 0x44);
  for (uint32_t visited = 0; fatSectorList.size() < fatSectors && difat < sectorCount_; ++visited) {
    if (visited > sectorCount_) refuse("the table extension chain loops");
    const std::string_view extension = sector(difat);
    // A 512-byte extension sector holds 127 table sector numbers and, as its 128th entry, the
    // number of the next extension.
    const size_t perSector = sectorSize_ / 4 - 1;
    for (size_t i = 0; i < perSector && fatSectorList.size() < fatSectors; ++i)
      fatSectorList.push_back(u32(extension, 4 * i));
    difat = u32(extension, 4 * perSector);
  }
  if (fatSectorList.size() < fatSectors) refuse("the table extension chain ends early");
  // The table has to be complete before the first readChain below, which looks up each next sector
  // in it.
  for (uint32_t index : fatSectorList) appendEntries(fat_, sector(index));

  const std::string directory = readChain(u32(bytes, 0x30), UINT64_MAX);
  for (size_t at = 0; at + kDirectoryEntrySize <= directory.size(); at += kDirectoryEntrySize) {
    const std::string_view entry = std::string_view(directory).substr(at, kDirectoryEntrySize);
    // The upper half of the size counts only in files with 4096-byte sectors; with 512-byte
    // sectors it is ignored.
    const uint64_t size = uint64_t{u32(entry, 120)} | (sectorShift == 12 ? uint64_t{u32(entry, 124)} << 32 : 0);
    entries_.push_back({entryName(entry), static_cast<uint8_t>(entry[66]), u32(entry, 116), size});
  }
  // The first entry has to be the root, because its start and size describe the stream that holds
  // all the small sectors.
  if (entries_.empty() || entries_[0].type != 5) refuse("the directory has no root entry");

  const uint32_t miniFatStart = u32(bytes, 0x3C);
  // A file without small streams has an end marker here, which is no valid sector number, so the
  // table stays empty.
  if (miniFatStart < sectorCount_) appendEntries(miniFat_, readChain(miniFatStart, UINT64_MAX));
  if (entries_[0].start < sectorCount_) miniStream_ = readChain(entries_[0].start, entries_[0].size);
}

// The chain from `start`, cut to `size` bytes; a chain that ends before `size` is refused
// unless `size` is unbounded (the directory and the tables, which run to their chain's end).
std::string TCompoundFile::readChain(uint32_t start, uint64_t size) const {
  std::string result;
  uint32_t index = start;
  for (uint32_t visited = 0; index != kEndOfChain && result.size() < size; ++visited) {
    // A chain without a loop cannot have more links than the file has sectors, so counting them is
    // enough to stop a circular one. The second test guards the lookup in fat_ below.
    if (visited >= sectorCount_ || index >= fat_.size()) refuse("a sector chain is broken or loops");
    result.append(sector(index));
    index = fat_[index];
  }
  if (size == UINT64_MAX) return result;
  if (result.size() < size) refuse("a stream is longer than its sectors");
  result.resize(static_cast<size_t>(size));
  return result;
}

// Works like readChain, but in 64-byte pieces of miniStream_ and with links from miniFat_. The
// size is always a real one here, so meeting the end marker before reaching it is an error.
std::string TCompoundFile::readMiniChain(uint32_t start, uint64_t size) const {
  std::string result;
  uint32_t index = start;
  const size_t miniSectors = (miniStream_.size() + miniSectorSize_ - 1) / miniSectorSize_;
  for (size_t visited = 0; result.size() < size; ++visited) {
    if (index == kEndOfChain || visited >= miniSectors || index >= miniFat_.size() || index >= miniSectors)
      refuse("a small stream's chain is broken or loops");
    result.append(miniStream_, size_t{index} * miniSectorSize_, miniSectorSize_);
    index = miniFat_[index];
  }
  // Drops the unused rest of the last piece: a stream of 100 bytes takes two pieces, 128 bytes,
  // and is cut to 100.
  result.resize(static_cast<size_t>(size));
  return result;
}

std::vector<std::string> TCompoundFile::StreamNames() const {
  std::vector<std::string> names;
  // Type 2 marks a stream; the root and other entries are passed over. Names come without their
  // place in the tree, so the same name can appear twice.
  for (const Entry& entry : entries_)
    if (entry.type == 2) names.push_back(entry.name);
  return names;
}

std::optional<std::string> TCompoundFile::ReadStream(const std::string& name) const {
  for (const Entry& entry : entries_) {
    // The search runs over the directory in stored order, and the first stream of that name wins.
    if (entry.type != 2 || entry.name != name) continue;
    // An empty stream need not have a valid start, so it is answered before any chain is followed.
    // The result is an empty string, while nullopt means that no stream has the name.
    if (entry.size == 0 || entry.start == kNoStream) return std::string();
    if (entry.size > bytes_.size()) refuse("a stream is larger than the file");
    // The header's cutoff decides where a stream lives: if it is 4096, a stream of 4095 bytes is
    // read from the small sectors and one of 4096 from the ordinary ones.
    return entry.size < miniCutoff_ ? readMiniChain(entry.start, entry.size) : readChain(entry.start, entry.size);
  }
  return std::nullopt;
}
