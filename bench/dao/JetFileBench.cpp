// Real Jet files: opening the largest test file and reading every row of every table, beside
// mdb-export printing the same tables in the same run; and the time from opening a file to the
// first record of its largest table, beside opening it and touching every table. Then a Jet 4 file
// made large (one table of 1,000,000 records, 90 MB): the first record of the small table beside it,
// with and without the large table in the file, the first record of the large table through each
// recordset type beside a statement's first row and mdb-export's, every row of it (through the
// engine and through the page layer alone) beside mdb-export of it, and the peak memory each read
// reaches above what the process held before it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LargeJetFile.h"
#include "ReadRecordset.h"
#include "dao/Registration.h"
#include "dao/jetfile/JetFile.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

const std::string kLargest = ZEDA_FIXTURES_DIR "/mdb/jackcess-complexDataTestV2007.accdb";
// The file with the most tables: Table1 (2 records) beside an 89-column table and two others.
const std::string kManyTables = ZEDA_FIXTURES_DIR "/mdb/jackcess-testV1997.mdb";
// The file the large one is made from, and the records its large table gains.
const std::string kSmallFile = ZEDA_FIXTURES_DIR "/mdb/" + std::string(jetfiletest::kLargeJetFileSource);
constexpr int kLargeTableRows = 1000000;

struct Fixture {
  std::string folder;
  Variant workspace;  // made once: a workspace checks its password hash, on purpose slowly
  std::vector<std::string> tables;
  std::string largestTable;
  std::string largeFile;

  Fixture() {
    folder = std::filesystem::temp_directory_path().string() + "/zeda_jet_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = Open();
    Variant defs = com::Get(db, "TableDefs");
    int most = -1;
    for (int i = 0; i < com::Get(defs, "Count").AsInteger(); ++i) {
      Variant table = com::Get(defs, "Item", {i});
      if (com::Get(table, "Attributes").AsInt64() & 0x80000002LL) continue;
      std::string name = com::Get(table, "Name").AsString();
      tables.push_back(name);
      int rows = com::Get(com::Call(db, "OpenRecordset", {Variant(name), 1}), "RecordCount").AsInteger();
      if (rows > most) most = rows, largestTable = name;
    }
    largeFile = folder + "/large.mdb";
    jetfiletest::WriteLargeJetFile(largeFile, kLargeTableRows);
  }
  ~Fixture() {
    workspace = Variant();
    std::filesystem::remove_all(folder);
  }

  Variant Open(const std::string& file = kLargest) const { return com::Call(workspace, "OpenDatabase", {Variant(file)}); }
};

// Resets the kernel's record of the process's peak resident memory and returns the resident
// memory now, in bytes; PeakAbove then gives how far the peak rose above it.
int64_t statusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::string(field).size()) * 1024;
  return 0;
}
int64_t ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusBytes("VmRSS:");
}
double PeakAboveMiB(int64_t baseline) { return static_cast<double>(statusBytes("VmHWM:") - baseline) / (1024.0 * 1024.0); }

Fixture& fixture() {
  static Fixture f;
  return f;
}

void MdbExportEveryTable(benchmark::State& state) {
  for (auto _ : state)
    for (const std::string& table : fixture().tables)
      if (std::system(("mdb-export '" + kLargest + "' '" + table + "' > /dev/null").c_str()) != 0) state.SkipWithError("mdb-export failed");
}

void OpenAndReadEveryRow(benchmark::State& state) {
  for (auto _ : state) {
    Variant db = fixture().Open();
    for (const std::string& table : fixture().tables) ReadEveryValue(com::Call(db, "OpenRecordset", {Variant(table), 8}));
  }
}

void OpenToFirstRecordOfLargestTable(benchmark::State& state) {
  com::Member value("Value");
  for (auto _ : state) {
    Variant db = fixture().Open();
    Variant rs = com::Call(db, "OpenRecordset", {Variant(fixture().largestTable), 2});
    benchmark::DoNotOptimize(value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})));
  }
}

void OpenAndTouchEveryTable(benchmark::State& state) {
  for (auto _ : state) {
    Variant db = fixture().Open();
    for (const std::string& table : fixture().tables) benchmark::DoNotOptimize(com::Call(db, "OpenRecordset", {Variant(table), 2}));
  }
}

void OpenOnly(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(fixture().Open(kManyTables));
}

void OpenToFirstRecordOfOneTable(benchmark::State& state) {
  com::Member value("Value");
  for (auto _ : state) {
    Variant rs = com::Call(fixture().Open(kManyTables), "OpenRecordset", {Variant("Table1"), 2});
    benchmark::DoNotOptimize(value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})));
  }
}

void OpenAndTouchEveryTableOfFour(benchmark::State& state) {
  for (auto _ : state) {
    Variant db = fixture().Open(kManyTables);
    for (const char* table : {"Table1", "Table2", "Table3", "Table4"}) benchmark::DoNotOptimize(com::Call(db, "OpenRecordset", {table, 2}));
  }
}

// Argument 0: the file as it came; 1: the same file with its Table3 grown to 300,000 records.
void OpenToFirstRecordOfSmallTable(benchmark::State& state) {
  com::Member value("Value");
  const std::string& file = state.range(0) ? fixture().largeFile : kSmallFile;
  for (auto _ : state) {
    Variant rs = com::Call(fixture().Open(file), "OpenRecordset", {Variant(jetfiletest::kSmallTable), 2});
    benchmark::DoNotOptimize(value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})));
  }
}

// Argument: the recordset type (1 table, 2 dynaset, 4 snapshot, 8 forward-only). Each reads the
// first step of its keyset at open and the rest as it moves on; the snapshot and the forward-only
// recordset of a read-only file need no copy.
void OpenToFirstRecordOfLargeTable(benchmark::State& state) {
  com::Member value("Value");
  const int type = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Variant rs = com::Call(fixture().Open(fixture().largeFile), "OpenRecordset", {Variant(jetfiletest::kLargeTable), type});
    benchmark::DoNotOptimize(value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})));
  }
}

// The last record of the large table through a dynaset: its keyset read whole, in the doubling
// steps that MoveLast takes after the first.
void OpenAndMoveLastOfLargeTable(benchmark::State& state) {
  com::Member value("Value");
  const std::string& file = fixture().largeFile;
  for (auto _ : state) {
    Variant rs = com::Call(fixture().Open(file), "OpenRecordset", {Variant(jetfiletest::kLargeTable), 2});
    com::Call(rs, "MoveLast");
    if (com::Get(rs, "RecordCount").AsInteger() != kLargeTableRows + jetfiletest::kLargeTableOriginalRows)
      state.SkipWithError("records missing");
    benchmark::DoNotOptimize(value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})));
  }
}

// The first record of the large table without a recordset: a statement over the store (the
// virtual table streams from the pages), and the page layer alone.
void OpenToFirstRowOfLargeTableBySql(benchmark::State& state) {
  for (auto _ : state) {
    auto store = dao::jetfile::OpenJetFile(fixture().largeFile, "3.6");
    dao::store::Statement first = store->Sql().Prepare(std::string("SELECT * FROM ") + jetfiletest::kLargeTable);
    if (!first.Step()) state.SkipWithError("no record");
    benchmark::DoNotOptimize(first.Text(1));
  }
}

void PageLayerOpensToFirstRowOfLargeTable(benchmark::State& state) {
  for (auto _ : state) {
    dao::jetfile::JetPageFile file(fixture().largeFile, "large.mdb");
    auto table = file.OpenTable(jetfiletest::kLargeTable);
    auto rows = table->Scan();
    if (!rows->Next()) state.SkipWithError("no record");
    benchmark::DoNotOptimize(rows->Value(1));
  }
}

// mdb-export's first row: the process stops when `head` has taken the first line and gone (its
// output reaches the pipe a buffer at a time, so it has written some dozens of rows by then).
void MdbExportFirstRowOfLargeTable(benchmark::State& state) {
  const std::string command = "mdb-export -H '" + fixture().largeFile + "' " + jetfiletest::kLargeTable + " | head -n 1 > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("mdb-export failed");
}

void MdbExportLargeTable(benchmark::State& state) {
  const std::string command = "mdb-export '" + fixture().largeFile + "' " + jetfiletest::kLargeTable + " > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("mdb-export failed");
}

void OpenAndReadEveryRowOfLargeTable(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    const int64_t baseline = ResetPeak();
    Variant db = fixture().Open(fixture().largeFile);
    if (ReadEveryValue(com::Call(db, "OpenRecordset", {Variant(jetfiletest::kLargeTable), 8})) != kLargeTableRows + jetfiletest::kLargeTableOriginalRows)
      state.SkipWithError("records missing");
    peak = std::max(peak, PeakAboveMiB(baseline));
  }
  state.counters["peak_MiB"] = peak;
}

// The page layer alone: the file opened, every value of every row of the large table in its
// storage form.
void PageLayerReadsEveryRowOfLargeTable(benchmark::State& state) {
  double peak = 0;
  for (auto _ : state) {
    const int64_t baseline = ResetPeak();
    dao::jetfile::JetPageFile file(fixture().largeFile, "large.mdb");
    auto table = file.OpenTable(jetfiletest::kLargeTable);
    int64_t rows = 0;
    for (auto cursor = table->Scan(); cursor->Next(); ++rows)
      for (size_t c = 0; c < table->Columns().size(); ++c) benchmark::DoNotOptimize(cursor->Value(static_cast<int>(c)));
    if (rows != kLargeTableRows + jetfiletest::kLargeTableOriginalRows) state.SkipWithError("records missing");
    peak = std::max(peak, PeakAboveMiB(baseline));
  }
  state.counters["peak_MiB"] = peak;
}

BENCHMARK(MdbExportEveryTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenAndReadEveryRow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenToFirstRecordOfLargestTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenAndTouchEveryTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenToFirstRecordOfOneTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenAndTouchEveryTableOfFour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenToFirstRecordOfSmallTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenToFirstRecordOfLargeTable)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenAndMoveLastOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(OpenToFirstRowOfLargeTableBySql)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(PageLayerOpensToFirstRowOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(MdbExportFirstRowOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(MdbExportLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(OpenAndReadEveryRowOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PageLayerReadsEveryRowOfLargeTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
