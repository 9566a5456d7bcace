#include "dao/isam/ForeignStore.h"

namespace dao::isam {

namespace {

constexpr int kGeneralCollatingOrder = 1033;

}  // namespace

std::unique_ptr<store::NativeStore> ServeIsamSource(IsamSource source) {
  // An empty path is SQLite's private temporary database, removed when the store closes.
  auto store = store::NativeStore::Create("", kGeneralCollatingOrder);
  for (IsamTable& table : source.tables) store->CreateForeignTable(table.definition, std::move(table.rows));
  if (source.writable) store->RefuseSchemaChanges();
  else store->ServeReadOnly([](store::Connection&, const std::string&) {});
  return store;
}

std::unique_ptr<store::NativeStore> OpenIsamDatabase(const IsamFormat& format, const IsamRequest& request) {
  return ServeIsamSource(format.open(request));
}

}  // namespace dao::isam
