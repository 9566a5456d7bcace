// 10,000 posts (one INSERT statement each, so one transaction each) into a table of a real Jet 4
// file, beside the same posts into a native database's table of the same fields, in one run.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench/PrivateHome.h"
#include "dao/Registration.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Dispatch.h"

namespace {

constexpr int kPosts = 10000;
const std::string kJet4File = ZEDA_FIXTURES_DIR "/mdb/jackcess-testPromotionV2000.mdb";

struct Fixture {
  // Must stay declared before folder, whose initializer calls home_.Folder(); members are
  // initialized in declaration order.
  PrivateHome home_{"jetwrite_bench"};
  std::string folder = home_.Folder();
  Variant workspace;

  Fixture() {
    com::CoInitialize();
    dao::RegisterEngine();
    workspace = com::Call(com::CreateOleObject("DAO.DBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Works on either database because both hold a table jobDB1 with ID and JobName. IDs run from 1 to
// kPosts, and building each statement's text is part of the measured time on both sides.
void post(Variant& db) {
  for (int n = 1; n <= kPosts; ++n)
    com::Call(db, "Execute", {Variant("INSERT INTO jobDB1 (ID, JobName) VALUES (" + std::to_string(n) + ", 'post number " + std::to_string(n) + "')")});
}

void BM_PostsIntoAJet4File(benchmark::State& state) {
  // Called ahead of the loop so that engine registration and the workspace are not timed.
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = f.folder + "/posts.mdb";
    // copy_file throws if its target exists, so a leftover copy goes first; the posts then land in
    // a fresh copy and the source file stays unchanged.
    std::filesystem::remove(path);
    std::filesystem::copy_file(kJet4File, path);
    Variant db = com::Call(f.workspace, "OpenDatabase", {Variant(path)});
    state.ResumeTiming();
    post(db);
    // Work left until Close is not counted.
    state.PauseTiming();
    com::Call(db, "Close");
    state.ResumeTiming();
  }
}
// One iteration is the whole batch: a result of 5,000 ms would mean 0.5 ms per post. Real time
// includes waits on the disk, which CPU time would leave out.
BENCHMARK(BM_PostsIntoAJet4File)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PostsIntoANativeDatabase(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = f.folder + "/posts-native.mdb";
    // SQLite keeps its write-ahead log and shared memory beside the database under these suffixes,
    // so they are removed along with it.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    Variant db = com::Call(f.workspace, "CreateDatabase", {Variant(path), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
    com::Call(db, "Execute", {"CREATE TABLE jobDB1 (ID LONG, JobName TEXT(255))"});
    state.ResumeTiming();
    post(db);
    state.PauseTiming();
    com::Call(db, "Close");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PostsIntoANativeDatabase)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
