/*
 * Turns the raw header bytes of a .dbf file into a checked DbfLayout, and stamps a new date and
 * record count into such a header. ReadDbfLayout takes the fixed prefix first, then walks the
 * descriptors, handing each to readColumn with the running offset of its bytes in a record. Once
 * all columns are known, the sum of their lengths is compared with the stated record size, and the
 * records with the file's size. A failed check raises an error naming the file, so callers may
 * index records by the layout without further checks.
 */
#include "dao/isam/dbase/DbfLayout.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <set>

#include "dao/isam/IsamErrors.h"

namespace dao::isam::dbase {

namespace {

constexpr size_t kPrefixSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr uint8_t kDescriptorEnd = 0x0D;
constexpr size_t kMaxColumns = 255;

uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// The top byte is widened to unsigned before the shift, since a byte of 0x80 or more would
// otherwise be shifted into the sign bit of an int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

struct VersionInfo {
  uint8_t version;
  DbfFlavour flavour;
};

// The version bytes of the dBASE III, IV and 5 files and of the FoxPro files met beside them.
constexpr VersionInfo kVersions[] = {
    {0x02, DbfFlavour::DBase3}, {0x03, DbfFlavour::DBase3}, {0x83, DbfFlavour::DBase3},
    {0x04, DbfFlavour::DBase4}, {0x05, DbfFlavour::DBase4}, {0x43, DbfFlavour::DBase4},
    {0x63, DbfFlavour::DBase4}, {0x7B, DbfFlavour::DBase4}, {0x8B, DbfFlavour::DBase4},
    {0x8E, DbfFlavour::DBase4}, {0xCB, DbfFlavour::DBase4}, {0xF5, DbfFlavour::FoxPro},
    {0xFB, DbfFlavour::FoxPro}, {0x30, DbfFlavour::FoxPro}, {0x31, DbfFlavour::FoxPro},
    {0x32, DbfFlavour::FoxPro},
};

// The lengths a column of each type may have; 0 as the upper bound means any up to 254.
struct TypeRule {
  char type;
  int minLength;
  int maxLength;
};
constexpr TypeRule kTypeRules[] = {
    {'C', 1, 254}, {'N', 1, 20}, {'F', 1, 20}, {'L', 1, 1}, {'D', 8, 8}, {'M', 4, 10},
    {'B', 4, 10},  {'G', 4, 10}, {'P', 4, 10}, {'I', 4, 4}, {'Y', 8, 8}, {'T', 8, 8},
    {'0', 1, 254},
};

// Gives a pointer into the static table, or null for a letter it lacks, which readColumn reports
// as an unknown type.
const TypeRule* ruleOf(char type) {
  for (const TypeRule& rule : kTypeRules)
    if (rule.type == type) return &rule;
  return nullptr;
}

std::string columnName(const uint8_t* descriptor) {
  std::string name(reinterpret_cast<const char*>(descriptor), 11);
  // A name filling all 11 bytes has no NUL: find then returns npos, and min keeps the whole
  // length.
  name.resize(std::min(name.find('\0'), name.size()));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

bool isPrintableName(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    // Admits 33 to 126 only, so a name holds no blanks and is plain ASCII, which is valid UTF-8
    // without conversion.
    return u > 32 && u < 127;
  });
}

DbfColumn readColumn(const uint8_t* descriptor, DbfFlavour flavour, int offset, const std::string& fileName) {
  DbfColumn column;
  column.name = columnName(descriptor);
  column.type = static_cast<char>(descriptor[11]);
  column.length = descriptor[16];
  column.decimals = descriptor[17];
  column.offset = offset;
  // FoxPro's character columns longer than 255 bytes keep the high byte of the length in the
  // decimals byte.
  if (column.type == 'C' && flavour == DbfFlavour::FoxPro) {
    // A length byte of 44 with a decimals byte of 1 gives 44 + 256 = 300 characters.
    column.length += column.decimals * 256;
    column.decimals = 0;
  }
  if (!isPrintableName(column.name)) FailNotExpectedFormat(fileName, "has a column without a valid name");
  const TypeRule* rule = ruleOf(column.type);
  if (!rule) FailNotExpectedFormat(fileName, "has column " + column.name + " of unknown type '" + std::string(1, column.type) + "'");
  int maxLength = (column.type == 'C' && flavour == DbfFlavour::FoxPro) ? 65535 : rule->maxLength;
  if (column.length < rule->minLength || column.length > maxLength)
    FailNotExpectedFormat(fileName, "gives column " + column.name + " a length of " + std::to_string(column.length));
  if ((column.type == 'N' || column.type == 'F') && column.decimals >= column.length && column.decimals > 0)
    FailNotExpectedFormat(fileName, "gives column " + column.name + " more decimals than digits");
  // A hidden column stays in the layout because its bytes count towards the offsets and the record
  // size.
  column.hidden = column.type == '0';
  return column;
}

}  // namespace

DbfLayout ReadDbfLayout(std::span<const uint8_t> file, const std::string& fileName) {
  // The least a file can hold is the 32-byte prefix and the byte ending the descriptors; this also
  // covers the fixed reads up to byte 29.
  if (file.size() < kPrefixSize + 1) FailNotExpectedFormat(fileName, "is too short for a dBASE header");
  DbfLayout layout;
  layout.version = file[0];
  auto known = std::find_if(std::begin(kVersions), std::end(kVersions),
                            [&](const VersionInfo& v) { return v.version == layout.version; });
  if (known == std::end(kVersions)) FailNotExpectedFormat(fileName, "has no dBASE version byte");
  layout.flavour = known->flavour;
  layout.recordCount = le32(&file[4]);
  layout.headerSize = le16(&file[8]);
  layout.recordSize = le16(&file[10]);
  layout.languageDriver = file[29];
  // Bounding the header by the file's size keeps the descriptor reads below inside the file.
  if (layout.headerSize < kPrefixSize + 1 || layout.headerSize > file.size())
    FailNotExpectedFormat(fileName, "gives a header size of " + std::to_string(layout.headerSize));

  // A 'B' column is a double in Visual FoxPro files (version 0x30 and up), a binary memo elsewhere.
  std::set<std::string> names;
  // Byte 0 of a record is the deletion mark, so the first column starts at 1.
  int offset = 1;
  size_t at = kPrefixSize;
  // The walk ends at the 0x0D mark or at the header's end, whichever comes first; header bytes
  // after the mark are ignored.
  while (at < layout.headerSize && file[at] != kDescriptorEnd) {
    if (at + kDescriptorSize > layout.headerSize) FailNotExpectedFormat(fileName, "has a column descriptor cut short");
    if (layout.columns.size() == kMaxColumns) FailNotExpectedFormat(fileName, "has more than 255 columns");
    DbfColumn column = readColumn(&file[at], layout.flavour, offset, fileName);
    if (column.type == 'B' && layout.flavour == DbfFlavour::FoxPro && column.length != 8 && layout.version >= 0x30)
      FailNotExpectedFormat(fileName, "gives double column " + column.name + " a length other than 8");
    std::string key = column.name;
    // Names are compared in upper case, so "Name" and "NAME" count as the same column; the column
    // itself keeps its spelling.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    if (!names.insert(key).second) FailNotExpectedFormat(fileName, "names column " + column.name + " twice");
    offset += column.length;
    layout.columns.push_back(std::move(column));
    at += kDescriptorSize;
  }
  if (layout.columns.empty()) FailNotExpectedFormat(fileName, "has no columns");
  // Columns of 10 and 5 bytes need a record size of 1 + 10 + 5 = 16. Equality also rules out a
  // record size of 0, by which the message below would divide.
  if (static_cast<uint32_t>(offset) != layout.recordSize)
    FailNotExpectedFormat(fileName, "gives a record size of " + std::to_string(layout.recordSize) + " for columns of " +
                              std::to_string(offset) + " bytes");
  // The product is taken in 64 bits, as a 32-bit one could wrap and pass the check. With a header
  // of 97 bytes and 3 records of 16, 145 bytes are needed; a file of 130 ends inside record (130 -
  // 97) / 16 + 1 = 3. Bytes beyond the needed ones are allowed.
  uint64_t needed = layout.headerSize + static_cast<uint64_t>(layout.recordCount) * layout.recordSize;
  if (needed > file.size())
    FailNotExpectedFormat(fileName, "promises " + std::to_string(layout.recordCount) + " records but ends inside record " +
                              std::to_string((file.size() - layout.headerSize) / layout.recordSize + 1));
  return layout;
}

void StampDbfHeader(std::span<uint8_t> header, uint32_t recordCount) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year already counts from 1900, so 2024 is stored as 124; tm_mon counts from 0, hence the 1
  // added below.
  header[1] = static_cast<uint8_t>(local.tm_year % 256);
  header[2] = static_cast<uint8_t>(local.tm_mon + 1);
  header[3] = static_cast<uint8_t>(local.tm_mday);
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<uint8_t>(recordCount >> (8 * i));
}

}  // namespace dao::isam::dbase
