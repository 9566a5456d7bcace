#pragma once
// The user tables that open recordsets of one connection read. Jet locks a table while a recordset
// has it open, so the store refuses to drop or alter a table in use (3211) instead of pulling it
// from under the recordset. A use is a handle: the table is free again when the last handle on it
// goes, which may be after the store itself is gone.

#include <memory>
#include <string>
#include <vector>

namespace dao::store {

using TableUse = std::shared_ptr<const void>;

class TablesInUse {
public:
  // Marks `table` as in use until the returned handle is released.
  TableUse Use(const std::string& table);
  // Raises 3211 when an open recordset uses `table` (names compare without regard to case).
  void RequireFree(const std::string& table) const;

private:
  std::shared_ptr<std::vector<std::string>> tables_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace dao::store
