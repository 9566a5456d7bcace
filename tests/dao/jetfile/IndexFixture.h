// An Access file read by mdbtools alone, for checking the index reader against it: each user
// table's columns, its indexes as the table definition gives them (root page, columns, order,
// flags) and its rows with their positions and values, plus the file's bytes as a page source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexPage.h"

namespace jetindex_test {

using dao::jetfile::JetFormat;
using dao::jetfile::RowPosition;
using dao::store::ForeignValue;

struct FixtureIndex {
  std::string name;
  uint32_t rootPage = 0;
  int kind = 0;   // 1 primary key, 2 the hidden index of a relationship, 0 other
  int flags = 0;  // mdbtools' MDB_IDX_UNIQUE, MDB_IDX_IGNORENULLS, MDB_IDX_REQUIRED
  std::vector<int> columns;  // positions in the table's columns
  std::vector<bool> descending;
};

struct FixtureRow {
  RowPosition position;
  std::vector<ForeignValue> values;  // in the encoder's forms (IndexKey.h), one per column
};

struct FixtureTable {
  std::string name;
  std::vector<std::string> columnNames;
  std::vector<int> columnTypes;  // Jet's type codes
  std::vector<FixtureIndex> indexes;
  std::vector<FixtureRow> rows;
};

struct FixtureFile {
  std::string name;
  JetFormat format = JetFormat::Jet4;
  dao::jetfile::TextSortOrder sortOrder;  // the file's default, from its header page
  std::vector<uint8_t> bytes;
  std::vector<FixtureTable> tables;

  uint32_t PageCount() const;
  dao::jetfile::PageSource Pages() const;
};

// Reads the file at `path`; fails the running test when mdbtools cannot.
FixtureFile ReadFixture(const std::string& path);

// The index's key definition for the encoder: its columns' types and orders, with the file's sort order.
dao::jetfile::KeyDefinition KeyDefinitionOf(const FixtureFile& file, const FixtureTable& table, const FixtureIndex& index);

}  // namespace jetindex_test
