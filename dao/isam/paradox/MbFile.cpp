#include "dao/isam/paradox/MbFile.h"

#include "dao/isam/IsamErrors.h"

namespace dao::isam::paradox {

namespace {

constexpr size_t kPointer = 10;
constexpr size_t kBlock = 4096;
constexpr size_t kSingleHeader = 9;
constexpr size_t kSlotTable = 12, kSlot = 5, kSlots = 64;
constexpr size_t kGraphicHeader = 8;
constexpr uint8_t kSingleValue = 2, kSmallValues = 3;

uint32_t le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<std::vector<uint8_t>> MbFile::Read(std::span<const uint8_t> field, bool graphic) const {
  if (field.size() < kPointer) return std::nullopt;
  const size_t leader = field.size() - kPointer;
  const uint32_t place = le32(&field[leader]);
  const size_t size = le32(&field[leader + 4]);
  if (size == 0) return std::nullopt;
  std::vector<uint8_t> value;
  if (size <= leader && !graphic) {
    value.assign(field.begin(), field.begin() + static_cast<std::ptrdiff_t>(size));
    return value;
  }
  const size_t offset = place & 0xFFFFFF00u, slot = place & 0xFFu;
  if (offset == 0) return std::nullopt;
  if (bytes_.empty()) FailFileNotFound(fileName_);
  const std::string where = "at offset " + std::to_string(offset);
  if (offset % kBlock != 0 || offset + kBlock > bytes_.size()) FailNotExpectedFormat(fileName_, "has no block " + where);
  const uint8_t* block = bytes_.data() + offset;
  size_t start = 0;
  if (block[0] == kSingleValue) {
    if (slot != 0xFF || le32(block + 3) != size) FailNotExpectedFormat(fileName_, "does not hold the value its table names " + where);
    start = offset + kSingleHeader;
  } else if (block[0] == kSmallValues) {
    if (slot >= kSlots) FailNotExpectedFormat(fileName_, "has no slot " + std::to_string(slot) + " " + where);
    const uint8_t* entry = block + kSlotTable + slot * kSlot;
    if (entry[0] == 0 || entry[1] == 0 || (entry[1] - 1u) * 16u + entry[4] != size ||
        entry[0] * 16u + size > kBlock)
      FailNotExpectedFormat(fileName_, "does not hold the value its table names " + where);
    start = offset + entry[0] * 16u;
  } else {
    FailNotExpectedFormat(fileName_, "has a block of type " + std::to_string(block[0]) + " where a value is named " + where);
  }
  if (start + size > bytes_.size()) FailNotExpectedFormat(fileName_, "ends inside the value " + where);
  size_t skip = graphic ? kGraphicHeader : 0;
  if (size < skip) FailNotExpectedFormat(fileName_, "holds a picture without its header " + where);
  value.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(start + skip), bytes_.begin() + static_cast<std::ptrdiff_t>(start + size));
  return value;
}

}  // namespace dao::isam::paradox
