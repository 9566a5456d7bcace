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

  // While one lives, a check finds what is kept current without asking SQLite when this
  // connection has changed nothing since the last check; Confirmed() then tells, after the
  // holder's own statement has run, whether anything was committed since that check (the file's
  // version that statement found). A recordset's open reads its keyset right after its
  // definitions, and the statement a check costs is a fifth of a small detail's open.
  class DeferredCheck {
  public:
    explicit DeferredCheck(TableCache& cache) : cache_(cache) { ++cache_.deferring_; }
    ~DeferredCheck() { --cache_.deferring_; }
    DeferredCheck(const DeferredCheck&) = delete;
    DeferredCheck& operator=(const DeferredCheck&) = delete;
    bool Confirmed() const { return cache_.connection_.SeenVersion() == cache_.stamp_[kSeenVersion]; }

  private:
    TableCache& cache_;
  };

private:
  using Stamp = std::array<int64_t, 4>;
  // What a stamp holds, in this order.
  static constexpr size_t kOwnChanges = 0, kRollbacks = 1, kForeignVersion = 2, kSeenVersion = 3;
  Stamp stamp();
  void refresh();  // forgets everything kept when the stamp moved

  Connection& connection_;
  Stamp stamp_{-1, -1, -1, -1};
  std::unordered_map<std::string, TableDef> tables_;
  std::any derived_;
  int64_t generation_ = 0;
  int deferring_ = 0;
};

}  // namespace dao::store
