#include "dao/sql/Schema.h"

#include <algorithm>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"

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

// The file's unique indexes compare text with SQLite's own NOCASE, which folds the case of ASCII
// letters only; Jet's order also folds that of the other letters it knows ('Ü' = 'ü'). Two
// triggers refuse a key equal to another in Jet's order that the index lets pass. Only a key with
// a character beyond ASCII can be one (its text is longer in bytes than in characters), so only
// such a key pays for the look through the table. Keys NOCASE finds equal are equal for Jet too.
// Other SQLite tools lack JETTEXT: they cannot insert into such a table or change its key, and
// are refused before anything changes ("no such collation sequence").
std::vector<std::string> UniqueKeyTriggers(const std::string& table, const IndexDef& index) {
  std::string beyondAscii, sameKey, columns;
  for (const auto& column : index.columns) {
    const std::string name = QuoteName(column.name);
    columns += (columns.empty() ? "" : ", ") + name;
    sameKey += (sameKey.empty() ? "" : " AND ") + name + " = NEW." + name + (column.text ? kCollateText : "");
    if (!column.text) continue;
    beyondAscii += (beyondAscii.empty() ? "" : " OR ") + std::string("length(CAST(NEW.") + name + " AS BLOB)) > length(NEW." +
                   name + ")";
  }
  if (beyondAscii.empty()) return {};
  const std::string refuse = " BEGIN SELECT RAISE(ABORT, " + QuoteString(FunctionErrorMessage(kDuplicateKey)) +
                             ") WHERE EXISTS (SELECT 1 FROM " + QuoteName(table) + " WHERE " + sameKey;
  const std::string name = SqliteIndexName(table, index.name);
  return {"CREATE TRIGGER " + QuoteName(name + ".unique.insert") + " BEFORE INSERT ON " + QuoteName(table) + " WHEN " +
              beyondAscii + refuse + "); END",
          "CREATE TRIGGER " + QuoteName(name + ".unique.update") + " BEFORE UPDATE OF " + columns + " ON " + QuoteName(table) +
              " WHEN " + beyondAscii + refuse + " AND rowid IS NOT OLD.rowid); END"};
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

void MarkTextColumns(IndexDef& index, const std::vector<FieldDef>& fields) {
  for (IndexColumn& column : index.columns) {
    const auto field = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return NamesEqual(f.name, column.name); });
    column.text = field != fields.end() && IsTextType(field->daoType);
  }
}

std::vector<std::string> DropIndexTriggersSql(const std::string& sqliteIndex) {
  std::vector<std::string> statements;
  for (const char* trigger : {".insert", ".update", ".unique.insert", ".unique.update"})
    statements.push_back("DROP TRIGGER IF EXISTS " + QuoteName(sqliteIndex + trigger));
  return statements;
}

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
    if (field.autoIncrement && counterSeen) ThrowDaoError(kCreateTable);
    counterSeen |= field.autoIncrement;
    sql += (first ? "" : ", ") + ColumnSql(field);
    first = false;
  }
  std::vector<std::string> statements{sql + ")"};
  for (IndexDef index : table.indexes) {
    MarkTextColumns(index, table.fields);
    for (auto& statement : CreateIndexSql(table.name, index)) statements.push_back(std::move(statement));
  }
  return statements;
}

std::vector<std::string> CreateIndexSql(const std::string& table, const IndexDef& index) {
  std::string sql = std::string("CREATE ") + (index.unique || index.primary ? "UNIQUE " : "") + "INDEX " +
                    QuoteName(SqliteIndexName(table, index.name)) + " ON " + QuoteName(table) + " (" +
                    IndexColumns(index) + ")";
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
  if (index.primary || index.unique) {
    for (auto& trigger : UniqueKeyTriggers(table, index)) statements.push_back(std::move(trigger));
  }
  return statements;
}

}  // namespace jetsql
