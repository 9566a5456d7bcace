// The proof that the key encoder writes what Access writes: for every index of every Access file
// among the fixtures, mdbtools reads the index's definition and the table's rows, the walker reads
// the leaf entries, and the key made from each row's values must equal the stored key byte for
// byte, with every row of the table found once, in the index's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

TEST(IndexKeyProof, EveryStoredKeyIsTheEncodersKeyOfItsRow) {
  std::vector<std::string> notEncoded;
  int indexesChecked = 0, keysCompared = 0;
  for (const std::string& path : FixtureFiles()) {
    FixtureFile file = ReadFixture(path);
    for (const FixtureTable& table : file.tables) {
      std::map<RowPosition, const FixtureRow*> rows;
      for (const FixtureRow& row : table.rows) rows[row.position] = &row;
      for (const FixtureIndex& index : table.indexes) {
        SCOPED_TRACE(file.name + " " + table.name + " " + index.name);
        const auto definition = KeyDefinitionOf(file, table, index);
        const auto why = dao::jetfile::WhyCannotEncode(definition);
        if (why) notEncoded.push_back(file.name + " | " + table.name + " | " + index.name + " | " + *why);
        std::set<RowPosition> found;
        IndexWalk walk(file.format, file.Pages(), file.PageCount(), index.rootPage);
        int mismatches = 0;
        try {
        while (walk.Next()) {
          auto row = rows.find(walk.Row());
          ASSERT_NE(row, rows.end()) << "the index names no row of the table at page " << walk.Row().page << " row " << int(walk.Row().row);
          EXPECT_TRUE(found.insert(walk.Row()).second) << "a row found twice";
          if (why) continue;
          std::vector<ForeignValue> values;
          for (int c : index.columns) values.push_back(row->second->values[static_cast<size_t>(c)]);
          try {
            const auto key = dao::jetfile::EncodeKey(definition, values);
            ++keysCompared;
            if (key != walk.Key() && ++mismatches <= 5)
              ADD_FAILURE() << "stored " << Hex(walk.Key()) << "\nmade   " << Hex(key);
          } catch (const dao::jetfile::UnencodableValue& e) {
            notEncoded.push_back(file.name + " | " + table.name + " | " + index.name + " | " + e.what());
          }
        }
        } catch (const std::exception& e) { ADD_FAILURE() << e.what() << " kind " << index.kind << " root " << index.rootPage; continue; }
        size_t expected = 0;
        for (const FixtureRow& row : table.rows)
          if (!((index.flags & MDB_IDX_IGNORENULLS) && AllNull(row, index))) ++expected;
        EXPECT_EQ(found.size(), expected) << "rows of the table missing from the index";
        ++indexesChecked;
      }
    }
  }
  for (const auto& line : notEncoded) std::cout << "not encoded: " << line << "\n";
  std::cout << indexesChecked << " indexes, " << keysCompared << " keys compared\n";
}

}  // namespace
