// `zeda export` of a 1,000,000-row table of four columns (integer key, text, double, date) to
// /dev/null, beside `sqlite3 -csv` reading the same rows of the same file, in one run. Both are
// whole processes, so the times are wall-clock times of the process from start to exit; the CPU
// time and the peak resident memory of each child are reported as counters, with the tool's run
// on an empty table as the baseline.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/PrivateHome.h"
#include "bench/tools/ChildProcess.h"
#include "dao/Registration.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

constexpr int kRows = 1000000;

struct Fixture {
  PrivateHome home_{"export_bench"};
  std::string folder = home_.Folder();
  std::string path;

  Fixture() {
    path = folder + "/export.mdb";
    com::CoInitialize();
    dao::RegisterEngine();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = com::Call(ws, "CreateDatabase", {Variant(path), ";LANGID=0x0409"});
    com::Call(db, "Execute",
              {"CREATE TABLE Big (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE, Stamp DATETIME)"});
    com::Call(db, "Execute", {"CREATE TABLE Empty (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40))"});
    com::Call(db, "Close");
    // Filled through SQLite directly, in the engine's storage form, to keep the set-up short.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    c.Exec("PRAGMA synchronous=OFF");
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows) +
           ") SELECT i, 'name ' || i, i * 0.25, strftime('%Y-%m-%d %H:%M:%S', 2451545 + i / 100.0) FROM n");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The child's CPU time is reported beside the wall-clock time: on a machine shared with other
// work it is the steadier of the two.
void Measure(benchmark::State& state, const std::vector<std::string>& args) {
  ChildUsage usage;
  double cpu = 0;
  for (auto _ : state) {
    usage = RunToDevNull(args);
    if (!usage.ok) state.SkipWithError("the program failed");
    cpu += usage.cpuSeconds;
  }
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.peakKiB) / 1024.0;
  state.counters["child_cpu_ms"] = 1000.0 * cpu / static_cast<double>(state.iterations());
}

void ZedaExportTsv(benchmark::State& state) { Measure(state, {ZEDA_TOOL_PATH, "export", fixture().path, "Big"}); }

void ZedaExportCsv(benchmark::State& state) {
  Measure(state, {ZEDA_TOOL_PATH, "export", fixture().path, "Big", "--format", "csv"});
}

void ZedaExportJson(benchmark::State& state) {
  Measure(state, {ZEDA_TOOL_PATH, "export", fixture().path, "Big", "--format", "json"});
}

// The tool's own memory, without rows: what the export of the big table adds is measured above it.
void ZedaExportEmptyTable(benchmark::State& state) { Measure(state, {ZEDA_TOOL_PATH, "export", fixture().path, "Empty"}); }

void Sqlite3Csv(benchmark::State& state) { Measure(state, {SQLITE3_SHELL, "-csv", fixture().path, "SELECT * FROM Big"}); }

BENCHMARK(ZedaExportEmptyTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Sqlite3Csv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ZedaExportTsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ZedaExportCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ZedaExportJson)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
