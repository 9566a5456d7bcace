// Feeds bytes as an Access file (Jet 3, Jet 4 or ACE) to OpenDatabase, then reads what opened:
// every table's fields and records, every index's fields and every saved query's records. Besides
// the sanitizers' findings (and libFuzzer's own bounds on time and memory for one input) it traps
// when anything but a DAO error comes back, and when a refused file gives any DAO error but 3343
// or, for a header that reads as carrying a database password (the harness gives none), 3031.

#include <cstdint>
#include <string>

#include "InputFile.h"
#include "PrivateWorkspace.h"
#include "platform/rtl/Exceptions.h"

using daoapi::Call;
using daoapi::Count;
using daoapi::Get;
using daoapi::Item;

namespace {

constexpr int kUnrecognizedFormat = 3343;
constexpr int kBadDatabasePassword = 3031;
constexpr int kSnapshot = 4;

struct Engine : PrivateWorkspace {
  std::string file;

  Engine() : PrivateWorkspace("zeda_jet_file_fuzz") { file = folder + "/input.mdb"; }
};

// Each value of each record, so that every long value is followed to its end.
void ReadRecords(const Variant& recordset) {
  const Variant fields = Get(recordset, "Fields");
  const int count = Count(fields);
  for (; !Get(recordset, "EOF").AsBoolean(); Call(recordset, "MoveNext"))
    for (int i = 0; i < count; ++i) Get(Item(fields, i), "Value");
  Call(recordset, "Close");
}

// A table or query that cannot be read gives a DAO error; the others are still read.
template <typename Read>
void Attempt(Read read) {
  try {
    read();
  } catch (const EOleException&) {
  }
}

void ReadDatabase(const Variant& database) {
  const Variant tables = Get(database, "TableDefs");
  for (int t = 0, n = Count(tables); t < n; ++t) {
    const Variant table = Item(tables, t);
    Attempt([&] {
      const Variant fields = Get(table, "Fields");
      for (int f = 0, m = Count(fields); f < m; ++f) Get(Item(fields, f), "Type");
      const Variant indexes = Get(table, "Indexes");
      for (int i = 0, m = Count(indexes); i < m; ++i) {
        const Variant indexFields = Get(Item(indexes, i), "Fields");
        for (int f = 0, k = Count(indexFields); f < k; ++f) Get(Item(indexFields, f), "Name");
      }
      ReadRecords(Call(database, "OpenRecordset", {Get(table, "Name"), kSnapshot}));
    });
  }
  const Variant queries = Get(database, "QueryDefs");
  for (int q = 0, n = Count(queries); q < n; ++q) {
    const Variant query = Item(queries, q);
    Attempt([&] {
      Get(query, "SQL");
      ReadRecords(Call(query, "OpenRecordset", {kSnapshot}));
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Engine engine;
  WriteInputFile(engine.file, data, size);
  Variant database;
  try {
    database = Call(engine.workspace, "OpenDatabase", {engine.file, false, true});
  } catch (const EOleException& e) {
    if (e.Number() != kUnrecognizedFormat && e.Number() != kBadDatabasePassword) __builtin_trap();
    return 0;
  }
  Attempt([&] { ReadDatabase(database); });
  Call(database, "Close");
  return 0;
}
