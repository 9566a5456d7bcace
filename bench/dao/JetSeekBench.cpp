// Finding one record by its primary key in a Jet 4 table of 1,000,004 records (the large file of
// LargeJetFile.h, whose index over `id` holds every record): Seek "=" on a table-type recordset
// opened once, a statement with the id in its WHERE through a recordset, our page layer's walk of
// the index alone, and, in the same run, mdb-sql finding the same record (a process per search),
// and finding one by the column no index covers.
// Each iteration looks for another id, drawn at random (fixed seed) from the whole table.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "LargeJetFile.h"
#include "dao/Registration.h"
#include "dao/jetfile/IndexKey.h"
#include "dao/jetfile/IndexWalk.h"
#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/TableDefinition.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

constexpr int kLargeTableRows = 1000000;
constexpr uint32_t kLargeTableDefinitionPage = 33;

struct Fixture {
  std::string folder;
  std::string largeFile;
  Variant workspace;

  Fixture() {
    char name[] = "/tmp/zeda_jetseek_bench_XXXXXX";
    if (!::mkdtemp(name)) std::abort();
    folder = name;
    ::setenv("HOME", folder.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    largeFile = folder + "/large.mdb";
    jetfiletest::WriteLargeJetFile(largeFile, kLargeTableRows);
  }
  ~Fixture() {
    workspace = Variant();
    std::filesystem::remove_all(folder);
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The record an iteration looks for: its id and its text.
struct Sought {
  int32_t id;
  std::string text;
};
class RandomRecords {
public:
  Sought Next() {
    const int n = std::uniform_int_distribution<int>(0, kLargeTableRows - 1)(random_);
    return {jetfiletest::LargeTableId(n), jetfiletest::LargeTableText(n)};
  }

private:
  std::mt19937 random_{20270103};
};

void SeekOnTableTypeRecordset(benchmark::State& state) {
  Variant db = com::Call(fixture().workspace, "OpenDatabase", {Variant(fixture().largeFile)});
  Variant table = com::Call(db, "OpenRecordset", {Variant(jetfiletest::kLargeTable), 1});
  com::Put(table, "Index", Variant("PrimaryKey"));
  Variant data = com::Get(com::Get(table, "Fields"), "Item", {"data"});
  com::Member value("Value");
  RandomRecords records;
  for (auto _ : state) {
    const Sought sought = records.Next();
    com::Call(table, "Seek", {"=", sought.id});
    if (com::Get(table, "NoMatch").AsBoolean() || value.Get(data).AsString() != sought.text)
      state.SkipWithError("Seek found another record");
  }
}

void SelectWhereIdThroughRecordset(benchmark::State& state) {
  Variant db = com::Call(fixture().workspace, "OpenDatabase", {Variant(fixture().largeFile)});
  com::Member value("Value");
  RandomRecords records;
  for (auto _ : state) {
    const Sought sought = records.Next();
    Variant rs = com::Call(db, "OpenRecordset", {Variant("SELECT data FROM Table3 WHERE id = " + std::to_string(sought.id)), 4});
    if (com::Get(rs, "EOF").AsBoolean() || value.Get(com::Get(com::Get(rs, "Fields"), "Item", {0})).AsString() != sought.text)
      state.SkipWithError("the statement found another record");
  }
}

// The page layer alone: the file's pages (its own cache) opened once, then per search a walk of
// the primary key's index from the sought key to the end of its keys, its one row position.
void IndexWalkOfThePageLayer(benchmark::State& state) {
  namespace jet = dao::jetfile;
  jet::JetPages pages(fixture().largeFile, fixture().largeFile);
  const jet::TableDefinition definition = jet::ReadTableDefinition(pages, kLargeTableDefinitionPage, jetfiletest::kLargeTable);
  const auto primaryKey = std::find_if(definition.indexes.begin(), definition.indexes.end(),
                                       [](const jet::LogicalIndex& index) { return index.kind == 1; });
  if (primaryKey == definition.indexes.end()) std::abort();
  const uint32_t root = definition.realIndexes[static_cast<size_t>(primaryKey->realIndex)].firstPage;
  jet::Page held;
  int64_t pagesRead = 0;
  jet::PageSource source = [&](uint32_t number) -> std::span<const uint8_t> {
    ++pagesRead;
    if (number >= pages.PageCount()) return {};
    held = pages.Read(number);
    return {held->data(), held->size()};
  };
  const jet::KeyDefinition idKey{jet::JetFormat::Jet4, {{jet::jettype::Long}}};
  RandomRecords records;
  for (auto _ : state) {
    const std::vector<uint8_t> key = jet::EncodeKey(idKey, {int64_t{records.Next().id}});
    jet::IndexWalk walk(pages.Format(), source, pages.PageCount(), root, {jet::KeyBound{key}, jet::KeyBound{key}});
    if (!walk.Next()) state.SkipWithError("the walk found no entry");
    benchmark::DoNotOptimize(walk.Row());
  }
  state.counters["pages_per_walk"] = static_cast<double>(pagesRead) / static_cast<double>(state.iterations());
}

// mdb-sql reading the statement from its standard input, its one row to /dev/null.
void MdbSqlWhereId(benchmark::State& state) {
  RandomRecords records;
  for (auto _ : state) {
    const std::string command = "echo 'SELECT data FROM Table3 WHERE id = " + std::to_string(records.Next().id) +
                                "' | mdb-sql -HFP '" + fixture().largeFile + "' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("mdb-sql failed");
  }
}

// The same on the column no index covers (`data`): what mdb-sql takes to find the record by
// reading the table, beside the above.
void MdbSqlWhereUnindexedColumn(benchmark::State& state) {
  RandomRecords records;
  for (auto _ : state) {
    const std::string command = "echo \"SELECT id FROM Table3 WHERE data = '" + records.Next().text +
                                "'\" | mdb-sql -HFP '" + fixture().largeFile + "' > /dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("mdb-sql failed");
  }
}

}  // namespace

BENCHMARK(SeekOnTableTypeRecordset)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(SelectWhereIdThroughRecordset)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(IndexWalkOfThePageLayer)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(2000);
BENCHMARK(MdbSqlWhereId)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(MdbSqlWhereUnindexedColumn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
