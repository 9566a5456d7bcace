/*
 * Reads and appends memo values in an in-memory image of the memo file, where a value is found by
 * the number of its first block times the block size. One constructor builds an empty image, the
 * other adopts existing bytes and takes the block size from them. Append only ever grows the image
 * and returns the number a record must keep, which Read later takes. Since older blocks are never
 * overwritten, Truncate to a size noted earlier undoes the appends made since.
 */
#include "dao/isam/dbase/DbfMemo.h"

#include <algorithm>

#include "dao/isam/IsamErrors.h"

namespace dao::isam::dbase {

namespace {

constexpr uint32_t kDBase3BlockSize = 512;
constexpr uint32_t kFoxProBlockSize = 64;
constexpr uint8_t kEndOfText = 0x1A;

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint32_t be32(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }
// Little-endian for the dBASE files; the big-endian twin below serves FoxPro, where 512 becomes 00
// 00 02 00.
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void putBe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

}  // namespace

DbfMemo::DbfMemo(DbfFlavour flavour, std::string fileName) : flavour_(flavour), fileName_(std::move(fileName)) {
  blockSize_ = flavour == DbfFlavour::FoxPro ? kFoxProBlockSize : kDBase3BlockSize;
  // FoxPro keeps a 512-byte header whatever its block size; dBASE a header of one block.
  bytes_.assign(512, 0);
  if (flavour == DbfFlavour::FoxPro) {
    bytes_[6] = static_cast<uint8_t>(blockSize_ >> 8);
    bytes_[7] = static_cast<uint8_t>(blockSize_);
  } else if (flavour == DbfFlavour::DBase4) {
    bytes_[20] = static_cast<uint8_t>(blockSize_);
    bytes_[21] = static_cast<uint8_t>(blockSize_ >> 8);
  }
  // The first value goes behind the header: block 512 / 64 = 8 for FoxPro, block 1 for dBASE.
  setNextFreeBlock(static_cast<uint32_t>(bytes_.size() / blockSize_));
}

DbfMemo::DbfMemo(DbfFlavour flavour, std::vector<uint8_t> bytes, std::string fileName)
    : flavour_(flavour), fileName_(std::move(fileName)), bytes_(std::move(bytes)) {
  // The size fields read below, up to byte 21, lie within these 512 bytes.
  if (bytes_.size() < 512) FailNotExpectedFormat(fileName_, "is too short for a memo file header");
  if (flavour_ == DbfFlavour::FoxPro) blockSize_ = (bytes_[6] << 8) | bytes_[7];
  if (flavour_ == DbfFlavour::DBase4) blockSize_ = bytes_[20] | (bytes_[21] << 8);
  // Old FoxPro and dBASE IV writers leave 0 for the default sizes.
  if (blockSize_ == 0) blockSize_ = flavour_ == DbfFlavour::FoxPro ? kFoxProBlockSize : kDBase3BlockSize;
  if (flavour_ != DbfFlavour::FoxPro && blockSize_ < 16)
    FailNotExpectedFormat(fileName_, "gives a block size of " + std::to_string(blockSize_));
}

std::vector<uint8_t> DbfMemo::Read(uint32_t block) const {
  // Computed in 64 bits so that a large block number cannot wrap round to a place inside the file.
  uint64_t start = static_cast<uint64_t>(block) * blockSize_;
  // Block 0 is the header and never holds a value.
  if (block == 0 || start >= bytes_.size())
    FailNotExpectedFormat(fileName_, "has no block " + std::to_string(block));
  const uint8_t* begin = bytes_.data() + start;
  size_t available = bytes_.size() - start;
  if (flavour_ == DbfFlavour::DBase3) {
    // Without an end mark the value runs to the end of the file.
    const uint8_t* end = std::find(begin, begin + available, kEndOfText);
    return {begin, end};
  }
  // The 8 header bytes must be there before the length is read from them; the check also keeps
  // available - 8 below from wrapping.
  if (available < 8) FailNotExpectedFormat(fileName_, "cuts block " + std::to_string(block) + " short");
  uint64_t length = flavour_ == DbfFlavour::FoxPro ? be32(begin + 4) : le32(begin + 4);
  if (flavour_ == DbfFlavour::DBase4) {
    // A dBASE IV block without its marker was written the dBASE III way.
    if (begin[0] != 0xFF || begin[1] != 0xFF) {
      const uint8_t* end = std::find(begin, begin + available, kEndOfText);
      return {begin, end};
    }
    // The dBASE IV length counts its own 8-byte header, so a smaller one would wrap when 8 is
    // taken off.
    if (length < 8) FailNotExpectedFormat(fileName_, "gives block " + std::to_string(block) + " a length below its header");
    length -= 8;
  }
  if (length > available - 8)
    FailNotExpectedFormat(fileName_, "gives block " + std::to_string(block) + " a length past the end of the file");
  return {begin + 8, begin + 8 + length};
}

uint32_t DbfMemo::Append(const std::vector<uint8_t>& value, bool text) {
  // New values go after the last whole block, wherever the header's free pointer says (some
  // writers leave it stale).
  uint64_t end = (bytes_.size() + blockSize_ - 1) / blockSize_ * blockSize_;
  uint32_t block = static_cast<uint32_t>(end / blockSize_);
  bytes_.resize(end);
  uint8_t head[8] = {};
  switch (flavour_) {
    case DbfFlavour::DBase3:
      bytes_.insert(bytes_.end(), value.begin(), value.end());
      bytes_.push_back(kEndOfText);
      bytes_.push_back(kEndOfText);
      break;
    case DbfFlavour::DBase4:
      head[0] = head[1] = 0xFF;
      head[2] = 0x08;
      // The stored length includes the 8 header bytes, which Read takes off again; the FoxPro case
      // stores the value's length alone.
      putLe32(head + 4, static_cast<uint32_t>(value.size() + 8));
      bytes_.insert(bytes_.end(), head, head + 8);
      bytes_.insert(bytes_.end(), value.begin(), value.end());
      break;
    case DbfFlavour::FoxPro:
      putBe32(head, text ? 1 : 0);
      putBe32(head + 4, static_cast<uint32_t>(value.size()));
      bytes_.insert(bytes_.end(), head, head + 8);
      bytes_.insert(bytes_.end(), value.begin(), value.end());
      break;
  }
  // Pads the last block with zeros. In the example, a dBASE IV value of 600 bytes ends at 1536 + 8
  // + 600 = 2144, the image grows to 2560 and the next free block is 5.
  bytes_.resize((bytes_.size() + blockSize_ - 1) / blockSize_ * blockSize_, 0);
  setNextFreeBlock(static_cast<uint32_t>(bytes_.size() / blockSize_));
  return block;
}

void DbfMemo::Truncate(size_t size) {
  bytes_.resize(size);
  // The earlier size may end within a block, as a file's own length can, so the free block is
  // rounded up just as Append does.
  setNextFreeBlock(static_cast<uint32_t>((size + blockSize_ - 1) / blockSize_));
}

void DbfMemo::setNextFreeBlock(uint32_t block) {
  if (flavour_ == DbfFlavour::FoxPro)
    putBe32(bytes_.data(), block);
  else
    putLe32(bytes_.data(), block);
}

}  // namespace dao::isam::dbase
