// Relations of a native database: kept in MSysRelationships (one row per field pair), enforced by
// the triggers of RelationTriggers.h, and guarded against schema changes that would break them.

#include <algorithm>

#include "dao/DaoErrors.h"
#include "dao/sql/Schema.h"
#include "dao/store/NativeStore.h"
#include "dao/store/RelationTriggers.h"
#include "platform/rtl/DateTime.h"

namespace dao::store {

// Turns a relation into rows, an index and triggers, and reads it back from the rows.
// createRelation settles the names, checks the tables and their data, builds the index and
// triggers if the relation is enforced, and writes the rows last. Relations() reads the table anew
// at each call, so the guards and lookups built on it follow a rollback without any state to
// reset. The index on the foreign table bears the relation's name, and that shared name is the
// only tie between the two.
const char* const NativeStore::kRelationsTableSql =
    "CREATE TABLE MSysRelationships (Name TEXT COLLATE NOCASE, TableName TEXT COLLATE NOCASE, "
    "ForeignTableName TEXT COLLATE NOCASE, Attributes INTEGER, Ordinal INTEGER, ColumnName TEXT, "
    "ForeignColumnName TEXT, PRIMARY KEY (Name, Ordinal))";

namespace {

constexpr const char* kRelationsTable = "MSysRelationships";
// 60 characters and a number of up to four digits make 64.
constexpr size_t kGeneratedNameRoom = 60;  // leaves room for a number within DAO's 64 characters

// The pointer leads into `table` and holds only as long as its fields are unchanged; null when no
// field has the name.
const FieldDef* findField(const TableDef& table, const std::string& name) {
  auto it = std::find_if(table.fields.begin(), table.fields.end(), [&](const FieldDef& f) { return SameName(f.name, name); });
  return it == table.fields.end() ? nullptr : &*it;
}

// Order doesn't matter: an index on (B, A) matches the names A, B, but one on (A) or (A, B, C)
// doesn't.
bool sameFieldSet(const std::vector<IndexField>& index, const std::vector<std::string>& names) {
  if (index.size() != names.size()) return false;
  return std::all_of(index.begin(), index.end(), [&](const IndexField& f) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return SameName(n, f.name); });
  });
}

std::vector<std::string> primaryNames(const RelationDef& r) {
  std::vector<std::string> out;
  for (const RelationField& f : r.fields) out.push_back(f.name);
  return out;
}

}  // namespace

std::vector<RelationDef> NativeStore::Relations() {
  std::vector<RelationDef> out;
  if (!connection_->HasTable(kRelationsTable)) return out;  // a file made before relations existed
  // Rows are read in the order they were inserted. writeRelationRows inserts a relation's pairs
  // one after another, so they stay adjacent and in field order.
  Statement s = connection_->Prepare(
      "SELECT Name, TableName, ForeignTableName, Attributes, ColumnName, ForeignColumnName FROM MSysRelationships "
      "ORDER BY rowid");
  while (s.Step()) {
    // A new name starts a new relation: rows R1, R1, R2 give two relations, the first with two
    // field pairs.
    if (out.empty() || !SameName(out.back().name, s.Text(0)))
      out.push_back({s.Text(0), s.Text(1), s.Text(2), static_cast<int>(s.Int(3)), {}});
    out.back().fields.push_back({s.Text(4), s.Text(5)});
  }
  return out;
}

std::optional<RelationDef> NativeStore::FindRelation(const std::string& name) {
  for (RelationDef& r : Relations())
    if (SameName(r.name, name)) return std::move(r);
  return std::nullopt;
}

void NativeStore::ensureRelationsTable() {
  if (connection_->HasTable(kRelationsTable)) return;
  connection_->Exec(kRelationsTableSql);
  Statement s = connection_->Prepare(
      "INSERT INTO MSysTables VALUES (?1, ?2, ?3, ?3, (SELECT COALESCE(MAX(Ordinal), 0) + 1 FROM MSysTables))");
  s.Bind(1, std::string_view(kRelationsTable)).Bind(2, int64_t{tableattr::SystemObject}).Bind(3, Now());
  s.Run();
}

// Completes `r` in place: names take their stored spelling, and an empty relation name or primary
// field name is filled in.
void NativeStore::resolveRelation(RelationDef& r) {
  auto primary = FindTable(r.table);
  if (!primary) Fail(err::TableMissing, {r.table});
  auto foreign = FindTable(r.foreignTable);
  if (!foreign) Fail(err::TableMissing, {r.foreignTable});
  r.table = primary->name;
  r.foreignTable = foreign->name;
  if (r.name.empty()) {
    std::string base = (r.table + r.foreignTable).substr(0, kGeneratedNameRoom);
    r.name = base;
    // Tables Customers and Orders give CustomersOrders, then CustomersOrders1 if that is taken,
    // then CustomersOrders2.
    for (int n = 1; FindRelation(r.name); ++n) r.name = base + std::to_string(n);
  }
  if (!IsValidObjectName(r.name)) Fail(err::InvalidName, {r.name});
  if (FindRelation(r.name)) Fail(err::ObjectExists, {r.name});
  if (r.fields.empty()) Fail(err::RelationWithoutFields);
  auto key = std::find_if(primary->indexes.begin(), primary->indexes.end(), [](const IndexDef& i) { return i.primary; });
  for (size_t i = 0; i < r.fields.size(); ++i) {
    RelationField& pair = r.fields[i];
    if (pair.name.empty()) {
      // Missing names are taken from the primary key by position, so the key must have as many
      // fields as the relation. With the key (OrderId, LineNo), an unnamed second pair gets
      // LineNo.
      if (key == primary->indexes.end() || key->fields.size() != r.fields.size()) Fail(err::RelationMismatch);
      pair.name = key->fields[i].name;
    }
    const FieldDef* p = findField(*primary, pair.name);
    const FieldDef* f = findField(*foreign, pair.foreignName);
    if (!p || !f) Fail(err::ItemNotFound);
    if (p->type != f->type) Fail(err::RelationMismatch);
    pair = {p->name, f->name};
  }
}

// Passes if a primary or unique index covers exactly the relation's primary fields, in any order;
// a wider index doesn't count.
void NativeStore::requireRelationIndex(const RelationDef& r) {
  std::vector<std::string> names = primaryNames(r);
  for (const IndexDef& index : readIndexes(r.table))
    if ((index.primary || index.unique) && sameFieldSet(index.fields, names)) return;
  Fail(err::NoUniqueIndex);
}

void NativeStore::createRelation(RelationDef r) {
  resolveRelation(r);
  ensureRelationsTable();
  // A relation that isn't enforced skips all of this and leaves only its rows: no index, no
  // triggers, no check of existing records.
  if (r.Enforced()) {
    // Enforcement is a trigger on each table, which a foreign table (a virtual table) cannot have.
    requireNativeTable(r.table);
    requireNativeTable(r.foreignTable);
    requireRelationIndex(r);
    // Triggers act only on later changes, so records already there are checked first; a single row
    // from this query refuses the relation.
    if (connection_->Prepare(OrphanQuerySql(r)).Step()) Fail(err::RelatedRecordRequired, {r.table});
    IndexDef index;
    // DropRelation, requireIndexUnrelated and markForeignIndexes find the index again by this
    // name.
    index.name = r.name;
    for (const RelationField& f : r.fields) index.fields.push_back({f.foreignName, false});
    index.unique = (r.attributes & relationattr::Unique) != 0;
    CreateIndex(r.foreignTable, index);
    for (const std::string& sql : RelationTriggerSql(r)) connection_->Exec(sql);
  }
  writeRelationRows(r);
}

// Writes the rows as given: no names are resolved, and no index or trigger is made.
void NativeStore::RecordMirroredRelation(const RelationDef& relation) {
  ensureRelationsTable();
  InTransaction(*connection_, [&] { writeRelationRows(relation); });
}

void NativeStore::writeRelationRows(const RelationDef& r) {
  // Ordinals start at 0. The primary key (Name, Ordinal) makes SQLite refuse a second relation of
  // the same name, and a relation without fields would leave no row at all.
  for (size_t i = 0; i < r.fields.size(); ++i) {
    Statement s = connection_->Prepare("INSERT INTO MSysRelationships VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    s.Bind(1, r.name).Bind(2, r.table).Bind(3, r.foreignTable).Bind(4, int64_t{r.attributes});
    s.Bind(5, static_cast<int64_t>(i)).Bind(6, r.fields[i].name).Bind(7, r.fields[i].foreignName);
    s.Run();
  }
}

void NativeStore::CreateRelation(const RelationDef& relation) {
  requireWritable();
  // Autocommit is off while a transaction is open. The work then joins that transaction, and
  // undoing it after a failure is up to whoever opened it.
  if (sqlite3_get_autocommit(connection_->Handle())) InTransaction(*connection_, [&] { createRelation(relation); });
  else createRelation(relation);
}

void NativeStore::DropRelation(const std::string& name) {
  requireWritable();
  auto r = FindRelation(name);
  if (!r) Fail(err::ItemNotFound);
  auto work = [&] {
    for (const std::string& sql : DropRelationTriggerSql(r->name)) connection_->Exec(sql);
    // The rows go before the index, because requireIndexUnrelated refuses the index for as long as
    // the relation is recorded.
    Statement s = connection_->Prepare("DELETE FROM MSysRelationships WHERE Name = ?1");
    s.Bind(1, r->name);
    s.Run();
    auto indexes = readIndexes(r->foreignTable);
    // The index is dropped only for an enforced relation and only if it is still there.
    if (r->Enforced() &&
        std::any_of(indexes.begin(), indexes.end(), [&](const IndexDef& i) { return SameName(i.name, r->name); }))
      DropIndex(r->foreignTable, r->name);
  };
  if (sqlite3_get_autocommit(connection_->Handle())) InTransaction(*connection_, work);
  else work();
}

void NativeStore::DropConstraint(const std::string& table, const std::string& name) {
  // The name means the relation only when `table` is its foreign side; otherwise it is taken as an
  // index of `table`.
  auto r = FindRelation(name);
  if (r && SameName(r->foreignTable, table)) DropRelation(name);
  else DropIndex(table, name);
}

void NativeStore::rebuildRelationTriggers(const std::string& table) {
  // Relations() has read everything into a vector, so no query is open on the system table while
  // triggers change. A relation of a table with itself is handled once.
  for (const RelationDef& r : Relations()) {
    if (!r.Enforced() || !(SameName(r.table, table) || SameName(r.foreignTable, table))) continue;
    for (const std::string& sql : DropRelationTriggerSql(r.name)) connection_->Exec(sql);
    for (const std::string& sql : RelationTriggerSql(r)) connection_->Exec(sql);
  }
}

// Relations that aren't enforced count too, as their rows also name the table.
void NativeStore::requireTableUnrelated(const std::string& table) {
  for (const RelationDef& r : Relations())
    if (SameName(r.table, table) || SameName(r.foreignTable, table)) Fail(err::UsedInRelationship);
}

void NativeStore::requireIndexUnrelated(const std::string& table, const IndexDef& index) {
  for (const RelationDef& r : Relations()) {
    if (!r.Enforced()) continue;
    bool foreignIndex = SameName(r.foreignTable, table) && SameName(r.name, index.name);
    // Any primary or unique index over the primary fields is held, even if another one covers the
    // same fields.
    bool primaryIndex = SameName(r.table, table) && (index.primary || index.unique) && sameFieldSet(index.fields, primaryNames(r));
    if (foreignIndex || primaryIndex) Fail(err::UsedInRelationship);
  }
}

void NativeStore::requireFieldUnrelated(const std::string& table, const std::string& field) {
  // Looks at both sides, enforced or not: for Customers.Id to Orders.CustomerId, it refuses Id on
  // Customers and CustomerId on Orders.
  for (const RelationDef& r : Relations())
    for (const RelationField& f : r.fields)
      if ((SameName(r.table, table) && SameName(f.name, field)) || (SameName(r.foreignTable, table) && SameName(f.foreignName, field)))
        Fail(err::FieldInRelationship);
}

void NativeStore::markForeignIndexes(const std::string& table, std::vector<IndexDef>& indexes) {
  for (const RelationDef& r : Relations()) {
    if (!r.Enforced() || !SameName(r.foreignTable, table)) continue;
    // The |= keeps a mark that is already set, by an earlier relation or by the caller.
    for (IndexDef& index : indexes) index.foreign |= SameName(index.name, r.name);
  }
}

}  // namespace dao::store
