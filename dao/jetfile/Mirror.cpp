#include "dao/jetfile/Mirror.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <variant>

#include <sqlite3.h>

#include "dao/jetfile/FileRelations.h"
#include "dao/jetfile/SavedQueries.h"

#include "dao/jetfile/JetDamage.h"

namespace dao::jetfile {

namespace {

std::string upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string insertSql(const store::TableDef& table) {
  std::string columns, values;
  for (size_t i = 0; i < table.fields.size(); ++i) {
    if (i) columns += ", ", values += ", ";
    columns += store::QuoteIdentifier(table.fields[i].name);
    values += '?';
    values += std::to_string(i + 1);
  }
  return "INSERT INTO " + store::QuoteIdentifier(table.name) + " (" + columns + ") VALUES (" + values + ")";
}

// A value in its storage form, bound as it is.
void bindStored(store::Statement& statement, int index, const store::ForeignValue& value) {
  sqlite3_stmt* s = statement.Handle();
  if (const auto* n = std::get_if<int64_t>(&value)) sqlite3_bind_int64(s, index, *n);
  else if (const auto* d = std::get_if<double>(&value)) sqlite3_bind_double(s, index, *d);
  else if (const auto* t = std::get_if<std::string>(&value)) sqlite3_bind_text(s, index, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
  else if (const auto* b = std::get_if<std::vector<uint8_t>>(&value))
    sqlite3_bind_blob(s, index, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  else sqlite3_bind_null(s, index);
}

// A table listed in the store's catalogue with no fields and no SQLite table behind it.
void listByName(store::NativeStore& store, const std::string& name) {
  store::TableDef listed;
  listed.name = name;
  try {
    store.AdoptTable(listed);
  } catch (const Exception&) {
    // A name the store refuses to list stays unlisted; opening it still gives the table's 3343.
  }
}

}  // namespace

Mirror::Mirror(std::unique_ptr<JetPageFile> pages) : pages_(std::move(pages)) {}

void Mirror::CreateTables(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied) {
  store::Statement version = store.Sql().Prepare("UPDATE MSysDatabase SET Value = ?1 WHERE Property = 'Version'");
  version.Bind(1, std::string_view(VersionText(pages_->Pages().Format())));
  version.Run();
  std::optional<ComplexColumns> complexColumns;
  if (purpose == Purpose::ReadOnlyMirror) complexColumns.emplace(*pages_);
  std::set<std::string> named;  // in upper case
  for (const CatalogEntry* entry : pages_->Tables()) {
    // The file's system tables are served only where the store has no table of that name.
    if (entry->IsSystemObject() && (purpose == Purpose::Copy || store.FindTable(entry->name))) continue;
    // Only a damaged catalogue names two tables alike: the first is the one kept (or listed).
    if (!named.insert(upper(entry->name)).second) {
      notCopied.push_back(entry->name + ": a second table of this name in the file's catalogue");
      continue;
    }
    createTable(store, purpose, *entry, complexColumns ? &*complexColumns : nullptr, notCopied);
  }
}

void Mirror::createTable(store::NativeStore& store, Purpose purpose, const CatalogEntry& entry, const ComplexColumns* complexColumns,
                         std::vector<std::string>& notCopied) {
  std::optional<std::string> damage;
  try {
    if (!entry.damage.empty()) throw JetDamage(entry.damage);
    TableDefinition table = ReadTableDefinition(pages_->Pages(), entry.definitionPage, entry.name);
    TableSchema schema = DescribeTable(pages_->Pages(), entry, table, complexColumns);
    if (purpose == Purpose::ReadOnlyMirror) {
      auto rows = std::make_unique<JetForeignTable>(pages_->Pages(), table, schema.columns);
      rows->EnableWriting(pages_->Writer());  // the store lets changes through only to a writable file
      store.CreateForeignTable(schema.definition, std::move(rows), true);
    } else {
      store.CreateTable(schema.definition);
      toCopy_[upper(entry.name)] = {std::move(table), schema};
    }
    for (const std::string& skipped : schema.skipped) notCopied.push_back(entry.name + ": " + skipped);
  } catch (const PageBeyondEnd&) {
    pages_->Pages().Fail();  // a cut file: the file's damage, not the table's
  } catch (const JetDamage& e) {
    damage = e.Message();
  } catch (const store::DaoFailure&) {
    // What was read of a damaged definition (names of noise, two fields of one name) is refused by
    // the store: the table's damage; the other tables are read.
    damage = JetDamageText(pages_->Pages().DisplayPath(), entry.name);
  }
  if (!damage) return;
  notCopied.push_back(entry.name + ": " + *damage);
  if (purpose == Purpose::ReadOnlyMirror && damaged_.insert({upper(entry.name), *damage}).second) listByName(store, entry.name);
}

int Mirror::SaveQueries(store::NativeStore& store, bool keepUnrebuilt, std::vector<std::string>& notCopied) {
  int rebuilt = 0;
  for (const SavedQuery& query : ReadSavedQueries(*pages_)) {
    if (query.sql.empty()) notCopied.push_back("query " + query.name + ": " + query.notRebuilt);
    if (query.sql.empty() && !keepUnrebuilt) continue;
    try {
      store.SaveQuery({query.name, query.sql});
      rebuilt += !query.sql.empty();
    } catch (const store::DaoFailure& e) {
      notCopied.push_back("query " + query.name + ": " + e.Message());
    }
  }
  return rebuilt;
}

int Mirror::SaveRelations(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied) {
  int saved = 0;
  for (const store::RelationDef& relation : ReadFileRelations(*pages_)) {
    if (purpose == Purpose::ReadOnlyMirror) {
      store.RecordMirroredRelation(relation);
      ++saved;
      continue;
    }
    // The file's own relations between its system tables (the navigation pane's) stay with the
    // system tables, which a copy leaves out.
    if (!isUserTable(relation.table) && !isUserTable(relation.foreignTable)) continue;
    std::string absent;
    for (const std::string& table : {relation.table, relation.foreignTable})
      if (absent.empty() && (!isUserTable(table) || damaged_.count(upper(table)) || !store.FindTable(table))) absent = table;
    if (!absent.empty()) {
      notCopied.push_back("relation " + relation.name + ": its table " + absent + " is not in the copy");
      continue;
    }
    try {
      store.CreateRelation(relation);
      ++saved;
    } catch (const store::DaoFailure& e) {
      notCopied.push_back("relation " + relation.name + ": " + e.Message());
    }
  }
  return saved;
}

bool Mirror::isUserTable(const std::string& name) const {
  for (const CatalogEntry* entry : pages_->Tables())
    if (!entry->IsSystemObject() && store::SameName(entry->name, name)) return true;
  return false;
}

int64_t Mirror::LoadRecords(store::Connection& connection, const std::string& name) {
  if (auto damaged = damaged_.find(upper(name)); damaged != damaged_.end()) throw JetDamage(damaged->second);
  auto found = toCopy_.find(upper(name));
  if (found == toCopy_.end()) return 0;
  const TableSchema& schema = found->second.schema;
  JetForeignTable rows(pages_->Pages(), found->second.table, schema.columns);
  int64_t count = 0;
  store::InTransaction(connection, [&] {
    store::Statement insert = connection.Prepare(insertSql(schema.definition));
    for (auto row = rows.Scan(); row->Next(); ++count) {
      for (size_t i = 0; i < schema.columns.size(); ++i) bindStored(insert, static_cast<int>(i + 1), row->Value(static_cast<int>(i)));
      insert.Run();
      insert.Reset();
    }
  });
  toCopy_.erase(found);
  return count;
}

}  // namespace dao::jetfile
