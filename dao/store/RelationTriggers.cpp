/*
 * Builds the SQL text that makes SQLite enforce a relation; nothing here runs it. Small helpers
 * turn the relation's field pairs into conditions on the NEW and OLD rows, and RelationTriggerSql
 * sets these into four CREATE TRIGGER statements, two on the foreign table and two on the primary
 * one. OrphanQuerySql applies the same rule to rows already stored, which creating a trigger does
 * not check.
 */
#include "dao/store/RelationTriggers.h"

#include "dao/DaoErrors.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/SqlText.h"
#include "dao/store/Sqlite.h"

namespace dao::store {

namespace {

// The four roles a relation's triggers play; the suffixes differ from those of the index triggers
// ("insert", "update"), and relation names are unique per database and hold no '.'.
const char* const kRoles[] = {"add", "change", "delete", "rekey"};

// DropRelationTriggerSql builds the same name from the relation name alone, so the ".relation."
// pattern must stay equal in both.
std::string triggerName(const RelationDef& r, const char* role) {
  return QuoteIdentifier(r.name + ".relation." + role);
}

// "<a>.x = <b>.y AND ..." over the field pairs; `primaryPrefix` and `foreignPrefix` qualify each
// side ("NEW.", "OLD." or nothing for the table of the subquery).
std::string matchSql(const RelationDef& r, const std::string& primaryPrefix, const std::string& foreignPrefix) {
  // The pair (Id, OrderId) with prefixes "OLD." and "" gives OLD."Id" = "OrderId". The relation
  // needs at least one pair: an empty result would leave the callers' WHERE without a condition.
  std::string sql;
  for (const RelationField& f : r.fields)
    sql += (sql.empty() ? "" : " AND ") + primaryPrefix + QuoteIdentifier(f.name) + " = " + foreignPrefix +
           QuoteIdentifier(f.foreignName);
  return sql;
}

// Jet checks a foreign key only when every one of its fields holds a value.
std::string foreignKeyPresent(const RelationDef& r, const std::string& prefix) {
  // For a two-field key holding (1, NULL) the condition is false, so such a record is accepted
  // without a lookup.
  std::string sql;
  for (const RelationField& f : r.fields)
    sql += (sql.empty() ? "" : " AND ") + prefix + QuoteIdentifier(f.foreignName) + " IS NOT NULL";
  return sql;
}

// UPDATE OF fires when a column is merely named in SET, so the values are compared too. IS NOT
// treats NULL as an ordinary value, where <> would yield NULL. The parentheses keep the ORs
// together when a caller appends AND.
std::string primaryKeyChanged(const RelationDef& r) {
  std::string sql;
  for (const RelationField& f : r.fields)
    sql += (sql.empty() ? "" : " OR ") + std::string("OLD.") + QuoteIdentifier(f.name) + " IS NOT NEW." +
           QuoteIdentifier(f.name);
  return "(" + sql + ")";
}

std::string columnList(const RelationDef& r, bool foreign) {
  std::string sql;
  for (const RelationField& f : r.fields) sql += (sql.empty() ? "" : ", ") + QuoteIdentifier(foreign ? f.foreignName : f.name);
  return sql;
}

// ABORT undoes the failing statement but leaves an open transaction open. The message is fixed
// text inside the trigger, so it keeps the table name it was created with.
std::string raiseSql(int number, const std::string& table) {
  return "SELECT RAISE(ABORT, " + jetsql::QuoteString(jetsql::FunctionErrorMessage(number, DaoErrorText(number, {table}))) +
         ");";
}

std::string relatedRecords(const RelationDef& r) {
  return "EXISTS (SELECT 1 FROM " + QuoteIdentifier(r.foreignTable) + " WHERE " + matchSql(r, "OLD.", "") + ")";
}

std::string primaryRecordMissing(const RelationDef& r) {
  return foreignKeyPresent(r, "NEW.") + " AND NOT EXISTS (SELECT 1 FROM " + QuoteIdentifier(r.table) + " WHERE " +
         matchSql(r, "", "NEW.") + ")";
}

}  // namespace

std::vector<std::string> RelationTriggerSql(const RelationDef& r) {
  const std::string primary = QuoteIdentifier(r.table);
  const std::string foreign = QuoteIdentifier(r.foreignTable);
  const std::string required = " BEGIN " + raiseSql(err::RelatedRecordRequired, r.table) + " END";
  // Checking after the row is written lets a record of a self-related table refer to itself.
  std::vector<std::string> out = {
      "CREATE TRIGGER " + triggerName(r, "add") + " AFTER INSERT ON " + foreign + " WHEN " + primaryRecordMissing(r) +
          required,
      "CREATE TRIGGER " + triggerName(r, "change") + " AFTER UPDATE OF " + columnList(r, true) + " ON " + foreign +
          " WHEN " + primaryRecordMissing(r) + required,
  };
  const std::string related = " BEGIN " + raiseSql(err::RelatedRecordsExist, r.foreignTable) + " END";
  // The primary row is already gone when this trigger runs, so its key is read from OLD.
  if (r.attributes & relationattr::DeleteCascade)
    out.push_back("CREATE TRIGGER " + triggerName(r, "delete") + " AFTER DELETE ON " + primary + " BEGIN DELETE FROM " +
                  foreign + " WHERE " + matchSql(r, "OLD.", "") + "; END");
  else
    out.push_back("CREATE TRIGGER " + triggerName(r, "delete") + " AFTER DELETE ON " + primary + " WHEN " +
                  relatedRecords(r) + related);
  const std::string rekey = "CREATE TRIGGER " + triggerName(r, "rekey") + " AFTER UPDATE OF " + columnList(r, false) +
                            " ON " + primary + " WHEN " + primaryKeyChanged(r);
  // The primary row already carries its new key here. The cascaded UPDATE fires the "change"
  // trigger on the foreign table, whose lookup therefore finds that key.
  if (r.attributes & relationattr::UpdateCascade) {
    std::string sets;
    for (const RelationField& f : r.fields)
      sets += (sets.empty() ? "" : ", ") + QuoteIdentifier(f.foreignName) + " = NEW." + QuoteIdentifier(f.name);
    out.push_back(rekey + " BEGIN UPDATE " + foreign + " SET " + sets + " WHERE " + matchSql(r, "OLD.", "") + "; END");
  } else {
    out.push_back(rekey + " AND " + relatedRecords(r) + related);
  }
  return out;
}

std::vector<std::string> DropRelationTriggerSql(const std::string& relationName) {
  std::vector<std::string> out;
  // IF EXISTS lets the statements run even when some or all of the triggers were not created.
  for (const char* role : kRoles) out.push_back("DROP TRIGGER IF EXISTS " + QuoteIdentifier(relationName + ".relation." + role));
  return out;
}

// The aliases f and p keep the two sides apart when a relation joins a table to itself.
std::string OrphanQuerySql(const RelationDef& r) {
  std::string present, match;
  for (const RelationField& f : r.fields) {
    present += (present.empty() ? "" : " AND ") + std::string("f.") + QuoteIdentifier(f.foreignName) + " IS NOT NULL";
    match += (match.empty() ? "" : " AND ") + std::string("p.") + QuoteIdentifier(f.name) + " = f." + QuoteIdentifier(f.foreignName);
  }
  return "SELECT 1 FROM " + QuoteIdentifier(r.foreignTable) + " AS f WHERE " + present + " AND NOT EXISTS (SELECT 1 FROM " +
         QuoteIdentifier(r.table) + " AS p WHERE " + match + ") LIMIT 1";
}

}  // namespace dao::store
