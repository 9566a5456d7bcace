// Rows written into copies of Access files whose tables have indexes: after each change every
// index agrees with the rows (IndexCheck.h), and mdbtools and mdb-reader read the rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "JetCopies.h"
#include "MdbReader.h"
#include "MdbTools.h"
#include "dao/jetfile/IndexCheck.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/store/DaoFailure.h"

using namespace dao::jetfile;
using dao::store::ForeignValue;
using Rows = std::vector<std::vector<std::string>>;

namespace {

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

using jetfiletest::FileBytes;
using jetfiletest::Printed;

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

Rows sorted(Rows rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

// The rows as the page layer reads them, the indexes checked against them on the way.
Rows checkedRows(const std::string& path, const std::string& name) {
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenTable(name);
  const IndexCheckResult check = CheckIndexes(file.Pages(), *table);
  EXPECT_TRUE(check.Passed()) << joined(check.problems);
  EXPECT_TRUE(check.notChecked.empty()) << joined(check.notChecked);
  EXPECT_GT(check.indexesChecked, 0);
  Rows rows;
  for (auto cursor = table->Scan(); cursor->Next();) {
    rows.emplace_back();
    for (size_t c = 0; c < table->Columns().size(); ++c) rows.back().push_back(Printed(cursor->Value(static_cast<int>(c))));
  }
  return rows;
}

using jetfiletest::FailureNumber;

class JetIndexWriteTest : public jetfiletest::JetCopies {};

// The rows of the 512-row table over a tree of index pages: new keys before, between and after
// the stored ones, a deleted row, and key columns changed; after each commit the indexes agree
// with the rows and both other readers read them.
TEST_F(JetIndexWriteTest, InsertsDeletesAndKeyUpdatesKeepEveryIndexValid) {
  const std::string path = copyOf("jackcess-compIndexTestV2000.mdb");
  Rows expected = checkedRows(path, "Table1");
  ASSERT_GT(expected.size(), 500u);
  auto row = [](int64_t id, const std::string& a, const std::string& b) {
    return std::vector<ForeignValue>{id, a, b};
  };
  auto asText = [](const std::vector<ForeignValue>& values) {
    std::vector<std::string> text;
    for (const ForeignValue& v : values) text.push_back(Printed(v));
    return text;
  };
  struct Step {
    const char* what;
    std::function<void(JetForeignTable&, Rows&)> apply;
  };
  const Step steps[] = {
      {"inserts",
       [&](JetForeignTable& table, Rows& rows) {
         for (const auto& values : {row(-5, "aaa", "first"), row(100000, "zzz", "last"), row(20, "abc", "middle"), row(21, "", "")}) {
           table.Insert(values);
           rows.push_back(asText(values));
         }
       }},
      {"a delete",
       [&](JetForeignTable& table, Rows& rows) {
         auto cursor = table.Scan();
         ASSERT_TRUE(cursor->Next());
         for (int skip = 0; skip < 100; ++skip) ASSERT_TRUE(cursor->Next());
         const std::vector<std::string> gone = {Printed(cursor->Value(0)), Printed(cursor->Value(1)), Printed(cursor->Value(2))};
         table.Delete(cursor->RowId());
         rows.erase(std::find(rows.begin(), rows.end(), gone));
       }},
      {"key columns changed",
       [&](JetForeignTable& table, Rows& rows) {
         auto cursor = table.Scan();
         for (int skip = 0; skip < 3; ++skip) ASSERT_TRUE(cursor->Next());
         const std::vector<std::string> old = {Printed(cursor->Value(0)), Printed(cursor->Value(1)), Printed(cursor->Value(2))};
         const auto changed = row(77777, "mmm", "changed");
         table.Update(cursor->RowId(), changed);
         *std::find(rows.begin(), rows.end(), old) = asText(changed);
       }},
      {"rows grown until they move, their keys changed",
       [&](JetForeignTable& table, Rows& rows) {
         const std::string wide(55, 'w');
         std::vector<int64_t> ids;
         for (auto cursor = table.Scan(); cursor->Next();) ids.push_back(cursor->RowId());
         for (size_t i = 10; i < 60; ++i) {
           auto found = table.Find(ids[i]);
           ASSERT_TRUE(found);
           const std::vector<std::string> old = {Printed(found->Value(0)), Printed(found->Value(1)), Printed(found->Value(2))};
           const auto grown = row(200000 + static_cast<int64_t>(i), wide, wide);
           table.Update(ids[i], grown);
           *std::find(rows.begin(), rows.end(), old) = asText(grown);
         }
         int elsewhere = 0;  // grown rows a scan finds away from their slots
         for (auto cursor = table.Scan(); cursor->Next();)
           if (Printed(cursor->Value(1)) == wide && std::find(ids.begin(), ids.end(), cursor->RowId()) == ids.end()) ++elsewhere;
         ASSERT_GT(elsewhere, 10);
       }},
      {"moved rows deleted by where they lie now",
       [&](JetForeignTable& table, Rows& rows) {
         std::vector<std::pair<int64_t, std::string>> moved;
         for (auto cursor = table.Scan(); cursor->Next();)
           if (Printed(cursor->Value(1)).size() == 55) moved.emplace_back(cursor->RowId(), Printed(cursor->Value(0)));
         ASSERT_GT(moved.size(), 10u);
         for (size_t i = 0; i < 10; ++i) {
           table.Delete(moved[i].first);
           rows.erase(std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r[0] == moved[i].second; }));
         }
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    {
      JetPageFile file(path, "copy.mdb");
      auto table = file.OpenWritableTable("Table1");
      ASSERT_TRUE(table->TakesChanges());
      table->Begin();
      step.apply(*table, expected);
      table->Commit();
    }
    EXPECT_EQ(sorted(checkedRows(path, "Table1")), sorted(expected));
    Rows exported = jetfiletest::MdbExport(path, "Table1").rows;
    for (auto& r : exported)
      for (auto& cell : r)
        if (cell == "NULL") cell = "";
    Rows blanked = expected;
    for (auto& r : blanked)
      for (auto& cell : r)
        if (cell == "NULL") cell = "";
    EXPECT_EQ(sorted(exported), sorted(blanked));
    EXPECT_EQ(sorted(jetfiletest::MdbReaderRows(path, "Table1")), sorted(expected));
  }
}

// Enough rows to fill leaves: a root leaf splits into a root above two leaves, and leaves of a
// deeper tree split with their parent's entries and the leaf links kept; rows are inserted in
// rising, falling and scattered key order.
TEST_F(JetIndexWriteTest, FullLeavesSplit) {
  struct Case {
    const char* fixture;
    const char* table;
    std::function<std::vector<ForeignValue>(int)> row;
  };
  auto text = [](const char* prefix, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%05d", prefix, n);
    return std::string(buffer);
  };
  const Case cases[] = {
      {"jackcess-testIndexPropertiesV2000.mdb", "TableUnique1_temp",
       [&](int n) { return std::vector<ForeignValue>{text("k", n), text("d", 2000 - n)}; }},
      {"jackcess-compIndexTestV2000.mdb", "Table1",
       [&](int n) { return std::vector<ForeignValue>{int64_t{(n * 7919) % 1000 + 100000}, text("r", n), std::string("x")}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string path = folder_ + "/" + c.table + ".mdb";
    std::filesystem::copy_file(kFixtures + c.fixture, path);
    Rows expected = checkedRows(path, c.table);
    {
      JetPageFile file(path, "copy.mdb");
      auto table = file.OpenWritableTable(c.table);
      for (int batch = 0; batch < 4; ++batch) {
        table->Begin();
        for (int n = batch * 250; n < batch * 250 + 250; ++n) {
          const std::vector<ForeignValue> values = c.row(n);
          table->Insert(values);
          expected.emplace_back();
          for (const ForeignValue& v : values) expected.back().push_back(Printed(v));
        }
        table->Commit();
      }
    }
    EXPECT_EQ(sorted(checkedRows(path, c.table)), sorted(expected));
    EXPECT_EQ(jetfiletest::MdbExport(path, c.table).rows.size(), expected.size());
    EXPECT_EQ(sorted(jetfiletest::MdbReaderRows(path, c.table)), sorted(expected));
  }
}

// Nulls as Access keeps them: several rows with a Null in a unique index, none entered in an
// index that ignores Nulls, a key changed to Null and back, a deleted row; then the checker and
// both readers agree with the rows.
TEST_F(JetIndexWriteTest, NullKeysFollowEachIndexsRules) {
  for (const char* name : {"TableUnique1_temp", "TableIgnoreNulls1"}) {
    SCOPED_TRACE(name);
    const std::string path = folder_ + "/" + name + ".mdb";
    std::filesystem::copy_file(kFixtures + "jackcess-testIndexPropertiesV2000.mdb", path);
    Rows expected = checkedRows(path, name);
    {
      JetPageFile file(path, "copy.mdb");
      auto table = file.OpenWritableTable(name);
      ASSERT_TRUE(table->TakesChanges());
      table->Begin();
      table->Insert({std::string("n1"), std::monostate{}});
      table->Insert({std::string("n2"), std::monostate{}});
      expected.push_back({"n1", "NULL"});
      expected.push_back({"n2", "NULL"});
      for (auto cursor = table->Scan(); cursor->Next();) {
        const std::string row = Printed(cursor->Value(0));
        if (row == "row0") table->Update(cursor->RowId(), {std::string("row0"), std::monostate{}});
        if (row == "row2") table->Update(cursor->RowId(), {std::string("row2"), std::string("again")});
        if (row == "row3") table->Delete(cursor->RowId());
      }
      table->Commit();
    }
    for (auto& row : expected) {
      if (row[0] == "row0") row[1] = "NULL";
      if (row[0] == "row2") row[1] = "again";
    }
    expected.erase(std::remove_if(expected.begin(), expected.end(), [](const auto& row) { return row[0] == "row3"; }), expected.end());
    EXPECT_EQ(sorted(checkedRows(path, name)), sorted(expected));
    EXPECT_EQ(sorted(jetfiletest::MdbReaderRows(path, name)), sorted(expected));
  }
}

// A key the primary key or a unique index holds (3022), a Null in the primary key (3058), each
// on an insert and an update, and a rolled-back insert leave the file as it was.
TEST_F(JetIndexWriteTest, RefusedKeysAndRollbacksLeaveTheIndexPagesAsTheyWere) {
  const std::string path = copyOf("jackcess-testIndexPropertiesV2000.mdb");
  const std::string original = FileBytes(path);
  const std::string name = "TableUnique1_temp";
  struct Case {
    const char* what;
    std::vector<ForeignValue> row;
    int number;
  };
  const Case cases[] = {
      {"a primary key stored", {std::string("row1"), std::string("fresh")}, 3022},
      {"a unique value stored", {std::string("fresh"), std::string("stuff")}, 3022},
      {"a unique value stored, other case", {std::string("fresh"), std::string("STUFF")}, 3022},
      {"a Null primary key", {std::monostate{}, std::string("fresh")}, 3058},
  };
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable(name);
  int64_t row2 = 0;
  for (auto cursor = table->Scan(); cursor->Next();)
    if (Printed(cursor->Value(0)) == "row2") row2 = cursor->RowId();
  ASSERT_NE(row2, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    table->Begin();
    EXPECT_EQ(FailureNumber([&] { table->Insert(c.row); }), c.number);
    EXPECT_EQ(FailureNumber([&] { table->Update(row2, c.row); }), c.number);
    table->Commit();
    EXPECT_TRUE(FileBytes(path) == original) << "the file changed";
  }
  table->Begin();
  table->Insert({std::string("new"), std::string("row")});
  table->Update(row2, {std::string("row2 changed"), std::string("other")});
  table->Rollback();
  EXPECT_TRUE(FileBytes(path) == original) << "the file changed";
  EXPECT_EQ(sorted(checkedRows(path, name)).size(), 10u);
}

}  // namespace
