#pragma once
// Finds the slot of a row id in a keyset without walking it: a binary search of the keyset itself
// while its row ids ascend (a table read in the order of a key that grows with its rows), else of
// a sorted copy of the row ids with their slots, built when first asked. The answer is only a
// candidate: the caller checks that the slot still holds the row id.

#include <cstdint>
#include <optional>
#include <vector>

namespace dao::recordset {

class KeyPositions {
public:
  std::optional<int64_t> SlotOf(const std::vector<int64_t>& keys, int64_t rowid);
  // After a slot of the keyset changed (a row deleted).
  void Forget() { builtFor_ = 0; }

private:
  void build(const std::vector<int64_t>& keys);

  size_t builtFor_ = 0;  // the keyset size the lookup was built for; 0: none
  bool ascending_ = false;
  std::vector<int64_t> rowids_;  // sorted, when the keyset does not ascend
  std::vector<uint32_t> slots_;  // the slot of each of rowids_
};

}  // namespace dao::recordset
