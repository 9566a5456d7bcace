// TZedaTable: the sort and filter steps of the open and the writers that reopen the table in
// place when its order or its filter changes.

#include "components/database/DaoApi.h"
#include "components/table/ZedaTable.h"

using daoapi::Call;
using daoapi::Put;

namespace {

// Runs a reopen; when it fails, puts the old setting back and opens the table with it, so a value
// DAO refuses leaves the table as it was (at its first record) and the error still reaches the
// caller.
template <typename Reopen, typename Restore>
void reopenOrRestore(TZedaTable& table, Reopen reopen, Restore restore) {
  try {
    reopen();
  } catch (...) {
    restore();
    if (!table.Active()) {
      try {
        table.Open();
      } catch (...) {
      }
    }
    throw;
  }
}

}  // namespace

void TZedaTable::ReopenInPlace() {
  SettlePendingEdit();
  ResetBufferWindow();
  closeDaoRecordset();
  try {
    OpenDaoRecordset();
  } catch (...) {
    Close();
    throw;
  }
  ActivateBufferWindow();
  GoFirstRecord();
}

// Sort and Filter apply only to recordsets opened from the recordset afterwards: the sorted or
// filtered one replaces it.
void TZedaTable::reopenFromCurrent() {
  Variant opened = Call(recordset_, "OpenRecordset", {tableType_, daoOpenOptions_});
  daoClose();
  setRecordset(opened);
}

void TZedaTable::applySortAndFilter() {
  sortText_.clear();
  if (sortedBy_.Count() > 0) {
    std::string text;
    for (int i = 0; i < sortedBy_.Count(); ++i) {
      text += sortedBy_.Strings(i) + (i + 1 < sortedBy_.Count() ? "," : "") + " ";
      idle();
    }
    sortText_ = text;
    Put(recordset_, "Sort", sortText_);
    reopenFromCurrent();
  }
  if (Filtered() && !Filter().empty()) {
    Put(recordset_, "Filter", Filter());
    reopenFromCurrent();
  }
}

void TZedaTable::SetSortedBy(const TStrings& lines) {
  indexName_.clear();
  TStringList old;
  old.Assign(sortedBy_);
  sortedBy_.Assign(lines);
  if (!cursorOpen_) return;
  reopenOrRestore(*this, [this] { ReopenInPlace(); }, [&] { sortedBy_.Assign(old); });
}

void TZedaTable::SetFiltered(bool value) {
  bool old = Filtered();
  if (old == value) return;
  TDataSet::SetFiltered(value);
  if (!cursorOpen_) return;
  reopenOrRestore(*this, [this] { ReopenInPlace(); }, [&] { TDataSet::SetFiltered(old); });
}

void TZedaTable::SetFilter(const std::string& text) {
  std::string old = Filter();
  TDataSet::SetFilter(text);
  if (!cursorOpen_ || !Filtered()) return;
  reopenOrRestore(*this, [this] { ReopenInPlace(); }, [&] { TDataSet::SetFilter(old); });
}

void TZedaTable::SetOnFilterRecord(const TFilterRecordEvent& handler) {
  TDataSet::SetOnFilterRecord(handler);
  if (cursorOpen_ && Filtered()) ReopenInPlace();
}
