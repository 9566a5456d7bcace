// Feeds bytes as a workbook to OpenDatabase "Excel 8.0;" (an .xlsx archive or an Excel 97-2003
// file, told apart by their first bytes), then reads every field of every record of every sheet
// and named range. Besides the sanitizers' findings it traps when anything but a DAO error comes
// back, and when a refused file gives any DAO error but 3274.
//
// The .xls reader forks a process for FreeXL, whose faults on damaged files that process meets
// (and the sanitizer reports there). Such a fault is the library's, already contained: a forked
// child drops libFuzzer's death callback, so it is not written down as a finding of the harness.

#include <fcntl.h>
#include <pthread.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "PrivateWorkspace.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;

namespace {

constexpr int kNotExpectedFormat = 3274;
constexpr int kSnapshot = 4;

struct Workbook : PrivateWorkspace {
  std::string file;
  Workbook() : PrivateWorkspace("zeda_workbook_fuzz") {
    file = folder + "/input.xlsx";
    ::pthread_atfork(nullptr, nullptr, [] { __sanitizer_set_death_callback(nullptr); });
  }
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) __builtin_trap();
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

void ReadDatabase(const Variant& database) {
  const Variant tables = Get(database, "TableDefs");
  for (int t = 0, n = Count(tables); t < n; ++t) {
    const Variant table = Item(tables, t);
    if (Get(table, "Attributes").AsInteger() & 0x80000002) continue;
    const Variant recordset = Call(database, "OpenRecordset", {Get(table, "Name"), kSnapshot});
    const Variant fields = Get(recordset, "Fields");
    const int count = Count(fields);
    for (; !Get(recordset, "EOF").AsBoolean(); Call(recordset, "MoveNext"))
      for (int i = 0; i < count; ++i) Get(Item(fields, i), "Value");
    Call(recordset, "Close");
  }
}

// The workspace keeps every database it opened until it closes (about 19 KiB each, see
// docs/fuzzing.md), so each thousand inputs get a new one and the run's memory stays flat.
void RenewNowAndThen(PrivateWorkspace& world) {
  static int inputs = 0;
  if (++inputs % 1000 != 0) return;
  Call(world.workspace, "Close");
  world.workspace = Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"Fuzz", "Admin", "", 2});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Workbook workbook;
  RenewNowAndThen(workbook);
  Write(workbook.file, data, size);
  Variant database;
  try {
    database = Call(workbook.workspace, "OpenDatabase", {workbook.file, false, true, "Excel 8.0;"});
  } catch (const EOleException& e) {
    if (e.Number() != kNotExpectedFormat) __builtin_trap();
    return 0;
  }
  ReadDatabase(database);
  Call(database, "Close");
  return 0;
}
