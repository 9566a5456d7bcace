#pragma once
// One Paradox table (.db, with its .mb file of memos and BLOBs) served to the engine as a foreign
// table, its records read through pxlib and its .mb by MbFile: its fields as DAO fields, its records in file order, and a keyed
// table's key fields (the first fields, as Paradox keeps them) as its primary key. The records are
// read whole when the table opens. Read-only: changes are refused with 3027 (see
// docs/isam-paradox.md for why).

#include <memory>
#include <string>
#include <vector>

#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"

namespace dao::isam::paradox {

class ParadoxTable : public store::ForeignTable {
public:
  // Opens `path` (a native path). Raises DaoFailure 3024 when it is missing, 3274 naming the file
  // with pxlib's words when it is no Paradox table or is damaged.
  static std::unique_ptr<ParadoxTable> Open(const std::string& path);

  const store::TableDef& Definition() const { return definition_; }

  int64_t EstimatedRows() override { return static_cast<int64_t>(rows_.size()); }
  std::unique_ptr<store::ForeignCursor> Scan() override;
  std::unique_ptr<store::ForeignCursor> Find(int64_t rowId) override;

  const std::vector<std::vector<store::ForeignValue>>& Rows() const { return rows_; }

private:
  ParadoxTable() = default;

  store::TableDef definition_;
  std::vector<std::vector<store::ForeignValue>> rows_;
};

}  // namespace dao::isam::paradox
