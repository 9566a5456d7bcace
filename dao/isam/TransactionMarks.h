#pragma once
// The transaction and savepoint bookkeeping of a foreign table that keeps its changes in memory
// and undoes them there (ForeignTable.h describes the calls): which marks Begin and Savepoint
// set, and which one a rollback goes back to. `Mark` is the table's own note of its state.

#include <algorithm>
#include <optional>
#include <vector>

namespace dao::isam {

template <typename Mark>
class TransactionMarks {
public:
  bool Active() const { return active_; }
  void Begin(const Mark& now) {
    active_ = true;
    begin_ = now;
    savepoints_.clear();
  }
  // After Commit or Rollback.
  void End() {
    active_ = false;
    savepoints_.clear();
  }
  const Mark& AtBegin() const { return begin_; }

  void Savepoint(int level, const Mark& now) {
    if (level < 0) return;
    savepoints_.resize(static_cast<size_t>(level) + 1);
    savepoints_[static_cast<size_t>(level)] = now;
  }
  void Release(int level) { savepoints_.resize(std::min(savepoints_.size(), static_cast<size_t>(std::max(level, 0)))); }

  // The state RollbackTo(level) goes back to, forgetting the savepoints above it; nothing when the
  // table has not changed since. Level -1 is the state at Begin. A savepoint this table was not
  // marked at saw no change of it before the next one that was: its state is that of the lowest
  // marked savepoint above it, or the present one.
  std::optional<Mark> RollbackTo(int level) {
    if (level < 0) {
      savepoints_.clear();
      return begin_;
    }
    for (size_t at = static_cast<size_t>(level); at < savepoints_.size(); ++at) {
      if (!savepoints_[at]) continue;
      Mark target = *savepoints_[at];
      savepoints_.resize(static_cast<size_t>(level) + 1);
      savepoints_[static_cast<size_t>(level)] = target;
      return target;
    }
    return std::nullopt;
  }

private:
  bool active_ = false;
  Mark begin_{};
  std::vector<std::optional<Mark>> savepoints_;
};

}  // namespace dao::isam
