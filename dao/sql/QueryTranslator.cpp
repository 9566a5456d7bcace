// SELECT (with joins, stored queries and subqueries as sources, UNION, TOP) and TRANSFORM.

#include <algorithm>
#include <cstdio>
#include <functional>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/FunctionTable.h"
#include "dao/sql/Parser.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"
#include "platform/rtl/DateTime.h"

namespace jetsql {
namespace {

// How many stored queries may be open inside one another; the 17th fails.
constexpr size_t kMaxQueryNesting = 16;

// Takes a zero-based index: 0 gives __c1. Such a name does not depend on the user's names, so two
// columns cannot clash.
std::string PositionalName(size_t i) { return "__c" + std::to_string(i + 1); }

std::string Collated(const Typed& t) {
  return t.kind == Kind::Text || t.kind == Kind::Unknown ? t.sql + kCollateText : t.sql;
}

// The name Jet gives a select item without alias: a field's name, "SumOfPrice" for an aggregate
// of a field, "Expr1000", "Expr1001", ... for the rest.
std::string DefaultName(const Expr& e, int& counter) {
  // The qualifier is left out: Orders.Price is named Price.
  if (e.kind == ExprKind::Name) return e.parts.back();
  if (e.kind == ExprKind::Call && e.args.size() == 1 && e.args[0].kind == ExprKind::Name) {
    const FunctionSpec* spec = FindFunction(e.text);
    if (spec != nullptr && spec->aggregate) return std::string(spec->jetName) + "Of" + e.args[0].parts.back();
  }
  // The counter moves only when such a name is given, so the numbers have no gaps.
  return "Expr" + std::to_string(counter++);
}

}  // namespace

// Adds up the text of each query as it is built. A nested query is counted again in the one around
// it, so the limit of 8 MiB bounds the total work and not just the final length.
void Translator::Grow(size_t added) {
  constexpr size_t kMaxOutput = 8 << 20;
  written_ += added;
  if (written_ > kMaxOutput) ThrowDaoError(kTooComplex);
}

SelectResult Translator::Select(const SelectStatement& s, const Scope* outer, bool positionalNames) {
  if (s.cores.size() == 1) return Core(s.cores[0], outer, &s.orderBy, positionalNames);
  SelectResult result;
  for (size_t i = 0; i < s.cores.size(); ++i) {
    SelectResult member = Core(s.cores[i], outer, nullptr, positionalNames && i == 0);
    if (s.cores[i].top) member.sql = "SELECT * FROM (" + member.sql + ")";
    if (i == 0) {
      result.columns = member.columns;
    } else {
      if (member.columns.size() != result.columns.size()) ThrowDaoError(kUnionColumns);
      result.sql += s.unionAll[i - 1] ? " UNION ALL " : " UNION ";
    }
    result.sql += member.sql;
  }
  // A union sorts by the names of its first SELECT's columns.
  std::string order;
  for (const auto& item : s.orderBy) {
    if (item.expr.kind != ExprKind::Name) ThrowDaoError(kOrderByClause);
    const auto it = std::find_if(result.columns.begin(), result.columns.end(),
                                 [&](const ColumnInfo& c) { return NamesEqual(c.name, item.expr.parts.back()); });
    if (it == result.columns.end()) ThrowDaoError(kOrderByClause);
    const size_t index = static_cast<size_t>(it - result.columns.begin());
    order += (order.empty() ? "" : ", ") + QuoteName(positionalNames ? PositionalName(index) : it->name);
    if (KindOf(it->daoType) == Kind::Text || it->daoType == kUnknownType) order += kCollateText;
    if (item.descending) order += " DESC";
  }
  if (!order.empty()) result.sql += " ORDER BY " + order;
  Grow(result.sql.size());
  return result;
}

namespace {

std::string Qualified(const Source& source, const ColumnInfo& column) {
  // Empty for a source without a name, which means that the column cannot be qualified.
  return source.matchName.empty() ? std::string() : source.matchName + "." + column.name;
}

// "Orders.Name" for a field Name of source Orders that `e` names; empty when `e` names no field
// of `scope` itself.
std::string QualifiedFieldName(const Expr& e, const Scope& scope) {
  const auto field = FindOwnField(e, scope);
  return field ? Qualified(*field->first, *field->second) : std::string();
}

// Fields of different sources that would share a name in the result take their source's name
// too, as Jet names them, so that both stay reachable from an outer query.
void QualifySameNamedFields(std::vector<ColumnInfo>& columns, const std::vector<std::string>& qualified) {
  // Counting uses a copy of the names. With two columns called Id, renaming the first in place
  // would leave only one Id, and the second would keep its bare name.
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.name);
  for (size_t i = 0; i < columns.size(); ++i) {
    // Aliased and computed columns have no qualified name and stay as they are, though they still
    // count as a clash for the others.
    if (qualified[i].empty()) continue;
    const auto sameName = std::count_if(names.begin(), names.end(), [&](const std::string& n) { return NamesEqual(n, names[i]); });
    if (sameName > 1) columns[i].name = qualified[i];
  }
}

}  // namespace

// Appends to `values` and `columns` in step, so that index i means the same output column in both.
// Stars are expanded over the sources in scope, so From must have filled it first.
void Translator::Items(const SelectCore& core, Scope& scope, std::vector<Typed>& values,
                       std::vector<ColumnInfo>& columns) {
  // Filled with empty entries for columns that are already there, to keep the indexes aligned.
  std::vector<std::string> qualified(columns.size());
  for (const auto& item : core.items) {
    if (item.expr) {
      Typed value = ValueOf(*item.expr, scope);
      const std::string name = item.alias.empty() ? DefaultName(*item.expr, exprCounter_) : item.alias;
      // Added after the item's own value is translated, so an alias is visible to the items after
      // it but not to itself: in "Price * 2 AS D, D + 1 AS E", E can use D.
      if (!item.alias.empty()) scope.aliases.emplace_back(item.alias, value);
      columns.push_back({name, value.kind == Kind::Boolean ? kBoolean : value.daoType});
      qualified.push_back(item.alias.empty() ? QualifiedFieldName(*item.expr, scope) : std::string());
      values.push_back(std::move(value));
      continue;
    }
    bool matched = false;
    for (const auto& source : scope.sources) {
      if (!item.starTable.empty() && !NamesEqual(item.starTable, source.matchName)) continue;
      matched = true;
      for (const auto& column : source.columns) {
        // A name that more than one source has is qualified, as Jet names such columns.
        const auto holders = std::count_if(scope.sources.begin(), scope.sources.end(), [&](const Source& s) {
          // Counts over all sources of this query and not only those the star selects, so T.* also
          // yields T.Id when another source has an Id.
          return std::any_of(s.columns.begin(), s.columns.end(),
                             [&](const ColumnInfo& c) { return NamesEqual(c.name, column.name); });
        });
        Typed value;
        value.sql = (source.sqlAlias.empty() ? "" : QuoteName(source.sqlAlias) + ".") + QuoteName(column.name);
        value.kind = KindOf(column.daoType);
        value.daoType = column.daoType;
        values.push_back(std::move(value));
        columns.push_back({holders > 1 ? source.matchName + "." + column.name : column.name, column.daoType});
        qualified.push_back(Qualified(source, column));
      }
    }
    // Reached for a star on an unknown table, and for a plain star without any source.
    if (!matched) ThrowUnknownName(item.starTable.empty() ? "*" : item.starTable + ".*");
  }
  QualifySameNamedFields(columns, qualified);
}

SelectResult Translator::Core(const SelectCore& core, const Scope* outer, const std::vector<OrderItem>* orderBy,
                              bool positionalNames) {
  Scope scope;
  scope.outer = outer;
  std::string from;
  for (const auto& ref : core.from) from += (from.empty() ? "" : ", ") + From(ref, scope);
  std::vector<Typed> values;
  SelectResult result;
  Items(core, scope, values, result.columns);
  scope.aliases.clear();  // WHERE, GROUP BY and ORDER BY see fields only, as in Jet
  RequireGroupedFields(core, orderBy, scope);

  std::string tail;  // FROM ... HAVING
  if (!from.empty()) tail += " FROM " + from;
  if (core.where) tail += " WHERE " + ConditionSql(*core.where, scope);
  if (!core.groupBy.empty()) {
    tail += " GROUP BY ";
    for (size_t i = 0; i < core.groupBy.size(); ++i) tail += (i > 0 ? ", " : "") + Collated(ValueOf(core.groupBy[i], scope));
  } else if (!IsGroupedQuery(core, orderBy)) {
    const std::string keys = DistinctRowKeys(core, scope);
    if (!keys.empty()) tail += " GROUP BY " + keys;
  }
  if (core.having) tail += " HAVING " + ConditionSql(*core.having, scope);
  const auto outputName = [&](size_t i) { return QuoteName(positionalNames ? PositionalName(i) : result.columns[i].name); };

  std::string sql;
  const bool ordered = orderBy != nullptr && !orderBy->empty();
  if (core.top && ordered && core.quantifier != Quantifier::Distinct) {
    sql = TopWithTies(core, values, *orderBy, scope, tail, outputName);
  } else {
    const bool percent = core.top && core.topPercent;
    const auto name = [&](size_t i) { return percent ? QuoteName(PositionalName(i)) : outputName(i); };
    const bool distinct = core.quantifier == Quantifier::Distinct;
    sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    // DISTINCT compares each value with its collation: text in Jet's order.
    for (size_t i = 0; i < values.size(); ++i)
      sql += (i > 0 ? ", " : "") + (distinct ? Collated(values[i]) : values[i].sql) + " AS " + name(i);
    sql += tail;
    if (ordered) sql += " ORDER BY " + OrderBy(*orderBy, scope);
    if (percent) {
      sql = TopPercent(sql, values.size(), *core.top, outputName);
    } else if (core.top) {
      sql += " LIMIT " + std::to_string(*core.top);
    }
  }
  Grow(sql.size());
  result.sql = std::move(sql);
  return result;
}

// TOP n over a sort returns the rows tied with the n-th as well, as Jet does: the rows are
// ranked by the sort keys and those ranked up to n (or n percent of the rows) are kept. The keys
// are columns of the statement inside, each written once, and ranked around it.
std::string Translator::TopWithTies(const SelectCore& core, const std::vector<Typed>& values,
                                    const std::vector<OrderItem>& orderBy, const Scope& scope,
                                    const std::string& tail, const std::function<std::string(size_t)>& outputName) {
  std::string inner = "SELECT ", outer = "SELECT ", keyOrder;
  for (size_t i = 0; i < values.size(); ++i) {
    inner += (i > 0 ? ", " : "") + values[i].sql + " AS " + QuoteName(PositionalName(i));
    outer += (i > 0 ? ", " : "") + QuoteName(PositionalName(i)) + " AS " + outputName(i);
  }
  for (size_t k = 0; k < orderBy.size(); ++k) {
    const Typed key = ValueOf(orderBy[k].expr, scope);
    const std::string name = QuoteName("__k" + std::to_string(k + 1));
    const std::string direction = std::string(key.kind == Kind::Text || key.kind == Kind::Unknown ? kCollateText : "") +
                                  (orderBy[k].descending ? " DESC" : "");
    inner += ", " + key.sql + " AS " + name;
    keyOrder += (k > 0 ? ", " : "") + name + direction;
  }
  const std::string n = std::to_string(*core.top);
  const std::string bound = core.topPercent ? "(\"__count\" * " + n + " + 99) / 100" : n;
  const std::string ranked = "SELECT *, RANK() OVER (ORDER BY " + keyOrder + ") AS \"__rank\", COUNT(*) OVER () AS \"__count\" FROM (" +
                             inner + tail + ")";
  return outer + " FROM (" + ranked + ") WHERE \"__rank\" <= " + bound + " ORDER BY " + keyOrder;
}

// TOP n PERCENT without the tie rule: the rows of `select` (its columns named "__c1", ...) are
// numbered in its order and counted around it, so that it is written once. The statement in
// between has no ORDER BY of its own, so SQLite keeps the order of the one inside.
std::string Translator::TopPercent(const std::string& select, size_t columns, int64_t percent,
                                   const std::function<std::string(size_t)>& outputName) {
  std::string sql = "SELECT ";
  for (size_t i = 0; i < columns; ++i) sql += (i > 0 ? ", " : "") + QuoteName(PositionalName(i)) + " AS " + outputName(i);
  return sql + " FROM (SELECT *, ROW_NUMBER() OVER () AS \"__row\", COUNT(*) OVER () AS \"__count\" FROM (" + select +
         ")) WHERE \"__row\" <= (\"__count\" * " + std::to_string(percent) + " + 99) / 100 ORDER BY \"__row\"";
}

std::string Translator::OrderBy(const std::vector<OrderItem>& items, const Scope& scope) {
  std::string sql;
  for (const auto& item : items) {
    sql += (sql.empty() ? "" : ", ") + Collated(ValueOf(item.expr, scope));
    if (item.descending) sql += " DESC";
  }
  return sql;
}

// Returns the SQL of a source and, as a side effect, adds its columns to `scope`, where later
// names are looked up.
std::string Translator::From(const TableRef& ref, Scope& scope) {
  switch (ref.kind) {
    case TableRef::Kind::Named: return NamedSource(ref, scope);
    case TableRef::Kind::Subquery: {
      // Translated without an outer scope, so a subquery in FROM cannot refer to the tables beside
      // it.
      const SelectResult sub = Select(*ref.subquery, nullptr);
      // SQL gets a generated alias such as __s1 for an unnamed subquery, while the name kept for
      // matching stays empty, so the query text cannot refer to it.
      const std::string alias = ref.alias.empty() ? "__s" + std::to_string(++sourceCounter_) : ref.alias;
      scope.sources.push_back({ref.alias, alias, sub.columns, false, {}});
      return "(" + sub.sql + ") AS " + QuoteName(alias);
    }
    case TableRef::Kind::Join: {
      // Indexed by JoinKind, so the order must match that enumeration.
      static constexpr const char* kJoins[] = {" INNER JOIN ", " LEFT JOIN ", " RIGHT JOIN "};
      // Separate statements fix the order: the left sources enter the scope before the right ones,
      // and both are there when the ON condition is translated.
      const std::string left = From(ref.sides[0], scope);
      const std::string right = From(ref.sides[1], scope);
      return "(" + left + kJoins[static_cast<int>(ref.join)] + right + " ON " + ConditionSql(*ref.on, scope) + ")";
    }
  }
  return {};
}

std::string Translator::NamedSource(const TableRef& ref, Scope& scope) {
  if (!ref.database.empty()) {
    // Named by its own name (or alias) in the statement, reached under the name the catalog gave.
    auto table = catalog_.FindExternalTable(ref.database, ref.name);
    if (!table) ThrowInputNotFound(ref.name);
    const std::string alias = ref.alias.empty() ? ref.name : ref.alias;
    scope.sources.push_back({alias, alias, table->columns, true, table->name});
    return QuoteName(table->name) + " AS " + QuoteName(alias);
  }
  if (auto table = catalog_.FindTable(ref.name)) {
    const std::string alias = ref.alias.empty() ? table->name : ref.alias;
    scope.sources.push_back({alias, alias, table->columns, true, table->name});
    return QuoteName(table->name) + (ref.alias.empty() ? "" : " AS " + QuoteName(ref.alias));
  }
  if (auto query = catalog_.FindQuery(ref.name)) {
    const SelectResult sub = StoredQuery(*query);
    const std::string alias = ref.alias.empty() ? query->name : ref.alias;
    scope.sources.push_back({alias, alias, sub.columns, false, {}});
    return "(" + sub.sql + ") AS " + QuoteName(alias);
  }
  ThrowInputNotFound(ref.name);
}

SelectResult Translator::StoredQuery(const QueryInfo& query) {
  for (const auto& open : queryStack_) {
    if (NamesEqual(open, query.name)) ThrowCircularReference(query.name);
  }
  if (queryStack_.size() >= kMaxQueryNesting) ThrowDaoError(kTooComplex);
  const Statement statement = ParseStatement(query.sql);
  const bool rows = statement.kind == StatementKind::Transform ||
                    (statement.kind == StatementKind::Select && !statement.select->cores.front().into);
  if (!rows) ThrowInputNotFound(query.name);
  Declare(statement.parameters);
  const std::string_view saved = source_;
  source_ = query.sql;
  queryStack_.push_back(query.name);
  SelectResult result;
  if (statement.kind == StatementKind::Select) {
    result = Select(*statement.select, nullptr);
  } else {
    // A crosstab as a source: the derived table of its one SELECT.
    Translation crosstab = Transform(*statement.transform, PivotValuesOf(query.name), query.name);
    result.sql = std::move(crosstab.statements.front());
    result.columns = std::move(crosstab.columns);
  }
  queryStack_.pop_back();
  source_ = saved;
  return result;
}

namespace {

// IIf(pivot = value, x, Null): the aggregate's argument restricted to one pivot column. The
// column of the Null value holds the rows whose pivot Is Null.
Expr PivotArgument(const Expr& pivot, const Expr& value, Expr argument) {
  Expr test;
  // A comparison with Null is never true, so the Null column needs an Is Null test.
  if (value.kind == ExprKind::Null) {
    test.kind = ExprKind::IsNull;
    test.args = {pivot};
  } else {
    test.kind = ExprKind::Compare;
    test.op = "=";
    test.args = {pivot, value};
  }
  Expr none;
  none.kind = ExprKind::Null;
  Expr iif;
  iif.kind = ExprKind::Call;
  iif.text = "IIf";
  iif.args = {std::move(test), std::move(argument), std::move(none)};
  return iif;
}

std::string PivotColumnName(const Expr& value) {
  switch (value.kind) {
    case ExprKind::Null: return "<>";
    // Any number but 0 is true; PivotColumnOf stores True as -1.
    case ExprKind::Boolean: return value.number != 0 ? "True" : "False";
    case ExprKind::Date: return DateTimeToStr(value.number);
    default: return value.text;
  }
}

std::string ExactNumberText(double value, int digits) {
  // Long enough for 17 digits with sign, point and exponent, which take 24 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

// A pivot value read from the data as the literal that selects its column. Its column is named
// as Jet shows the value.
struct PivotColumn {
  Expr literal;
  std::string name;
};

// Builds the literal by the type of the value, so that the comparison in PivotArgument works on
// the same type as the data. The name is made separately, from the value's own text.
PivotColumn PivotColumnOf(const Variant& value) {
  PivotColumn column;
  column.name = value.IsNull() ? "<>" : value.AsString();
  Expr& literal = column.literal;
  switch (value.Type()) {
    case VarType::Null: literal.kind = ExprKind::Null; break;
    case VarType::Boolean:
      literal.kind = ExprKind::Boolean;
      literal.number = value.AsBoolean() ? -1 : 0;
      break;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64:
    case VarType::Byte:
      literal.kind = ExprKind::Integer;
      literal.text = std::to_string(value.AsInt64());
      break;
    case VarType::Single:
    case VarType::Double:
    case VarType::Currency:
      // A currency has at most 15 significant digits; a double needs 17 to come back exactly.
      literal.kind = ExprKind::Real;
      literal.text = ExactNumberText(value.AsDouble(), value.Type() == VarType::Currency ? 15 : 17);
      break;
    case VarType::Date:
      literal.kind = ExprKind::Date;
      literal.number = value.AsDate();
      break;
    default:
      literal.kind = ExprKind::String;
      literal.text = value.AsString();
      break;
  }
  return column;
}

}  // namespace

std::vector<std::pair<Expr, std::string>> Translator::PivotColumns(const TransformStatement& t,
                                                                  const std::vector<Variant>* values) {
  std::vector<std::pair<Expr, std::string>> columns;
  if (!t.pivotValues.empty()) {
    for (const auto& value : t.pivotValues) columns.emplace_back(value, PivotColumnName(value));
    return columns;
  }
  for (const auto& value : *values) {
    PivotColumn column = PivotColumnOf(value);
    columns.emplace_back(std::move(column.literal), std::move(column.name));
  }
  return columns;
}

Translation Translator::Transform(const TransformStatement& t, const std::vector<Variant>* pivotValues,
                                  const std::string& source) {
  const FunctionSpec* spec = t.value.kind == ExprKind::Call ? FindFunction(t.value.text) : nullptr;
  if (t.select.cores.size() != 1 || spec == nullptr || !spec->aggregate || t.value.args.size() != 1) {
    ThrowDaoError(kNotSupported);
  }
  const SelectCore& core = t.select.cores.front();
  Scope scope;
  std::string from;
  for (const auto& ref : core.from) from += (from.empty() ? "" : ", ") + From(ref, scope);
  std::vector<Typed> values;
  Translation result;
  result.queryType = kCrosstabQuery;
  Items(core, scope, values, result.columns);
  scope.aliases.clear();
  RequireGroupedFields(core, &t.select.orderBy, scope);
  std::string tail;  // FROM ... WHERE
  if (!from.empty()) tail += " FROM " + from;
  if (core.where) tail += " WHERE " + ConditionSql(*core.where, scope);

  if (t.pivotValues.empty() && pivotValues == nullptr) {
    // The columns come from the data: the distinct pivot values of the rows, sorted in their own
    // type (text without case), a Null first.
    const Typed pivot = ValueOf(t.pivot, scope);
    const std::string key = Collated(pivot);
    PivotValuesNeeded needed;
    needed.source = source;
    needed.query = "SELECT " + pivot.sql + tail + " GROUP BY " + key + " ORDER BY " + key;
    needed.type = pivot.kind == Kind::Boolean ? kBoolean : pivot.daoType;
    needed.columns = result.columns;
    Grow(needed.query.size());
    throw needed;
  }
  for (const auto& [pivotValue, name] : PivotColumns(t, pivotValues)) {
    Expr cell = t.value;
    Expr argument = cell.args[0];
    if (argument.kind == ExprKind::Star) {
      argument.kind = ExprKind::Integer;
      argument.text = "1";
    }
    cell.args[0] = PivotArgument(t.pivot, pivotValue, std::move(argument));
    Typed value = ValueOf(cell, scope);
    // Every column writes the pivot expression again: counted as each is written, so that a long
    // pivot over a long IN list ends in "too complex" before the columns fill the memory.
    Grow(value.sql.size());
    result.columns.push_back({name, value.daoType});
    values.push_back(std::move(value));
  }
  std::string sql = "SELECT ";
  for (size_t i = 0; i < values.size(); ++i)
    sql += (i > 0 ? ", " : "") + values[i].sql + " AS " + QuoteName(result.columns[i].name);
  sql += tail;
  if (!core.groupBy.empty()) {
    sql += " GROUP BY ";
    for (size_t i = 0; i < core.groupBy.size(); ++i) sql += (i > 0 ? ", " : "") + Collated(ValueOf(core.groupBy[i], scope));
  }
  if (core.having) sql += " HAVING " + ConditionSql(*core.having, scope);
  if (!t.select.orderBy.empty()) sql += " ORDER BY " + OrderBy(t.select.orderBy, scope);
  Grow(sql.size());
  result.statements.push_back(std::move(sql));
  return result;
}

}  // namespace jetsql
