#pragma once
// The layout of a .dbf file as its header describes it: the version byte, the record count and
// size, the code page and the columns with their places in a record. Every length and count is
// checked against the file's size before anything is read by it.
//
// Header: byte 0 the version, 1-3 the date of the last change (YY MM DD, years from 1900), 4-7
// the record count, 8-9 the header size, 10-11 the record size, 29 the language driver; from 32
// on one 32-byte descriptor per column (name in 11 bytes, type letter, length at 16, decimals at
// 17), ended by 0x0D. A record is a deletion mark (' ', or '*' for a deleted record) and the
// columns' bytes, all text except in the FoxPro types.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dao::isam::dbase {

// How a column's memo reference and its binary types are stored, from the version byte.
enum class DbfFlavour {
  DBase3,     // 0x03, 0x83: memos in a .dbt of 512-byte blocks ended by 0x1A
  DBase4,     // 0x04, 0x8B and the SQL-table bytes: memos with an 8-byte block header
  FoxPro,     // 0xF5, 0x30-0x32 (Visual FoxPro): memos in a .fpt, binary numeric types
};

struct DbfColumn {
  std::string name;  // as UTF-8
  char type = 'C';   // the dBASE type letter
  int offset = 0;    // within a record (the deletion mark is byte 0)
  int length = 0;
  int decimals = 0;
  bool hidden = false;  // Visual FoxPro's _NullFlags column, never shown
};

struct DbfLayout {
  uint8_t version = 0;
  DbfFlavour flavour = DbfFlavour::DBase3;
  uint32_t recordCount = 0;
  uint32_t headerSize = 0;
  uint32_t recordSize = 0;
  uint8_t languageDriver = 0;
  std::vector<DbfColumn> columns;
};

// The layout of a file whose bytes are `file`; raises DaoFailure 3274 naming `fileName` and what
// is wrong when the header is damaged, names an unknown type or promises more records than the
// file holds.
DbfLayout ReadDbfLayout(std::span<const uint8_t> file, const std::string& fileName);

// Writes the record count and today's date into a header (the first 8 bytes of `header`).
void StampDbfHeader(std::span<uint8_t> header, uint32_t recordCount);

}  // namespace dao::isam::dbase
