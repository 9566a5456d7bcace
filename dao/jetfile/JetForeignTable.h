#pragma once
// One table of a Jet or ACE file served from its pages, without a copy: a store::ForeignTable.
//
// Scan visits the pages of the table's usage map in order and the rows of each (DataRows.h; a row
// moved to another page is read where it now lies), which is the order mdb-export prints them in. A row's
// identity is its place in the file, page * 256 + row + 1: positive, and stable while the file is
// open (the file is read-only). Values come in the storage forms of ColumnValue.h, for the
// columns the engine serves (Columns()), in the order of their numbers.
//
// Damage met while reading (a page or row that does not fit, a long value's broken chain) raises
// 3343 naming the file, the table and the page.

#include <memory>
#include <vector>

#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/TableDefinition.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

class JetForeignTable : public store::ForeignTable {
public:
  // Reads the table's usage map (3343 naming the table when it is damaged). `pages` must outlive
  // the table and its cursors.
  JetForeignTable(const JetPages& pages, TableDefinition definition);
  // The same, serving only `columns` (positions in the definition's columns, in the order given).
  JetForeignTable(const JetPages& pages, TableDefinition definition, std::vector<int> columns);

  const TableDefinition& Definition() const { return definition_; }
  // The served columns as positions in Definition().columns; Value(i) is the value of Columns()[i].
  const std::vector<int>& Columns() const { return columns_; }

  int64_t EstimatedRows() override;
  std::unique_ptr<store::ForeignCursor> Scan() override;
  // The cursor comes on the row; its first Next() stays there (true), the next ends it.
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

private:
  class Cursor;

  const JetPages& pages_;
  TableDefinition definition_;
  std::vector<int> columns_;
  std::vector<uint32_t> dataPages_;  // the usage map's pages, in increasing order
};

}  // namespace dao::jetfile
