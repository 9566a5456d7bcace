// The proof that the key encoder writes what Access writes: for every index of every Access file
// among the fixtures, mdbtools reads the index's definition and the table's rows, the walker reads
// the leaf entries, and the key made from each row's values must equal the stored key byte for
// byte, with every row of the table found once, in the index's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "IndexFixture.h"
#include "dao/jetfile/IndexWalk.h"
#include "dao/jetfile/Mdb.h"

namespace {

using namespace jetindex_test;
using dao::jetfile::IndexWalk;

std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : bytes) text += {digits[b >> 4], digits[b & 15]};
  return text;
}

std::vector<std::string> FixtureFiles() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(ZEDA_FIXTURES_DIR) + "/mdb"))
    paths.push_back(entry.path().string());
  std::sort(paths.begin(), paths.end());
  return paths;
}

bool AllNull(const FixtureRow& row, const FixtureIndex& index) {
  return std::all_of(index.columns.begin(), index.columns.end(),
                     [&](int c) { return std::holds_alternative<std::monostate>(row.values[static_cast<size_t>(c)]); });
}

// An index root mdbtools' definition gives that is no index page: mdbtools leaves the root of a
// relationship's index (which shares the physical index of another) at 0, and misreads the
// definitions of some tables (it says so on stderr).
std::optional<std::string> WhyNotWalked(const FixtureFile& file, const FixtureIndex& index) {
  if (index.rootPage == 0 || index.rootPage >= file.PageCount())
    return "mdbtools gives no root page (" + std::to_string(index.rootPage) + ")";
  const uint8_t type = file.Pages()(index.rootPage)[0];
  if (type != 0x03 && type != 0x04) return "mdbtools gives a root page of type " + std::to_string(type);
  return std::nullopt;
}

// Indexes whose definition mdbtools does not read, and so are not walked.
const std::set<std::string> kNotWalked = {
    "jackcess-indexTestV1997.mdb | Table1 | Table2Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV1997.mdb | Table1 | Table3Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV1997.mdb | Table2 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV1997.mdb | Table3 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2000.mdb | Table1 | Table2Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2000.mdb | Table1 | Table3Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2000.mdb | Table2 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2000.mdb | Table3 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2003.mdb | Table1 | Table2Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2003.mdb | Table1 | Table3Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2003.mdb | Table2 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2003.mdb | Table3 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2007.accdb | Table1 | Table2Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2007.accdb | Table1 | Table3Table1 | mdbtools gives no root page (0)",
    "jackcess-indexTestV2007.accdb | Table2 | .rC | mdbtools gives no root page (0)",
    "jackcess-indexTestV2007.accdb | Table3 | .rC | mdbtools gives no root page (0)",
    "jackcess-testIndexPropertiesV2000.mdb | TableIgnoreNulls2 | DataIndex | mdbtools gives no root page (0)",
    "jackcess-testIndexPropertiesV2000.mdb | TableIgnoreNulls2 | PrimaryKey | mdbtools gives no root page (0)",
    "jackcess-testIndexPropertiesV2000.mdb | TableUnique1_temp | DataIndex | mdbtools gives no root page (0)",
    "jackcess-testIndexPropertiesV2000.mdb | TableUnique1_temp | PrimaryKey | mdbtools gives a root page of type 1",
    "jackcess-testIndexPropertiesV2000.mdb | TableUnique2_temp | DataIndex | mdbtools gives no root page (0)",
    "jackcess-testIndexPropertiesV2000.mdb | TableUnique2_temp | PrimaryKey | mdbtools gives no root page (6881348)",
};

// Indexes walked whose keys the encoder cannot make (by CanEncode, or for a value of a row): the
// list docs/jet-files.md gives under "Index keys".
const std::set<std::string> kNotEncoded = {
    "jackcess-testEmoticonsV2010.accdb | data | data | the character U+1F600 has no known weight in this sort order",
    "jackcess-testUnicodeCompV2003.mdb | Table | Unicode | the character U+03F0 has no known weight in this sort order",
};

TEST(IndexKeyProof, EveryStoredKeyIsTheEncodersKeyOfItsRow) {
  std::set<std::string> notWalked, notEncoded;
  int indexesWalked = 0, keysCompared = 0;
  for (const std::string& path : FixtureFiles()) {
    FixtureFile file = ReadFixture(path);
    for (const FixtureTable& table : file.tables) {
      std::map<RowPosition, const FixtureRow*> rows;
      for (const FixtureRow& row : table.rows) rows[row.position] = &row;
      for (const FixtureIndex& index : table.indexes) {
        const std::string where = file.name + " | " + table.name + " | " + index.name + " | ";
        SCOPED_TRACE(where);
        if (auto why = WhyNotWalked(file, index)) {
          notWalked.insert(where + *why);
          continue;
        }
        const auto definition = KeyDefinitionOf(file, table, index);
        std::optional<std::string> whyNotEncoded = dao::jetfile::WhyCannotEncode(definition);
        std::set<RowPosition> found;
        std::vector<uint8_t> previousKey;
        int mismatches = 0;
        IndexWalk walk(file.format, file.Pages(), file.PageCount(), index.rootPage);
        while (walk.Next()) {
          auto row = rows.find(walk.Row());
          ASSERT_NE(row, rows.end()) << "the index names no row of the table at page " << walk.Row().page << " row " << int(walk.Row().row);
          EXPECT_TRUE(found.insert(walk.Row()).second) << "a row found twice";
          if (whyNotEncoded) continue;
          std::vector<ForeignValue> values;
          for (int c : index.columns) values.push_back(row->second->values[static_cast<size_t>(c)]);
          try {
            const auto key = dao::jetfile::EncodeKey(definition, values);
            ++keysCompared;
            if (key != walk.Key() && ++mismatches <= 5) ADD_FAILURE() << "stored " << Hex(walk.Key()) << "\nmade   " << Hex(key);
            EXPECT_LE(previousKey, key) << "the rows come out of the index's order";
            previousKey = key;
          } catch (const dao::jetfile::UnencodableValue& e) {
            whyNotEncoded = e.what();
          }
        }
        if (whyNotEncoded) notEncoded.insert(where + *whyNotEncoded);
        size_t expected = 0;
        for (const FixtureRow& row : table.rows)
          if (!((index.flags & MDB_IDX_IGNORENULLS) && AllNull(row, index))) ++expected;
        EXPECT_EQ(found.size(), expected) << "rows of the table missing from the index";
        ++indexesWalked;
      }
    }
  }
  EXPECT_EQ(notWalked, kNotWalked);
  EXPECT_EQ(notEncoded, kNotEncoded);
  // Guards the proof itself: every format's files were read and compared.
  EXPECT_GE(indexesWalked, 72);
  EXPECT_GE(keysCompared, 1395);
  std::cout << indexesWalked << " indexes walked, " << keysCompared << " keys compared\n";
}

}  // namespace
