#pragma once
// The .mb file beside a Paradox table: the memos, BLOBs and pictures that do not fit in their
// records. Read by this engine rather than by pxlib: Debian 12's pxlib (0.6.8) overruns its stack
// whenever it opens a memo file (it reads a block header into a smaller one), a fault its later
// releases fix.
//
// A record's field ends in a 10-byte pointer: the value's offset in the .mb (its 4 KB block; the
// low byte the value's slot in a block of small values, 0xFF for a block of its own), its length
// and a modification count. The field's first bytes (its leader) hold the start of the value, the
// whole value when it fits. Blocks: type 0 the header, 2 a single value (its length at byte 3, the
// value from byte 9), 3 up to 64 small values (a table of 5-byte slots from byte 12: offset and
// length in 16-byte units, modification count, bytes in the last unit), 4 free.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dao::isam::paradox {

class MbFile {
public:
  // `bytes` empty when the table has no .mb; `fileName` is the file's name, shown in errors.
  MbFile(std::vector<uint8_t> bytes, std::string fileName) : bytes_(std::move(bytes)), fileName_(std::move(fileName)) {}

  // The value of a memo, BLOB or graphic field (a graphic's value without its 8-byte header);
  // nothing for an empty one. Raises DaoFailure 3024 naming the .mb when the value is kept there
  // and the table has none, 3274 naming it when the pointer leads outside it or to a block that
  // does not hold the value.
  std::optional<std::vector<uint8_t>> Read(std::span<const uint8_t> field, bool graphic) const;

private:
  std::vector<uint8_t> bytes_;
  std::string fileName_;
};

}  // namespace dao::isam::paradox
