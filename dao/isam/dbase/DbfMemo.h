#pragma once
// The memo file beside a .dbf (.dbt for dBASE, .fpt for FoxPro): the texts and binary values of
// its memo columns, kept in blocks that the records name by number. Held in memory; changes add
// blocks at the end (as dBASE does: a changed memo gets new blocks, the old ones stay unused), so
// cutting the file back to an earlier size undoes them.
//
//   dBASE III .dbt: 512-byte blocks; block 0 holds the next free block (4 bytes, little-endian);
//                   a value runs to its first 0x1A.
//   dBASE IV .dbt:  block size at byte 20 (2 bytes); a value's block starts FF FF 08 00 and its
//                   length including these 8 bytes (4 bytes, little-endian).
//   FoxPro .fpt:    next free block (4 bytes) and block size at byte 6 (2 bytes), big-endian; a
//                   value's block starts with its kind (1 text, 0 picture) and its length.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/isam/dbase/DbfLayout.h"

namespace dao::isam::dbase {

class DbfMemo {
public:
  // An empty memo file of the flavour (for a table that has none yet).
  explicit DbfMemo(DbfFlavour flavour, std::string fileName);
  // The memo file with these bytes; raises 3274 naming the file when its header is damaged.
  DbfMemo(DbfFlavour flavour, std::vector<uint8_t> bytes, std::string fileName);

  // The bytes of the value in block `block`; raises 3274 when the block lies outside the file or
  // its length runs past the end.
  std::vector<uint8_t> Read(uint32_t block) const;
  // Adds a value at the end and returns its first block.
  uint32_t Append(const std::vector<uint8_t>& value, bool text);

  const std::vector<uint8_t>& Bytes() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }
  // Cuts the file back to an earlier size, undoing the values appended since.
  void Truncate(size_t size);

private:
  void setNextFreeBlock(uint32_t block);

  DbfFlavour flavour_;
  std::string fileName_;
  std::vector<uint8_t> bytes_;
  uint32_t blockSize_ = 512;
};

}  // namespace dao::isam::dbase
