// INSERT INTO, UPDATE, DELETE and SELECT ... INTO. Values are written in the storage form of the
// column that receives them; statements over joins go through row ids.

#include <algorithm>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/SqlText.h"
#include "dao/sql/TextCollation.h"
#include "dao/sql/Translator.h"

namespace jetsql {
namespace {

// Points into `columns`, so the result lasts only as long as that vector is left unchanged;
// nullptr when no name matches.
const ColumnInfo* FindColumn(const std::vector<ColumnInfo>& columns, std::string_view name) {
  const auto it = std::find_if(columns.begin(), columns.end(), [&](const ColumnInfo& c) { return NamesEqual(c.name, name); });
  return it == columns.end() ? nullptr : &*it;
}

std::string ColumnList(const std::vector<const ColumnInfo*>& columns) {
  std::string sql;
  for (const auto* c : columns) sql += (sql.empty() ? "" : ", ") + QuoteName(c->name);
  return sql;
}

// The base table an UPDATE or DELETE changes, among the statement's sources.
const Source& TargetSource(const Scope& scope, std::string_view name, int errorNumber) {
  for (const auto& source : scope.sources) {
    // An empty name takes the first base table. Delete lets an empty name through only when there
    // is a single source, so there is never a choice to make.
    if (source.baseTable && (name.empty() || NamesEqual(source.matchName, name))) return source;
  }
  ThrowDaoError(errorNumber);
}

// `value` in the storage form of `column`, refused by jet_fit (FieldFit.h) when the column cannot
// hold it: SQLite itself keeps neither a text's length nor a number's range.
std::string Written(const Typed& value, int daoType, int size) {
  const std::string stored = Translator::Coerce(value, daoType);
  const bool checked = daoType == kByte || daoType == kInteger || daoType == kLong || daoType == kSingle || IsTextType(daoType);
  if (!checked || stored == "NULL") return stored;
  return "jet_fit(" + stored + ", " + std::to_string(daoType) + ", " + std::to_string(size) + ")";
}

std::string Written(const Typed& value, const ColumnInfo& column) { return Written(value, column.daoType, column.size); }

bool IsSingleTable(const std::vector<TableRef>& tables) {
  // The count alone is not enough: a lone TableRef of another kind must also go through row ids.
  return tables.size() == 1 && tables[0].kind == TableRef::Kind::Named;
}

}  // namespace

TableInfo Translator::ExistingTable(const std::string& name) {
  if (auto table = catalog_.FindTable(name)) return *table;
  ThrowInputNotFound(name);
}

TableInfo Translator::ExternalTable(const std::string& database, const std::string& name) {
  if (auto table = catalog_.FindExternalTable(database, name)) return *table;
  ThrowInputNotFound(name);
}

Translation Translator::Insert(const InsertStatement& s) {
  const TableInfo table = s.database.empty() ? ExistingTable(s.table) : ExternalTable(s.database, s.table);
  std::vector<const ColumnInfo*> targets;
  for (const auto& name : s.columns) {
    const ColumnInfo* column = FindColumn(table.columns, name);
    if (column == nullptr) ThrowUnknownInsertField(name);
    targets.push_back(column);
  }
  Translation t;
  t.queryType = kAppendQuery;
  const std::string head = "INSERT INTO " + QuoteName(table.name) + " (";
  if (!s.select) {
    if (targets.empty()) {
      for (const auto& c : table.columns) targets.push_back(&c);
      targets.resize(std::min(targets.size(), s.values.size()));
    }
    if (targets.size() != s.values.size()) ThrowDaoError(kValueCount);
    const Scope scope;
    std::string values;
    for (size_t i = 0; i < targets.size(); ++i)
      values += (i > 0 ? ", " : "") + Written(ValueOf(s.values[i], scope), *targets[i]);
    t.statements.push_back(head + ColumnList(targets) + ") VALUES (" + values + ")");
    return t;
  }
  const SelectResult select = Select(*s.select, nullptr, true);
  if (targets.empty()) {
    // Without a field list Jet appends by name.
    for (const auto& c : select.columns) {
      const ColumnInfo* column = FindColumn(table.columns, c.name);
      if (column == nullptr) ThrowUnknownInsertField(c.name);
      targets.push_back(column);
    }
  }
  if (targets.size() != select.columns.size()) ThrowDaoError(kValueCount);
  std::string values;
  for (size_t i = 0; i < targets.size(); ++i) {
    Typed value;
    value.sql = "\"__s\".\"__c" + std::to_string(i + 1) + "\"";
    value.kind = KindOf(select.columns[i].daoType);
    value.daoType = select.columns[i].daoType;
    values += (i > 0 ? ", " : "") + Written(value, *targets[i]);
  }
  t.statements.push_back(head + ColumnList(targets) + ") SELECT " + values + " FROM (" + select.sql + ") AS \"__s\"");
  return t;
}

Translation Translator::Update(const UpdateStatement& s) {
  Scope scope;
  std::string from;
  for (const auto& ref : s.tables) from += (from.empty() ? "" : ", ") + From(ref, scope);
  // Every field set must belong to the same base table.
  const Source* target = nullptr;
  std::vector<std::pair<std::string, std::string>> sets;
  for (const auto& assignment : s.assignments) {
    const auto& parts = assignment.target.parts;
    const Source* owner = nullptr;
    const ColumnInfo* column = nullptr;
    for (const auto& candidate : scope.sources) {
      if (parts.size() == 2 && !NamesEqual(candidate.matchName, parts[0])) continue;
      if ((column = FindColumn(candidate.columns, parts.back())) != nullptr) {
        owner = &candidate;
        break;
      }
    }
    if (column == nullptr || !owner->baseTable) ThrowUnknownName(assignment.target.text);
    if (target != nullptr && target != owner) ThrowDaoError(kNotSupported);
    target = owner;
    sets.emplace_back(column->name, Written(ValueOf(assignment.value, scope), *column));
  }
  if (target == nullptr) ThrowDaoError(kUpdateStatement);
  const std::string where = s.where ? ConditionSql(*s.where, scope) : std::string();
  Translation t;
  t.queryType = kUpdateQuery;
  if (IsSingleTable(s.tables)) {
    std::string sql = "UPDATE " + from + " SET ";
    for (size_t i = 0; i < sets.size(); ++i) sql += (i > 0 ? ", " : "") + QuoteName(sets[i].first) + " = " + sets[i].second;
    if (!where.empty()) sql += " WHERE " + where;
    t.statements.push_back(std::move(sql));
    return t;
  }
  // Over a join: the new values are computed per row of the join and applied by row id.
  const std::string& tableName = target->tableName;
  std::string inner = "SELECT " + QuoteName(target->sqlAlias) + ".rowid AS \"__rowid\"";
  std::string sql = "UPDATE " + QuoteName(tableName) + " SET ";
  for (size_t i = 0; i < sets.size(); ++i) {
    const std::string name = "__v" + std::to_string(i + 1);
    inner += ", " + sets[i].second + " AS " + QuoteName(name);
    sql += (i > 0 ? ", " : "") + QuoteName(sets[i].first) + " = \"__u\"." + QuoteName(name);
  }
  inner += " FROM " + from + (where.empty() ? "" : " WHERE " + where);
  sql += " FROM (" + inner + ") AS \"__u\" WHERE " + QuoteName(tableName) + ".rowid = \"__u\".\"__rowid\"";
  t.statements.push_back(std::move(sql));
  return t;
}

Translation Translator::Delete(const DeleteStatement& s) {
  Scope scope;
  std::string from;
  for (const auto& ref : s.from) from += (from.empty() ? "" : ", ") + From(ref, scope);
  const size_t baseTables = static_cast<size_t>(
      std::count_if(scope.sources.begin(), scope.sources.end(), [](const Source& source) { return source.baseTable; }));
  // Over several sources the statement has to name the table whose rows go.
  if (s.starTable.empty() && scope.sources.size() > 1) ThrowDaoError(kDeleteTarget);
  if (baseTables == 0) ThrowDaoError(kDeleteTarget);
  const Source& target = TargetSource(scope, s.starTable, kDeleteTarget);
  const std::string where = s.where ? ConditionSql(*s.where, scope) : std::string();
  Translation t;
  t.queryType = kDeleteQuery;
  if (IsSingleTable(s.from)) {
    t.statements.push_back("DELETE FROM " + from + (where.empty() ? "" : " WHERE " + where));
    return t;
  }
  const std::string& tableName = target.tableName;
  // The join only picks row ids, so a row it yields several times is still deleted once.
  t.statements.push_back("DELETE FROM " + QuoteName(tableName) + " WHERE rowid IN (SELECT " +
                         QuoteName(target.sqlAlias) + ".rowid FROM " + from + (where.empty() ? "" : " WHERE " + where) + ")");
  return t;
}

Translation Translator::MakeTable(const SelectStatement& s) {
  const std::string name = *s.cores.front().into;
  if (!s.cores.front().intoDatabase.empty()) {
    // A new table in another database: none of the engine's other databases takes one from a
    // statement of this one, so a make-table there is refused (an existing one is named).
    if (catalog_.FindExternalTable(s.cores.front().intoDatabase, name)) ThrowTableExists(name);
    ThrowDaoError(3027, "Cannot update. Database or object is read-only.");
  }
  if (catalog_.FindTable(name)) ThrowTableExists(name);
  const SelectResult select = Select(s, nullptr);
  Translation t;
  t.queryType = kMakeTableQuery;
  t.schema.action = SchemaChange::Action::CreateTable;
  t.schema.table.name = name;
  std::string columns, values;
  for (const auto& c : select.columns) {
    FieldDef field;
    field.name = c.name;
    field.daoType = c.daoType == kUnknownType ? kText : c.daoType;
    field.size = field.daoType == kText ? 255 : 0;
    // A Single result may carry a Double (an IIf branch, a file written before Singles were
    // rounded): the new field stores what a Single holds, and a text what a Text(255) holds.
    Typed value;
    value.sql = "\"__s\"." + QuoteName(c.name);
    value.kind = KindOf(field.daoType);
    value.daoType = field.daoType;
    if (field.daoType == kSingle) value.sql = "jet_store(" + value.sql + ", " + std::to_string(kSingle) + ")";
    const std::string written = Written(value, field.daoType, field.size);
    values += (values.empty() ? "" : ", ") + written;
    t.schema.table.fields.push_back(std::move(field));
    columns += (columns.empty() ? "" : ", ") + QuoteName(c.name);
  }
  t.statements = CreateTableSql(t.schema.table);
  t.statements.push_back("INSERT INTO " + QuoteName(name) + " (" + columns + ") SELECT " + values + " FROM (" +
                         select.sql + ") AS \"__s\"");
  return t;
}

}  // namespace jetsql
