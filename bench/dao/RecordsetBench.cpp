// Recordsets on a 1,000,000-row table of four columns (integer key, text, double, date), each
// beside raw sqlite3_step on the same file in the same run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>

#include "bench/PrivateHome.h"
#include "bench/RawSqliteScan.h"
#include "dao/Registration.h"
#include "dao/store/Sqlite.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"
#include "platform/com/RecordCursor.h"

namespace {

// Every count check and key below depends on this number: IDs run from 0 to 999,999, and the text
// that FindFirstUnindexedText looks for, 'name 999999', is the highest name this count produces.
// Change that literal together with it.
constexpr int kRows = 1000000;

struct Fixture {
  // Declared first because folder is initialised from it; members are destroyed in reverse order,
  // so it also goes last.
  PrivateHome home_{"bench"};
  std::string folder = home_.Folder();
  std::string path;
  Variant db;

  Fixture() {
    path = folder + "/big.mdb";
    // COM and the engine's classes must be set up before CreateOleObject can find the engine by
    // name.
    com::CoInitialize();
    dao::RegisterEngine();
    Variant ws = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    db = com::Call(ws, "CreateDatabase", {Variant(path), ";LANGID=0x0409"});
    com::Call(db, "Execute", {"CREATE TABLE Big (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE, Stamp DATETIME)"});
    // Filled through SQLite directly, in the engine's storage form, to keep the set-up short.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    // SQLite then does not wait for the disk. A power cut could ruin the file, but each run builds
    // it anew.
    c.Exec("PRAGMA synchronous=OFF");
    // The recursion starts at 0 and stops after kRows - 1, giving exactly kRows rows. 7919 shares
    // no factor with 1,000,000, so the names are a permutation: row 1 is 'name 7919', row 127 is
    // 'name 5713', and none repeats.
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows - 1) + ") SELECT i, 'name ' || (i * 7919 % " + std::to_string(kRows) +
           "), i * 0.5, '2001-02-03 04:05:06' FROM n");
  }
  ~Fixture() {
    db = Variant();
  }
};

Fixture& fixture() {
  // Built on the first call and shared by all benchmarks, so none of them may change the table.
  static Fixture f;
  return f;
}

void RawSqliteScan(benchmark::State& state) { ScanBigWithSqlite(state, fixture().path); }
void RawSqliteScanIntoTypes(benchmark::State& state) { ScanBigWithSqliteIntoTypes(state, fixture().path); }

void DynasetOpen(benchmark::State& state) {
  // The returned recordset is a temporary, so its release is timed along with the open.
  for (auto _ : state) benchmark::DoNotOptimize(com::Call(fixture().db, "OpenRecordset", {"Big", 2}));
}

void DynasetScanReadingEveryValue(benchmark::State& state) {
  com::Member moveNext("MoveNext"), eof("EOF"), value("Value");
  for (auto _ : state) {
    state.PauseTiming();  // opening is measured on its own
    Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
    state.ResumeTiming();
    Variant fields = com::Get(rs, "Fields");
    Variant field[4];
    // Fetched once per scan, inside the timed part; the same four objects then give the values of
    // whichever record is current.
    for (int i = 0; i < 4; ++i) field[i] = com::Get(fields, "Item", {i});
    int64_t rows = 0;
    while (!eof.Get(rs).AsBoolean()) {
      for (const Variant& f : field) benchmark::DoNotOptimize(value.Get(f));
      moveNext.Call(rs);
      ++rows;
    }
    // A scan that ended early would look fast, so a wrong count turns the result into an error.
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

// The same scan through the recordset's typed cursor: what a reader of whole records pays.
void DynasetScanThroughCursor(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();  // opening is measured on its own
    Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
    state.ResumeTiming();
    auto* cursor = com::QueryInterface<com::IRecordCursor>(rs);
    if (!cursor) state.SkipWithError("no typed cursor");
    int64_t rows = 0;
    while (!cursor->AtEOF()) {
      // One call hands over the whole record, where the scan above makes a separate Value call for
      // each column.
      for (const Variant& value : cursor->CurrentValues()) benchmark::DoNotOptimize(value);
      cursor->MoveNext();
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

// The same scan by the typed cursor's forward steps: one call a record for the move, the end
// test, the bookmark and the values.
void DynasetScanByStep(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
    state.ResumeTiming();
    auto* cursor = com::QueryInterface<com::IRecordCursor>(rs);
    if (!cursor) state.SkipWithError("no typed cursor");
    int64_t rows = 0;
    com::IRecordCursor::Step step;
    // The recordset opens on its first record, which the step from before it would pass.
    cursor->MovePrevious();
    // StepForward moves before it reports, so without the move back the count would be 999,999 and
    // the check below would fail.
    while (cursor->StepForward(step)) {
      for (const Variant& value : *step.values) benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(step.bookmark);
      ++rows;
    }
    if (rows != kRows) state.SkipWithError("wrong row count");
  }
}

void MoveLastThenAbsolutePosition(benchmark::State& state) {
  Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
  for (auto _ : state) {
    // Without this, later iterations would start on the last record and MoveLast would have
    // nothing to cross.
    com::Call(rs, "MoveFirst");
    com::Call(rs, "MoveLast");
    benchmark::DoNotOptimize(com::Get(rs, "AbsolutePosition"));
  }
}

void FindFirstUnindexedText(benchmark::State& state) {
  Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
  for (auto _ : state) {
    // The match is the row with ID 982321 (982321 * 7919 % 1000000 = 999999), so a search in key
    // order passes most of the table.
    com::Call(rs, "FindFirst", {"Name = 'name 999999'"});
    if (com::Get(rs, "NoMatch").AsBoolean()) state.SkipWithError("not found");
  }
}

void SeekOnPrimaryKey(benchmark::State& state) {
  Variant rs = com::Call(fixture().db, "OpenRecordset", {"Big", 1});
  // Seek needs a current index; this is the name given to the constraint in CREATE TABLE.
  com::Put(rs, "Index", Variant("PrimaryKey"));
  int key = 0;
  for (auto _ : state) {
    // Strides through the table instead of seeking neighbours: 7919, 15838, and so on. The
    // remainder keeps the key within 0 to 999,999, so every seek must find a row.
    com::Call(rs, "Seek", {"=", (key = (key + 7919) % kRows)});
    if (com::Get(rs, "NoMatch").AsBoolean()) state.SkipWithError("not found");
  }
}

void PeakMemory(benchmark::State& state) {
  Variant rs;
  for (auto _ : state) rs = com::Call(fixture().db, "OpenRecordset", {"Big", 2});
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux gives ru_maxrss in KiB, hence the division. It is the highest value of the whole process
  // so far, so it includes the fixture and any benchmarks run earlier.
  state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // Worked out from the key's type, 8 bytes, not measured.
  state.counters["keyset_bytes_per_row"] = sizeof(int64_t);
}

BENCHMARK(RawSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawSqliteScanIntoTypes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DynasetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DynasetScanReadingEveryValue)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DynasetScanThroughCursor)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DynasetScanByStep)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MoveLastThenAbsolutePosition)->Unit(benchmark::kMicrosecond);
BENCHMARK(FindFirstUnindexedText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SeekOnPrimaryKey)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
