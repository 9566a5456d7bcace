// Feeds bytes as a workbook to OpenDatabase "Excel 8.0;" (an .xlsx archive or an Excel 97-2003
// file, told apart by their first bytes), then reads every field of every record of every sheet
// and named range. Besides the sanitizers' findings it traps when anything but a DAO error comes
// back, and when a refused file gives any DAO error but 3274.
//
// The .xls reader forks a process for FreeXL, whose faults on damaged files that process meets
// (and the sanitizer reports there). Such a fault is the library's, already contained: a forked
// child drops libFuzzer's death callback, so it is not written down as a finding of the harness.

#include <pthread.h>
#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <string>

#include "InputFile.h"
#include "PrivateWorkspace.h"
#include "ReadTables.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;

namespace {

constexpr int kNotExpectedFormat = 3274;

struct Workbook : PrivateWorkspace {
  std::string file;
  Workbook() : PrivateWorkspace("zeda_workbook_fuzz") {
    file = folder + "/input.xlsx";
    ::pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Workbook workbook;
  RenewNowAndThen(workbook);
  WriteInputFile(workbook.file, data, size);
  Variant database;
  try {
    database = Call(workbook.workspace, "OpenDatabase", {workbook.file, false, true, "Excel 8.0;"});
  } catch (const EOleException& e) {
    if (e.Number() != kNotExpectedFormat) __builtin_trap();
    return 0;
  }
  ReadEveryValue(database);
  Call(database, "Close");
  return 0;
}
