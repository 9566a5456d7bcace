#pragma once
// The syntax tree of a Jet SQL statement, as the parser builds it and the translator reads it.
// Nodes own their children; every node keeps the source range it came from, for messages.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace jetsql {

struct SelectStatement;

enum class ExprKind {
  Null,
  Boolean,    // value: -1 or 0
  Integer,    // text: the digits
  Real,       // text: the number as written
  String,     // text: the value
  Date,       // number: the date-time
  Name,       // parts: qualifiers then the name; text: the name as written, for parameters
  Star,       // the * of Count(*)
  Unary,      // op: "-", "+", "NOT"; args[0]
  Binary,     // op: "+ - * / \ ^ MOD"; args[0], args[1]
  Compare,    // op: "= <> < > <= >="; args[0], args[1]
  Logical,    // op: "AND OR XOR EQV IMP"; args: two or more (AND and OR chains are flat)
  Concat,     // &: args, two or more
  Like,       // args[0] LIKE args[1]; negated
  Between,    // args[0] BETWEEN args[1] AND args[2]; negated
  InList,     // args[0] IN (args[1..]); negated
  InSelect,   // args[0] IN (subquery); negated
  IsNull,     // args[0] IS [NOT] NULL; negated
  Exists,     // EXISTS (subquery)
  Subquery,   // (subquery) as a value
  Quantified, // args[0] op ANY/ALL (subquery); text: "ANY" or "ALL"
  Call,       // text: function name; args
};

struct Expr {
  ExprKind kind = ExprKind::Null;
  std::string op;
  std::string text;
  std::vector<std::string> parts;
  double number = 0;
  bool negated = false;
  std::vector<Expr> args;
  std::shared_ptr<SelectStatement> subquery;
  size_t begin = 0, end = 0;
  int depth = 1;  // height of the tree below and including this node
};

struct SelectItem {
  std::optional<Expr> expr;  // empty for * and T.*
  std::string starTable;     // T of T.*; empty for a plain *
  std::string alias;
};

struct OrderItem {
  Expr expr;
  bool descending = false;
};

enum class JoinKind { Inner, Left, Right };

struct TableRef {
  enum class Kind { Named, Subquery, Join } kind = Kind::Named;
  std::string name;   // Named
  std::string database;  // Named: the connect text of another database ("Text;DATABASE=C:\data"), else empty
  std::string alias;  // Named, Subquery
  std::shared_ptr<SelectStatement> subquery;
  JoinKind join = JoinKind::Inner;
  std::vector<TableRef> sides;  // Join: left, right
  std::optional<Expr> on;
};

enum class Quantifier { All, Distinct, DistinctRow };

struct SelectCore {
  Quantifier quantifier = Quantifier::All;
  std::optional<int64_t> top;
  bool topPercent = false;
  std::vector<SelectItem> items;
  std::optional<std::string> into;  // SELECT ... INTO table
  std::string intoDatabase;         // SELECT ... INTO table IN '...': the connect text, else empty
  std::vector<TableRef> from;
  std::optional<Expr> where;
  std::vector<Expr> groupBy;
  std::optional<Expr> having;
};

struct SelectStatement {
  std::vector<SelectCore> cores;  // joined by UNION
  std::vector<bool> unionAll;     // one per UNION, between cores[i] and cores[i + 1]
  std::vector<OrderItem> orderBy;
};

struct ParameterDecl {
  std::string name;
  int daoType = 10;
};

struct InsertStatement {
  std::string table;
  std::string database;  // INSERT INTO table IN '...': the connect text of another database, else empty
  std::vector<std::string> columns;
  std::vector<Expr> values;                  // VALUES (...)
  std::shared_ptr<SelectStatement> select;   // or INSERT ... SELECT
};

struct Assignment {
  Expr target;  // a Name
  Expr value;
};

struct UpdateStatement {
  std::vector<TableRef> tables;
  std::vector<Assignment> assignments;
  std::optional<Expr> where;
};

struct DeleteStatement {
  std::string starTable;  // T of DELETE T.*
  std::vector<TableRef> from;
  std::optional<Expr> where;
};

struct ColumnDef {
  std::string name;
  int daoType = 10;
  int size = 0;
  bool autoIncrement = false;
  bool notNull = false;
  std::optional<Expr> defaultValue;
  std::string defaultText;
  bool primaryKey = false;
  bool unique = false;
  std::string constraintName;
  std::string referencesTable;
  std::vector<std::string> referencesColumns;
  bool cascadeUpdate = false, cascadeDelete = false;
};

struct ConstraintDef {
  enum class Kind { PrimaryKey, Unique, ForeignKey } kind = Kind::PrimaryKey;
  std::string name;
  std::vector<std::string> columns;
  std::string referencesTable;
  std::vector<std::string> referencesColumns;
  bool cascadeUpdate = false, cascadeDelete = false;
};

struct IndexColumnDef {
  std::string name;
  bool descending = false;
};

struct CreateTableStatement {
  std::string table;
  std::vector<ColumnDef> columns;
  std::vector<ConstraintDef> constraints;
};

struct CreateIndexStatement {
  bool unique = false;
  std::string name;
  std::string table;
  std::vector<IndexColumnDef> columns;
  bool primary = false, disallowNull = false, ignoreNull = false;
};

struct DropStatement {
  bool index = false;
  std::string name;
  std::string table;  // DROP INDEX name ON table
};

struct AlterTableStatement {
  enum class Action { AddColumn, DropColumn, AddConstraint, DropConstraint } action = Action::AddColumn;
  std::string table;
  ColumnDef column;
  ConstraintDef constraint;
  std::string name;  // DropColumn, DropConstraint
};

struct TransformStatement {
  Expr value;            // the aggregate of each cell
  std::string valueAlias;
  SelectStatement select;
  Expr pivot;
  std::vector<Expr> pivotValues;  // PIVOT ... IN (...)
};

enum class StatementKind { Select, Transform, Insert, Update, Delete, CreateTable, CreateIndex, Drop, AlterTable };

struct Statement {
  StatementKind kind = StatementKind::Select;
  std::vector<ParameterDecl> parameters;
  std::shared_ptr<SelectStatement> select;
  std::shared_ptr<TransformStatement> transform;
  std::shared_ptr<InsertStatement> insert;
  std::shared_ptr<UpdateStatement> update;
  std::shared_ptr<DeleteStatement> remove;
  std::shared_ptr<CreateTableStatement> createTable;
  std::shared_ptr<CreateIndexStatement> createIndex;
  std::shared_ptr<DropStatement> drop;
  std::shared_ptr<AlterTableStatement> alterTable;
};

}  // namespace jetsql
