#pragma once
// The key range of an index that holds the rows meeting conditions on its columns, so that a
// seek or a ranged walk (IndexWalk) descends to the first such row instead of scanning.
//
// Equalities on the leading columns of the index (its first, second, ... column, without a gap)
// narrow to the keys starting with those values; comparisons on the column after them narrow
// further to an interval of it. Conditions on any other column do not narrow the range: the
// rows of the range still have to be checked against them. A text column compares as the key
// does, in its sort order (General ignores case), so a caller that compares texts otherwise
// checks them too.

#include <optional>
#include <vector>

#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexWalk.h"

namespace dao::jetfile {

// A condition on one column of an index: `column` is a position in the index's columns.
using IndexCondition = store::ForeignCondition;

// The range of keys that holds every row meeting all `conditions`, or nullopt when no row can
// (a comparison with Null). Raises UnencodableValue for a value the column cannot encode.
std::optional<KeyRange> RangeOf(const KeyDefinition& definition, const std::vector<IndexCondition>& conditions);

}  // namespace dao::jetfile
