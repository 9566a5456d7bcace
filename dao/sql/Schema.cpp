/*
 * Turns DAO table and index definitions into SQLite statements, listed in the order they have to
 * run: the table, then for each index the index itself and its triggers. CreateTableSql takes its
 * columns from ColumnSql and hands each index to CreateIndexSql, which also serves a table that
 * already exists. The functions only build text; running it is the caller's work.
 */
#include "dao/sql/Schema.h"

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/Storage.h"

namespace jetsql {
namespace {

std::string IndexColumns(const IndexDef& index) {
  std::string sql;
  for (const auto& column : index.columns) {
    if (!sql.empty()) sql += ", ";
    sql += QuoteName(column.name);
    if (column.descending) sql += " DESC";
  }
  return sql;
}

// Jet keeps Nulls out of a primary or DISALLOW NULL index; SQLite cannot say so on an index, so
// two triggers refuse such rows with DAO's error.
std::vector<std::string> RequiredKeyTriggers(const std::string& table, const IndexDef& index) {
  // One Null among the key columns is enough to refuse the row: columns a and b give NEW."a" IS
  // NULL OR NEW."b" IS NULL.
  std::string when;
  for (const auto& column : index.columns) {
    if (!when.empty()) when += " OR ";
    when += "NEW." + QuoteName(column.name) + " IS NULL";
  }
  // RAISE carries the DAO error inside its message text, which ErrorFromSqlite decodes before it
  // looks at SQLite's code.
  const std::string body = " WHEN " + when + " BEGIN SELECT RAISE(ABORT, " +
                           QuoteString(FunctionErrorMessage(kIndexNull)) + "); END";
  const std::string name = SqliteIndexName(table, index.name);
  return {"CREATE TRIGGER " + QuoteName(name + ".insert") + " BEFORE INSERT ON " + QuoteName(table) + body,
          "CREATE TRIGGER " + QuoteName(name + ".update") + " BEFORE UPDATE ON " + QuoteName(table) + body};
}

// A Yes/No field never holds Null: SQLite puts the field's default in place of a Null written by
// any statement, False unless the field has a default of its own.
std::string YesNoConstraint(const FieldDef& field) {
  // The DEFAULT is needed even when the field has none, as SQLite has nothing to put in place of
  // the Null without it.
  return " NOT NULL ON CONFLICT REPLACE DEFAULT (" + (field.sqliteDefault.empty() ? std::string("0") : field.sqliteDefault) +
         ")";
}

}  // namespace

// The result is unquoted, so that a suffix such as ".insert" can be added before QuoteName is
// applied.
std::string SqliteIndexName(const std::string& table, const std::string& index) { return table + "." + index; }

std::string ColumnSql(const FieldDef& field) {
  std::string sql = QuoteName(field.name) + " ";
  // SQLite accepts AUTOINCREMENT only on a column declared exactly INTEGER PRIMARY KEY, so the
  // declared type, required and default are passed over.
  if (field.autoIncrement) return sql + "INTEGER PRIMARY KEY AUTOINCREMENT";
  sql += DeclaredType(field.daoType, field.size);
  // Indexes on the column take over this collation, so a unique index treats "abc" and "ABC" as
  // duplicates.
  if (IsTextType(field.daoType)) sql += " COLLATE NOCASE";
  if (field.daoType == kBoolean) return sql + YesNoConstraint(field);
  if (field.required) sql += " NOT NULL";
  if (!field.sqliteDefault.empty()) sql += " DEFAULT (" + field.sqliteDefault + ")";
  return sql;
}

std::vector<std::string> CreateTableSql(const TableDef& table) {
  std::string sql = "CREATE TABLE " + QuoteName(table.name) + " (";
  bool first = true;
  bool counterSeen = false;
  for (const auto& field : table.fields) {
    // A SQLite table has one rowid, so a second counter field is refused.
    if (field.autoIncrement && counterSeen) ThrowDaoError(kCreateTable);
    counterSeen |= field.autoIncrement;
    sql += (first ? "" : ", ") + ColumnSql(field);
    first = false;
  }
  std::vector<std::string> statements{sql + ")"};
  for (const auto& index : table.indexes) {
    for (auto& statement : CreateIndexSql(table.name, index)) statements.push_back(std::move(statement));
  }
  return statements;
}

std::vector<std::string> CreateIndexSql(const std::string& table, const IndexDef& index) {
  // A primary index is an ordinary UNIQUE index here, since the table's real PRIMARY KEY may
  // already belong to the counter field.
  std::string sql = std::string("CREATE ") + (index.unique || index.primary ? "UNIQUE " : "") + "INDEX " +
                    QuoteName(SqliteIndexName(table, index.name)) + " ON " + QuoteName(table) + " (" +
                    IndexColumns(index) + ")";
  // A partial index: with columns a and b, a row is indexed only if both are non-Null, and a
  // unique index then compares only those rows.
  if (index.ignoreNulls) {
    std::string where;
    for (const auto& column : index.columns) {
      where += (where.empty() ? "" : " AND ") + QuoteName(column.name) + " IS NOT NULL";
    }
    sql += " WHERE " + where;
  }
  std::vector<std::string> statements{sql};
  if (index.primary || index.required) {
    for (auto& trigger : RequiredKeyTriggers(table, index)) statements.push_back(std::move(trigger));
  }
  return statements;
}

}  // namespace jetsql
