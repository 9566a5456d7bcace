#pragma once
// The engine's Jet SQL layer: what the DAO engine calls to run Jet SQL on SQLite.
//
//   TranslateStatement  a statement given to OpenRecordset, Execute or a QueryDef
//   TranslateCondition  a Filter or a find condition against known fields
//   TranslateOrderBy    a Sort against known fields
//   QueryTypeOf         a QueryDef's Type, from its SQL alone
//   RegisterJetFunctions  the Jet functions, aggregates and text collation on a connection
//
// Values are stored as Storage.h describes. Translated SQL never carries user text unparsed:
// names are resolved against the Catalog and quoted, literals are re-written in SQLite's form,
// and parameter values are bound by the engine to the numbered placeholders ?1, ?2, ... in the
// order of `parameters` (bind them with BindValue and the parameter's daoType).
//
// Errors are EOleException with DAO's number and description (DaoErrors.h).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/sql/Schema.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

struct sqlite3;

namespace jetsql {

struct ColumnInfo {
  std::string name;
  int daoType = 10;  // DaoTypes.h; 0 when the type is only known row by row
  int size = 0;      // characters of a Text column; 0 for other types and results
};

struct TableInfo {
  std::string name;  // as stored: the SQLite table's name
  std::vector<ColumnInfo> columns;
};

struct QueryInfo {
  std::string name;  // as stored
  std::string sql;   // the stored Jet SQL text
};

// What the translator may ask about the database. Names are looked up without regard to case.
class Catalog {
 public:
  virtual ~Catalog() = default;
  virtual std::optional<TableInfo> FindTable(std::string_view name) const = 0;
  virtual std::optional<QueryInfo> FindQuery(std::string_view name) const = 0;
  // A table of another database, named by its connect text ("Text;DATABASE=C:\data"), made
  // reachable under the returned name for the statements of this database; nullopt when there is
  // none. The engine raises its own error for a connect text it cannot open.
  virtual std::optional<TableInfo> FindExternalTable(std::string_view /*database*/, std::string_view /*name*/) const {
    return std::nullopt;
  }
};

struct Parameter {
  std::string name;  // as written, without brackets: "Start Date", "Forms!Orders!ID"
  int daoType = 10;  // declared type; an undeclared parameter is Text
};

// QueryDef.Type codes.
enum QueryType : int {
  kSelectQuery = 0,
  kCrosstabQuery = 16,
  kDeleteQuery = 32,
  kUpdateQuery = 48,
  kAppendQuery = 64,
  kMakeTableQuery = 80,
  kDdlQuery = 96,
  kUnionQuery = 128,
};

struct SchemaChange {
  enum class Action {
    None, CreateTable, DropTable, CreateIndex, DropIndex, AddColumn, DropColumn, AddForeignKey, DropConstraint
  };
  Action action = Action::None;
  TableDef table;  // CreateTable: the whole table; CreateIndex: name and the index; AddColumn: name
                   // and the field; AddForeignKey: name and the key; the others: name only
  std::string name;  // DropIndex, DropColumn, DropConstraint: the index, field or constraint
};

struct Translation {
  int queryType = kSelectQuery;
  // SQLite statements to run in order, in one transaction. Row-returning statements are one
  // SELECT; make-table and DDL may need several.
  std::vector<std::string> statements;
  std::vector<Parameter> parameters;  // placeholder ?i is parameters[i - 1]
  std::vector<ColumnInfo> columns;    // result columns of a SELECT or TRANSFORM, in order
  SchemaChange schema;                // what DDL and make-table statements change
  // A crosstab without an IN list takes its columns from the data, so it is translated twice.
  // The first translation has no statements and no pivot columns; `pivotQuery` is a SELECT over
  // the same parameters whose rows are the pivot values, one per column in column order. The
  // engine reads them (ReadValue with `pivotType`) and passes them to the second translation.
  std::string pivotQuery;
  int pivotType = 0;
  // Whose pivot values pivotQuery reads: empty for the statement's own crosstab, else the name of
  // a saved crosstab that the statement uses as a source (its parameters are the statement's).
  std::string pivotSource;
};

// Pivot values read for crosstabs, each with whose they are ("" for the statement's own
// crosstab, else a saved crosstab's name).
using PivotValueSets = std::vector<std::pair<std::string, std::vector<Variant>>>;

Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog);
// The second translation of a crosstab without an IN list: its columns are `pivotValues`, as
// read with the first translation's pivotQuery. Other statements ignore them.
Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog, const std::vector<Variant>& pivotValues);

// Reads the pivot values a first translation asks for: runs `first.pivotQuery` with the values of
// `first.parameters` and returns the first column of its rows, read with `first.pivotType`.
using PivotReader = std::function<std::vector<Variant>(const Translation& first)>;
// The whole translation of a statement that may need pivot values, its own and those of every
// saved crosstab it takes rows from: each is read through `read` and the statement translated
// again, until nothing is missing.
Translation TranslateStatement(std::string_view jetSql, const Catalog& catalog, const PivotReader& read);

// How a condition treats a name that is no field of the source: a parameter (as in a query's
// WHERE and in Filter, where the engine then reports 3061 for it), or error 3070 (find members).
enum class UnknownNames { AreParameters, AreErrors };

// How a condition writes its literals: into the SQL (Inline), or as placeholders whose values
// the caller binds (Bound), so that conditions differing only in their literal values share one
// SQL text and one prepared statement. Texts, dates and integers of up to 18 digits are bound;
// they are bound in the storage class the literal has in SQLite (text or integer), so a
// comparison treats them exactly as it treats the literal. Other literals (reals, True, Null),
// a literal whose value decides the SQL itself (a number met by a Currency, scaled exactly)
// and literals beyond the first kMaxBoundLiterals stay in the SQL.
enum class Literals { Inline, Bound };
constexpr size_t kMaxBoundLiterals = 64;

struct BoundLiteral {
  size_t begin = 0;     // where the literal starts in the condition's text
  int placeholder = 0;  // its ?n
  Variant value;        // an Int64 or a String; bind it with BindValue and kUnknownType (0)
};

struct Condition {
  std::string sql;                    // a SQLite expression over the fields' names
  std::vector<Parameter> parameters;  // placeholders start at ?firstParameter
  // Literals::Bound: the literals left to bind, in placeholder order; their placeholders follow
  // the parameters' (?firstParameter + parameters.size() onwards).
  std::vector<BoundLiteral> literals;
};

// `jetCondition` (no WHERE) over a row of `fields`. Without `sourceName` the fields are referred
// to by their bare quoted names, so the engine may use it as "SELECT * FROM (<source>) WHERE <sql>".
// With it, a qualifier equal to `sourceName` is accepted ([Orders].[ID]) and the fields are
// written qualified by it, so that a correlated subquery over the same table still reaches the
// outer row: use it as "SELECT * FROM <table> AS <sourceName> WHERE <sql>".
// `declared` are the statement's PARAMETERS with their types: the condition converts those it
// uses as what they are (the others are not among its `parameters`).
Condition TranslateCondition(std::string_view jetCondition, const std::vector<ColumnInfo>& fields,
                             const Catalog& catalog, std::string_view sourceName = {},
                             UnknownNames unknown = UnknownNames::AreParameters, int firstParameter = 1,
                             const std::vector<Parameter>& declared = {}, Literals literals = Literals::Inline);

// A text's shape: its tokens, with each literal that a condition would bind (see Literals) stood
// in for by its kind. Two texts of one shape differ only in those literals' values, so they parse
// alike and their translations with bound literals are the same SQL. nullopt for a text that
// cannot be read and for one with a subquery (where a literal's value may decide what a grouping
// accepts); such texts are translated afresh.
struct TextShape {
  std::string key;
  std::vector<std::pair<size_t, Variant>> literals;  // each bound literal's offset and value, in text order
};
std::optional<TextShape> ShapeOf(std::string_view jetSql);

// `jetSort` (no ORDER BY: "Name, Date DESC") as a SQLite ORDER BY list over `fields`, qualified
// as TranslateCondition's. Names that are no field raise 3070.
std::string TranslateOrderBy(std::string_view jetSort, const std::vector<ColumnInfo>& fields,
                             std::string_view sourceName = {});

// The QueryDef type of `jetSql`, from the text alone (no catalog). Raises the syntax errors.
int QueryTypeOf(std::string_view jetSql);

// Raises 3061 "Too few parameters. Expected n." when fewer than all parameters have values.
void RequireParameterValues(const std::vector<Parameter>& parameters, size_t valuesGiven);

// The DAO error for the last failure on `db` while preparing or running translated SQL: a Jet
// function's own error (its DAO number), 3022 for a duplicate key, 3314 for a Null in a required
// field, 3360 "Query is too complex." where SQLite's nesting limits stop a statement, 6 for a
// value too big, and 3000 with SQLite's message for anything else.
EOleException ErrorFromSqlite(sqlite3* db);

// Registers the Jet functions and aggregates, and Jet's text comparison as the collation JETTEXT,
// on `db`. Returns SQLITE_OK or the first SQLite error code.
int RegisterJetFunctions(sqlite3* db);

}  // namespace jetsql
