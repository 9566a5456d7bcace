/*
 * Answers the translator's name lookups by asking the store afresh on each call and reshaping what
 * it finds; a miss becomes nullopt, not an error.
 */
#include "dao/store/StoreCatalog.h"

namespace dao::store {

std::vector<jetsql::ColumnInfo> ColumnsOf(const TableDef& table) {
  std::vector<jetsql::ColumnInfo> columns;
  // Columns keep the order of the definition's fields.
  for (const FieldDef& f : table.fields) columns.push_back({f.name, f.type, f.size});
  return columns;
}

std::optional<jetsql::TableInfo> StoreCatalog::FindTable(std::string_view name) const {
  auto table = store_.FindTable(std::string(name));
  if (!table) return std::nullopt;
  // Hands back the definition's own name, not the spelling asked for.
  return jetsql::TableInfo{table->name, ColumnsOf(*table)};
}

std::optional<jetsql::TableInfo> StoreCatalog::FindExternalTable(std::string_view database, std::string_view name) const {
  auto table = store_.ExternalTableDefinition(std::string(database), std::string(name));
  if (!table) return std::nullopt;
  // The result doesn't carry `database`; the caller must remember it.
  return jetsql::TableInfo{table->name, ColumnsOf(*table)};
}

std::optional<jetsql::QueryInfo> StoreCatalog::FindQuery(std::string_view name) const {
  auto query = store_.FindQuery(std::string(name));
  if (!query) return std::nullopt;
  // The SQL text is passed on unparsed.
  return jetsql::QueryInfo{query->name, query->sql};
}

}  // namespace dao::store
