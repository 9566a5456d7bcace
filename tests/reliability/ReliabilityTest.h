#pragma once
// The parent's side of the reliability tests: a private HOME and registry, the engine
// registered, the Items database made through DAO, and what the file holds read back through
// DAO and checked by SQLite.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace reliability {

struct StoredItem {
  int32_t tag = 0;
  int32_t hits = 0;
  int32_t twice = 0;
  std::string label;
};

// The sizes a run uses: bounded for ./run test, full when ZEDA_RELIABILITY_SIZE=full.
struct RunSize {
  int crashRecords;
  int crashKills;
  int soakEditors;
  int soakSeconds;
};
RunSize SizeOfRun();

class ReliabilityTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  std::string Path(const std::string& name) const { return folder_ + name; }

  // Items with records tagged 1 .. records, Hits 0.
  void CreateItemsDatabase(const std::string& path, int records);
  // Every record of Items, in tag order, through a fresh DAO connection.
  std::vector<StoredItem> StoredItems(const std::string& path);
  // SQLite's verdict on the file: "ok" when it is sound.
  static std::string IntegrityCheck(const std::string& path);

  std::string folder_;
};

}  // namespace reliability
