#pragma once
// Jet SQL text to syntax tree. Every failure is an EOleException with DAO's number for the clause
// it happened in (3075 inside an expression, 3131 FROM, 3134 INSERT INTO, 3141 SELECT, 3144
// UPDATE, 3129 unknown statement, 3142 text after the end, 3290-3295 DDL, 3139 PARAMETERS,
// 3138 ORDER BY). Any input ends in a tree or such an error: texts over kMaxTextLength and
// nesting deeper than kMaxDepth or trees higher than kMaxHeight fail with 3360 "Query is too complex." before recursion gets
// anywhere near the stack's end.

#include <string_view>
#include <vector>

#include "dao/sql/SyntaxTree.h"

namespace jetsql {

inline constexpr size_t kMaxTextLength = 1 << 20;
inline constexpr int kMaxDepth = 64;    // nested parentheses, subqueries, joins, prefix operators
inline constexpr int kMaxHeight = 256;  // height of an expression tree (long operator chains)

Statement ParseStatement(std::string_view text);
// A condition on its own, as Filter and the find members take it (no WHERE).
Expr ParseCondition(std::string_view text);
// A sort list on its own, as Recordset.Sort takes it (no ORDER BY).
std::vector<OrderItem> ParseOrderBy(std::string_view text);

}  // namespace jetsql
