// Damaged pages read through the page layer: each case changes a few bytes of a copy of a test
// file, placed by the file's own structures, and reading the table must end in 3343 naming the
// file and the table (and the page, where one is to blame), in bounded time, with nothing read
// outside a page.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <variant>

#include "DamagedCopies.h"
#include "JetBytes.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/store/DaoFailure.h"

namespace {

using dao::jetfile::JetPageFile;
using jetfiletest::littleEndian;
using jetfiletest::putLittleEndian;

// Where a table's structures lie in a test file, found by the page layer on the intact file.
struct Places {
  size_t pageSize = 0;
  uint32_t definitionPage = 0;
  uint32_t firstDataPage = 0;
  uint32_t mapPage = 0;
  int mapRow = 0;
  bool jet3 = false;
};

Places Locate(const std::string& fixture, const std::string& table) {
  JetPageFile jet(ZEDA_FIXTURES_DIR "/mdb/" + fixture, fixture);
  auto served = jet.OpenTable(table);
  auto rows = served->Scan();
  EXPECT_TRUE(rows->Next()) << "the table must have a record";
  return {jet.Pages().PageSize(), served->Definition().page, static_cast<uint32_t>((rows->RowId() - 1) / 256),
          served->Definition().usageMap.page, served->Definition().usageMap.row, jet.Pages().Jet3()};
}

// Offsets within a page of each format.
size_t RowCountAt(const Places& p) { return p.jet3 ? 8 : 12; }
size_t ColumnCountAt(const Places& p) { return p.jet3 ? 25 : 45; }
size_t UsageMapAt(const Places& p) { return p.jet3 ? 35 : 55; }

// Reads every value of every record of the table.
void ReadAll(const std::string& path, const std::string& name, const std::string& table) {
  JetPageFile jet(path, name);
  auto served = jet.OpenTable(table);
  for (auto rows = served->Scan(); rows->Next();)
    for (size_t c = 0; c < served->Columns().size(); ++c) rows->Value(static_cast<int>(c));
}

class PageDamageTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_pages_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(PageDamageTest, EachDamageEndsInTheFilesErrorNamingTheTableAndPage) {
  struct Case {
    const char* what;
    const char* fixture;
    const char* table;
    std::function<void(std::string&, const Places&)> damage;
    bool namesPage;
  };
  auto at = [](const Places& p, uint32_t page, size_t offset) { return page * p.pageSize + offset; };
  auto rowOffsetAt = [&](const Places& p, int row) { return at(p, p.firstDataPage, RowCountAt(p) + 2 + 2 * row); };
  const Case cases[] = {
      {"a row that starts past the page", "jackcess-indexTestV2000.mdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, rowOffsetAt(p, 0), 0x1FFF, 2); }, true},
      {"a row offset table out of order", "jackcess-indexTestV2000.mdb", "Table1",
       [&](std::string& b, const Places& p) {
         putLittleEndian(b, rowOffsetAt(p, 1), (littleEndian(b, rowOffsetAt(p, 0), 2) & 0x1FFF) + 8, 2);
       }, true},
      {"a row count whose offsets run past the page", "jackcess-testV1997.mdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, at(p, p.firstDataPage, RowCountAt(p)), 0xFFFF, 2); }, true},
      {"a loop in the chain of definition pages", "jackcess-testV2010.accdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, at(p, p.definitionPage, 4), p.definitionPage, 4); }, true},
      {"a definition page naming a next page past the file", "jackcess-testV1997.mdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, at(p, p.definitionPage, 4), 0x00FFFFFF, 4); }, true},
      {"a data page in the chain of definition pages", "jackcess-indexTestV1997.mdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, at(p, p.definitionPage, 4), p.firstDataPage, 4); }, true},
      {"a column count past the definition", "jackcess-testV2010.accdb", "Table1",
       [&](std::string& b, const Places& p) { putLittleEndian(b, at(p, p.definitionPage, ColumnCountAt(p)), 0xFFFF, 2); }, false},
      {"a usage map whose start page lies past the file", "jackcess-indexTestV2000.mdb", "Table1",
       [&](std::string& b, const Places& p) {
         const size_t row = at(p, p.mapPage, RowCountAt(p) + 2 + 2 * p.mapRow);
         putLittleEndian(b, at(p, p.mapPage, (littleEndian(b, row, 2) & 0x1FFF) + 1), 0x7FFFFFF0, 4);
       }, true},
      {"a usage map on a row its page does not have", "jackcess-testV1997.mdb", "Table1",
       [&](std::string& b, const Places& p) { b[at(p, p.definitionPage, UsageMapAt(p))] = static_cast<char>(200); }, true},
      {"a variable-column count past the row", "jackcess-testV2010.accdb", "Table1",
       [&](std::string& b, const Places& p) {
         // The first row ends at the page's end: its null mask, then the count before it.
         const uint32_t columns = littleEndian(b, at(p, p.firstDataPage, littleEndian(b, rowOffsetAt(p, 0), 2) & 0x1FFF), 2);
         putLittleEndian(b, at(p, p.firstDataPage, p.pageSize - (columns + 7) / 8 - 2), 0x7FFF, 2);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Places places = Locate(c.fixture, c.table);
    std::string bytes = jetfiletest::ReadFixture(c.fixture);
    c.damage(bytes, places);
    const std::string path = folder_ + "/damaged.mdb";
    jetfiletest::WriteFile(path, bytes);
    try {
      ReadAll(path, "damaged.mdb", c.table);
      ADD_FAILURE() << "read without an error";
    } catch (const dao::store::DaoFailure& e) {
      EXPECT_EQ(e.Number(), 3343);
      const std::string text = e.Message();
      EXPECT_EQ(text.rfind("Unrecognized database format 'damaged.mdb', table '" + std::string(c.table) + "'", 0), 0u) << text;
      EXPECT_EQ(text.find(", page ") != std::string::npos, c.namesPage) << text;
    }
  }
}

// A chain of long-value pages whose every link names its own row would be followed for ever.
TEST_F(PageDamageTest, ALongValueChainThatLoopsIsDamageOfItsTable) {
  int links = 0;
  const std::string fixture = "jackcess-testV1997.mdb";
  std::string bytes = jetfiletest::WithLoopingLongValues(fixture, &links);
  ASSERT_GT(links, 0);
  const std::string path = folder_ + "/looping.mdb";
  jetfiletest::WriteFile(path, bytes);
  JetPageFile jet(path, "looping.mdb");
  int damaged = 0;
  for (const auto* entry : jet.Tables()) {
    try {
      ReadAll(path, "looping.mdb", entry->name);
    } catch (const dao::store::DaoFailure& e) {
      EXPECT_EQ(e.Number(), 3343);
      EXPECT_NE(e.Message().find("table '" + entry->name + "'"), std::string::npos) << e.Message();
      ++damaged;
    }
  }
  EXPECT_GT(damaged, 0);
}

// One catalogue entry's damaged properties cost only that table: the others are read whole.
TEST_F(PageDamageTest, ADamagedCatalogueEntryCostsOnlyItsTable) {
  const std::string fixture = "jackcess-indexTestV2000.mdb";
  std::string bytes = jetfiletest::ReadFixture(fixture);
  // The properties of Table1, found by their bytes in the intact file.
  JetPageFile intact(ZEDA_FIXTURES_DIR "/mdb/" + fixture, fixture);
  auto catalog = intact.OpenTable("MSysObjects");
  const int name = catalog->Definition().FindColumn("Name"), properties = catalog->Definition().FindColumn("LvProp");
  auto served = [&](int column) { return static_cast<int>(std::find(catalog->Columns().begin(), catalog->Columns().end(), column) - catalog->Columns().begin()); };
  std::vector<uint8_t> block;
  for (auto rows = catalog->Scan(); rows->Next();)
    if (std::get<std::string>(rows->Value(served(name))) == "Table1") block = std::get<std::vector<uint8_t>>(rows->Value(served(properties)));
  ASSERT_GT(block.size(), 16u);
  const size_t found = bytes.find(std::string(block.begin(), block.begin() + 16));
  ASSERT_NE(found, std::string::npos);
  bytes[found + 4] = 0x01;  // the first block's length: shorter than its header
  bytes[found + 5] = bytes[found + 6] = bytes[found + 7] = 0;
  const std::string path = folder_ + "/entry.mdb";
  jetfiletest::WriteFile(path, bytes);
  JetPageFile jet(path, "entry.mdb");
  try {
    jet.OpenTable("Table1");
    ADD_FAILURE() << "Table1 opened";
  } catch (const dao::store::DaoFailure& e) {
    EXPECT_EQ(e.Message(), "Unrecognized database format 'entry.mdb', table 'Table1'.");
  }
  for (const char* other : {"Table2", "Table3"}) EXPECT_NO_THROW(ReadAll(path, "entry.mdb", other)) << other;
}

}  // namespace
