// Random inserts, updates and deletes, in transactions some of which roll back, on copies of the
// Jet 4 fixtures' writable tables; every 500 changes the file is read back by the page layer,
// mdb-export and mdb-reader and compared with a model of what it must hold.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <set>

#include "JetCopies.h"
#include "MdbReader.h"
#include "MdbTools.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/store/DaoFailure.h"

using namespace dao::jetfile;
using dao::store::ForeignValue;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Applies each random change to a table and to a map from row identity to values, then holds the
// file to that map. The map starts from the rows the fixture already has; a commit keeps both
// sides, a rollback takes both back to where the transaction began. RandomRows supplies new rows
// and choices from one seeded generator. checkFile opens the path by itself, so the writer commits
// before calling it.
const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

using jetfiletest::Printed;

// Takes the rows by value and sorts that copy: readers may return rows in different orders, yet a
// missing or doubled row still shows.
Rows sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Holds the definition by reference, so the definition has to outlive this object. Values and
// choices draw on the same generator, so one draw added or dropped changes all that follow.
class RandomRows {
public:
  RandomRows(const TableDefinition& table, uint32_t seed) : table_(table), random_(seed) {}

  std::vector<ForeignValue> Row() {
    std::vector<ForeignValue> row;
    for (const ColumnDefinition& column : table_.columns) row.push_back(value(column));
    return row;
  }
  // Gives 0 to n - 1; n must be at least 1, or the distribution's range is invalid.
  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
  ForeignValue value(const ColumnDefinition& column) {
    // The Numeric test comes first, so such a column uses up no random number; other columns are
    // Null about one time in ten.
    if (column.type == coltype::Numeric || Below(10) == 0) return std::monostate{};
    switch (column.type) {
      case coltype::Long: return int64_t{std::uniform_int_distribution<int32_t>()(random_)};
      case coltype::Double: return Below(2000) - 999.5;
      // The size is in bytes and a character takes two: a size of 100 gives 0 to 50 characters.
      case coltype::Text: return text(static_cast<size_t>(Below(column.size / 2 + 1)));
      case coltype::Memo: {
        // Mostly in the row or on one page, now and then a chain.
        const int kind = Below(10);
        return text(static_cast<size_t>(kind < 5 ? Below(32) : kind < 9 ? Below(2100) : 2100 + Below(9000)));
      }
      default: return std::monostate{};
    }
  }
  std::string text(size_t characters) {
    static const std::string kCharacters[] = {"a", "b", "Z", "0", " ", "\u00e9", "\u00df"};
    std::string out;
    for (size_t i = 0; i < characters; ++i) out += kCharacters[static_cast<size_t>(Below(7))];
    return out;
  }

  const TableDefinition& table_;
  std::mt19937 random_;
};

struct Writable {
  const char* fixture;
  const char* table;
};
// Without this GoogleTest would print the parameter as raw bytes, here two pointers, when a case
// fails.
void PrintTo(const Writable& w, std::ostream* out) { *out << w.fixture << " " << w.table; }

class JetWriteRandomTest : public ::testing::TestWithParam<Writable> {
protected:
  void SetUp() override {
    // mkdtemp writes the folder's name over the X's in place, so it needs a string it can change.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_jetrandom_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

// The rows as each reader gives them, against the model's.
void checkFile(const std::string& path, const std::string& table, const std::map<int64_t, std::vector<ForeignValue>>& model) {
  Rows expected, exportedExpected;
  for (const auto& [id, row] : model) {
    expected.emplace_back();
    for (const ForeignValue& v : row) expected.back().push_back(Printed(v));
    exportedExpected.push_back(expected.back());
    for (std::string& cell : exportedExpected.back())
      if (cell.empty()) cell = "NULL";  // mdb-export prints a zero-length text as NULL
  }
  JetPageFile file(path, "copy.mdb");
  auto served = file.OpenTable(table);
  Rows scanned;
  for (auto cursor = served->Scan(); cursor->Next();) {
    scanned.emplace_back();
    for (size_t c = 0; c < served->Columns().size(); ++c) scanned.back().push_back(Printed(cursor->Value(static_cast<int>(c))));
  }
  EXPECT_EQ(sorted(scanned), sorted(expected)) << "page layer";
  EXPECT_EQ(served->Definition().rowCount, model.size());
  // Each row by the identity it was given, moved or not.
  for (const auto& [id, row] : model) {
    // A failed ASSERT leaves only this function, which is why the test asks HasFailure() after
    // calling it.
    auto found = served->Find(id);
    ASSERT_TRUE(found) << "row " << id;
    EXPECT_EQ(Printed(found->Value(0)), Printed(row[0])) << "row " << id;
  }
  EXPECT_EQ(sorted(jetfiletest::MdbExport(path, table).rows), sorted(exportedExpected)) << "mdb-export";
  EXPECT_EQ(sorted(jetfiletest::MdbReaderRows(path, table)), sorted(expected)) << "mdb-reader";
}

TEST_P(JetWriteRandomTest, TenThousandRandomChangesKeepEveryReaderInStep) {
  const std::string path = folder_ + "/copy.mdb";
  std::filesystem::copy_file(kFixtures + GetParam().fixture, path);
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable(GetParam().table);
  std::map<int64_t, std::vector<ForeignValue>> model;
  for (auto cursor = table->Scan(); cursor->Next();) {
    std::vector<ForeignValue>& row = model[cursor->RowId()];
    for (size_t c = 0; c < table->Columns().size(); ++c) row.push_back(cursor->Value(static_cast<int>(c)));
  }
  // Decimal values of the file's own rows are not written: those rows are left alone.
  std::set<int64_t> untouchable;
  for (const auto& [id, row] : model)
    for (size_t c = 0; c < row.size(); ++c)
      if (table->Definition().columns[c].type == coltype::Numeric && !std::holds_alternative<std::monostate>(row[c])) untouchable.insert(id);
  RandomRows random(table->Definition(), 20270103);
  auto pick = [&]() -> int64_t {
    std::vector<int64_t> ids;
    for (const auto& [id, row] : model)
      if (!untouchable.count(id)) ids.push_back(id);
    // 0 stands for no row to pick; the caller then inserts instead.
    return ids.empty() ? 0 : ids[static_cast<size_t>(random.Below(static_cast<int>(ids.size())))];
  };
  int changes = 0;
  while (changes < 10000) {
    // The state a rollback returns to, copied before the first change of the transaction.
    auto before = model;
    table->Begin();
    for (int n = 1 + random.Below(20); n > 0 && changes < 10000; --n, ++changes) {
      // Below 20 rows only inserts are made, so deletes cannot empty the table for long.
      const int kind = model.size() < 20 ? 0 : random.Below(3);
      const int64_t id = kind == 0 ? 0 : pick();
      if (kind == 0 || id == 0) {
        std::vector<ForeignValue> row = random.Row();
        model[table->Insert(row)] = row;
      } else if (kind == 1) {
        std::vector<ForeignValue> row = random.Row();
        table->Update(id, row);
        model[id] = row;
      } else {
        table->Delete(id);
        model.erase(id);
      }
      // The counter is raised after this step, so 499 means 500 changes are done. A batch of 20
      // starting at 490 is committed here after ten, and a later rollback undoes only the other
      // ten.
      if (changes % 500 == 499) {
        table->Commit();
        checkFile(path, GetParam().table, model);
        if (HasFailure()) return;
        before = model;
        table->Begin();
      }
    }
    if (random.Below(10) == 0) {
      table->Rollback();
      model = before;
    } else {
      table->Commit();
    }
  }
  // The 10,000th change was checked inside the loop; this check covers the empty transaction that
  // was begun after it and then ended.
  checkFile(path, GetParam().table, model);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, JetWriteRandomTest,
                         ::testing::Values(Writable{"jackcess-testPromotionV2000.mdb", "jobDB1"},
                                           Writable{"jackcess-overflowTestV2000.mdb", "Table1"},
                                           Writable{"jackcess-delTestV2000.mdb", "Table"},
                                           Writable{"jackcess-fixedNumericTestV2000.mdb", "test"}));

}  // namespace
