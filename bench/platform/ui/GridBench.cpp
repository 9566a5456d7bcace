// The data grid on a dataset of a million records in memory: how long the user's scrolling takes,
// key or scroll bar to a repainted grid. Every step goes through the real event path (a key event
// to the grid, an action of its scroll bar) and ends with the grid painted.

#include <benchmark/benchmark.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <random>

#include "platform/db/DataSource.h"
#include "platform/db/MemoryDataSet.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/UserInput.h"

namespace {

constexpr int kRecords = 1000000;

// One form with the grid on the million records, built once for all benchmarks.
struct Scene {
  TForm form{nullptr};
  TMemoryDataSet people{nullptr};
  TDataSource source{nullptr};
  TDBGrid* grid = nullptr;

  Scene() {
    people.FieldDefs().Add("ID", TFieldType::ftInteger);
    people.FieldDefs().Add("Name", TFieldType::ftString, 20);
    people.FieldDefs().Add("City", TFieldType::ftString, 12);
    people.FieldDefs().Add("Amount", TFieldType::ftFloat);
    const char* cities[] = {"Rome", "Oslo", "Lima"};
    for (int id = 1; id <= kRecords; ++id) {
      people.AddRecord({id, "Name" + std::to_string(id), cities[id % 3], id * 0.25});
    }
    people.Open();
    source.SetDataSet(&people);
    form.SetBounds(0, 0, 601, 420);
    grid = new TDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 8, 585, 400);
    grid->SetDataSource(&source);
    form.ShowForm();
    QApplication::processEvents();
    grid->SetFocus();
  }
  QScrollBar* bar() { return static_cast<QAbstractScrollArea*>(grid->Widget())->verticalScrollBar(); }
  void key(uint16_t k, TShiftState shift = {}) {
    ui::PressKey(form, k, shift);
    grid->Repaint();
  }
};

Scene& scene() {
  static Scene instance;
  return instance;
}

void BM_GridLineDown(benchmark::State& state) {
  Scene& s = scene();
  s.people.First();
  for (auto _ : state) {
    if (s.people.RecNo() >= kRecords - 1) s.people.First();
    s.key(VK_DOWN);
  }
  state.counters["rows"] = s.grid->DataRowCount();
}
BENCHMARK(BM_GridLineDown);

void BM_GridPageDown(benchmark::State& state) {
  Scene& s = scene();
  s.people.First();
  for (auto _ : state) {
    if (s.people.RecNo() >= kRecords - 100) s.people.First();
    s.key(VK_NEXT);
  }
}
BENCHMARK(BM_GridPageDown);

void BM_GridCtrlEndCtrlHome(benchmark::State& state) {
  Scene& s = scene();
  TShiftState ctrl{TShiftStateItem::ssCtrl};
  for (auto _ : state) {
    s.key(VK_END, ctrl);
    s.key(VK_HOME, ctrl);
  }
}
BENCHMARK(BM_GridCtrlEndCtrlHome);

void BM_GridThumbDrag(benchmark::State& state) {
  Scene& s = scene();
  std::mt19937 random(7);
  std::uniform_int_distribution<int> position(0, kRecords - 1);
  for (auto _ : state) {
    s.bar()->setSliderPosition(position(random));
    s.grid->Repaint();
  }
}
BENCHMARK(BM_GridThumbDrag);

void BM_GridRepaint(benchmark::State& state) {
  Scene& s = scene();
  s.people.SetRecNo(kRecords / 2);
  for (auto _ : state) s.grid->Repaint();
}
BENCHMARK(BM_GridRepaint);

}  // namespace

BENCHMARK_MAIN();
