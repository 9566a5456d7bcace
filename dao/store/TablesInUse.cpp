/*
 * Holds one list entry per live handle, so a table opened twice stays in use until both handles
 * are gone.
 */
#include "dao/store/TablesInUse.h"

#include <algorithm>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"

namespace dao::store {

TableUse TablesInUse::Use(const std::string& table) {
  tables_->push_back(table);
  std::weak_ptr<std::vector<std::string>> weak = tables_;
  // The handle points at nothing; a shared_ptr runs its deleter even for null, once the last copy
  // goes.
  return TableUse(static_cast<const void*>(nullptr), [weak, table](const void*) {
    auto tables = weak.lock();
    if (!tables) return;
    auto it = std::find(tables->begin(), tables->end(), table);
    if (it != tables->end()) tables->erase(it);
  });
}

void TablesInUse::RequireFree(const std::string& table) const {
  for (const std::string& used : *tables_)
    if (SameName(used, table)) Fail(err::TableInUse, {used});
}

}  // namespace dao::store
