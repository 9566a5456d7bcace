#pragma once
// The translator from syntax tree to SQLite SQL, shared by the files that translate expressions,
// queries, data changes and DDL. One Translator serves one statement (with the stored queries it
// pulls in), and collects that statement's parameters.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/sql/DaoTypes.h"
#include "dao/sql/FunctionTable.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/SyntaxTree.h"

namespace jetsql {

// What a translated expression holds at run time, for choosing conversions.
enum class Kind { Unknown, Null, Boolean, Integer, Real, Currency, Date, Text, Binary };
Kind KindOf(int daoType);

struct Typed {
  std::string sql;
  Kind kind = Kind::Unknown;
  int daoType = kUnknownType;
  bool condition = false;      // sql gives SQLite's 1/0 truth rather than Jet's -1/0
  std::string numericLiteral;  // a number literal's text, for exact currency scaling
  bool column = false;         // sql is a bare reference to a column of a source
  bool rowConstant = false;    // a text literal, Null or parameter: the same value on every row
};

struct Source {
  std::string matchName;  // how the statement refers to it (alias or table name)
  std::string sqlAlias;   // how the SQL refers to it; empty: bare column names
  std::vector<ColumnInfo> columns;
  bool baseTable = false;  // has a rowid
  std::string tableName;   // a base table's stored name
};

struct Scope {
  std::vector<Source> sources;
  const Scope* outer = nullptr;
  // Select-list aliases that later items of the same list may use, as Jet allows.
  std::vector<std::pair<std::string, Typed>> aliases;
};

// Raised inside a translation that meets a crosstab whose columns come from the data before its
// values were read: Translate turns it into a first translation that asks for them.
struct PivotValuesNeeded {
  std::string source;  // "" or the saved crosstab's name
  std::string query;
  int type = 0;
  std::vector<ColumnInfo> columns;  // the crosstab's row headings
};

struct SelectResult {
  std::string sql;
  std::vector<ColumnInfo> columns;
};

// The field of `scope`'s own sources (not an outer query's) that a name expression refers to.
std::optional<std::pair<const Source*, const ColumnInfo*>> FindOwnField(const Expr& name, const Scope& scope);

class Translator {
 public:
  Translator(const Catalog& catalog, std::string_view source, UnknownNames unknown, int firstParameter);

  // The translation; for a crosstab whose pivot values are not given (UsePivotValues), the first
  // translation that asks for them (Translation::pivotQuery).
  Translation Translate(const Statement& statement);
  std::string OrderBy(const std::vector<OrderItem>& items, const Scope& scope);
  const std::vector<Parameter>& Parameters() const { return parameters_; }
  void Declare(const std::vector<ParameterDecl>& declarations);
  // Types for parameters the text may use; unlike Declare, a parameter becomes one of the
  // statement's only when the text uses it.
  void KnowTypes(std::vector<Parameter> types) { knownTypes_ = std::move(types); }
  // The pivot values read for crosstabs without an IN list, by whose they are (an empty name for
  // the statement's own); they must outlive the translation.
  void UsePivotValues(const PivotValueSets& sets) { pivotValues_ = &sets; }
  // Literals::Bound: literals become markers (BoundLiterals.h) collected in BoundLiterals().
  void BindLiterals() { bindLiterals_ = true; }
  std::vector<BoundLiteral>& BoundLiterals() { return boundLiterals_; }

  // --- expressions (ExpressionTranslator.cpp)
  Typed Expression(const Expr& e, const Scope& scope);
  Typed ValueOf(const Expr& e, const Scope& scope);  // Jet's value form: True is -1
  std::string ConditionSql(const Expr& e, const Scope& scope);
  static Typed AsValue(Typed t);
  static std::string Truth(const Typed& t);
  // `value` in the form a column of `daoType` stores it.
  static std::string Coerce(const Typed& value, int daoType);
  static std::string Stored(const Typed& value, int daoType);  // Coerce's conversion, Null kept

 private:
  Typed Literal(const Expr& e, Typed inlineForm);
  Typed Name(const Expr& e, const Scope& scope);
  Typed ParameterRef(const std::string& name);
  Typed Unary(const Expr& e, const Scope& scope);
  Typed Binary(const Expr& e, const Scope& scope);
  Typed Compare(const Expr& e, const Scope& scope);
  Typed Logical(const Expr& e, const Scope& scope);
  Typed Concat(const Expr& e, const Scope& scope);
  Typed Like(const Expr& e, const Scope& scope);
  Typed Between(const Expr& e, const Scope& scope);
  Typed InList(const Expr& e, const Scope& scope);
  Typed SubqueryTest(const Expr& e, const Scope& scope);
  Typed Call(const Expr& e, const Scope& scope);
  std::optional<Typed> SpecialCall(const Expr& e, const Scope& scope);
  // A function of FunctionTable called on its translated arguments, each written once.
  static Typed TableCall(const FunctionSpec& spec, const std::vector<Typed>& args);
  static Typed Choice(const std::string& subject, const std::vector<std::string>& tests,
                      const std::vector<Typed>& values);
  Typed Aggregate(const Expr& e, const Scope& scope, std::string_view jetName);

  // --- queries (QueryTranslator.cpp)
 public:
  SelectResult Select(const SelectStatement& s, const Scope* outer, bool positionalNames = false);
  // `values`: the pivot values read for it (null: not read yet, unless the IN list gives them);
  // `source`: whose they are, "" for the statement's own crosstab, else the saved query's name.
  Translation Transform(const TransformStatement& t, const std::vector<Variant>* values, const std::string& source);
 private:
  Translation TranslateComplete(const Statement& statement);
  const std::vector<Variant>* PivotValuesOf(std::string_view source) const;
  // Each pivot column's literal and name, from the IN list or from the values read for it.
  static std::vector<std::pair<Expr, std::string>> PivotColumns(const TransformStatement& t, const std::vector<Variant>* values);
  SelectResult Core(const SelectCore& core, const Scope* outer, const std::vector<OrderItem>* orderBy,
                    bool positionalNames);
  std::string TopWithTies(const SelectCore& core, const std::vector<Typed>& values, const std::vector<OrderItem>& orderBy,
                          const Scope& scope, const std::string& tail,
                          const std::function<std::string(size_t)>& outputName);
  static std::string TopPercent(const std::string& select, size_t columns, int64_t percent,
                                const std::function<std::string(size_t)>& outputName);
  std::string From(const TableRef& ref, Scope& scope);
  std::string NamedSource(const TableRef& ref, Scope& scope);
  SelectResult StoredQuery(const QueryInfo& query);
  void Items(const SelectCore& core, Scope& scope, std::vector<Typed>& values, std::vector<ColumnInfo>& columns);

  // --- grouping (Grouping.cpp)
  // Whether the query has GROUP BY or HAVING, or an aggregate in its select list or ORDER BY.
  static bool IsGroupedQuery(const SelectCore& core, const std::vector<OrderItem>* orderBy);
  // Raises 3122 when a grouped query uses a field of its sources outside the aggregates and the
  // GROUP BY expressions, in its select list, HAVING or ORDER BY.
  void RequireGroupedFields(const SelectCore& core, const std::vector<OrderItem>* orderBy, const Scope& scope) const;
  // The GROUP BY list that gives an ungrouped DISTINCTROW query its rows; empty when it is ALL.
  static std::string DistinctRowKeys(const SelectCore& core, const Scope& scope);

  // --- data changes (ChangeTranslator.cpp)
  Translation Insert(const InsertStatement& s);
  Translation Update(const UpdateStatement& s);
  Translation Delete(const DeleteStatement& s);
  Translation MakeTable(const SelectStatement& s);

  // --- DDL (DdlTranslator.cpp)
  Translation CreateTable(const CreateTableStatement& s);
  Translation CreateIndex(const CreateIndexStatement& s);
  Translation Drop(const DropStatement& s);
  Translation Alter(const AlterTableStatement& s);
  FieldDef Field(const ColumnDef& column);
  TableInfo ExistingTable(const std::string& name);
  TableInfo ExternalTable(const std::string& database, const std::string& name);  // of an IN clause

  void Grow(size_t added);  // guards the size of the SQL written
  std::string SourceOf(const Expr& e) const;
  [[noreturn]] void WrongArgumentCount(const Expr& call) const;

  const Catalog& catalog_;
  std::string_view source_;  // the Jet text being translated, for messages
  UnknownNames unknown_;
  int firstParameter_;
  std::vector<Parameter> parameters_;
  std::vector<Parameter> knownTypes_;
  const PivotValueSets* pivotValues_ = nullptr;
  bool bindLiterals_ = false;
  std::vector<BoundLiteral> boundLiterals_;
  std::vector<std::string> queryStack_;  // stored queries being pulled in, against cycles
  size_t written_ = 0;
  int exprCounter_ = 1000;
  int sourceCounter_ = 0;
};

}  // namespace jetsql
