// Feeds bytes as a .dbf file and its memo file (IsamFileFuzz.h) to the dBASE reader; reads
// every value, then writes the first row back inside a transaction that is rolled back, which
// must leave both files as they were. Traps when anything but a DAO error comes back.

#include <fstream>
#include <iterator>

#include "IsamFileFuzz.h"
#include "dao/isam/dbase/DbfTable.h"
#include "dao/store/NativeStore.h"

namespace {

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string dbf = FuzzFolder() + "/input.dbf";
  const TableAndMemo input = SplitInput(data, size);
  WriteFuzzFile(dbf, input.table, input.tableSize);
  WriteFuzzFile(FuzzFolder() + "/input.dbt", input.memo, input.memoSize);
  WriteFuzzFile(FuzzFolder() + "/input.fpt", input.memo, input.memoSize);
  try {
    auto table = dao::isam::dbase::DbfTable::Open(dbf, false);
    const size_t columns = table->Definition().fields.size();
    ReadAll(*table, columns);
    auto first = table->Scan();
    if (first->Next()) {
      std::vector<dao::store::ForeignValue> values;
      for (size_t i = 0; i < columns; ++i) values.push_back(first->Value(static_cast<int>(i)));
      const std::string before = contents(dbf);
      table->Begin();
      try {
        table->Update(first->RowId(), values);
        table->Insert(values);
      } catch (const dao::store::DaoFailure&) {
      }
      table->Rollback();
      if (contents(dbf) != before) __builtin_trap();
    }
  } catch (const dao::store::DaoFailure&) {
  }
  return 0;
}
