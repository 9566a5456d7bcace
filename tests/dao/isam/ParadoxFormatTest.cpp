extern "C" {
#include <paradox.h>  // pxlib's header declares its functions without C linkage
}

#include <filesystem>
#include <fstream>

#include "DaoTestEnvironment.h"
#include "PythonFiles.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"
#include "dao/store/Schema.h"
#include "platform/rtl/DateTime.h"

namespace {

namespace type = dao::store::type;

// A keyed Paradox table written by pxlib itself: the key Id, a name in code page 1252, a Long, a
// date, a number, a logical; the second record all Null but its key.
void WritePeopleTable(const std::string& path) {
  pxdoc_t* doc = PX_new();
  // pxlib owns the field list it is given: both come from its allocator.
  struct Field {
    const char* name;
    char type;
    int length;
  };
  const Field layout[] = {{"Id", pxfLong, 4},      {"Name", pxfAlpha, 20},  {"Count", pxfShort, 2},
                          {"Born", pxfDate, 4},    {"Height", pxfNumber, 8}, {"Alive", pxfLogical, 1}};
  auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * 6, "fields"));
  for (int i = 0; i < 6; ++i)
    fields[i] = {PX_strdup(doc, layout[i].name), layout[i].type, layout[i].length, 0};
  ASSERT_EQ(PX_create_file(doc, fields, 6, path.c_str(), pxfFileTypIndexDB), 0);
  PX_set_value(doc, "codepage", 1252);
  PX_set_value(doc, "numprimkeys", 1);
  std::vector<char> record(static_cast<size_t>(doc->px_head->px_recordsize));
  auto put = [&](long key, const char* text, short n, long days, double h, int logical, bool nulls) {
    std::fill(record.begin(), record.end(), 0);
    char* at = record.data();
    PX_put_data_long(doc, at, 4, key);
    if (!nulls) {
      std::string copy(text);
      PX_put_data_alpha(doc, at + 4, 20, copy.data());
      PX_put_data_short(doc, at + 24, 2, n);
      PX_put_data_long(doc, at + 26, 4, days);
      PX_put_data_double(doc, at + 30, 8, h);
      PX_put_data_byte(doc, at + 38, 1, static_cast<char>(logical));
    }
    ASSERT_GE(PX_put_record(doc, record.data()), 0);
  };
  put(1, "Zo\xEB Bront\xEB", -7, DateTimeToTimeStamp(EncodeDate(1961, 12, 24)).Date, 1.72, 1, false);
  put(2, "", 0, 0, 0, 0, true);
  put(3, "Smith", 30000, DateTimeToTimeStamp(EncodeDate(1999, 1, 31)).Date, -12.5, 0, false);
  PX_close(doc);
  PX_delete(doc);
}

class ParadoxFormatTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    data_ = Path("data");
    std::filesystem::create_directory(data_);
  }
  Variant Open(const std::string& connect = "Paradox 5.X;") {
    Variant ws = Get(Engine(), "Workspaces", {0});
    return Call(ws, "OpenDatabase", {data_, false, false, connect});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  template <typename F>
  static int DaoErrorOfFailure(F&& call) {
    try {
      call();
    } catch (const dao::store::DaoFailure& e) {
      return e.Number();
    }
    return 0;
  }
  std::string data_;
};

TEST_F(ParadoxFormatTest, ReadsAKeyedTableWrittenByPxlib) {
  WritePeopleTable(data_ + "/PEOPLE.DB");
  auto direct = dao::isam::paradox::ParadoxTable::Open(data_ + "/PEOPLE.DB");
  ASSERT_EQ(direct->Definition().indexes.size(), 1u) << "the key field as the primary key";
  EXPECT_TRUE(direct->Definition().indexes[0].primary);
  EXPECT_EQ(direct->Definition().indexes[0].fields.at(0).name, "Id");
  for (const char* connect : {"Paradox 3.X;", "Paradox 4.X;", "Paradox 5.X;", "Paradox 7.X;"}) {
    SCOPED_TRACE(connect);
    Variant db = Open(connect);
    Variant table = Get(db, "TableDefs", {"PEOPLE"});
    struct Column {
      const char* name;
      int type;
    };
    for (Column c : {Column{"Id", type::Long}, Column{"Name", type::Text}, Column{"Count", type::Integer},
                     Column{"Born", type::Date}, Column{"Height", type::Double}, Column{"Alive", type::Boolean}})
      EXPECT_EQ(Get(Get(table, "Fields", {c.name}), "Type").AsInteger(), c.type) << c.name;
    ASSERT_EQ(Get(Get(table, "Indexes"), "Count").AsInteger(), 1);
    Variant key = Get(table, "Indexes", {"PrimaryKey"});
    EXPECT_TRUE(Get(key, "Primary").AsBoolean());
    EXPECT_EQ(Get(Get(key, "Fields", {0}), "Name").AsString(), "Id");

    Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM PEOPLE ORDER BY Id"});
    EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë Brontë");
    EXPECT_EQ(Field(rs, "Count").AsInteger(), -7);
    EXPECT_DOUBLE_EQ(Field(rs, "Born").AsDouble(), EncodeDate(1961, 12, 24));
    EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), 1.72);
    EXPECT_TRUE(Field(rs, "Alive").AsBoolean());
    Call(rs, "MoveNext");
    for (const char* blank : {"Name", "Count", "Born", "Height"}) EXPECT_TRUE(Field(rs, blank).IsNull()) << blank;
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "Count").AsInteger(), 30000);
    EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), -12.5);
  }
}

TEST_F(ParadoxFormatTest, RefusesChangesAndDamagedFiles) {
  WritePeopleTable(data_ + "/PEOPLE.DB");
  const std::string before = ReadFile(data_ + "/PEOPLE.DB");
  Variant db = Open();
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DELETE FROM PEOPLE"}); }), 3027);
  EXPECT_EQ(ReadFile(data_ + "/PEOPLE.DB"), before);

  // The first data block names itself as the next one: pxlib would follow the chain for ever.
  std::string looped = before;
  const size_t firstBlock = static_cast<unsigned char>(before[0x0E]) | (static_cast<unsigned char>(before[0x0F]) << 8);
  const size_t blockSize = static_cast<unsigned char>(before[0x05]) * 1024;
  const size_t headerBytes = static_cast<unsigned char>(before[2]) | (static_cast<unsigned char>(before[3]) << 8);
  looped[headerBytes + (firstBlock - 1) * blockSize] = static_cast<char>(firstBlock);
  looped[headerBytes + (firstBlock - 1) * blockSize + 1] = 0;
  std::ofstream(data_ + "/LOOPED.DB", std::ios::binary) << looped;
  EXPECT_EQ(DaoErrorOfFailure([&] { dao::isam::paradox::ParadoxTable::Open(data_ + "/LOOPED.DB"); }), 3274);
  std::filesystem::remove(data_ + "/LOOPED.DB");

  struct Case {
    const char* what;
    size_t cutAt;
  };
  const size_t headerSize = static_cast<unsigned char>(before[2]) | (static_cast<unsigned char>(before[3]) << 8);
  for (Case c : {Case{"cut inside the header", 40}, Case{"cut inside the first record", headerSize + 6 + 20},
                 Case{"empty", 0}}) {
    std::ofstream(data_ + "/BROKEN.DB", std::ios::binary | std::ios::trunc) << before.substr(0, c.cutAt);
    std::string description;
    int number = 0;
    try {
      Open();
    } catch (const EOleException& e) {
      number = e.Number();
      description = e.Message();
    }
    EXPECT_EQ(number, 3274) << c.what;
    EXPECT_NE(description.find("BROKEN.DB"), std::string::npos) << c.what << ": " << description;
  }
}

// A table with a memo file of the same bytes, on which pxlib's walk of the memo blocks overran its
// stack: the memo file is refused before pxlib reads it.
TEST_F(ParadoxFormatTest, ADamagedMemoFileIsRefusedBeforePxlibReadsIt) {
  const std::string bytes = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/bad/paradox-memo-crash-4a3be4e6.db");
  ASSERT_FALSE(bytes.empty());
  std::ofstream(data_ + "/LOCKED.DB", std::ios::binary) << bytes;
  std::ofstream(data_ + "/LOCKED.MB", std::ios::binary) << bytes;
  std::string description;
  try {
    dao::isam::paradox::ParadoxTable::Open(data_ + "/LOCKED.DB");
  } catch (const dao::store::DaoFailure& e) {
    EXPECT_EQ(e.Number(), 3274);
    description = e.what();
  }
  EXPECT_NE(description.find("LOCKED.MB"), std::string::npos) << description;
}

}  // namespace
