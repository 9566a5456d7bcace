// A 100,000-row scan of a PostgreSQL table through ODBC (forward-only, snapshot and dynaset
// recordsets, every column read) beside psql's COPY of the same rows to nowhere, in the same run. The cluster
// is the tests' own (tests/odbc/servers.sh), started here and stopped at the end.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

// Times full reads of one PostgreSQL table through DAO recordsets over ODBC, with psql's copy as
// the yardstick. The first call to fixture() starts the cluster, points the environment at a
// scratch folder, opens the database and fills the table; the benchmarks then share what it built.
// The three recordset benchmarks go through scan() and differ in the recordset type they pass.
constexpr int kRows = 100000;
constexpr int kPassThrough = 64;

struct Fixture {
  std::string folder;
  std::string port;
  Variant db;

  Fixture() {
    folder = std::filesystem::temp_directory_path().string() + "/zeda_odbc_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    if (std::system((std::string(ZEDA_ODBC_SCRIPT) + " start " + folder).c_str()) != 0) std::abort();
    std::ifstream state(folder + "/cluster");
    std::getline(state, port);
    // The port is the second line of the cluster file: this read overwrites the first line.
    std::getline(state, port);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    ::setenv("ODBCSYSINI", folder.c_str(), 1);
    ::setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    // The variables above are set before the engine starts, so that what is read from them already
    // points into the scratch folder.
    com::CoInitialize();
    dao::RegisterEngine();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    db = com::Call(ws, "OpenDatabase", {"zeda_pg", 1, false, "ODBC;DSN=zeda_pg"});
    com::Call(db, "Execute", {"CREATE TABLE big (id INTEGER PRIMARY KEY, name VARCHAR(40), amount DOUBLE PRECISION, "
                              "stamp TIMESTAMP)", kPassThrough});
    // 7919 shares no factor with 100000, so each row gets a different name, out of id order: id 13
    // gives 102947 % 100000, hence 'name 2947'.
    com::Call(db, "Execute", {"INSERT INTO big SELECT i, 'name ' || (i * 7919 % " + std::to_string(kRows) +
                                  "), i * 0.5, TIMESTAMP '2001-02-03 04:05:06' FROM generate_series(0, " +
                                  std::to_string(kRows - 1) + ") AS i",
                              kPassThrough});
  }
  ~Fixture() {
    // The order matters: this reference to the database goes first, then the server stops, and the
    // folder goes last because the stop script is still given it.
    db = Variant();
    std::system((std::string(ZEDA_ODBC_SCRIPT) + " stop " + folder).c_str());
    std::filesystem::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void scan(benchmark::State& state, int type) {
  for (auto _ : state) {
    Variant rs = com::Call(fixture().db, "OpenRecordset", {"SELECT id, name, amount, stamp FROM big", type});
    Variant fields = com::Get(rs, "Fields");
    Variant columns[4];
    for (int i = 0; i < 4; ++i) columns[i] = com::Get(fields, "Item", {i});
    int64_t rows = 0;
    for (; !com::Get(rs, "EOF").AsBoolean(); com::Call(rs, "MoveNext"), ++rows)
      for (const Variant& column : columns) benchmark::DoNotOptimize(com::Get(column, "Value"));
    // A scan that ended early would pass for a fast one, so the row count is checked on each pass.
    if (rows != kRows) state.SkipWithError("the scan missed rows");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void OdbcSnapshotScan(benchmark::State& state) { scan(state, 4); }
void OdbcDynasetScan(benchmark::State& state) { scan(state, 2); }
void OdbcForwardOnlyScan(benchmark::State& state) { scan(state, 8); }

// psql's COPY of the same rows, written to /dev/null: the server's and the wire's own cost.
void PsqlCopy(benchmark::State& state) {
  // The single quotes carry the backslash through the shell to psql. As \copy writes the file on
  // the client side, the rows still cross the connection.
  const std::string command = "psql -q -h 127.0.0.1 -p " + fixture().port +
                              " -U postgres -d zeda -c '\\copy big TO /dev/null' >/dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("psql failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Wall-clock time is used because psql and the server work in other processes, whose CPU time is
// not this one's. Being registered first, PsqlCopy also builds the fixture before its timed loop
// in a full run.
BENCHMARK(PsqlCopy)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OdbcForwardOnlyScan)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OdbcSnapshotScan)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(OdbcDynasetScan)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
