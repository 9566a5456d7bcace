#pragma once
// A data source's tables as the engine describes them: names from SQLTables, fields from
// SQLColumns (and auto-increment from the driver's description of an empty result), indexes from
// SQLStatistics with the primary key from SQLPrimaryKeys.

#include <optional>
#include <string>
#include <vector>

#include "dao/odbc/OdbcHandles.h"
#include "dao/store/Schema.h"

namespace dao::odbc {

struct Dialect;

// The names of the source's tables and views, in the driver's order.
std::vector<std::string> TableNames(const Connection& connection);
// The definition of table `name`; nullopt when the source has no such table.
std::optional<store::TableDef> ReadTable(const Connection& connection, const Dialect& dialect, const std::string& name);
// The fields of the primary key, else of the first unique index that requires its values; empty
// when the table has neither.
std::vector<std::string> KeyFields(const store::TableDef& table);

}  // namespace dao::odbc
