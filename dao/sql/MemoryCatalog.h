#pragma once
// A Catalog held in memory: tables and stored queries added by hand. The engine fills one from
// its system tables; tests, benchmarks and the fuzz harness use it directly.

#include <vector>

#include "dao/sql/JetSql.h"

namespace jetsql {

class MemoryCatalog final : public Catalog {
 public:
  void AddTable(TableInfo table);
  void AddQuery(QueryInfo query);
  void RemoveTable(std::string_view name);
  std::optional<TableInfo> FindTable(std::string_view name) const override;
  std::optional<QueryInfo> FindQuery(std::string_view name) const override;

 private:
  std::vector<TableInfo> tables_;
  std::vector<QueryInfo> queries_;
};

}  // namespace jetsql
