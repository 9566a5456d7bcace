// The index checker over Access-written files (every index agrees with its rows) and over copies
// damaged so that an index and its rows disagree.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "JetCopies.h"
#include "dao/jetfile/IndexCheck.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/jetfile/IndexPage.h"

using namespace dao::jetfile;

namespace {

const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

class IndexCheckTest : public jetfiletest::JetCopies {
protected:
  // Overwrites bytes of page `page` of the file at `path`.
  static void patch(const std::string& path, uint32_t page, uint32_t offset, const std::vector<uint8_t>& bytes) {
    // Opening for both reading and writing keeps the rest of the file; an output-only stream would
    // truncate it to the patched bytes.
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // Pages are taken as 4096 bytes, so this fits Jet 4 files only. The page number is widened
    // before the multiplication so that a large one cannot wrap in 32 bits.
    file.seekp(static_cast<std::streamoff>(page) * 4096 + offset);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static std::vector<uint8_t> bytesAt(const std::string& path, uint32_t page, uint32_t offset, size_t count) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(static_cast<std::streamoff>(page) * 4096 + offset);
    std::vector<uint8_t> bytes(count);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    return bytes;
  }

};

TEST_F(IndexCheckTest, EveryIndexOfAccessWrittenTablesAgreesWithItsRows) {
  struct Case {
    const char* file;
    const char* table;
  };
  const Case cases[] = {
      {"jackcess-indexTestV2000.mdb", "Table1"},     {"jackcess-indexTestV2000.mdb", "Table2"},
      {"jackcess-indexTestV2000.mdb", "Table3"},     {"jackcess-compIndexTestV2000.mdb", "Table1"},
      {"jackcess-bigIndexTestV2000.mdb", "Table1"},  {"jackcess-indexTestV2003.mdb", "Table1"},
      {"jackcess-indexCursorTestV2000.mdb", "test"},
  };
  int64_t entries = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.table);
    JetPageFile file(kFixtures + c.file, c.file);
    auto table = file.OpenTable(c.table);
    const IndexCheckResult result = CheckIndexes(file.Pages(), *table);
    EXPECT_TRUE(result.Passed()) << joined(result.problems);
    // A table with no index checked would have no problems to report either, so a pass counts only
    // when at least one index was checked.
    EXPECT_GT(result.indexesChecked, 0) << joined(result.notChecked);
    EXPECT_GE(result.entriesChecked, table->EstimatedRows());
    entries += result.entriesChecked;
  }
  EXPECT_GT(entries, 512) << "the 512 rows of compIndexTestV2000 alone";
}

// A key byte of an index's first leaf entry changed, and a row an index names marked deleted:
// each is a problem the check names.
TEST_F(IndexCheckTest, FindsAnIndexThatDisagreesWithItsRows) {
  const std::string fixture = "jackcess-compIndexTestV2000.mdb";
  uint32_t root = 0, rowPage = 0;
  int row = 0;
  {
    JetPageFile file(kFixtures + fixture, fixture);
    auto table = file.OpenTable("Table1");
    ASSERT_FALSE(table->Definition().realIndexes.empty());
    root = table->Definition().realIndexes[0].firstPage;
    auto cursor = table->Scan();
    ASSERT_TRUE(cursor->Next());
    // A row id is taken apart as page * 256 + row + 1: id 1283 less 1 is 1282, which gives page 5
    // and row 2.
    rowPage = static_cast<uint32_t>((cursor->RowId() - 1) / 256);
    row = static_cast<int>((cursor->RowId() - 1) % 256);
  }

  struct Damage {
    const char* what;
    std::function<void(const std::string&)> apply;
    const char* expected;  // a part of the problem's text
  };
  const Damage damages[] = {
      {"a row marked deleted",
       [&](const std::string& path) {
         // The page's row table starts at byte 14 with 2 bytes a row, low byte first, so row 2 has
         // its entry at byte 18. Setting the top two bits of the high byte marks the row deleted
         // (0x8000) and moved (0x4000) and leaves its offset as it was.
         std::vector<uint8_t> offset = bytesAt(path, rowPage, 14 + 2 * static_cast<uint32_t>(row), 2);
         offset[1] |= 0xC0;
         patch(path, rowPage, 14 + 2 * static_cast<uint32_t>(row), offset);
       },
       "names no live row"},
      {"a key byte changed",
       [&](const std::string& path) {
         // Walk down the first entries to the first leaf; its first entry's last key byte.
         uint32_t page = root;
         // The limit of eight levels ends the descent even if the pages led back to one another.
         for (int level = 0; level < 8; ++level) {
           std::vector<uint8_t> bytes = bytesAt(path, page, 0, 4096);
           IndexPage parsed = ParseIndexPage(JetFormat::Jet4, page, bytes);
           if (parsed.leaf) {
             // The first entry is stored whole from byte 0x1E0, so its key can be found without
             // rebuilding a shared prefix: a key of 5 bytes has its last one at 0x1E4.
             const size_t length = parsed.entries[0].key.size();
             std::vector<uint8_t> key = bytesAt(path, page, 0x1E0 + static_cast<uint32_t>(length) - 1, 1);
             // Flipping a bit changes the byte whatever it held, where a fixed value might already
             // be there. The row pointer after the key stays, so the entry still names its row and
             // only the key disagrees.
             key[0] ^= 0x01;
             patch(path, page, 0x1E0 + static_cast<uint32_t>(length) - 1, key);
             return;
           }
           // An intermediate page without entries still leads down through its tail.
           page = parsed.entries.empty() ? parsed.tail : parsed.entries[0].child;
         }
         // This leaves only the lambda; the loop below goes on with an undamaged copy.
         FAIL() << "no leaf below the root";
       },
       "the key"},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.what);
    // The case's position in the array names its copy, 0.mdb and then 1.mdb, because copy_file
    // fails when the target already exists.
    const std::string path = folder_ + "/" + std::to_string(&damage - damages) + ".mdb";
    std::filesystem::copy_file(kFixtures + fixture, path);
    damage.apply(path);
    JetPageFile file(path, "copy.mdb");
    auto table = file.OpenTable("Table1");
    const IndexCheckResult result = CheckIndexes(file.Pages(), *table);
    ASSERT_FALSE(result.Passed());
    EXPECT_NE(joined(result.problems).find(damage.expected), std::string::npos) << joined(result.problems);
  }
}

}  // namespace
