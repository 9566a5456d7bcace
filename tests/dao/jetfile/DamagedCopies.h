// Copies of the test files with one kind of damage, each placed by the file's own structures (the
// catalogue's definition page of a table, the layout's offsets, the pages of long values), for the
// tests of how damaged files are refused.
#pragma once

#include <cstdint>
#include <string>

namespace jetfiletest {

// The bytes of a test file whose table `table` announces `count` indexes in its definition.
std::string WithIndexCount(const std::string& fixture, const std::string& table, uint32_t count);
// The number of indexes the table's definition announces.
uint32_t IndexCount(const std::string& fixture, const std::string& table);

// The bytes of a test file whose table `table` gives its column `column` the type `type` (an
// mdbtools type code) in its definition. The definition must lie on one page.
std::string WithColumnType(const std::string& fixture, const std::string& table, const std::string& column, int type);

// `bytes` (a Jet 3 file) with the name `from` in its catalogue's rows changed to `to`, of the
// same length. The rows are those of the data pages of the catalogue (the table whose definition
// is on page 2).
void RenameInCatalogue(std::string& bytes, const std::string& from, const std::string& to);

// The bytes of a test file in which every link of every chain of long-value pages names its own
// row, so that a reader following the links never reaches the end. Counts the links changed.
std::string WithLoopingLongValues(const std::string& fixture, int* linksChanged);

}  // namespace jetfiletest
