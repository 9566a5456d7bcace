// NativeStore's tables of other databases, named by their connect texts in a statement.
#include <cctype>

#include "dao/store/NativeStore.h"

namespace dao::store {

std::optional<TableDef> NativeStore::ExternalTableDefinition(const std::string& connect, const std::string& table) {
  std::string key = connect + '\x1F';
  for (char c : table) key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (auto known = externalTables_.find(key); known != externalTables_.end() && foreignTables_.Has(known->second.name))
    return known->second;
  if (!externalOpener_) return std::nullopt;
  std::optional<ExternalTable> opened = externalOpener_(connect, table);
  if (!opened) return std::nullopt;
  TableDef definition = std::move(opened->definition);
  // A name with a '.' is no DAO name, so it can hide no table of the database.
  definition.name = "zeda.external." + std::to_string(externalTables_.size() + 1);
  foreignTables_.Add(definition, std::move(opened->rows));
  externalTables_[key] = definition;
  return definition;
}

}  // namespace dao::store
