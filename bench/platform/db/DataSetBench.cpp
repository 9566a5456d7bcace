// A grid over a million records in memory: opening, scrolling, paging, jumping and searching.
// Navigation must not depend on the number of records; only the searches walk them.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"

namespace {

// Measures moving through, searching and editing a million-record dataset while a grid-like link
// is attached. One shared grid is filled and opened on first use; dataset events reach the link
// through the data source, and it then reads two fields of each row in its window. The navigation
// figures therefore include that repainting. The benchmarks share one cursor, so those that depend
// on a starting place set it themselves.
constexpr int kRecords = 1'000'000;
constexpr int kRows = 30;

// Paints its rows the way a grid does, reading each row's fields.
class GridLink : public TDataLink {
public:
  int64_t painted = 0;

protected:
  void DataSetChanged() override { paint(); }
  void DataSetScrolled(int) override { paint(); }

private:
  void paint() {
    // Fields are read from the link's active row, so painting moves that row through the window.
    // It has to be put back, or the dataset would be left on the last row painted. An empty window
    // has no row to restore.
    int saved = ActiveRecord();
    for (int row = 0; row < RecordCount(); ++row) {
      SetActiveRecord(row);
      painted += DataSet()->Fields()[0]->AsInteger() + static_cast<int64_t>(DataSet()->Fields()[1]->AsString().size());
    }
    if (RecordCount() > 0) SetActiveRecord(saved);
  }
};

struct Grid {
  Grid() {
    data.FieldDefs().Add("ID", TFieldType::ftInteger);
    data.FieldDefs().Add("Name", TFieldType::ftString, 30);
    data.FieldDefs().Add("Amount", TFieldType::ftFloat);
    data.FieldDefs().Add("Born", TFieldType::ftDate);
    for (int id = 1; id <= kRecords; ++id) {
      data.AddRecord(
          {Variant(id), Variant("Name " + std::to_string(id)), Variant(id * 0.5), Variant(36000.0 + id % 20000)});
    }
    // The link is sized and connected before the dataset opens, so that it takes part in the
    // opening.
    source.SetDataSet(&data);
    link.SetBufferCount(kRows);
    link.SetDataSource(&source);
    data.Open();
  }
  TMemoryDataSet data{nullptr};
  TDataSource source{nullptr};
  GridLink link;
};

Grid& grid() {
  // Never deleted, so the million records are not torn down at exit.
  static Grid* shared = new Grid();
  return *shared;
}

void BM_OpenAndClose(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    g.data.Close();
    g.data.Open();
  }
}
BENCHMARK(BM_OpenAndClose);

void BM_Next(benchmark::State& state) {
  Grid& g = grid();
  g.data.First();
  for (auto _ : state) {
    g.data.Next();
    if (g.data.Eof()) g.data.First();
  }
}
BENCHMARK(BM_Next);

void BM_PageDown(benchmark::State& state) {
  Grid& g = grid();
  g.data.First();
  for (auto _ : state) {
    g.data.MoveBy(kRows);
    // Starts over at the end: from record 1, 33,333 pages lead to record 999,991 and the next one
    // runs out. The jump back is thus too rare to weigh on the figure.
    if (g.data.Eof()) g.data.First();
  }
}
BENCHMARK(BM_PageDown);

void BM_FirstAndLast(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    g.data.Last();
    g.data.First();
  }
}
BENCHMARK(BM_FirstAndLast);

void BM_JumpToRecordNumber(benchmark::State& state) {
  Grid& g = grid();
  int recNo = 1;
  for (auto _ : state) {
    recNo = (recNo * 7919 + 13) % kRecords + 1;
    g.data.SetRecNo(recNo);
    benchmark::DoNotOptimize(g.data.RecNo());
  }
}
BENCHMARK(BM_JumpToRecordNumber);

void BM_RecordCount(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) benchmark::DoNotOptimize(g.data.RecordCount());
}
BENCHMARK(BM_RecordCount);

void BM_EditAndPost(benchmark::State& state) {
  Grid& g = grid();
  g.data.SetRecNo(kRecords / 2);
  double amount = 0;
  for (auto _ : state) {
    g.data.Edit();
    // The amount grows by one each time, so every Post has a changed value to store.
    g.data.FieldByName("Amount").SetAsFloat(amount += 1);
    g.data.Post();
  }
}
BENCHMARK(BM_EditAndPost);

// Walks the records: its cost grows with the dataset, as the program asked for.
void BM_LocateLastRecord(benchmark::State& state) {
  Grid& g = grid();
  for (auto _ : state) {
    // Returns to the start before each search for the highest ID, which was added last, so each
    // pass covers the same distance.
    g.data.First();
    benchmark::DoNotOptimize(g.data.Locate("ID", Variant(kRecords), {}));
  }
}
BENCHMARK(BM_LocateLastRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
