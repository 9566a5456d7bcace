#pragma once
// The table definitions this connection has read, kept while nothing can have changed them:
// opening a recordset asks for its table's definition each time, and reading it costs a dozen
// statements. Every definition is forgotten when this connection changes any row (the system
// tables hold the definitions), commits or rolls changes back, and when another connection commits.

#include <any>
#include <array>
#include <string>
#include <unordered_map>

#include "dao/store/Schema.h"
#include "dao/store/Sqlite.h"

namespace dao::store {

class TableCache {
public:
  explicit TableCache(Connection& connection) : connection_(connection) {}

  // The definition kept under this name (without regard to case), or nullptr.
  const TableDef* Find(const std::string& name);
  void Keep(const TableDef& table);

  // Moves each time what is kept is forgotten: something derived while it stayed put may be kept.
  int64_t Generation() {
    refresh();
    return generation_;
  }
  // What a layer above derives from the definitions and the stored queries (the recordsets keep
  // the sources they opened), of one type T throughout; forgotten whenever the definitions are.
  template <typename T>
  T& Derived() {
    refresh();
    if (!derived_.has_value()) derived_.emplace<T>();
    return std::any_cast<T&>(derived_);
  }

private:
  using Stamp = std::array<int64_t, 4>;
  Stamp stamp();
  void refresh();  // forgets everything kept when the stamp moved

  Connection& connection_;
  Stamp stamp_{-1, -1, -1, -1};
  std::unordered_map<std::string, TableDef> tables_;
  std::any derived_;
  int64_t generation_ = 0;
};

}  // namespace dao::store
