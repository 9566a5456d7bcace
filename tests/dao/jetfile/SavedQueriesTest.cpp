// The saved queries of real Access files: rebuilt from the rows of MSysQueries, also where a file
// keeps a query without the row that gives its kind.

#include <cstring>

#include "JetBytes.h"
#include "RealFileTest.h"

namespace {

using jetfiletest::kJet4PageSize;
using jetfiletest::littleEndian;
using jetfiletest::putLittleEndian;
using jetfiletest::require;

constexpr size_t kRowCountAt = 12;  // a Jet 4 data page's row count; its row offsets follow
constexpr uint32_t kDeletedRow = 0xC000;  // the bits Access sets in the offset of a deleted row
constexpr uint32_t kOffsetMask = 0x1FFF;

// A copy of the ACE query test file in which every query's kind row (Attribute 1) is deleted, as
// Access deletes a row: the other rows of each query stay. A row of MSysQueries starts with its
// column count (2 bytes), then ObjectId (4), Attribute (1) and Flag (2).
std::string WithoutKindRows(const std::string& path) {
  std::string file = jetfiletest::ReadFixture("jackcess-queryTestV2007.accdb");
  int deleted = 0;
  for (size_t page = 0; page < file.size() / kJet4PageSize; ++page) {
    const size_t start = page * kJet4PageSize;
    if (file[start] != 1) continue;  // data pages only
    const uint32_t rows = littleEndian(file, start + kRowCountAt, 2);
    for (uint32_t row = 0; row < rows && row < 500; ++row) {
      const size_t entry = start + kRowCountAt + 2 + 2 * row;
      const uint32_t offset = littleEndian(file, entry, 2);
      const size_t at = start + (offset & kOffsetMask);
      if ((offset & kDeletedRow) || at + 9 > start + kJet4PageSize) continue;
      const uint32_t object = littleEndian(file, at + 2, 4);
      const uint32_t attribute = littleEndian(file, at + 6, 1), kind = littleEndian(file, at + 7, 2);
      if (object >= 0x80000009 && object <= 0x80000011 && attribute == 1 && kind >= 1 && kind <= 9) {
        putLittleEndian(file, entry, offset | kDeletedRow, 2);
        ++deleted;
      }
    }
  }
  require(deleted == 9, "nine queries, each with its kind row");
  jetfiletest::WriteFile(path, file);
  return path;
}

class SavedQueriesTest : public RealFileTest {};

TEST_F(SavedQueriesTest, QueriesWithoutTheirKindRowTakeTheKindTheirRowsImply) {
  struct Case {
    const char* query;
    int type;              // QueryDef.Type of the rebuilt text
    const char* sqlStart;  // empty: nothing to rebuild from
  };
  const Case cases[] = {
      {"SelectQuery", 0, "SELECT DISTINCT Table1.*, Table2.col1"},
      {"CrosstabQuery", 16, "TRANSFORM Count([Table2].[col2]) AS [CountOfcol2]\nSELECT Table2_1.col1"},
      {"UnionQuery", 128, "Select Table1.col1, Table1.col2"},
      // The target of these lived in the kind row: their other rows read as a select query.
      {"DeleteQuery", 0, "SELECT Table1.col1, Table1.col2, Table1.col3\nFROM [Table1]\nWHERE"},
      {"AppendQuery", 0, "SELECT [Table1].[col2], [Table2].[col2]"},
      {"MakeTableQuery", 0, "SELECT Max(Table2.col1) AS [MaxOfcol1]"},
      {"UpdateQuery", 0, "PARAMETERS [User Name] Text (255);\nSELECT"},
      // A data-definition query's text and a pass-through query's server were in the kind row.
      {"DataDefinitionQuery", 0, ""},
      {"PassthroughQuery", 0, ""},
  };
  Variant db = Open(WithoutKindRows(Path("no-kind-rows.accdb")));
  Variant queries = Get(db, "QueryDefs");
  ASSERT_EQ(Get(queries, "Count").AsInteger(), 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Variant query = Get(queries, "Item", {c.query});
    const std::string sql = Get(query, "SQL").AsString();
    EXPECT_EQ(sql.substr(0, std::strlen(c.sqlStart)), c.sqlStart) << sql;
    if (*c.sqlStart) EXPECT_EQ(Get(query, "Type").AsInteger(), c.type);
    else EXPECT_EQ(sql, "");
  }
  // The select query runs as it does with its kind row.
  Variant rs = Call(db, "OpenRecordset", {Variant("SelectQuery"), 4});
  EXPECT_EQ(Get(Get(rs, "Fields"), "Count").AsInteger(), 6);
}

}  // namespace
