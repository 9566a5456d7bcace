// TZedaTable on a 1,000,000-row table of four columns (integer key, text, double, date), beside
// raw sqlite3_step and Qt's SQL module (a forward-only QSqlQuery, a fully fetched
// QSqlTableModel) on the same file in the same run: open and scan reading every field as a
// program does, Last then RecNo, RecordCount, and the peak memory of an open table. Each
// reference reads the same values into the same types as the table (the date from its stored
// text by arithmetic); Qt's toDateTime() is measured beside, labelled for what it is.

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "bench/PrivateHome.h"
#include "bench/RawSqliteScan.h"
#include "bench/components/table/QtReference.h"
#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/db/Field.h"

namespace {

// 1,000,000 rows; ZEDA_BENCH_ROWS makes fewer for runs under a profiler.
const int kRows = [] {
  const char* wanted = std::getenv("ZEDA_BENCH_ROWS");
  return wanted ? std::max(std::atoi(wanted), 1) : 1000000;
}();

struct Fixture {
  PrivateHome home_{"table_bench"};
  std::string folder = home_.Folder();
  std::string path;
  std::unique_ptr<TZedaDatabase> database;

  Fixture() {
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

void RawSqliteScan(benchmark::State& state) { ScanBigWithSqlite(state, fixture().path); }
void RawSqliteScanIntoTypes(benchmark::State& state) { ScanBigWithSqliteIntoTypes(state, fixture().path); }

QSqlDatabase qtDatabase() { return OpenQtBenchDatabase(fixture().path); }

// The date the table reads from a stored date text, as a Qt program would take it from the
// driver's text: toString() and plain arithmetic, no time-zone lookup.
double oleDateOf(const QVariant& value) {
  const QString text = value.toString();
  return OleDateOfStampText([&text](int i) { return text[i].digitValue(); });
}

// A forward-only query reading every value, the date through `readDate`.
template <class ReadDate>
void scanWithQuery(benchmark::State& state, ReadDate readDate) {
  QSqlDatabase db = qtDatabase();
  for (auto _ : state) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec("SELECT ID, Name, Amount, Stamp FROM Big")) state.SkipWithError("query failed");
    int64_t rows = 0;
    while (query.next()) {
      benchmark::DoNotOptimize(query.value(0).toLongLong());
      benchmark::DoNotOptimize(query.value(1).toString());
      benchmark::DoNotOptimize(query.value(2).toDouble());
      benchmark::DoNotOptimize(readDate(query.value(3)));
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

// Every value into the types the table's fields give: the same work as TableOpenAndScan.
void QtQueryForwardOnlyScan(benchmark::State& state) { scanWithQuery(state, oleDateOf); }

// The date by toDateTime(), which builds a local-time QDateTime (a time-zone lookup per value):
// more work than the table does, shown for what a program written that way pays.
void QtQueryForwardOnlyScanWithToDateTime(benchmark::State& state) {
  scanWithQuery(state, [](const QVariant& value) { return value.toDateTime(); });
}

// The model a Qt grid would show: selected, fetched to the end, every value read once into the
// same types.
void QtTableModelFullyFetched(benchmark::State& state) {
  QSqlDatabase db = qtDatabase();
  for (auto _ : state) {
    QSqlTableModel model(nullptr, db);
    model.setTable("Big");
    model.select();
    while (model.canFetchMore()) model.fetchMore();
    if (model.rowCount() != kRows) state.SkipWithError("wrong row count");
    for (int row = 0; row < model.rowCount(); ++row) {
      benchmark::DoNotOptimize(model.data(model.index(row, 0)).toLongLong());
      benchmark::DoNotOptimize(model.data(model.index(row, 1)).toString());
      benchmark::DoNotOptimize(model.data(model.index(row, 2)).toDouble());
      benchmark::DoNotOptimize(oleDateOf(model.data(model.index(row, 3))));
    }
  }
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

// First, before Qt's model has grown the heap that the table would then reuse.
BENCHMARK(TablePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
// One scan an iteration. For figures, run the scans alternated in one process and compare their
// medians: --benchmark_filter='Scan|Fetched' --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// (and TablePeakMemory in a run of its own, before any other has grown the heap).
BENCHMARK(RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(RawSqliteScanIntoTypes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QtQueryForwardOnlyScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QtQueryForwardOnlyScanWithToDateTime)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(QtTableModelFullyFetched)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TableOpenAndScan)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(TableLastThenRecNo)->Unit(benchmark::kMicrosecond);
BENCHMARK(TableRecordCount)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
