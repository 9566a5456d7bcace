// A text file of 100,000 rows (five columns: a number, a text, a date, a decimal, a quoted text
// with a comma): every value of every row read through the engine ("Text;" database, forward-only
// recordset), through the file's reader alone, and beside them the stock sqlite3 program importing
// the same file (.import --csv into a table in memory) and reading it back, in the same run.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ReadRecordset.h"
#include "bench/PrivateHome.h"
#include "dao/Registration.h"
#include "dao/isam/text/TextFolder.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

constexpr int kRows = 100000;
constexpr int kForwardOnly = 8;

struct Fixture {
  PrivateHome home_{"text_bench"};
  std::string folder = home_.Folder(), data, file;
  Variant workspace;

  Fixture() {
    data = folder + "/data";
    std::filesystem::create_directory(data);
    file = data + "/rows.csv";
    std::ofstream out(file, std::ios::binary);
    out << "Id,Name,Day,Amount,Note\r\n";
    for (int i = 1; i <= kRows; ++i)
      out << i << ",Name " << i << "," << (i % 12 + 1) << "/" << (i % 28 + 1) << "/2001," << i << ".25,\"note, " << i
          << "\"\r\n";
    out.close();
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
  }
  ~Fixture() {
    workspace = Variant();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void ReadThroughEngine(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    Variant db = com::Call(f.workspace, "OpenDatabase", {f.data, false, true, "Text;"});
    Variant rs = com::Call(db, "OpenRecordset", {"rows#csv", kForwardOnly});
    const int64_t rows = ReadEveryValue(rs);
    if (rows != kRows) state.SkipWithError("not every row was read");
    com::Call(db, "Close");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void ReadWithTheReaderAlone(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    dao::isam::IsamSource source = dao::isam::OpenTextFolder({f.data, dao::ParseConnectText("Text;"), false, true});
    auto& table = *source.tables.at(0).rows;
    int64_t rows = 0;
    for (auto cursor = table.Scan(); cursor->Next(); ++rows)
      for (int c = 0; c < 5; ++c) benchmark::DoNotOptimize(cursor->Value(c));
    if (rows != kRows) state.SkipWithError("not every row was read");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void Sqlite3ImportAndRead(benchmark::State& state) {
  Fixture& f = fixture();
  const std::string command = "sqlite3 :memory: -cmd \".import --csv '" + f.file +
                              "' t\" \"SELECT count(*), sum(length(Id || Name || Day || Amount || Note)) FROM t\" > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("sqlite3 failed");
  state.SetItemsProcessed(state.iterations() * kRows);
}

}  // namespace

BENCHMARK(ReadThroughEngine)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ReadWithTheReaderAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(Sqlite3ImportAndRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_MAIN();
