#include <unistd.h>

#include <filesystem>

#include "DaoTestEnvironment.h"
#include "PythonFiles.h"
#include "dao/isam/text/TextFolder.h"
#include "dao/isam/text/TextTable.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Strings.h"

namespace {

namespace type = dao::store::type;

class TextFormatTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    data_ = Path("data");
    std::filesystem::create_directory(data_);
  }
  Variant Open(const std::string& connect = "Text;", bool readOnly = false) {
    Variant ws = Get(Engine(), "Workspaces", {0});
    return Call(ws, "OpenDatabase", {data_, false, readOnly, connect});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  static int FieldType(const Variant& db, const char* table, const char* field) {
    return Get(Get(Get(db, "TableDefs", {table}), "Fields", {field}), "Type").AsInteger();
  }
  std::string data_;
};

// A file as Python's csv module writes it, in the ANSI code page: quoted commas, quotes and line
// breaks, accents, empty fields, dates and numbers.
constexpr const char* kPeople = R"(
with open('people.csv', 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f)
    w.writerow(['Id', 'Name', 'Born', 'Height', 'Note'])
    w.writerow([1, 'Zoë Brontë', '12/24/1961', 1.72, 'says "hi", then\nleaves'])
    w.writerow([2, 'Ånund', '1999-01-31 08:30:00', '', ''])
    w.writerow([3, 'Smith, Jr.', '', 1.8, 'plain'])
)";

TEST_F(TextFormatTest, ReadsAFileWrittenByPythonsCsvModule) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  Variant db = Open();
  EXPECT_EQ(Get(Get(db, "TableDefs", {"people#csv"}), "Name").AsString(), "people#csv");
  struct Column {
    const char* name;
    int type;
  };
  for (Column c : {Column{"Id", type::Long}, Column{"Name", type::Text}, Column{"Born", type::Date},
                   Column{"Height", type::Double}, Column{"Note", type::Text}})
    EXPECT_EQ(FieldType(db, "people#csv", c.name), c.type) << c.name;

  Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM [people#csv] ORDER BY Id"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë Brontë");
  EXPECT_EQ(Field(rs, "Note").AsString(), "says \"hi\", then\nleaves");
  EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), 1.72);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Field(rs, "Born").AsDate()), "1961-12-24");
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Ånund");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Field(rs, "Born").AsDate()), "1999-01-31 08:30");
  EXPECT_TRUE(Field(rs, "Height").IsNull());
  EXPECT_TRUE(Field(rs, "Note").IsNull());
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Smith, Jr.");
  EXPECT_TRUE(Field(rs, "Born").IsNull());

  Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N, Sum(Id) AS S FROM [people#csv] WHERE Name Like 'z*'"});
  EXPECT_EQ(Field(count, "N").AsInteger(), 1);
  EXPECT_EQ(Field(count, "S").AsInteger(), 1);
}

}  // namespace
