#pragma once
// A Paradox table's .db file written anew by pxlib from its records' bytes: the same fields, code
// page, file version, block size and autoincrement counter as the file it replaces.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dao::isam::paradox {

// What a table's header holds that its new file must keep, and its fields as pxlib describes them.
struct ParadoxLayout {
  struct Field {
    std::string rawName;  // in the table's code page
    char type = 0;
    int length = 0;
    int decimals = 0;
  };
  std::vector<Field> fields;
  int recordSize = 0;
  int codePage = 0;
  int fileVersion = 0;
  int blockKilobytes = 0;
  long autoIncrement = 0;
  int keyFields = 0;
};

// The bytes of an unkeyed table with these records (each `layout.recordSize` bytes), in order.
// `path` names the table in errors: 3027 when pxlib would give the file another version or block
// size than `layout`'s, 3043 with pxlib's words when pxlib fails, 3026 when the scratch file
// cannot be written.
std::vector<uint8_t> WriteParadoxFile(const ParadoxLayout& layout, const std::vector<std::span<const char>>& records,
                                      const std::string& path);

}  // namespace dao::isam::paradox
