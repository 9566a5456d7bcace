// The record read path: the table reading through the recordset's typed cursor gives what it gives
// through the members by name, for every field type and recordset type; and a value kept in its
// own type reads as its text form would.

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/com/Dispatch.h"
#include "platform/db/Fields.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Item;
using daoapi::Put;

namespace {

class ReadPathTest : public TableTest {
protected:
  void SetUp() override {
    TableTest::SetUp();
    OpenSample();
    table_->Close();
    Execute("CREATE TABLE Kinds (ID COUNTER, B BYTE, I SHORT, L LONG, S SINGLE, D DOUBLE, C CURRENCY, T TEXT(20), "
            "Y BIT, DT DATETIME, M MEMO, P LONGBINARY)");
    Execute("CREATE INDEX ByL ON Kinds (L)");
    Execute("CREATE INDEX ByTL ON Kinds (T, L)");
  }

  // One row through DAO, the named fields given; the others stay Null.
  void AddRow(std::initializer_list<std::pair<const char*, Variant>> values) {
    Variant recordset = Call(database_->DatabaseObject(), "OpenRecordset", {"Kinds", int32_t{2}});
    Call(recordset, "AddNew");
    Variant fields = Get(recordset, "Fields");
    for (const auto& [name, value] : values) Put(Item(fields, name), "Value", value);
    Call(recordset, "Update");
    Call(recordset, "Close");
  }

  std::unique_ptr<ProbedTable> OpenKinds(int32_t tableType) {
    auto table = std::make_unique<ProbedTable>(nullptr);
    table->SetDatabase(database_.get());
    table->SetTableName("Kinds");
    table->SetTableType(tableType);
    table->SetCacheMemos(true);
    table->SetCacheBlobs(true);
    table->Open();
    return table;
  }

  static std::string Exact(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
  }

  // Everything a program reads of the current record: for each field its null test, its text,
  // its display text, its read in the field's own type, and the table's text form of the value.
  static std::string Describe(TZedaTable& table) {
    std::string seen = "#" + std::to_string(table.RecNo());
    for (int i = 0; i < table.FieldCount(); ++i) {
      TField& field = *table.Fields()[i];
      seen += " " + field.FieldName() + (field.IsNull() ? "=null" : "=") + field.AsString() + "|" + field.DisplayText();
      switch (field.DataType()) {
        case TFieldType::ftSmallint:
        case TFieldType::ftInteger:
        case TFieldType::ftWord:
        case TFieldType::ftAutoInc: seen += "|" + std::to_string(field.AsInteger()); break;
        case TFieldType::ftFloat:
        case TFieldType::ftCurrency: seen += "|" + Exact(field.AsFloat()); break;
        case TFieldType::ftDate:
        case TFieldType::ftTime:
        case TFieldType::ftDateTime: seen += "|" + Exact(field.AsDateTime()); break;
        case TFieldType::ftBoolean: seen += field.AsBoolean() ? "|yes" : "|no"; break;
        default: break;
      }
      const auto& value = TZedaTable::Header(table.CurrentBuffer()).values[static_cast<size_t>(field.FieldNo() - 1)];
      seen += "|" + TZedaTable::TextOf(value, field);
    }
    return seen;
  }

  // The records forwards, then (where the type can) backwards from the last, to a bookmark, and to
// the records three searches find or miss.
  std::vector<std::string> ReadAll(int32_t tableType) {
    auto table = OpenKinds(tableType);
    std::vector<std::string> seen{"count " + std::to_string(table->RecordCount())};
    for (; !table->Eof(); table->Next()) seen.push_back(Describe(*table));
    if (tableType == 8) return seen;
    table->First();
    table->Next();
    TBookmark second = table->GetBookmark();
    for (table->Last(); !table->Bof(); table->Prior()) seen.push_back(Describe(*table));
    table->GotoBookmark(second);
    seen.push_back(Describe(*table));
    // Searches: a table-type table seeks on its index in place, the others find on a clone.
    if (tableType == 1) table->SetIndexName("ByL");
    for (int32_t key : {7, 12345, -2147483647 - 1}) {
      const bool found = table->Locate("L", Variant(key), {});
      seen.push_back((found ? "found " : "missed ") + Describe(*table));
    }
    // On a two-field index: every field keyed ("="), the first alone (">=" and the match checked,
    // the texts without regard to case), a key that does not convert to its field's type.
    if (tableType == 1) table->SetIndexName("ByTL");
    const std::pair<const char*, Variant> searches[] = {
        {"T;L", Variant::FromArray({Variant("x"), Variant::Null()})},
        {"T;L", Variant::FromArray({Variant("Ärger"), Variant(-2147483647 - 1)})},
        {"T", Variant("ärger")},
        {"T", Variant("w")},
        {"L", Variant("no number")},
    };
    for (const auto& [fields, key] : searches) {
      try {
        const bool found = table->Locate(fields, key, {});
        seen.push_back((found ? "found " : "missed ") + Describe(*table));
      } catch (const Exception& e) {
        seen.push_back(std::string("raised ") + e.what() + " " + Describe(*table));
      }
    }
    return seen;
  }
};

TEST_F(ReadPathTest, TheTypedCursorReadsWhatLateBindingReads) {
  AddRow({{"B", Variant(uint8_t{255})}, {"I", Variant(int16_t{-32768})}, {"L", Variant(int32_t{-2147483647 - 1})},
          {"S", Variant(1.1f)}, {"D", Variant(0.1 + 0.2)}, {"C", Variant(Currency{12345678})}, {"T", Variant("Ärger")},
          {"Y", Variant(true)}, {"DT", Variant::FromDate(36925.5 + 1.0 / 86400)}, {"M", Variant("line\r\nnext")},
          {"P", Variant::FromBytes(std::string("\x00\x01\xFF", 3))}});
  AddRow({});
  AddRow({{"B", Variant(uint8_t{0})}, {"S", Variant(3.4e38f)}, {"D", Variant(-1e300)}, {"C", Variant(Currency{9007199254740993})},
          {"T", Variant("x")}, {"Y", Variant(false)}, {"DT", Variant::FromDate(-657434.0)}});
  AddRow({{"D", Variant(123456789012345.67)}, {"S", Variant(1e-10f)}, {"DT", Variant::FromDate(0.25)}, {"L", Variant(7)}});
  for (int32_t tableType : {1, 2, 4, 8}) {
    std::vector<std::string> direct = ReadAll(tableType);
    std::vector<std::string> lateBound;
    {
      com::LateBindingOnly byName;
      lateBound = ReadAll(tableType);
    }
    ASSERT_EQ(direct.size(), tableType == 8 ? 5u : 18u) << tableType;
    EXPECT_EQ(direct, lateBound) << "type " << tableType;
  }
}

// A number or date kept as DAO gave it is read by the framework exactly as its text form reads:
// the text of a double has fifteen significant digits, so 0.1 + 0.2 reads as 0.3, and a Single
// reads as its fifteen-digit text.
TEST_F(ReadPathTest, AKeptValueReadsAsItsTextForm) {
  std::mt19937_64 random(20270103);
  std::vector<double> doubles = {0.1 + 0.2, 1.0 / 3, 2e10 / 3, 123456789012345.67, 1e15, 999999999999999.0,
                                 9.999999999999999e14, 1.5e-9, 1e-7, 9.99999999999999e-8, -2.5, 1e300, 4.9e-324,
                                 0.0, -0.0, 1e22, 1e23, 0.1, 1234.5678, 5e-8};
  for (int i = 0; i < 300; ++i) {
    const double mantissa = static_cast<double>(random() >> 11) / 9007199254740992.0;
    doubles.push_back((random() % 2 ? -1 : 1) * std::ldexp(mantissa, static_cast<int>(random() % 160) - 80));
  }
  for (double d : doubles) {
    const bool single = d == 0 || (std::fabs(d) > 1e-37 && std::fabs(d) < 3e38);
    AddRow({{"D", Variant(d)}, {"S", single ? Variant(static_cast<float>(d)) : Variant::Null()}});
  }
  AddRow({{"C", Variant(Currency{9007199254740993})}, {"B", Variant(uint8_t{200})}, {"DT", Variant::FromDate(-0.75)}});
  AddRow({{"C", Variant(Currency{-1})}, {"I", Variant(int16_t{-5})}, {"DT", Variant::FromDate(2958465.99998843)}});
  auto table = OpenKinds(2);
  int compared = 0;
  for (; !table->Eof(); table->Next()) {
    for (const char* name : {"B", "I", "L", "S", "D", "C", "DT"}) {
      TField& field = table->FieldByName(name);
      auto& value = TZedaTable::Header(table->CurrentBuffer()).values[static_cast<size_t>(field.FieldNo() - 1)];
      if (value.read.IsEmpty()) continue;
      unsigned char kept[16] = {}, fromText[16] = {};
      ASSERT_TRUE(table->ReadFieldValue(&field, kept));
      value.SetText(TZedaTable::TextOf(value, field));
      ASSERT_TRUE(table->ReadFieldValue(&field, fromText));
      EXPECT_EQ(std::memcmp(kept, fromText, sizeof kept), 0) << name << " " << value.text;
      ++compared;
    }
  }
  EXPECT_GT(compared, 2 * 320);
}

}  // namespace
