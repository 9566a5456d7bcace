#pragma once
// Literals a condition leaves to be bound (JetSql.h, Literals::Bound). While a condition is
// translated, each bound literal stands in the SQL as a marker holding its index; markers cannot
// be confused with anything else in the SQL, as a NUL byte ends every Jet text that could bring
// one in. Once the condition is written, the markers become numbered placeholders.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/sql/JetSql.h"
#include "dao/sql/SyntaxTree.h"

namespace jetsql {

// The value a literal of this kind and decoded text is bound with, or nullopt when it stays in
// the SQL. A date that does not read is nullopt too (the parser reports it).
std::optional<Variant> BoundLiteralValue(ExprKind kind, std::string_view text);

std::string LiteralMarker(size_t index);

// Replaces the markers in `sql` by ?firstPlaceholder, ?firstPlaceholder + 1, ... in order of first
// appearance, numbers `literals` to match and drops the literals that did not reach the SQL.
std::string PlaceBoundLiterals(const std::string& sql, std::vector<BoundLiteral>& literals, int firstPlaceholder);

}  // namespace jetsql
