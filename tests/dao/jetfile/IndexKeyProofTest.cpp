// The proof that the key encoder writes what Access writes: for every index of every table (the
// system tables too) of every Access file among the fixtures, mdbtools reads the index's
// definition and the table's rows, the walker reads the leaf entries, and the key made from each
// row's values must equal the stored key byte for byte, with every row of the table found once,
// in the index's order.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "IndexFixture.h"
#include "dao/jetfile/IndexWalk.h"
#include "Mdb.h"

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

// An index root mdbtools' definition gives that is no index page: mdbtools misreads the
// definitions of some tables (it says so on stderr).
std::optional<std::string> WhyNotWalked(const FixtureFile& file, const FixtureIndex& index) {
  if (index.rootPage == 0 || index.rootPage >= file.PageCount())
    return "mdbtools gives no root page (" + std::to_string(index.rootPage) + ")";
  const uint8_t type = file.Pages()(index.rootPage)[0];
  if (type != 0x03 && type != 0x04) return "mdbtools gives a root page of type " + std::to_string(type);
  return std::nullopt;
}

// Where a row moved to when its page's row table marks it moved (0x4000): its place holds the
// page and row it lives at now (a row byte, then the page in 3 bytes). mdbtools reads a moved row
// at its new place, the index names the old one.
std::optional<RowPosition> MovedTo(const FixtureFile& file, RowPosition position) {
  const auto page = file.Pages()(position.page);
  const size_t count = file.format == JetFormat::Jet3 ? 0x08 : 0x0c;
  if (page.empty() || page[0] != 0x01 || position.row >= (page[count] | page[count + 1] << 8)) return std::nullopt;
  const size_t entry = count + 2 + 2 * size_t{position.row};
  const unsigned offset = page[entry] | page[entry + 1] << 8;
  constexpr unsigned kMoved = 0x4000, kDeleted = 0x8000, kOffset = 0x1fff;
  if (!(offset & kMoved) || (offset & kDeleted) || (offset & kOffset) + 4 > page.size()) return std::nullopt;
  const uint8_t* at = page.data() + (offset & kOffset);
  return RowPosition{static_cast<uint32_t>(at[1] | at[2] << 8 | at[3] << 16), at[0]};
}

std::vector<unsigned> CodePoints(const std::string& text) {
  std::vector<unsigned> points;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned c = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length && i + k < text.size(); ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    points.push_back(c);
    i += length;
  }
  return points;
}

// A column's type, order, format and (for texts) sort order, to count the keys compared by kind.
std::string ColumnLabel(const FixtureFile& file, const dao::jetfile::KeyColumn& column) {
  static const char* const kFormats[] = {"Jet 3", "Jet 4", "ACE"};
  static const char* const kOrders[] = {"General 97", "General legacy", "General", "other"};
  std::string label = "type " + std::to_string(column.type) + (column.descending ? " descending, " : " ascending, ") +
                      kFormats[static_cast<int>(file.format)];
  if (column.type == dao::jetfile::jettype::Text) label += std::string(", ") + kOrders[static_cast<int>(column.sortOrder)];
  return label;
}

// Indexes whose definition mdbtools misreads, and so are not walked (besides the relationships'
// indexes, whose root mdbtools leaves at 0: each shares the physical index of another index).
const std::set<std::string> kNotWalked = {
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
  int movedRows = 0, relationshipIndexes = 0;
  int indexesWalked = 0, keysCompared = 0;
  std::map<std::string, int> comparedByColumn;  // "type order format": keys compared, for the log
  std::map<std::string, std::set<unsigned>> characters;  // by sort order: the characters of the texts compared
  for (const std::string& path : FixtureFiles()) {
    FixtureFile file = ReadFixture(path);
    for (const FixtureTable& table : file.tables) {
      std::map<RowPosition, const FixtureRow*> rows;
      for (const FixtureRow& row : table.rows) rows[row.position] = &row;
      for (const FixtureIndex& index : table.indexes) {
        const std::string where = file.name + " | " + table.name + " | " + index.name + " | ";
        SCOPED_TRACE(where);
        constexpr int kRelationship = 2;
        if (index.kind == kRelationship && index.rootPage == 0) {
          ++relationshipIndexes;
          continue;
        }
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
          if (row == rows.end()) {
            if (auto moved = MovedTo(file, walk.Row())) {
              row = rows.find(*moved);
              ++movedRows;
            }
          }
          ASSERT_NE(row, rows.end()) << "the index names no row of the table at page " << walk.Row().page << " row " << int(walk.Row().row);
          EXPECT_TRUE(found.insert(row->first).second) << "a row found twice";
          if (whyNotEncoded) continue;
          std::vector<ForeignValue> values;
          for (int c : index.columns) values.push_back(row->second->values[static_cast<size_t>(c)]);
          try {
            const auto key = dao::jetfile::EncodeKey(definition, values);
            ++keysCompared;
            for (const auto& column : definition.columns)
              ++comparedByColumn[ColumnLabel(file, column)];
            for (size_t k = 0; k < values.size(); ++k)
              if (const auto* text = std::get_if<std::string>(&values[k]))
                for (unsigned c : CodePoints(*text)) characters[ColumnLabel(file, definition.columns[k])].insert(c);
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
  EXPECT_GE(indexesWalked, 428);
  EXPECT_GE(keysCompared, 6363);
  std::cout << indexesWalked << " indexes walked, " << keysCompared << " keys compared, " << movedRows
            << " of them of moved rows; " << relationshipIndexes
            << " relationships' indexes left out\n";
  for (const auto& [column, count] : comparedByColumn) std::cout << "  " << column << ": " << count << "\n";
  for (const auto& [column, set] : characters) {
    std::cout << "  characters of " << column << ":";
    for (unsigned c : set) std::cout << " " << std::hex << c << std::dec;
    std::cout << "\n";
  }
}

}  // namespace
