// TZedaTable on a 1,000,000-row table of four columns (integer key, text, double, date), beside
// raw sqlite3_step on the same file in the same run: open and scan reading every field as a
// program does, Last then RecNo, RecordCount, and the peak memory of an open table.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/db/Field.h"

namespace {

constexpr int kRows = 1000000;

struct Fixture {
  std::string folder;
  std::string path;
  std::unique_ptr<TZedaDatabase> database;

  Fixture() {
    folder = std::filesystem::temp_directory_path().string() + "/zeda_table_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    path = folder + "/big.mdb";
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterTableComponents();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = com::Call(ws, "CreateDatabase", {Variant(path), ";LANGID=0x0409"});
    com::Call(db, "Execute", {"CREATE TABLE Big (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE, Stamp DATETIME)"});
    com::Call(db, "Close");
    // Filled through SQLite directly, in the engine's storage form, to keep the set-up short.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    c.Exec("PRAGMA synchronous=OFF");
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows - 1) + ") SELECT i, 'name ' || (i * 7919 % " + std::to_string(kRows) +
           "), i * 0.5, '2001-02-03 04:05:06' FROM n");
    database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabase(path);
    database->SetConnected(true);
  }
  ~Fixture() {
    database.reset();
    std::filesystem::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::unique_ptr<TZedaTable> openTable() {
  auto table = std::make_unique<TZedaTable>(nullptr);
  table->SetDatabase(fixture().database.get());
  table->SetTableName("Big");
  table->Open();
  return table;
}

void RawSqliteScan(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(fixture().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT ID, Name, Amount, Stamp FROM Big", -1, &s, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_int64(s, 0) + sqlite3_column_bytes(s, 1);
      benchmark::DoNotOptimize(sqlite3_column_double(s, 2));
      benchmark::DoNotOptimize(sqlite3_column_text(s, 3));
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}

// Open, then Next to Eof reading every field the way a program does.
void TableOpenAndScan(benchmark::State& state) {
  for (auto _ : state) {
    auto table = openTable();
    TField& id = table->FieldByName("ID");
    TField& name = table->FieldByName("Name");
    TField& amount = table->FieldByName("Amount");
    TField& stamp = table->FieldByName("Stamp");
    int64_t rows = 0;
    while (!table->Eof()) {
      benchmark::DoNotOptimize(id.AsInteger());
      benchmark::DoNotOptimize(name.AsString());
      benchmark::DoNotOptimize(amount.AsFloat());
      benchmark::DoNotOptimize(stamp.AsDateTime());
      table->Next();
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

void TableLastThenRecNo(benchmark::State& state) {
  auto table = openTable();
  for (auto _ : state) {
    table->First();
    table->Last();
    if (table->RecNo() != kRows) state.SkipWithError("wrong record number");
  }
}

void TableRecordCount(benchmark::State& state) {
  auto table = openTable();
  table->SetUseRecordCount(false);  // every call asks again
  for (auto _ : state) {
    if (table->RecordCount() != kRows) state.SkipWithError("wrong count");
  }
}

long statusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return 0;
}

// The peak resident memory of opening the table and scanning it, above what the process held
// before (the kernel's peak is reset first).
void TablePeakMemory(benchmark::State& state) {
  fixture();
  long baseline = statusKiB("VmRSS:");
  std::ofstream("/proc/self/clear_refs") << "5";
  for (auto _ : state) {
    auto table = openTable();
    while (!table->Eof()) table->Next();
    table->Last();
    benchmark::DoNotOptimize(table->RecNo());
  }
  state.counters["baseline_MiB"] = static_cast<double>(baseline) / 1024.0;
  state.counters["peak_MiB"] = static_cast<double>(statusKiB("VmHWM:")) / 1024.0;
  state.counters["peak_above_baseline_MiB"] = static_cast<double>(statusKiB("VmHWM:") - baseline) / 1024.0;
}

BENCHMARK(RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableOpenAndScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableLastThenRecNo)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableRecordCount)->Unit(benchmark::kMicrosecond);
BENCHMARK(TablePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
