// Access files with a damaged table definition: the table ends in DAO's 3343 naming it, and what
// is not damaged is still read. (Files that made the reader loop are run as a process under a
// bound, in tests/tools/zeda/JetFileCommandsTest.cpp.)

#include <string>
#include <vector>

#include "DamagedCopies.h"
#include "JetBytes.h"
#include "RealFileTest.h"

namespace {

class DamagedFileTest : public RealFileTest {
protected:
  // Reads every record of a table, every value of each; the records counted.
  static int ReadAll(const Variant& db, const std::string& table) {
    Variant rs = Call(db, "OpenRecordset", {Variant(table), 4});
    Variant fields = Get(rs, "Fields");
    int records = 0;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext"), ++records)
      for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) Get(Get(fields, "Item", {i}), "Value");
    return records;
  }
};

// The index count of a table's definition is the count of the entries that follow its columns. A
// count a few too high reads entries of noise (names the store refuses: the table used to vanish
// from TableDefs without a word); a count far too high ran past the definition's pages, where
// mdbtools gives up on the list of indexes, and walking that list crashed the program. Either way
// the table is listed, without fields, and refused when opened, naming it; the others are read.
TEST_F(DamagedFileTest, ATableWithADamagedIndexCountIsListedAndRefused) {
  struct Case {
    const char* file;
    const char* table;
    const char* readable;  // another table of the file, read whole
    int readableRecords;
  };
  const Case cases[] = {
      {"jackcess-testV1997.mdb", "Table1", "Table3", 0},
      {"jackcess-indexTestV2000.mdb", "Table1", "Table2", 3},
      {"jackcess-testV2010.accdb", "Table1", "Table3", 0},
  };
  for (const Case& c : cases) {
    const uint32_t stored = jetfiletest::IndexCount(c.file, c.table);
    std::vector<std::string> tables = UserTables(Open(ZEDA_FIXTURES_DIR "/mdb/" + std::string(c.file)));
    for (uint32_t count : {stored + 3, 200u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(std::string(c.file) + ", count " + std::to_string(count));
      const std::string path = Path("index-count-" + std::to_string(count) + "-" + c.file);
      jetfiletest::WriteFile(path, jetfiletest::WithIndexCount(c.file, c.table, count));
      Variant db = Open(path);
      EXPECT_EQ(UserTables(db), tables);
      EXPECT_EQ(Get(Get(Get(Get(db, "TableDefs"), "Item", {c.table}), "Fields"), "Count").AsInteger(), 0);
      auto [number, description] = ErrorOf([&] { ReadAll(db, c.table); });
      EXPECT_EQ(number, 3343);
      EXPECT_EQ(description, "Unrecognized database format '" + path + "', table '" + c.table + "'.");
      // A statement naming the table is refused the same way.
      EXPECT_EQ(ErrorOf([&] { Call(db, "OpenRecordset", {"SELECT * FROM " + std::string(c.table), 4}); }).first, 3343);
      EXPECT_EQ(ReadAll(db, c.readable), c.readableRecords);
    }
  }
}

// Only a damaged catalogue names two tables alike. When the first of them had a damaged
// definition, it was listed by name, and creating the second then failed the open with 3022 (a
// duplicate in the store's catalogue). The first is kept, listed and refused; the second is left out.
TEST_F(DamagedFileTest, OfTwoTablesOfOneNameTheFirstIsKept) {
  const char* file = "jackcess-testV1997.mdb";
  std::string bytes = jetfiletest::WithIndexCount(file, "Table1", 200);
  jetfiletest::RenameInCatalogue(bytes, "Table2", "Table1");
  const std::string path = Path("two-of-one-name.mdb");
  jetfiletest::WriteFile(path, bytes);
  Variant db = Open(path);
  EXPECT_EQ(UserTables(db), (std::vector<std::string>{"Table1", "Table3", "Table4"}));
  auto [number, description] = ErrorOf([&] { ReadAll(db, "Table1"); });
  EXPECT_EQ(number, 3343);
  EXPECT_EQ(description, "Unrecognized database format '" + path + "', table 'Table1'.");
  EXPECT_EQ(ReadAll(db, "Table3"), 0);
}

// The saved queries are rebuilt from the numbered rows of MSysQueries. A definition that gives one
// of those numbers a text type made each row's number a text, whose conversion raised an exception
// that was no DAO error and ended the program. Now the open gives 3343 naming the table.
TEST_F(DamagedFileTest, AQueryTableWhoseNumbersAreNotNumbersIsRefused) {
  constexpr int kText = 10;  // mdbtools' code for a text column
  for (const char* file : {"jackcess-queryTestV2000.mdb", "jackcess-testV1997.mdb"}) {
    for (const char* column : {"Attribute", "Flag", "ObjectId"}) {
      SCOPED_TRACE(std::string(file) + ", " + column);
      const std::string path = Path(std::string(column) + "-" + file);
      jetfiletest::WriteFile(path, jetfiletest::WithColumnType(file, "MSysQueries", column, kText));
      auto [number, description] = ErrorOf([&] { Open(path); });
      EXPECT_EQ(number, 3343);
      EXPECT_EQ(description, "Unrecognized database format '" + path + "', table 'MSysQueries'.");
    }
  }
}

}  // namespace
