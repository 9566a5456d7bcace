// Feeds bytes as a Paradox .db file and its .mb file (IsamFileFuzz.h) to the Paradox reader and
// reads every value. Traps when anything but a DAO error comes back.

#include "IsamFileFuzz.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string db = FuzzFolder() + "/INPUT.DB";
  const TableAndMemo input = SplitInput(data, size);
  WriteFuzzFile(db, input.table, input.tableSize);
  WriteFuzzFile(FuzzFolder() + "/INPUT.MB", input.memo, input.memoSize);
  try {
    auto table = dao::isam::paradox::ParadoxTable::Open(db);
    ReadAll(*table, table->Definition().fields.size());
  } catch (const dao::store::DaoFailure&) {
  }
  return 0;
}
