// A Jet 4 file with one large table, made from a copy of a small test file by appending data
// pages to one of its tables: mdbtools' library cannot add pages to a file, and no test file is
// large.
#pragma once

#include <cstdint>
#include <string>

namespace jetfiletest {

// The table that grows, its records before, and the one beside it that stays small.
inline constexpr const char* kLargeTable = "Table3";
inline constexpr int kLargeTableOriginalRows = 4;
inline constexpr const char* kSmallTable = "Table2";
inline constexpr const char* kLargeJetFileSource = "jackcess-indexTestV2000.mdb";

// Record `n` (from 0) of those appended: `id` and `data`.
int32_t LargeTableId(int n);
std::string LargeTableText(int n);

// Writes to `path` a copy of jackcess-indexTestV2000.mdb whose Table3 holds `rows` more records
// after its own four, on appended data pages: even records keep their text as Jet 4's compressed
// Unicode, odd ones as plain UCS-2. Nothing else of the file changes but the table's page map, its
// row count, and its two indexes over `id` (the primary key and another), each rebuilt over every
// record on appended index pages, its root in the definition and its usage map naming its pages
// (the file-wide page map on page 1 is left as it was: readers of a table follow the table's own
// map, and of an index its root).
void WriteLargeJetFile(const std::string& path, int rows);

}  // namespace jetfiletest
