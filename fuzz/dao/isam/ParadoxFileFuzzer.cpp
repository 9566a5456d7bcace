// Feeds bytes as a Paradox .db file, with the same bytes as its .mb file, to the Paradox reader
// and reads every value. Traps when anything but a DAO error comes back.

#include "IsamFileFuzz.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string db = FuzzFolder() + "/INPUT.DB";
  WriteFuzzFile(db, data, size);
  WriteFuzzFile(FuzzFolder() + "/INPUT.MB", data, size);
  try {
    auto table = dao::isam::paradox::ParadoxTable::Open(db);
    ReadAll(*table, table->Definition().fields.size());
  } catch (const dao::store::DaoFailure&) {
  }
  return 0;
}
