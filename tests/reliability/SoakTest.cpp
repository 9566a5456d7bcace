// Several workers edit, insert and delete the same records of one database through the table
// for a bounded time while a grid in another process pages through them. Every edit adds one to
// Hits, so a post that overwrote another's change without the post error shows as a record with
// fewer hits than edits reported. The workers must end on time and without a crash, the grid must
// never show a record whose values disagree, and the records left must be exactly those made
// minus those deleted.

#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "ItemsTable.h"
#include "ReliabilityTest.h"
#include "WorkerProcess.h"

namespace reliability {
namespace {

// The shared records the database starts with.
constexpr int kSharedRecords = 8;
// What a worker may meet when others got there first: DAO's errors for a record deleted (3167),
// changed (3197) or locked (3260) by another process, and the table's "Record not found" when the
// record it moves to by number has been deleted.
bool ExpectedRefusal(const std::string& step, const std::string& reason) {
  static const std::set<std::string> daoNumbers = {"3167", "3197", "3260"};
  return daoNumbers.count(reason) || (step == "move" && reason == "not-found");
}

struct SoakLog {
  std::map<int32_t, int> edits;
  std::set<int32_t> inserted;
  // A record another worker deleted first counts as deleted for both.
  std::set<int32_t> deleted;
  std::map<std::string, int> refusals;
  std::vector<std::string> failures;
  std::vector<std::string> tornRows;
  int rowsRead = 0;

  void Add(const std::string& line) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    int32_t number = 0;
    std::string step, reason;
    if (kind == "edited" && words >> number) ++edits[number];
    else if (kind == "inserted" && words >> number) inserted.insert(number);
    else if (kind == "deleted" && words >> number) deleted.insert(number);
    else if (kind == "refused" && words >> step >> reason) {
      if (!ExpectedRefusal(step, reason)) failures.push_back(line);
      ++refusals[step + " " + reason];
    }
    else if (kind == "torn") tornRows.push_back(line);
    else if (kind == "read" && words >> number) rowsRead += number;
    else failures.push_back(line);
  }
};

class SoakTest : public ReliabilityTest {
protected:
  // Runs every worker to its end, or kills those still running a minute after their time.
  SoakLog runWorkers(std::vector<std::unique_ptr<WorkerProcess>>& workers, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds + 60);
    bool running = true;
    while (running && std::chrono::steady_clock::now() < deadline) {
      running = false;
      for (auto& worker : workers) running = worker->Pump(20) || running;
    }
    SoakLog log;
    for (auto& worker : workers) {
      EXPECT_TRUE(worker->OutputEnded()) << "a worker hung";
      worker->Kill();
      const int status = worker->Wait();
      EXPECT_TRUE(!worker->OutputEnded() || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "a worker crashed, status " << status;
      for (const std::string& line : worker->Lines()) log.Add(line);
    }
    return log;
  }

  static int64_t sqliteCount(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM Items", -1, &statement, nullptr);
    const int64_t count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
  }
};

TEST_F(SoakTest, ConcurrentEditorsLoseNoUpdateAndTheGridNeverSeesATornRecord) {
  const RunSize size = SizeOfRun();
  const uint32_t seed = std::random_device{}();
  SCOPED_TRACE("random seed " + std::to_string(seed));
  const std::string path = Path("soak.mdb");
  CreateItemsDatabase(path, kSharedRecords);
  std::vector<std::unique_ptr<WorkerProcess>> workers;
  for (int i = 0; i < size.soakEditors; ++i)
    workers.push_back(std::make_unique<WorkerProcess>(std::vector<std::string>{
        "edit", path, std::to_string(size.soakSeconds), std::to_string(seed + static_cast<uint32_t>(i)), std::to_string(i)}));
  workers.push_back(std::make_unique<WorkerProcess>(std::vector<std::string>{"read", path, std::to_string(size.soakSeconds)}));
  const SoakLog log = runWorkers(workers, size.soakSeconds);

  EXPECT_TRUE(log.failures.empty()) << log.failures.front();
  EXPECT_TRUE(log.tornRows.empty()) << log.tornRows.front();
  EXPECT_GT(log.rowsRead, 0);

  std::set<int32_t> expected = log.inserted;
  for (int32_t tag = 1; tag <= kSharedRecords; ++tag) expected.insert(tag);
  for (int32_t tag : log.deleted) expected.erase(tag);
  EXPECT_EQ(IntegrityCheck(path), "ok");
  std::set<int32_t> stored;
  for (const StoredItem& item : StoredItems(path)) {
    stored.insert(item.tag);
    EXPECT_TRUE(Consistent(item.hits, item.twice, item.label)) << "record " << item.tag << " is torn";
    const auto edits = log.edits.find(item.tag);
    EXPECT_EQ(item.hits, edits == log.edits.end() ? 0 : edits->second) << "record " << item.tag << " lost an update";
  }
  EXPECT_EQ(stored, expected);
  EXPECT_EQ(sqliteCount(path), static_cast<int64_t>(expected.size()));

  int edits = 0;
  for (const auto& entry : log.edits) edits += entry.second;
  std::cout << "soak: " << size.soakEditors << " editors, " << size.soakSeconds << " s: " << edits << " edits, "
            << log.inserted.size() << " inserts, " << log.deleted.size() << " deletes; grid read " << log.rowsRead
            << " rows; refused:";
  for (const auto& [reason, count] : log.refusals) std::cout << " " << reason << " x" << count << ";";
  std::cout << "\n";
}

}  // namespace
}  // namespace reliability
