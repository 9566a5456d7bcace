/*
 * Answers which slot of a keyset holds a row id, by binary search. SlotOf rebuilds its lookup when
 * the keyset's size differs from the size it was built for, so a change that keeps the size is
 * noticed only after Forget.
 */
#include "dao/recordset/KeyPositions.h"

#include <algorithm>
#include <numeric>

namespace dao::recordset {

void KeyPositions::build(const std::vector<int64_t>& keys) {
  ascending_ = std::is_sorted(keys.begin(), keys.end());
  rowids_.clear();
  slots_.clear();
  if (!ascending_) {
    // Sorts slot numbers by their keys: 30, 10, 20 gives slots 1, 2, 0 beside row ids 10, 20, 30,
    // so finding 10 answers slot 1.
    std::vector<uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    rowids_.reserve(keys.size());
    for (uint32_t slot : order) rowids_.push_back(keys[slot]);
    slots_ = std::move(order);
  }
  builtFor_ = keys.size();
}

std::optional<int64_t> KeyPositions::SlotOf(const std::vector<int64_t>& keys, int64_t rowid) {
  // Size 0 also stands for "not built", so an empty keyset is answered before that test.
  if (keys.empty()) return std::nullopt;
  if (builtFor_ != keys.size()) build(keys);
  const std::vector<int64_t>& sorted = ascending_ ? keys : rowids_;
  auto found = std::lower_bound(sorted.begin(), sorted.end(), rowid);
  if (found == sorted.end() || *found != rowid) return std::nullopt;
  auto index = found - sorted.begin();
  return ascending_ ? index : static_cast<int64_t>(slots_[static_cast<size_t>(index)]);
}

}  // namespace dao::recordset
