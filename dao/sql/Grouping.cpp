// What a query groups by: the check that a grouped query uses its fields only inside aggregates or
// as grouped, and the grouping that gives DISTINCTROW one row per row of the selected tables.

#include <algorithm>
#include <functional>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/FunctionTable.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"

namespace jetsql {
namespace {

bool IsAggregate(const Expr& e) {
  if (e.kind != ExprKind::Call) return false;
  const FunctionSpec* spec = FindFunction(e.text);
  return spec != nullptr && spec->aggregate;
}

// Subqueries are left out: they are queries of their own.
bool HasAggregate(const Expr& e) {
  return IsAggregate(e) || std::any_of(e.args.begin(), e.args.end(), HasAggregate);
}

bool SameExpression(const Expr& a, const Expr& b, const Scope& scope) {
  if (a.kind == ExprKind::Name && b.kind == ExprKind::Name) {
    const auto fieldA = FindOwnField(a, scope), fieldB = FindOwnField(b, scope);
    if (fieldA || fieldB) return fieldA == fieldB;
    return NamesEqual(a.text, b.text);
  }
  if (a.kind != b.kind || a.op != b.op || a.negated != b.negated || a.number != b.number ||
      a.args.size() != b.args.size() || a.subquery || b.subquery) {
    return false;
  }
  if (a.kind == ExprKind::Call ? !NamesEqual(a.text, b.text) : a.text != b.text) return false;
  for (size_t i = 0; i < a.args.size(); ++i) {
    if (!SameExpression(a.args[i], b.args[i], scope)) return false;
  }
  return true;
}

// Whether `e` uses a field of `scope` outside the aggregates and the GROUP BY expressions.
bool UsesUngroupedField(const Expr& e, const std::vector<Expr>& groupBy, const Scope& scope) {
  if (std::any_of(groupBy.begin(), groupBy.end(), [&](const Expr& g) { return SameExpression(e, g, scope); }))
    return false;
  if (IsAggregate(e)) return false;
  if (e.kind == ExprKind::Name) return FindOwnField(e, scope).has_value();
  return std::any_of(e.args.begin(), e.args.end(),
                     [&](const Expr& arg) { return UsesUngroupedField(arg, groupBy, scope); });
}

void ForEachOwnField(const Expr& e, const Scope& scope, const std::function<void(const Source&)>& visit) {
  if (e.kind == ExprKind::Name) {
    if (const auto field = FindOwnField(e, scope)) visit(*field->first);
    return;
  }
  for (const auto& arg : e.args) ForEachOwnField(arg, scope, visit);
}

// A field of the source expanded from a star, as a name expression.
Expr FieldName(const Source& source, const ColumnInfo& column) {
  Expr name;
  name.kind = ExprKind::Name;
  name.parts = {source.matchName, column.name};
  name.text = source.matchName + "." + column.name;
  return name;
}

}  // namespace

std::optional<std::pair<const Source*, const ColumnInfo*>> FindOwnField(const Expr& name, const Scope& scope) {
  if (name.kind != ExprKind::Name || name.parts.empty() || name.parts.size() > 2) return std::nullopt;
  for (const auto& source : scope.sources) {
    if (name.parts.size() == 2 && !NamesEqual(name.parts[0], source.matchName)) continue;
    for (const auto& column : source.columns) {
      if (NamesEqual(column.name, name.parts.back())) return std::make_pair(&source, &column);
    }
  }
  return std::nullopt;
}

bool Translator::IsGroupedQuery(const SelectCore& core, const std::vector<OrderItem>* orderBy) {
  if (!core.groupBy.empty() || core.having) return true;
  const bool inItems = std::any_of(core.items.begin(), core.items.end(),
                                   [](const SelectItem& item) { return item.expr && HasAggregate(*item.expr); });
  const bool inOrder = orderBy != nullptr && std::any_of(orderBy->begin(), orderBy->end(),
                                                         [](const OrderItem& o) { return HasAggregate(o.expr); });
  return inItems || inOrder;
}

void Translator::RequireGroupedFields(const SelectCore& core, const std::vector<OrderItem>* orderBy,
                                      const Scope& scope) const {
  if (!IsGroupedQuery(core, orderBy)) return;
  const auto require = [&](const Expr& e) {
    if (!UsesUngroupedField(e, core.groupBy, scope)) return;
    const std::string text = SourceOf(e);
    ThrowNotInAggregate(text.empty() ? e.text : text);
  };
  for (const auto& item : core.items) {
    if (item.expr) {
      require(*item.expr);
      continue;
    }
    for (const auto& source : scope.sources) {
      if (!item.starTable.empty() && !NamesEqual(item.starTable, source.matchName)) continue;
      for (const auto& column : source.columns) require(FieldName(source, column));
    }
  }
  if (core.having) require(*core.having);
  if (orderBy != nullptr) {
    for (const auto& o : *orderBy) require(o.expr);
  }
}

// Jet's DISTINCTROW keeps one row per combination of rows of the tables whose fields are
// selected. When every source is selected that is every row; otherwise the rows are grouped by
// the selected sources' row ids (all their fields for a source that is a query).
std::string Translator::DistinctRowKeys(const SelectCore& core, const Scope& scope) {
  if (core.quantifier != Quantifier::DistinctRow || scope.sources.size() < 2) return {};
  std::vector<bool> selected(scope.sources.size(), false);
  const auto mark = [&](const Source& source) { selected[static_cast<size_t>(&source - scope.sources.data())] = true; };
  for (const auto& item : core.items) {
    if (item.expr) {
      ForEachOwnField(*item.expr, scope, mark);
      continue;
    }
    for (const auto& source : scope.sources) {
      if (item.starTable.empty() || NamesEqual(item.starTable, source.matchName)) mark(source);
    }
  }
  if (std::all_of(selected.begin(), selected.end(), [](bool s) { return s; })) return {};
  std::string keys;
  for (size_t i = 0; i < selected.size(); ++i) {
    if (!selected[i]) continue;
    const Source& source = scope.sources[i];
    const std::string prefix = source.sqlAlias.empty() ? "" : QuoteName(source.sqlAlias) + ".";
    if (source.baseTable) {
      keys += (keys.empty() ? "" : ", ") + prefix + "rowid";
      continue;
    }
    for (const auto& column : source.columns) keys += (keys.empty() ? "" : ", ") + prefix + QuoteName(column.name);
  }
  return keys;
}

}  // namespace jetsql
