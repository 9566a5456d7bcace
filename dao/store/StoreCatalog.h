#pragma once
// The Jet SQL translator's view of a native database: its tables with their DAO field types and
// its stored query definitions.

#include "dao/sql/JetSql.h"
#include "dao/store/NativeStore.h"

namespace dao::store {

class StoreCatalog final : public jetsql::Catalog {
public:
  explicit StoreCatalog(NativeStore& store) : store_(store) {}
  std::optional<jetsql::TableInfo> FindTable(std::string_view name) const override;
  std::optional<jetsql::QueryInfo> FindQuery(std::string_view name) const override;
  std::optional<jetsql::TableInfo> FindExternalTable(std::string_view database, std::string_view name) const override;

private:
  NativeStore& store_;
};

// The columns of a table definition as the translator names them.
std::vector<jetsql::ColumnInfo> ColumnsOf(const TableDef& table);

}  // namespace dao::store
