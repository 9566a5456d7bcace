// A worker appends records through the table and is killed with SIGKILL at random moments; after
// each kill the database must be sound, hold every record whose Post returned, and hold nothing
// else but, at most, the one record whose Post was under way when the kill came (its commit may
// or may not have happened; either way the record is whole).

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <iostream>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "ItemsTable.h"
#include "ReliabilityTest.h"
#include "WorkerProcess.h"

namespace reliability {
namespace {

class CrashTest : public ReliabilityTest {
protected:
  // What the worker said before it died: the tags it began to post and those whose Post returned.
  struct Progress {
    std::set<int32_t> begun;
    std::set<int32_t> posted;
  };

  static Progress progressOf(const WorkerProcess& worker) {
    Progress progress;
    for (const std::string& line : worker.Lines()) {
      const size_t space = line.find(' ');
      const int32_t tag = std::stoi(line.substr(space + 1));
      (line.compare(0, space, "posted") == 0 ? progress.posted : progress.begun).insert(tag);
    }
    return progress;
  }

  // Runs one worker from `first` and kills it once it has reported `posts` posts plus a random
  // fraction of another one. Near the end a fast worker may post the last record before the kill
  // comes; it then ends by itself, having posted everything.
  Progress postAndKill(int32_t first, int posts) {
    WorkerProcess worker({"post", Path("crash.mdb"), std::to_string(first), std::to_string(size_.crashRecords)});
    int posted = 0;
    while (posted < posts && worker.Pump(100)) {
      posted = static_cast<int>(std::count_if(worker.Lines().begin(), worker.Lines().end(),
                                              [](const std::string& line) { return line.rfind("posted", 0) == 0; }));
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random_() % 4000));
    worker.Kill();
    while (worker.Pump(1000)) {
    }
    const int status = worker.Wait();
    Progress progress = progressOf(worker);
    const bool finished = status == 0 && progress.posted.count(size_.crashRecords) == 1;
    EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || finished)
        << "the worker ended before the kill, status " << status;
    return progress;
  }

  // Checks the file against what must and what may be there; returns the tags it holds.
  // The engine opens the killed file first, so that its open is the one that meets the log the
  // kill left behind.
  std::set<int32_t> verify(const std::set<int32_t>& required, const std::set<int32_t>& allowed) {
    const std::vector<StoredItem> items = StoredItems(Path("crash.mdb"));
    EXPECT_EQ(IntegrityCheck(Path("crash.mdb")), "ok");
    std::set<int32_t> stored;
    for (const StoredItem& item : items) {
      EXPECT_TRUE(stored.insert(item.tag).second) << "tag " << item.tag << " stored twice";
      EXPECT_TRUE(item.hits == item.tag && Consistent(item.hits, item.twice, item.label)) << "record " << item.tag << " is not whole";
      EXPECT_TRUE(required.count(item.tag) || allowed.count(item.tag)) << "tag " << item.tag << " was never posted";
    }
    for (int32_t tag : required) EXPECT_TRUE(stored.count(tag)) << "the returned post of tag " << tag << " was lost";
    return stored;
  }

  RunSize size_ = SizeOfRun();
  const uint32_t seed_ = std::random_device{}();
  std::mt19937 random_{seed_};
};

TEST_F(CrashTest, AKilledWriterLeavesEveryReturnedPostAndNothingHalfDone) {
  SCOPED_TRACE("random seed " + std::to_string(seed_));
  CreateItemsDatabase(Path("crash.mdb"), 0);
  std::set<int32_t> stored;
  int midPost = 0, interruptedStored = 0;
  const int postsPerKill = size_.crashRecords / size_.crashKills;
  for (int kill = 0; kill < size_.crashKills && !HasFailure(); ++kill) {
    const int32_t next = stored.empty() ? 1 : *stored.rbegin() + 1;
    const int remaining = size_.crashRecords - static_cast<int>(next) + 1;
    if (remaining == 0) break;
    const int posts = std::min(static_cast<int>(random_() % static_cast<uint32_t>(2 * postsPerKill)), remaining - 1);
    Progress progress = postAndKill(next, posts);
    std::set<int32_t> required = stored;
    required.insert(progress.posted.begin(), progress.posted.end());
    // Only the post the kill interrupted may or may not have reached the file.
    std::set<int32_t> unfinished;
    std::set_difference(progress.begun.begin(), progress.begun.end(), progress.posted.begin(), progress.posted.end(),
                        std::inserter(unfinished, unfinished.end()));
    EXPECT_LE(unfinished.size(), 1u);
    stored = verify(required, unfinished);
    midPost += static_cast<int>(unfinished.size());
    for (int32_t tag : unfinished) interruptedStored += static_cast<int>(stored.count(tag));
  }
  if (HasFailure()) return;
  const int32_t next = stored.empty() ? 1 : *stored.rbegin() + 1;
  WorkerProcess last({"post", Path("crash.mdb"), std::to_string(next), std::to_string(size_.crashRecords)});
  while (last.Pump(1000)) {
  }
  ASSERT_EQ(last.Wait(), 0);
  const Progress progress = progressOf(last);
  stored.insert(progress.posted.begin(), progress.posted.end());
  stored = verify(stored, {});
  EXPECT_EQ(stored.size(), static_cast<size_t>(size_.crashRecords));
  std::cout << "crash: " << size_.crashRecords << " records, " << size_.crashKills << " kills, " << midPost
            << " of them during a post, whose record was stored " << interruptedStored << " times\n";
}

}  // namespace
}  // namespace reliability
