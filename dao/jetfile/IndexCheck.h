#pragma once
// A check that a table's indexes agree with its rows: each index of the table, walked from its
// root, names every live row once (but the rows an IgnoreNulls index leaves out: those whose key
// columns are all Null), in the index's order, each with the key the encoder (IndexKey.h) makes
// from the row's values. A writer's tests run it after each change; a file Access wrote passes.
//
// An index whose keys the encoder cannot make, or over a column the table does not serve, is not
// checked and is named in `notChecked` with the reason. Damage of an index page is a problem of
// that index, not an exception.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/JetForeignTable.h"

namespace dao::jetfile {

struct IndexCheckResult {
  int indexesChecked = 0;
  int64_t entriesChecked = 0;
  std::vector<std::string> problems;    // "index N: what is wrong", empty when the indexes agree
  std::vector<std::string> notChecked;  // "index N: why"
  bool Passed() const { return problems.empty(); }
};

// Checks every real index of `table` (served by `pages`, which must be the pages the table reads).
IndexCheckResult CheckIndexes(const JetPages& pages, JetForeignTable& table);

}  // namespace dao::jetfile
