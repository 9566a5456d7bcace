#pragma once
// A table of the page layer described as the engine's store keeps a table: fields with their DAO
// types, sizes, attributes, required, default value and display properties (from the catalogue's
// property block of the table), and indexes with their fields and options.
//
// A column the engine cannot hold is left out and named in `skipped`: a column of a type it does
// not serve, and an ACE complex column unless the file describes its kind and `complexColumns`
// is given (then it is a field of DAO's complex type whose value is always Null, with the
// property ComplexColumn saying why). An index over a column left out is left out too, as is the
// hidden index Jet keeps for each relationship.

#include <string>
#include <vector>

#include "dao/jetfile/ComplexColumns.h"
#include "dao/jetfile/PageCatalog.h"
#include "dao/jetfile/TableDefinition.h"
#include "dao/store/Schema.h"

namespace dao::jetfile {

struct TableSchema {
  store::TableDef definition;
  std::vector<int> columns;  // for each field, its position in the TableDefinition's columns
  std::vector<std::string> skipped;
};

TableSchema DescribeTable(const JetPages& pages, const CatalogEntry& entry, const TableDefinition& table,
                          const ComplexColumns* complexColumns);

}  // namespace dao::jetfile
