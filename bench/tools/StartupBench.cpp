// The tool's start-up beside the sqlite3 shell's, in one run on the same tiny database (two small
// tables of three rows): `zeda tables DB` beside `sqlite3 DB .tables`, and `zeda export DB Small`
// (a table opened and read) beside `sqlite3 DB "SELECT * FROM Small"`. Each iteration runs the two
// programs one after the other, so both meet the same load of a shared machine; the counters give
// each side's mean wall-clock and CPU time, its peak resident memory, and the ratios zeda/sqlite3.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/PrivateHome.h"
#include "bench/tools/ChildProcess.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

struct Fixture {
  PrivateHome home_{"startup_bench"};
  std::string folder = home_.Folder();
  std::string path;

  Fixture() {
    ::unsetenv("XDG_DATA_HOME");
    path = folder + "/tiny.mdb";
    com::CoInitialize();
    dao::RegisterEngine();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = com::Call(ws, "CreateDatabase", {Variant(path), ";LANGID=0x0409"});
    com::Call(db, "Execute", {"CREATE TABLE Small (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40))"});
    com::Call(db, "Execute", {"CREATE TABLE Other (ID LONG, Amount DOUBLE)"});
    for (const char* row : {"1, 'one'", "2, 'two'", "3, 'three'"})
      com::Call(db, "Execute", {std::string("INSERT INTO Small (ID, Name) VALUES (") + row + ")"});
    com::Call(db, "Close");
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

struct Side {
  double wall = 0, cpu = 0;
  long peakKiB = 0;
  void Add(const ChildUsage& usage) {
    wall += usage.wallSeconds;
    cpu += usage.cpuSeconds;
    peakKiB = std::max(peakKiB, usage.peakKiB);
  }
};

void Compare(benchmark::State& state, const std::vector<std::string>& zeda, const std::vector<std::string>& sqlite3) {
  Side ours, theirs;
  for (auto _ : state) {
    const ChildUsage a = RunToDevNull(zeda);
    const ChildUsage b = RunToDevNull(sqlite3);
    if (!a.ok || !b.ok) state.SkipWithError("a program failed");
    ours.Add(a);
    theirs.Add(b);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["zeda_ms"] = 1000.0 * ours.wall / n;
  state.counters["sqlite3_ms"] = 1000.0 * theirs.wall / n;
  state.counters["time_ratio"] = ours.wall / theirs.wall;
  state.counters["zeda_cpu_ms"] = 1000.0 * ours.cpu / n;
  state.counters["sqlite3_cpu_ms"] = 1000.0 * theirs.cpu / n;
  state.counters["cpu_ratio"] = ours.cpu / theirs.cpu;
  state.counters["zeda_peak_MiB"] = static_cast<double>(ours.peakKiB) / 1024.0;
  state.counters["sqlite3_peak_MiB"] = static_cast<double>(theirs.peakKiB) / 1024.0;
  state.counters["peak_ratio"] = static_cast<double>(ours.peakKiB) / static_cast<double>(theirs.peakKiB);
}

void TablesBesideSqlite3(benchmark::State& state) {
  Compare(state, {ZEDA_TOOL_PATH, "tables", fixture().path}, {SQLITE3_SHELL, fixture().path, ".tables"});
}

void ExportBesideSqlite3(benchmark::State& state) {
  Compare(state, {ZEDA_TOOL_PATH, "export", fixture().path, "Small"},
          {SQLITE3_SHELL, fixture().path, "SELECT * FROM Small"});
}

BENCHMARK(TablesBesideSqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(ExportBesideSqlite3)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

}  // namespace
BENCHMARK_MAIN();
