/*
 * Parses Jet SQL text and hands the tree to a Translator, which writes the SQLite form and
 * collects the parameters it meets on the way. A crosstab whose columns depend on data stops the
 * translation with a PivotValuesNeeded exception, which Translate turns into a result that carries
 * only the query to run first. Once those values are read, the same tree is translated again from
 * the start by a new Translator, so nothing from the stopped attempt is carried over. Conditions
 * and sorts skip the statement step and are translated against one source made of the caller's
 * fields.
 */
#include "dao/sql/JetSql.h"

#include "dao/sql/BoundLiterals.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/Parser.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"

namespace jetsql {

Translator::Translator(const Catalog& catalog, std::string_view source, UnknownNames unknown, int firstParameter)
    : catalog_(catalog), source_(source), unknown_(unknown), firstParameter_(firstParameter) {}

Translation Translator::TranslateComplete(const Statement& statement) {
  Declare(statement.parameters);
  Translation t;
  switch (statement.kind) {
    case StatementKind::Select: {
      const SelectStatement& select = *statement.select;
      // Make-table means a single SELECT with INTO. A union takes the path below even when its
      // first core has INTO, which agrees with the order of tests in QueryTypeOf.
      if (select.cores.front().into && select.cores.size() == 1) {
        t = MakeTable(select);
        break;
      }
      SelectResult result = Select(select, nullptr);
      t.queryType = select.cores.size() > 1 ? kUnionQuery : kSelectQuery;
      t.statements.push_back(std::move(result.sql));
      t.columns = std::move(result.columns);
      break;
    }
    case StatementKind::Transform: t = Transform(*statement.transform, PivotValuesOf(""), ""); break;
    case StatementKind::Insert: t = Insert(*statement.insert); break;
    case StatementKind::Update: t = Update(*statement.update); break;
    case StatementKind::Delete: t = Delete(*statement.remove); break;
    case StatementKind::CreateTable: t = CreateTable(*statement.createTable); break;
    case StatementKind::CreateIndex: t = CreateIndex(*statement.createIndex); break;
    case StatementKind::Drop: t = Drop(*statement.drop); break;
    case StatementKind::AlterTable: t = Alter(*statement.alterTable); break;
  }
  // Copied last, because a name found in the statement's body can become a parameter while it is
  // being translated.
  t.parameters = parameters_;
  return t;
}

Translation Translator::Translate(const Statement& statement) {
  try {
    return TranslateComplete(statement);
  } catch (const PivotValuesNeeded& needed) {
    // The Translation under construction was lost when the exception unwound TranslateComplete, so
    // the result is rebuilt from what the exception carries.
    Translation t;
    t.queryType = statement.kind == StatementKind::Transform ? kCrosstabQuery : kSelectQuery;
    t.pivotQuery = needed.query;
    t.pivotType = needed.type;
    t.pivotSource = needed.source;
    t.columns = needed.columns;
    // Being a member, parameters_ survives the unwinding, so the placeholders of pivotQuery still
    // have their parameters.
    t.parameters = parameters_;
    return t;
  }
}

// Null means that no values were supplied for this crosstab, which differs from a set that was
// read and turned out empty. The pointer leads into the caller's sets, so they must stay alive and
// unchanged while it is in use.
const std::vector<Variant>* Translator::PivotValuesOf(std::string_view source) const {
  if (pivotValues_ == nullptr) return nullptr;
  for (const auto& [name, values] : *pivotValues_)
    if (NamesEqual(name, source)) return &values;
  return nullptr;
}

Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog) {
  const Statement statement = ParseStatement(jetSql);
  return Translator(catalog, jetSql, UnknownNames::AreParameters, 1).Translate(statement);
}

Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog, const std::vector<Variant>& pivotValues) {
  const Statement statement = ParseStatement(jetSql);
  Translator translator(catalog, jetSql, UnknownNames::AreParameters, 1);
  // A named local rather than a temporary, since the translator reaches the sets through a pointer
  // during Translate.
  const PivotValueSets sets = {{std::string(), pivotValues}};
  translator.UsePivotValues(sets);
  return translator.Translate(statement);
}

// Parses once and translates once per round. A statement over two saved crosstabs that both lack
// values takes three rounds: the first two each ask for one set, the third returns the finished
// translation.
Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog, const PivotReader& read) {
  const Statement statement = ParseStatement(jetSql);
  PivotValueSets sets;
  for (;;) {
    Translator translator(catalog, jetSql, UnknownNames::AreParameters, 1);
    translator.UsePivotValues(sets);
    Translation t = translator.Translate(statement);
    if (t.pivotQuery.empty()) return t;
    // Each round reads one crosstab's values; a crosstab asked for twice would loop.
    for (const auto& [name, values] : sets)
      if (NamesEqual(name, t.pivotSource)) ThrowDaoError(kTooComplex);
    // Added even when read returns no rows; the name alone marks this crosstab as answered.
    sets.emplace_back(t.pivotSource, read(t));
  }
}

namespace {
Scope SourceScope(const std::vector<ColumnInfo>& fields, std::string_view sourceName) {
  Scope scope;
  scope.sources.push_back({std::string(sourceName), std::string(sourceName), fields, false, {}});
  return scope;
}
}  // namespace

Condition TranslateCondition(std::string_view jetCondition, const std::vector<ColumnInfo>& fields,
                             const Catalog& catalog, std::string_view sourceName, UnknownNames unknown,
                             int firstParameter, const std::vector<Parameter>& declared, Literals literals) {
  const Expr condition = ParseCondition(jetCondition);
  Translator translator(catalog, jetCondition, unknown, firstParameter);
  // Supplies types without adding parameters: a declared parameter that the condition never uses
  // gets no placeholder.
  translator.KnowTypes(declared);
  if (literals == Literals::Bound) translator.BindLiterals();
  Condition result;
  result.sql = translator.ConditionSql(condition, SourceScope(fields, sourceName));
  result.parameters = translator.Parameters();
  if (literals == Literals::Bound) {
    result.literals = std::move(translator.BoundLiterals());
    // Literals are numbered after the parameters, whose count is known only once the condition is
    // translated. With firstParameter 3 and two parameters, those take ?3 and ?4 and the first
    // literal is ?5.
    const int firstLiteral = firstParameter + static_cast<int>(result.parameters.size());
    result.sql = PlaceBoundLiterals(result.sql, result.literals, firstLiteral);
  }
  return result;
}

namespace {
// Lets a sort be translated without a database: every lookup finds nothing, so names can come only
// from the given fields.
class NoCatalog final : public Catalog {
 public:
  std::optional<TableInfo> FindTable(std::string_view) const override { return std::nullopt; }
  std::optional<QueryInfo> FindQuery(std::string_view) const override { return std::nullopt; }
};
}  // namespace

std::string TranslateOrderBy(std::string_view jetSort, const std::vector<ColumnInfo>& fields,
                             std::string_view sourceName) {
  const auto items = ParseOrderBy(jetSort);
  const NoCatalog none;
  Translator translator(none, jetSort, UnknownNames::AreErrors, 1);
  return translator.OrderBy(items, SourceScope(fields, sourceName));
}

int QueryTypeOf(std::string_view jetSql) {
  const Statement statement = ParseStatement(jetSql);
  switch (statement.kind) {
    case StatementKind::Select:
      if (statement.select->cores.size() > 1) return kUnionQuery;
      return statement.select->cores.front().into ? kMakeTableQuery : kSelectQuery;
    case StatementKind::Transform: return kCrosstabQuery;
    case StatementKind::Insert: return kAppendQuery;
    case StatementKind::Update: return kUpdateQuery;
    case StatementKind::Delete: return kDeleteQuery;
    default: return kDdlQuery;
  }
}

// Surplus values are accepted. With three parameters and one value, the error is raised with 2,
// the number still missing.
void RequireParameterValues(const std::vector<Parameter>& parameters, size_t valuesGiven) {
  if (valuesGiven < parameters.size()) ThrowTooFewParameters(parameters.size() - valuesGiven);
}

}  // namespace jetsql
