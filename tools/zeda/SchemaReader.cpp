/*
 * Copies table, field, index and query definitions out of DAO collections into plain structs, so
 * callers can use them without further calls to the database objects. All the readers walk a
 * collection through forEachItem and fetch properties by name. A name filter is applied during the
 * walk, and a name that matches nothing gives an empty list, not an error.
 */
#include "tools/zeda/SchemaReader.h"

#include <functional>

#include "components/database/DaoApi.h"
#include "platform/com/Dispatch.h"

namespace zedatool {

namespace {

constexpr int32_t kAutoIncrementField = 16;  // dbAutoIncrField

// DAO collections count from 0. Count is read once before the loop, so `visit` must not add or
// remove items of the same collection.
void forEachItem(const Variant& collection, const std::function<void(const Variant&)>& visit) {
  const int32_t count = com::Get(collection, "Count").AsInteger();
  for (int32_t i = 0; i < count; ++i) visit(com::Get(collection, "Item", {i}));
}

// No filter lets every name through; otherwise the comparison is left to the engine's SameText.
bool wanted(const std::string& name, const std::optional<std::string>& only) {
  return !only || daoapi::SameText(name, *only);
}

FieldInfo readField(const Variant& field) {
  FieldInfo info;
  info.name = com::Get(field, "Name").AsString();
  info.type = com::Get(field, "Type").AsInteger();
  info.size = com::Get(field, "Size").AsInteger();
  info.required = com::Get(field, "Required").AsBoolean();
  info.defaultValue = com::Get(field, "DefaultValue").AsString();
  // Attributes is a set of bits, so the one flag is masked out: 17 & 16 is 16 and counts as set, 1
  // & 16 is 0 and does not.
  info.autoIncrement = (com::Get(field, "Attributes").AsInteger() & kAutoIncrementField) != 0;
  return info;
}

IndexInfo readIndex(const Variant& index) {
  IndexInfo info;
  info.name = com::Get(index, "Name").AsString();
  info.primary = com::Get(index, "Primary").AsBoolean();
  info.unique = com::Get(index, "Unique").AsBoolean();
  // An index has a Fields collection of its own; only the names are kept, in the collection's
  // order.
  forEachItem(com::Get(index, "Fields"), [&](const Variant& field) { info.fields.push_back(com::Get(field, "Name").AsString()); });
  return info;
}

// Leaves fields and indexes empty; ReadTables adds them to the same struct for the tables it
// keeps.
TableInfo readTableName(const Variant& tableDef) {
  TableInfo info;
  info.name = com::Get(tableDef, "Name").AsString();
  // The cast keeps the low 32 bits, so a flag in the top bit tests the same whether the value
  // arrives negative or not: -2147483646 becomes 0x80000002.
  const auto attributes = static_cast<uint32_t>(com::Get(tableDef, "Attributes").AsInt64());
  // One bit of the mask is enough to make a table a system table.
  info.system = (attributes & daoapi::dbSystemObjectMask) != 0;
  return info;
}

}  // namespace

std::vector<TableInfo> ReadTableNames(const Variant& database) {
  std::vector<TableInfo> tables;
  forEachItem(com::Get(database, "TableDefs"), [&](const Variant& tableDef) { tables.push_back(readTableName(tableDef)); });
  return tables;
}

std::vector<TableInfo> ReadTables(const Variant& database, const std::optional<std::string>& only) {
  std::vector<TableInfo> tables;
  forEachItem(com::Get(database, "TableDefs"), [&](const Variant& tableDef) {
    TableInfo info = readTableName(tableDef);
    // Tested before the fields and indexes are read, so a table that isn't wanted costs only its
    // name and attributes.
    if (!wanted(info.name, only)) return;
    forEachItem(com::Get(tableDef, "Fields"), [&](const Variant& field) { info.fields.push_back(readField(field)); });
    forEachItem(com::Get(tableDef, "Indexes"), [&](const Variant& index) { info.indexes.push_back(readIndex(index)); });
    // The move comes last because both inner walks fill `info` by reference.
    tables.push_back(std::move(info));
  });
  return tables;
}

std::vector<QueryInfo> ReadQueries(const Variant& database, const std::optional<std::string>& only) {
  std::vector<QueryInfo> queries;
  forEachItem(com::Get(database, "QueryDefs"), [&](const Variant& queryDef) {
    QueryInfo info{com::Get(queryDef, "Name").AsString(), com::Get(queryDef, "SQL").AsString()};
    if (wanted(info.name, only)) queries.push_back(std::move(info));
  });
  return queries;
}

// Table names are checked first, without reading fields or indexes; the stored queries are read
// only when no table matches.
bool IsTableOrQuery(const Variant& database, const std::string& name) {
  for (const TableInfo& table : ReadTableNames(database))
    if (daoapi::SameText(table.name, name)) return true;
  return !ReadQueries(database, name).empty();
}

}  // namespace zedatool
