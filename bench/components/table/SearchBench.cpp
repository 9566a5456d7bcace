// TZedaTable's searches and master/detail on 1,000,000 rows, each beside the same work in raw
// SQLite on the same file in the same run: a case-insensitive partial Locate on an unindexed text
// column beside a LIKE scan, a Locate through Seek on the primary key beside an indexed SELECT,
// and a detail following its master through 1,000 master records beside 1,000 indexed SELECTs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"

namespace {

// Tied to the four SELECTs that fill Lines and to the 10 in the detail checks (1 + 2 + 3 + 4);
// change all of them together.
constexpr int kLinesPerOrder = 4;
constexpr int kScrolled = 1000;

// 1,000,000 rows; ZEDA_BENCH_ROWS makes fewer for runs under a profiler, where filling a million
// rows takes longer than the searches.
int rowCount() {
  // The variable is read once, so the filling and the benchmarks agree on one count throughout the
  // run.
  static const int rows = [] {
    const char* wanted = std::getenv("ZEDA_BENCH_ROWS");
    // At least 4000 rows, so that Orders, with a quarter as many, still has the 1000 masters to
    // scroll through. Text that isn't a number counts as 0 and gives this minimum.
    return wanted ? std::max(std::atoi(wanted), kScrolled * kLinesPerOrder) : 1000000;
  }();
  return rows;
}

struct Fixture {
  std::string folder;
  std::string path;
  std::unique_ptr<TZedaDatabase> database;

  Fixture() {
    // The process ID keeps two runs at the same time out of each other's folder.
    folder = std::filesystem::temp_directory_path().string() + "/zeda_table_search_bench_" + std::to_string(::getpid());
    std::filesystem::create_directories(folder);
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    path = folder + "/search.mdb";
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterTableComponents();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = com::Call(ws, "CreateDatabase", {Variant(path), ";LANGID=0x0409"});
    com::Call(db, "Execute", {"CREATE TABLE Big (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE)"});
    com::Call(db, "Execute", {"CREATE TABLE Orders (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Customer TEXT(40))"});
    com::Call(db, "Execute", {"CREATE TABLE Lines (OrderID LONG, Item TEXT(40), Quantity LONG)"});
    com::Call(db, "Execute", {"CREATE INDEX ByOrder ON Lines (OrderID)"});
    // The engine lets go of the new file before SQLite opens it directly below.
    com::Call(db, "Close");
    // Filled through SQLite directly, in the engine's storage form, to keep the set-up short. The
    // one name the text searches look for is the last row's.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    // Skips waiting for the disk at each commit; a crash could spoil the file, but it is thrown
    // away after the run.
    c.Exec("PRAGMA synchronous=OFF");
    // IDs start at 0, so the last of 1,000,000 rows is 999,999.
    const std::string rows = std::to_string(rowCount() - 1);
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
           ") SELECT i, CASE WHEN i = " + rows + " THEN 'Target Ärger' ELSE 'name ' || i END, i * 0.5 FROM n");
    // Order IDs start at 1 and run to a quarter of the row count, 250,000 by default.
    c.Exec("INSERT INTO Orders WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rowCount() / kLinesPerOrder) + ") SELECT i, 'Customer ' || i FROM n");
    // Joining every order with the four numbers gives it four lines with quantities 1 to 4, so
    // Lines has 1,000,000 rows by default.
    c.Exec("INSERT INTO Lines SELECT o.ID, 'Item ' || k.j, k.j FROM Orders o, "
           "(SELECT 1 AS j UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) k");
    database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabase(path);
    database->SetConnected(true);
  }
  ~Fixture() {
    // The component is destroyed first so that it no longer uses the file when the folder is
    // removed.
    database.reset();
    std::filesystem::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The table only borrows the fixture's database. The Seek benchmark passes type 1 and then names
// an index; the others keep the default.
std::unique_ptr<TZedaTable> openTable(const char* name, int32_t tableType = 2) {
  auto table = std::make_unique<TZedaTable>(nullptr);
  table->SetDatabase(fixture().database.get());
  table->SetTableName(name);
  table->SetTableType(tableType);
  table->Open();
  return table;
}

// A separate read-only connection to the fixture's file; the caller closes it.
sqlite3* openRaw() {
  sqlite3* db = nullptr;
  sqlite3_open_v2(fixture().path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  return db;
}

void TableLocatePartialCaseInsensitive(benchmark::State& state) {
  auto table = openTable("Big");
  for (auto _ : state) {
    // Each search starts from the first record again, and with the only match in the last row it
    // has the whole table to get through.
    table->First();
    // The value is only the start of "Target Ärger" and differs in case, including the Ä, so both
    // options are needed for a match.
    if (!table->Locate("Name", Variant("TARGET ä"), {TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey})) {
      state.SkipWithError("not found");
    }
  }
}

void RawLikeScan(benchmark::State& state) {
  sqlite3* db = openRaw();
  sqlite3_stmt* statement = nullptr;
  // SQLite's built-in LIKE ignores case for ASCII letters only, so the pattern stops before the Ä.
  // The match is still the last row alone.
  sqlite3_prepare_v2(db, "SELECT ID, Name, Amount FROM Big WHERE Name LIKE 'target %' LIMIT 1", -1, &statement, nullptr);
  for (auto _ : state) {
    // The previous round stopped on a row, so the statement must be reset to search from the
    // beginning.
    sqlite3_reset(statement);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("not found");
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

void TableLocateSeek(benchmark::State& state) {
  auto table = openTable("Big", 1);
  table->SetIndexName("PrimaryKey");
  int key = 0;
  for (auto _ : state) {
    // The stride spreads the keys over the table: 126 steps reach 997,794 and the next wraps to
    // 5,713. The remainder stays within the IDs 0 to rows - 1, so every key exists, and the raw
    // SELECT follows the same sequence.
    key = (key + 7919) % rowCount();
    if (!table->Locate("ID", Variant(key), {})) state.SkipWithError("not found");
  }
}

void RawIndexedSelect(benchmark::State& state) {
  sqlite3* db = openRaw();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, Name, Amount FROM Big WHERE ID = ?", -1, &statement, nullptr);
  int key = 0;
  for (auto _ : state) {
    key = (key + 7919) % rowCount();
    // A statement that has been stepped must be reset before a new value can be bound.
    sqlite3_reset(statement);
    sqlite3_bind_int(statement, 1, key);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("not found");
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

// The detail reads its lines after each move, as a grid showing them would.
void TableMasterDetailScroll(benchmark::State& state) {
  auto master = openTable("Orders");
  TDataSource source(nullptr);
  source.SetDataSet(master.get());
  auto detail = std::make_unique<TZedaTable>(nullptr);
  detail->SetDatabase(fixture().database.get());
  detail->SetTableName("Lines");
  detail->SetMasterSource(&source);
  // The detail's field is on the left and the master's on the right: Lines.OrderID follows
  // Orders.ID.
  detail->SetMasterFields(TStringList{"OrderID -> ID"});
  detail->Open();
  for (auto _ : state) {
    master->First();
    int64_t total = 0;
    for (int i = 0; i < kScrolled; ++i) {
      // Starts at the first line of the current master and runs to the end of its detail set, so
      // the sum shows whether the detail followed each move.
      for (detail->First(); !detail->Eof(); detail->Next()) total += detail->FieldByName("Quantity").AsInteger();
      master->Next();
    }
    // Each order's quantities add up to 10, so 1000 masters must give 10,000; lines missing or
    // repeated change the total.
    if (total != kScrolled * 10) state.SkipWithError("wrong lines");
  }
  // The detail refers to the source and the source to the master, so the detail goes first.
  detail.reset();
}

void RawDetailSelects(benchmark::State& state) {
  sqlite3* db = openRaw();
  sqlite3_stmt* orders = nullptr;
  sqlite3_stmt* lines = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, Customer FROM Orders ORDER BY ID", -1, &orders, nullptr);
  sqlite3_prepare_v2(db, "SELECT OrderID, Item, Quantity FROM Lines WHERE OrderID = ?", -1, &lines, nullptr);
  for (auto _ : state) {
    sqlite3_reset(orders);
    int64_t total = 0;
    // The count is tested before the step, so no order beyond the thousandth is read.
    for (int i = 0; i < kScrolled && sqlite3_step(orders) == SQLITE_ROW; ++i) {
      // One prepared statement serves all the orders: reset, bind the next ID, then step through
      // its lines.
      sqlite3_reset(lines);
      sqlite3_bind_int64(lines, 1, sqlite3_column_int64(orders, 0));
      while (sqlite3_step(lines) == SQLITE_ROW) total += sqlite3_column_int64(lines, 2);
    }
    if (total != kScrolled * 10) state.SkipWithError("wrong lines");
  }
  sqlite3_finalize(orders);
  sqlite3_finalize(lines);
  sqlite3_close(db);
}

// The scans and scrolls run a fixed few times because each round is long; the single-key lookups
// leave the number of rounds to the library.
BENCHMARK(RawLikeScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableLocatePartialCaseInsensitive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawIndexedSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableLocateSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawDetailSelects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableMasterDetailScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
