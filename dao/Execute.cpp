/*
 * Runs Jet SQL action statements and DDL against the native SQLite-backed store. A statement is
 * checked against the options and the read-only state, then translated with the store's catalog.
 * DDL goes to the store's schema calls through small converters from the parser's definitions to
 * the store's, and gives a count of 0. Other action statements run as a list of SQLite statements
 * in one transaction, with parameters bound to each and changed rows added up. The same
 * translation, without running anything, also answers which parameters a statement asks for.
 */
#include "dao/Execute.h"

#include <cctype>
#include <climits>

#include "dao/recordset/StatementValues.h"
#include "dao/sql/DaoErrors.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/Storage.h"
#include "dao/store/StoreCatalog.h"

namespace dao {

namespace {

// Every field is marked as variable, and an auto-increment field carries both attribute bits.
store::FieldDef storeField(const jetsql::FieldDef& f) {
  store::FieldDef out;
  out.name = f.name;
  out.type = f.daoType;
  out.size = f.size;
  out.required = f.required;
  out.defaultValue = f.defaultValue;
  out.sqliteDefault = f.sqliteDefault;
  out.attributes = store::fieldattr::VariableField | (f.autoIncrement ? store::fieldattr::AutoIncrField : 0);
  return out;
}

store::IndexDef storeIndex(const jetsql::IndexDef& index) {
  store::IndexDef out;
  out.name = index.name;
  for (const jetsql::IndexColumn& c : index.columns) out.fields.push_back({c.name, c.descending});
  out.primary = index.primary;
  out.unique = index.unique;
  out.required = index.required;
  out.ignoreNulls = index.ignoreNulls;
  return out;
}

store::TableDef storeTable(const jetsql::TableDef& table) {
  store::TableDef out;
  out.name = table.name;
  for (const jetsql::FieldDef& f : table.fields) out.fields.push_back(storeField(f));
  for (const jetsql::IndexDef& i : table.indexes) out.indexes.push_back(storeIndex(i));
  return out;
}

store::RelationDef storeRelation(const std::string& foreignTable, const jetsql::ForeignKeyDef& key) {
  // REFERENCES may leave out the column list, so an empty list passes. A list that is present must
  // pair one to one with the key's own columns.
  if (!key.referencedColumns.empty() && key.referencedColumns.size() != key.columns.size())
    store::Fail(err::RelationMismatch);
  store::RelationDef out;
  out.name = key.name;
  out.table = key.referencedTable;
  out.foreignTable = foreignTable;
  out.attributes = (key.cascadeUpdate ? store::relationattr::UpdateCascade : 0) |
                   (key.cascadeDelete ? store::relationattr::DeleteCascade : 0);
  // For columns (a, b) referencing (x, y) the pairs are (x, a) and (y, b). With no referenced
  // columns they are ("", a) and ("", b), leaving the primary side unnamed for the store.
  for (size_t i = 0; i < key.columns.size(); ++i)
    out.fields.push_back({i < key.referencedColumns.size() ? key.referencedColumns[i] : std::string(), key.columns[i]});
  return out;
}

std::vector<store::RelationDef> storeRelations(const jetsql::TableDef& table) {
  std::vector<store::RelationDef> out;
  for (const jetsql::ForeignKeyDef& key : table.foreignKeys) out.push_back(storeRelation(table.name, key));
  return out;
}

// The table name and the change's own name come from different places: change.name is the index,
// constraint or column being dropped, while new items travel inside change.table.
void applySchemaChange(store::NativeStore& s, const jetsql::SchemaChange& change) {
  using A = jetsql::SchemaChange::Action;
  const std::string& table = change.table.name;
  switch (change.action) {
    case A::CreateTable: s.CreateTable(storeTable(change.table), storeRelations(change.table)); break;
    case A::DropTable: s.DropTable(table); break;
    case A::CreateIndex:
      for (const jetsql::IndexDef& index : change.table.indexes) s.CreateIndex(table, storeIndex(index));
      break;
    case A::DropIndex: s.DropIndex(table, change.name); break;
    case A::AddForeignKey:
      for (const store::RelationDef& relation : storeRelations(change.table)) s.CreateRelation(relation);
      break;
    case A::DropConstraint: s.DropConstraint(table, change.name); break;
    case A::AddColumn:
      for (const jetsql::FieldDef& f : change.table.fields) s.AddField(table, storeField(f));
      break;
    case A::DropColumn: s.DropField(table, change.name); break;
    case A::None: break;
  }
}

// Statements whose change count is a count of records (not CREATE, not a trigger set-up).
bool changesRows(const std::string& statement) {
  // Seven characters are enough because REPLACE, the longest keyword tested, has seven letters. A
  // shorter statement just gives a shorter head.
  std::string head = statement.substr(0, 7);
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head.rfind("INSERT", 0) == 0 || head.rfind("UPDATE", 0) == 0 || head.rfind("DELETE", 0) == 0 ||
         head.rfind("REPLACE", 0) == 0;
}

// The connection waits for other connections' locks as long as QueryTimeout says while one
// statement runs, and as it did before afterwards.
class LockWait {
public:
  LockWait(store::Connection& connection, int seconds) : handle_(connection.Handle()) {
    // SQLite takes a timeout of zero as not waiting at all, while a QueryTimeout of 0 means no
    // limit, so 0 becomes the largest int. Otherwise seconds become milliseconds: 60 gives 60000.
    sqlite3_busy_timeout(handle_, seconds == 0 ? INT_MAX : seconds * 1000);
  }
  // Runs on an exception too, so a failed statement does not leave its timeout on the shared
  // connection.
  ~LockWait() { sqlite3_busy_timeout(handle_, store::kBusyTimeoutMs); }
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

private:
  sqlite3* handle_;
};

}  // namespace

int64_t ExecuteStatement(DatabaseContext& db, const std::string& sql, const recordset::ParameterValues& parameters,
                         int options) {
  store::NativeStore& s = db.Store();
  // A single bit outside the mask is enough to refuse the call: 128 passes, 128 | 64 does not.
  if (options & ~kAcceptedExecuteOptions) store::Fail(err::InvalidArgument);
  if (s.ReadOnly()) store::Fail(err::ReadOnlyObject);
  LockWait wait(s.Sql(), db.queryTimeoutSeconds);
  store::StoreCatalog catalog(s);
  // An append or make-table query may read a crosstab whose columns come from the data.
  jetsql::Translation t = recordset::TranslateReadingPivots(s, sql, catalog, parameters);
  // Union and crosstab queries return rows just as a plain SELECT does, so they are refused alike.
  if (t.queryType == jetsql::kSelectQuery || t.queryType == jetsql::kUnionQuery || t.queryType == jetsql::kCrosstabQuery)
    store::Fail(3065);
  // Schema changes leave here, before parameter values are resolved or a statement is prepared.
  if (t.queryType == jetsql::kDdlQuery) {
    applySchemaChange(s, t.schema);
    return 0;
  }
  // Resolved before the transaction opens, so a missing parameter is reported before any row is
  // touched.
  std::vector<Variant> values = recordset::ParameterValuesFor(t.parameters, parameters);
  int64_t affected = 0;
  store::InTransaction(s.Sql(), [&] {
    for (const std::string& statement : t.statements) {
      store::Statement run = s.Sql().Prepare(statement);
      recordset::BindParameterValues(run, t, values);
      run.Run();
      // SQLite keeps the count of the last row-changing statement. Reading it after a CREATE would
      // add an earlier count again, so other statements are skipped.
      if (changesRows(statement)) affected += s.Sql().Changes();
    }
    // The new table exists only after the loop has run. Adopting it inside the transaction keeps
    // the data and its registration together if either fails.
    if (t.queryType == jetsql::kMakeTableQuery) s.AdoptTable(storeTable(t.schema.table));
  });
  return affected;
}

std::vector<std::pair<std::string, int>> StatementParameters(DatabaseContext& db, const std::string& sql) {
  store::StoreCatalog catalog(db.Store());
  jetsql::Translation t = jetsql::TranslateStatement(sql, catalog);
  std::vector<std::pair<std::string, int>> out;
  for (const jetsql::Parameter& p : t.parameters) out.emplace_back(p.name, p.daoType);
  return out;
}

}  // namespace dao
