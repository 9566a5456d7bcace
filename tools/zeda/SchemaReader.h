#pragma once
// What the schema listing shows of a database, read through DAO's collections (TableDefs with
// their Fields and Indexes, QueryDefs).

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Variant.h"

namespace zedatool {

struct FieldInfo {
  std::string name;
  int type = 0;  // DAO type code
  int size = 0;
  bool required = false;
  std::string defaultValue;  // the Jet expression text; empty: none
  bool autoIncrement = false;
};

struct IndexInfo {
  std::string name;
  std::vector<std::string> fields;
  bool primary = false;
  bool unique = false;
};

struct TableInfo {
  std::string name;
  bool system = false;
  std::vector<FieldInfo> fields;
  std::vector<IndexInfo> indexes;
};

struct QueryInfo {
  std::string name;
  std::string sql;
};

// Names and system flags only, in DAO's order.
std::vector<TableInfo> ReadTableNames(const Variant& database);
// Every table with fields and indexes; `only` keeps the one table of that name (case-free).
std::vector<TableInfo> ReadTables(const Variant& database, const std::optional<std::string>& only = {});
std::vector<QueryInfo> ReadQueries(const Variant& database, const std::optional<std::string>& only = {});

// True when `name` is a table or a stored query of the database (case-free).
bool IsTableOrQuery(const Variant& database, const std::string& name);

}  // namespace zedatool
