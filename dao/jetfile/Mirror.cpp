#include "dao/jetfile/Mirror.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "dao/jetfile/FileRelations.h"
#include "dao/jetfile/SavedQueries.h"
#include "dao/sql/Storage.h"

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

Mirror::Mirror(std::unique_ptr<MdbFile> file) : file_(std::move(file)) {}

void Mirror::CreateTables(store::NativeStore& store, Purpose purpose, std::vector<std::string>& notCopied) {
  store::Statement version = store.Sql().Prepare("UPDATE MSysDatabase SET Value = ?1 WHERE Property = 'Version'");
  version.Bind(1, std::string_view(VersionText(file_->Format())));
  version.Run();
  std::optional<ComplexColumns> complexColumns;
  if (purpose == Purpose::ReadOnlyMirror) complexColumns.emplace(*file_);
  std::set<std::string> named;  // in upper case
  for (MdbCatalogEntry* entry : file_->UserTables()) {
    const std::string name = entry->object_name;
    // Only a damaged catalogue names two tables alike: the first is the one kept (or listed).
    if (!named.insert(upper(name)).second) {
      notCopied.push_back(name + ": a second table of this name in the file's catalogue");
      continue;
    }
    std::unique_ptr<MdbTable> table;
    std::optional<std::string> damage;
    try {
      table = std::make_unique<MdbTable>(*file_, entry, complexColumns ? &*complexColumns : nullptr);
      if (complexColumns) store.CreateMirroredTable(table->Definition());
      else store.CreateTable(table->Definition());
    } catch (const DamagedTable& e) {
      damage = e.Message();
    } catch (const store::DaoFailure&) {
      // What mdbtools read of a damaged definition (names of noise, two fields of one name) is
      // refused by the store: that is the file's damage, not a table the store cannot hold. (The
      // file's own 3343, for pages past its end, comes from MdbTable and is not caught here.)
      if (!table) throw;
      damage = file_->DamagedTableText(name);
    }
    if (damage) {
      notCopied.push_back(name + ": " + *damage);
      if (purpose == Purpose::ReadOnlyMirror && damaged_.insert({upper(name), Damaged{name, *damage}}).second) listByName(store, name);
      continue;
    }
    for (const std::string& skipped : table->Skipped()) notCopied.push_back(name + ": " + skipped);
    tables_.push_back(std::move(table));
  }
}



int Mirror::SaveQueries(store::NativeStore& store, bool keepUnrebuilt, std::vector<std::string>& notCopied) {
  int rebuilt = 0;
  for (const SavedQuery& query : ReadSavedQueries(*file_)) {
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
  for (const store::RelationDef& relation : ReadFileRelations(*file_)) {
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
      if (absent.empty() && !find(table)) absent = table;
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
  for (MdbCatalogEntry* entry : file_->UserTables())
    if (store::SameName(entry->object_name, name)) return true;
  return false;
}

MdbTable* Mirror::find(const std::string& name) const {
  for (const auto& table : tables_)
    if (store::SameName(table->Definition().name, name)) return table.get();
  return nullptr;
}

int64_t Mirror::LoadRecords(store::Connection& connection, const std::string& name) {
  if (auto damaged = damaged_.find(upper(name)); damaged != damaged_.end()) throw DamagedTable(damaged->second.description);
  MdbTable* table = find(name);
  if (!table || !loaded_.insert(upper(name)).second) return 0;
  const store::TableDef& definition = table->Definition();
  int64_t count = 0;
  auto copy = [&] {
    store::Statement insert = connection.Prepare(insertSql(definition));
    table->ForEachRecord([&](const std::vector<Variant>& values) {
      for (size_t i = 0; i < values.size(); ++i) jetsql::BindValue(insert.Handle(), static_cast<int>(i + 1), values[i], definition.fields[i].type);
      insert.Run();
      insert.Reset();
      ++count;
    });
  };
  try {
    store::InTransaction(connection, copy);
  } catch (...) {
    loaded_.erase(upper(name));
    throw;
  }
  return count;
}

}  // namespace dao::jetfile
