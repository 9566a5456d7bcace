#include "dao/jetfile/IndexRange.h"

#include <algorithm>

namespace dao::jetfile {

namespace {

using Op = IndexCondition::Op;

bool IsNull(const store::ForeignValue& value) { return std::holds_alternative<std::monostate>(value); }

bool Extends(const std::vector<uint8_t>& key, const std::vector<uint8_t>& prefix) {
  return key.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), key.begin());
}

// Whether lower bound `candidate` admits fewer keys than `current`. A bound stands for all the
// keys starting with its bytes, so one whose bytes extend the other's needs care.
bool TighterLower(const KeyBound& candidate, const KeyBound& current) {
  if (Extends(candidate.key, current.key)) return current.inclusive;
  if (Extends(current.key, candidate.key)) return !candidate.inclusive;
  if (candidate.key == current.key) return !candidate.inclusive && current.inclusive;
  return candidate.key > current.key;
}
bool TighterUpper(const KeyBound& candidate, const KeyBound& current) {
  if (Extends(candidate.key, current.key)) return current.inclusive;
  if (Extends(current.key, candidate.key)) return !candidate.inclusive;
  if (candidate.key == current.key) return !candidate.inclusive && current.inclusive;
  return candidate.key < current.key;
}

void TightenLower(std::optional<KeyBound>& lower, KeyBound bound) {
  if (!lower || TighterLower(bound, *lower)) lower = std::move(bound);
}
void TightenUpper(std::optional<KeyBound>& upper, KeyBound bound) {
  if (!upper || TighterUpper(bound, *upper)) upper = std::move(bound);
}

}  // namespace

std::optional<KeyRange> RangeOf(const KeyDefinition& definition, const std::vector<IndexCondition>& conditions) {
  for (const IndexCondition& condition : conditions)
    if (IsNull(condition.value)) return std::nullopt;
  // The leading columns fixed by equalities.
  std::vector<uint8_t> prefix;
  size_t fixed = 0;
  for (; fixed < definition.columns.size(); ++fixed) {
    auto equal = std::find_if(conditions.begin(), conditions.end(), [&](const IndexCondition& c) {
      return c.op == Op::Equal && c.column == static_cast<int>(fixed);
    });
    if (equal == conditions.end()) break;
    AppendColumnKey(definition.format, definition.columns[fixed], equal->value, prefix);
  }
  KeyRange range;
  if (fixed > 0) {
    range.lower = KeyBound{prefix, true};
    range.upper = KeyBound{prefix, true};
  }
  if (fixed == definition.columns.size()) return range;

  // Comparisons on the next column. Its key bytes grow with the value in an ascending column and
  // shrink in a descending one; Null sorts first (ascending) or last (descending) and meets no
  // comparison, so the side of the range towards it shuts it out.
  const KeyColumn& column = definition.columns[fixed];
  bool compared = false;
  for (const IndexCondition& condition : conditions) {
    if (condition.column != static_cast<int>(fixed) || condition.op == Op::Equal) continue;
    compared = true;
    std::vector<uint8_t> key = prefix;
    AppendColumnKey(definition.format, column, condition.value, key);
    const bool inclusive = condition.op == Op::LessOrEqual || condition.op == Op::GreaterOrEqual;
    const bool above = condition.op == Op::Greater || condition.op == Op::GreaterOrEqual;
    if (above != column.descending) TightenLower(range.lower, {std::move(key), inclusive});
    else TightenUpper(range.upper, {std::move(key), inclusive});
  }
  if (compared) {
    std::vector<uint8_t> nulls = prefix;
    AppendColumnKey(definition.format, column, std::monostate{}, nulls);
    if (column.descending) TightenUpper(range.upper, {std::move(nulls), false});
    else TightenLower(range.lower, {std::move(nulls), false});
  }
  return range;
}

}  // namespace dao::jetfile
