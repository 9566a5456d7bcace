// A 100,000-row table served from memory as a foreign table (tests/dao/store/MemoryTable) beside
// the same rows in a native table of the same private database: what the virtual table costs the
// statements and recordsets over the cost of the rows themselves.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "MemoryTable.h"
#include "bench/PrivateHome.h"
#include "dao/Database.h"
#include "dao/Registration.h"
#include "dao/store/NativeStore.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

constexpr int kRows = 100000;

struct Fixture {
  PrivateHome home_{"bench_foreign"};
  std::string folder = home_.Folder();
  std::shared_ptr<dao::DatabaseObject> database;
  Variant db;

  Fixture() {
    com::CoInitialize();
    dao::RegisterEngine();
    auto store = dao::store::NativeStore::Create("", 1033);
    dao::store::NativeStore& s = *store;
    database = std::make_shared<dao::DatabaseObject>(std::make_shared<dao::ErrorLog>(), std::move(store), "bench", "");
    db = Variant(DispatchRef(database));
    com::Call(db, "Execute", {"CREATE TABLE Native (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE)"});
    s.Sql().Exec("INSERT INTO Native WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(kRows - 1) + ") SELECT i, 'name ' || (i * 7919 % " + std::to_string(kRows) + "), i * 0.5 FROM n");
    auto log = std::make_shared<foreigntest::MemoryLog>();
    log->textColumns = {false, true, false};
    log->index = {"PrimaryKey", {0}, {false}, true};
    for (int i = 0; i < kRows; ++i)
      log->rows.push_back({log->nextId++, {int64_t{i}, "name " + std::to_string(int64_t{i} * 7919 % kRows), i * 0.5}});
    dao::store::TableDef definition = *s.FindTable("Native");
    definition.name = "Foreign";
    s.CreateForeignTable(definition, std::make_unique<foreigntest::MemoryTable>(log));
  }
  ~Fixture() {
    db = Variant();
    database.reset();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

const char* tableOf(const benchmark::State& state) { return state.range(0) ? "Foreign" : "Native"; }

// A filtered count: every row crosses the module once.
void CountScan(benchmark::State& state) {
  const std::string sql = std::string("SELECT Count(*) FROM ") + tableOf(state) + " WHERE Amount > 1000";
  for (auto _ : state) {
    Variant rs = com::Call(fixture().db, "OpenRecordset", {Variant(sql), 4});
    benchmark::DoNotOptimize(com::Get(com::Get(rs, "Fields", {Variant(0)}), "Value"));
  }
}

// A dynaset opened and walked to its end, one field read per record: the keyset, then windows of
// records read by row id.
void DynasetWalk(benchmark::State& state) {
  for (auto _ : state) {
    Variant rs = com::Call(fixture().db, "OpenRecordset", {Variant(tableOf(state)), 2});
    Variant field = com::Get(com::Get(rs, "Fields"), "Item", {Variant("Amount")});
    while (!com::Get(rs, "EOF").AsBoolean()) {
      benchmark::DoNotOptimize(com::Get(field, "Value"));
      com::Call(rs, "MoveNext");
    }
  }
}

// One record by its key: a walk with the key's condition (the memory table looks through its rows
// for it, which a format's index would not), beside the native table's index search.
void KeyLookup(benchmark::State& state) {
  const std::string sql = std::string("SELECT Name FROM ") + tableOf(state) + " WHERE ID = 77777";
  for (auto _ : state) benchmark::DoNotOptimize(com::Call(fixture().db, "OpenRecordset", {Variant(sql), 4}));
}

BENCHMARK(CountScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(DynasetWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(KeyLookup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
