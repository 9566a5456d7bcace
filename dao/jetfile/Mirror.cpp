/*
 * Recreates the tables and queries of a Jet file in a native store and copies records over table
 * by table. CreateTables must run first, since LoadRecords finds only the tables it kept in
 * tables_, and the loaded_ set lets each be copied once. Failures of the store on single tables or
 * queries are collected as text, while a failed record copy is thrown to the caller.
 */
#include "dao/jetfile/Mirror.h"

#include <algorithm>
#include <cctype>
#include <optional>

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

}  // namespace

// The tables refer to the MdbFile, and file_ is declared before tables_, so they are destroyed
// first.
Mirror::Mirror(std::unique_ptr<MdbFile> file) : file_(std::move(file)) {}

void Mirror::CreateTables(store::NativeStore& store, Complex complex, std::vector<std::string>& notCopied) {
  store::Statement version = store.Sql().Prepare("UPDATE MSysDatabase SET Value = ?1 WHERE Property = 'Version'");
  version.Bind(1, std::string_view(VersionText(file_->Format())));
  version.Run();
  std::optional<ComplexColumns> complexColumns;
  if (complex == Complex::Keep) complexColumns.emplace(*file_);
  for (MdbCatalogEntry* entry : file_->UserTables()) {
    auto table = std::make_unique<MdbTable>(*file_, entry, complexColumns ? &*complexColumns : nullptr);
    const store::TableDef& definition = table->Definition();
    for (const std::string& skipped : table->Skipped()) notCopied.push_back(definition.name + ": " + skipped);
    try {
      if (complexColumns) store.CreateMirroredTable(definition);
      else store.CreateTable(definition);
    } catch (const store::DaoFailure& e) {
      notCopied.push_back(definition.name + ": " + e.Message());
      // A refused table never reaches tables_, so LoadRecords later returns 0 for it.
      continue;
    }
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
      // Counted only after the store accepted the query, and only if it has SQL.
      rebuilt += !query.sql.empty();
    } catch (const store::DaoFailure& e) {
      notCopied.push_back("query " + query.name + ": " + e.Message());
    }
  }
  return rebuilt;
}

MdbTable* Mirror::find(const std::string& name) const {
  for (const auto& table : tables_)
    if (store::SameName(table->Definition().name, name)) return table.get();
  return nullptr;
}

int64_t Mirror::LoadRecords(store::Connection& connection, const std::string& name) {
  MdbTable* table = find(name);
  // The name is marked only if the table exists, and before copying starts; a second call finds it
  // in loaded_ and stops here.
  if (!table || !loaded_.insert(upper(name)).second) return 0;
  const store::TableDef& definition = table->Definition();
  int64_t count = 0;
  auto copy = [&] {
    store::Statement insert = connection.Prepare(insertSql(definition));
    table->ForEachRecord([&](const std::vector<Variant>& values) {
      // Value 0 goes to ?1, value 1 to ?2, matching the numbering insertSql writes.
      for (size_t i = 0; i < values.size(); ++i) jetsql::BindValue(insert.Handle(), static_cast<int>(i + 1), values[i], definition.fields[i].type);
      insert.Run();
      insert.Reset();
      ++count;
    });
  };
  try {
    store::InTransaction(connection, copy);
  } catch (...) {
    // Without this, a failed copy would count as done and a retry would return 0.
    loaded_.erase(upper(name));
    throw;
  }
  return count;
}

}  // namespace dao::jetfile
