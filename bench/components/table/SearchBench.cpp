// TZedaTable's searches and master/detail on 1,000,000 rows, each beside the same work in raw
// SQLite and in Qt's SQL module on the same file in the same run: a case-insensitive partial
// Locate on an unindexed text column beside a LIKE scan, a Locate through Seek on the primary key
// beside an indexed SELECT (raw, and a prepared QSqlQuery), and a detail following its master
// through 1,000 master records beside 1,000 indexed SELECTs (raw, a prepared QSqlQuery run again
// per move, and a QSqlTableModel given a new filter per move). Every reference reads the values
// the table reads, into the same types.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "bench/PrivateHome.h"
#include "bench/components/table/QtReference.h"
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
  PrivateHome home_{"table_search_bench"};
  std::string folder = home_.Folder();
  std::string path;
  std::unique_ptr<TZedaDatabase> database;

  Fixture() {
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
    com::Call(db, "Close");
    // Filled through SQLite directly, in the engine's storage form, to keep the set-up short. The
    // one name the text searches look for is the last row's.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    c.Exec("PRAGMA synchronous=OFF");
    const std::string rows = std::to_string(rowCount() - 1);
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + rows +
           ") SELECT i, CASE WHEN i = " + rows + " THEN 'Target Ärger' ELSE 'name ' || i END, i * 0.5 FROM n");
    c.Exec("INSERT INTO Orders WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(rowCount() / kLinesPerOrder) + ") SELECT i, 'Customer ' || i FROM n");
    c.Exec("INSERT INTO Lines SELECT o.ID, 'Item ' || k.j, k.j FROM Orders o, "
           "(SELECT 1 AS j UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4) k");
    database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabase(path);
    database->SetConnected(true);
  }
  ~Fixture() {
    database.reset();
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

// The row found is read as the table's fetch of the match reads it.
void RawIndexedSelect(benchmark::State& state) {
  sqlite3* db = openRaw();
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT ID, Name, Amount FROM Big WHERE ID = ?", -1, &statement, nullptr);
  int key = 0;
  for (auto _ : state) {
    key = (key + 7919) % rowCount();
    sqlite3_reset(statement);
    sqlite3_bind_int(statement, 1, key);
    if (sqlite3_step(statement) != SQLITE_ROW) state.SkipWithError("not found");
    benchmark::DoNotOptimize(sqlite3_column_int64(statement, 0));
    std::string name(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                     static_cast<size_t>(sqlite3_column_bytes(statement, 1)));
    benchmark::DoNotOptimize(name);
    benchmark::DoNotOptimize(sqlite3_column_double(statement, 2));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

QSqlDatabase qtDatabase() { return OpenQtBenchDatabase(fixture().path); }

void QtPreparedLookup(benchmark::State& state) {
  QSqlQuery query(qtDatabase());
  query.setForwardOnly(true);
  query.prepare("SELECT ID, Name, Amount FROM Big WHERE ID = ?");
  int key = 0;
  for (auto _ : state) {
    key = (key + 7919) % rowCount();
    query.bindValue(0, key);
    if (!query.exec() || !query.next()) state.SkipWithError("not found");
    benchmark::DoNotOptimize(query.value(0).toLongLong());
    benchmark::DoNotOptimize(query.value(1).toString());
    benchmark::DoNotOptimize(query.value(2).toDouble());
  }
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
  detail->SetMasterFields(TStringList{"OrderID -> ID"});
  detail->Open();
  TField& customer = master->FieldByName("Customer");
  TField& orderId = detail->FieldByName("OrderID");
  TField& item = detail->FieldByName("Item");
  TField& quantity = detail->FieldByName("Quantity");
  for (auto _ : state) {
    master->First();
    int64_t total = 0;
    for (int i = 0; i < kScrolled; ++i) {
      benchmark::DoNotOptimize(customer.AsString());
      for (detail->First(); !detail->Eof(); detail->Next()) {
        benchmark::DoNotOptimize(orderId.AsInteger());
        benchmark::DoNotOptimize(item.AsString());
        total += quantity.AsInteger();
      }
      master->Next();
    }
    if (total != kScrolled * 10) state.SkipWithError("wrong lines");
  }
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
    for (int i = 0; i < kScrolled && sqlite3_step(orders) == SQLITE_ROW; ++i) {
      std::string customer(reinterpret_cast<const char*>(sqlite3_column_text(orders, 1)),
                           static_cast<size_t>(sqlite3_column_bytes(orders, 1)));
      benchmark::DoNotOptimize(customer);
      sqlite3_reset(lines);
      sqlite3_bind_int64(lines, 1, sqlite3_column_int64(orders, 0));
      while (sqlite3_step(lines) == SQLITE_ROW) {
        benchmark::DoNotOptimize(sqlite3_column_int64(lines, 0));
        std::string item(reinterpret_cast<const char*>(sqlite3_column_text(lines, 1)),
                         static_cast<size_t>(sqlite3_column_bytes(lines, 1)));
        benchmark::DoNotOptimize(item);
        total += sqlite3_column_int64(lines, 2);
      }
    }
    if (total != kScrolled * 10) state.SkipWithError("wrong lines");
  }
  sqlite3_finalize(orders);
  sqlite3_finalize(lines);
  sqlite3_close(db);
}

// Walks the first 1,000 orders, reading each one's customer, and hands each order's id to
// `readLines`, which reads its lines and returns the sum of their quantities.
template <class ReadLines>
void walkOrders(benchmark::State& state, QSqlDatabase& db, ReadLines readLines) {
  for (auto _ : state) {
    QSqlQuery orders(db);
    orders.setForwardOnly(true);
    orders.exec("SELECT ID, Customer FROM Orders ORDER BY ID");
    int64_t total = 0;
    for (int i = 0; i < kScrolled && orders.next(); ++i) {
      benchmark::DoNotOptimize(orders.value(1).toString());
      total += readLines(orders.value(0));
    }
    if (total != kScrolled * 10) state.SkipWithError("wrong lines");
  }
}

// The master's lines, read as the table's detail reads them (its three fields), through a
// prepared query run again for each master record.
void QtPreparedDetailQuery(benchmark::State& state) {
  QSqlDatabase db = qtDatabase();
  QSqlQuery lines(db);
  lines.setForwardOnly(true);
  lines.prepare("SELECT OrderID, Item, Quantity FROM Lines WHERE OrderID = ?");
  walkOrders(state, db, [&](const QVariant& order) {
    lines.bindValue(0, order);
    lines.exec();
    int64_t quantities = 0;
    while (lines.next()) {
      benchmark::DoNotOptimize(lines.value(0).toLongLong());
      benchmark::DoNotOptimize(lines.value(1).toString());
      quantities += lines.value(2).toLongLong();
    }
    return quantities;
  });
}

// A Qt grid's detail model restricted anew for each master record.
void QtTableModelFilterPerMove(benchmark::State& state) {
  QSqlDatabase db = qtDatabase();
  QSqlTableModel lines(nullptr, db);
  lines.setTable("Lines");
  walkOrders(state, db, [&](const QVariant& order) {
    lines.setFilter("OrderID = " + QString::number(order.toLongLong()));
    lines.select();
    int64_t quantities = 0;
    for (int row = 0; row < lines.rowCount(); ++row) {
      benchmark::DoNotOptimize(lines.data(lines.index(row, 0)).toLongLong());
      benchmark::DoNotOptimize(lines.data(lines.index(row, 1)).toString());
      quantities += lines.data(lines.index(row, 2)).toLongLong();
    }
    return quantities;
  });
}

// For figures, run them alternated in one process and compare the medians:
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
BENCHMARK(RawLikeScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(TableLocatePartialCaseInsensitive)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawIndexedSelect)->Unit(benchmark::kMicrosecond);
BENCHMARK(QtPreparedLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableLocateSeek)->Unit(benchmark::kMicrosecond);
BENCHMARK(RawDetailSelects)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QtPreparedDetailQuery)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(QtTableModelFilterPerMove)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TableMasterDetailScroll)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
BENCHMARK_MAIN();
