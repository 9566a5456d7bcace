/*
 * Keeps tables and queries in two vectors searched from front to back without regard to case, so
 * of two equal names the one added first is found.
 */
#include "dao/sql/MemoryCatalog.h"

#include "dao/sql/TextCollation.h"

namespace jetsql {

void MemoryCatalog::AddTable(TableInfo table) { tables_.push_back(std::move(table)); }
void MemoryCatalog::AddQuery(QueryInfo query) { queries_.push_back(std::move(query)); }

// Removes every table of that name, duplicates included; an unknown name changes nothing.
void MemoryCatalog::RemoveTable(std::string_view name) {
  std::erase_if(tables_, [&](const TableInfo& table) { return NamesEqual(table.name, name); });
}

std::optional<TableInfo> MemoryCatalog::FindTable(std::string_view name) const {
  for (const auto& table : tables_) {
    if (NamesEqual(table.name, name)) return table;
  }
  return std::nullopt;
}

std::optional<QueryInfo> MemoryCatalog::FindQuery(std::string_view name) const {
  for (const auto& query : queries_) {
    if (NamesEqual(query.name, name)) return query;
  }
  return std::nullopt;
}

}  // namespace jetsql
