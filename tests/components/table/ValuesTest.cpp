// Field values: the text form kept in the record buffer, its binary forms for the framework, memo
// display texts, uncached BLOB values, and the encrypter.

#include <cstring>

#include "TableTestEnvironment.h"
#include "platform/db/DateTimeFields.h"
#include "platform/db/ValueFields.h"

namespace {

TEST_F(TableTest, DaoValuesAreKeptInTheTextForm) {
  OpenSample();
  auto text = [&](const char* name) {
    const TField& field = table_->FieldByName(name);
    // FieldNo counts from 1 while the buffer's values start at index 0, hence the subtraction.
    return TZedaTable::TextOf(TZedaTable::Header(table_->CurrentBuffer()).values[static_cast<size_t>(field.FieldNo() - 1)], field);
  };
  EXPECT_EQ(text("Name"), "Ann");
  EXPECT_EQ(text("Active"), "True");
  // A date-time is kept as two numbers, the day and the milliseconds into it: 43200000 is 12
  // hours, so this is noon on day 730119.
  EXPECT_EQ(text("Born"), "730119 43200000");
  EXPECT_EQ(text("Score"), "3.5");
  // A null leaves an empty text in the buffer; the IsNull check below relies on the same row.
  EXPECT_EQ(text("Nick"), "");
  EXPECT_TRUE(table_->FieldByName("Active").AsBoolean());
  EXPECT_TRUE(table_->FieldByName("Nick").IsNull());
  table_->Next();
  EXPECT_EQ(text("Active"), "False");
  EXPECT_EQ(text("Score"), "-2");
}

// Texts the framework reads back, through the field type's binary form.
TEST_F(TableTest, ReadsTextsInEveryBinaryForm) {
  // The probing table is put in place before OpenSample, because the cast below needs the opened
  // table to be a ProbedTable.
  table_ = std::make_unique<ProbedTable>(nullptr);
  OpenSample();
  auto& probe = static_cast<ProbedTable&>(*table_);
  table_->Edit();
  auto& values = TZedaTable::Header(table_->CurrentBuffer()).values;
  // Writes straight into the edit buffer, past the field's own setters, so that malformed texts
  // such as "maybe" reach the reader. The Cancel at the end discards them all.
  auto set = [&](const char* name, const char* text) {
    TField& field = table_->FieldByName(name);
    values[static_cast<size_t>(field.FieldNo() - 1)].SetText(text);
    return &field;
  };
  struct Case {
    const char* field;
    const char* text;
    bool hasValue;
    int64_t expected;  // the integer read; for an unchanged destination, the marker
  };
  // Fits in the low 16 bits, so the upper half of a prefilled destination is zero.
  constexpr int64_t kUnchanged = 0x5A5A;
  // The return value and the destination are checked separately. A malformed text such as "maybe"
  // or "x" counts as a value but leaves the destination alone, while an empty Active or ID returns
  // false and clears it to 0. Born without its time part returns false and writes nothing. "2.6"
  // is rounded to 3, not cut to 2.
  const Case cases[] = {
      {"Active", "yes", true, 1},        {"Active", "FALSE", true, 0},   {"Active", "-1", true, 1},
      {"Active", "maybe", true, kUnchanged}, {"Active", "", false, 0},   {"ID", "12", true, 12},
      {"ID", "2.6", true, 3},            {"ID", "x", true, kUnchanged},  {"ID", "", false, 0},
      {"Born", "730119 43200000", true, 730119}, {"Born", "730119", false, kUnchanged},
      {"Alarm", "730119 43200000", true, 43200000},
  };
  for (const Case& c : cases) {
    TField* field = set(c.field, c.text);
    int32_t destination = static_cast<int32_t>(kUnchanged);
    bool hasValue = probe.ReadFieldValue(field, &destination);
    EXPECT_EQ(hasValue, c.hasValue) << c.field << " " << c.text;
    // A boolean is read as 16 bits, so only the low half of the destination is compared; "-1" must
    // arrive there as 1. When nothing should be written, the next line compares all 32 bits with
    // the marker instead.
    int64_t read = field->DataType() == TFieldType::ftBoolean ? static_cast<int16_t>(destination & 0xFFFF) : destination;
    if (field->DataType() == TFieldType::ftBoolean && c.expected == kUnchanged) read = destination;
    EXPECT_EQ(read, c.expected) << c.field << " " << c.text;
  }
  set("Name", "");
  EXPECT_TRUE(table_->FieldByName("Name").IsNull());
  // An empty string field is null to IsNull, yet ReadFieldValue returns true and delivers an empty
  // string. The prefilled text shows that the terminator really is written.
  char name[51] = "garbage";
  EXPECT_TRUE(probe.ReadFieldValue(&table_->FieldByName("Name"), name));
  EXPECT_STREQ(name, "");
  set("Stamp", "730119 43200000");
  double msecs = 0;
  EXPECT_TRUE(probe.ReadFieldValue(&table_->FieldByName("Stamp"), &msecs));
  // A date-time's binary form is one double, days times 86400000 plus the milliseconds of the day:
  // here 63082324800000.
  EXPECT_DOUBLE_EQ(msecs, 730119.0 * 86400000 + 43200000);
  table_->Cancel();
}

TEST_F(TableTest, WritesTimesAndDatesInTheTextForm) {
  OpenSample();
  table_->Edit();
  // A time alone still gets a day part: 693594 is 30 December 1899, day zero of TDateTime. Half
  // past six is 6.5 * 3600000 = 23400000 milliseconds. A date alone gets 0 as its time.
  table_->FieldByName("Alarm").SetAsDateTime(EncodeTime(6, 30, 0, 0));
  table_->FieldByName("Born").SetAsDateTime(EncodeDate(1999, 12, 31));
  auto& values = TZedaTable::Header(table_->CurrentBuffer()).values;
  EXPECT_EQ(values[static_cast<size_t>(table_->FieldByName("Alarm").FieldNo() - 1)].text, "693594 23400000");
  EXPECT_EQ(values[static_cast<size_t>(table_->FieldByName("Born").FieldNo() - 1)].text, "730119 0");
  table_->Post();
  // Reads the row again, so the two checks below see what was stored and not what was left in the
  // edit buffer.
  table_->Refresh();
  EXPECT_EQ(table_->FieldByName("Born").AsDateTime(), EncodeDate(1999, 12, 31));
  EXPECT_EQ(table_->FieldByName("Alarm").AsDateTime(), EncodeTime(6, 30, 0, 0));
}

TEST_F(TableTest, MemosShowAWordOrTheirFirstLine) {
  OpenSample();
  // With memos uncached the grid text is a fixed word; caching them, done here on the open table,
  // switches to the first line of the content and a display width of 30.
  EXPECT_EQ(table_->FieldByName("Notes").DisplayText(), "(Memo)");
  table_->SetCacheMemos(true);
  EXPECT_EQ(table_->FieldByName("Notes").DisplayText(), "line one");
  EXPECT_EQ(table_->FieldByName("Notes").DisplayWidth(), 30);
}

TEST_F(TableTest, UncachedBlobsAreNullUntilReadThroughTheStream) {
  OpenSample();
  TField& photo = table_->FieldByName("Photo");
  // IsNull looks at the record buffer, which holds no uncached content, so it answers true even
  // though AsString fetches the bytes right after. Code must not take that null for an empty BLOB.
  EXPECT_TRUE(photo.IsNull());
  EXPECT_EQ(photo.AsString(), "PIC-A");
  table_->SetCacheBlobs(true);
  EXPECT_FALSE(table_->FieldByName("Photo").IsNull());
}

TEST_F(TableTest, CalculatedFieldsAnswerTheNullTest) {
  CreateSampleDatabase(Path("sample.mdb"));
  database_ = std::make_unique<TZedaDatabase>(nullptr);
  database_->SetDatabase(Path("sample.mdb"));
  database_->SetConnected(true);
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetDatabase(database_.get());
  table_->SetTableName("People");
  table_->FieldDefs().Update();  // opens and closes the recordset itself
  ASSERT_EQ(table_->FieldDefs().Count(), 10);
  // All ten stored fields are created by hand before opening, so that the calculated Label can be
  // added beside them.
  for (const auto& definition : table_->FieldDefs()) definition->CreateField(table_.get(), *table_);
  auto* label = new TStringField(table_.get());
  label->SetSize(40);
  label->SetFieldName("Label");
  label->SetFieldKind(TFieldKind::fkCalculated);
  label->SetDataSet(table_.get());
  table_->OnCalcFields = [](TDataSet* d) {
    // Leaves Label unset for Bob, which is what makes it null on the second row.
    if (d->FieldByName("Name").AsString() == "Bob") return;
    d->FieldByName("Label").SetAsString(d->FieldByName("Name").AsString() + "!");
  };
  table_->Open();
  EXPECT_FALSE(label->IsNull());
  EXPECT_EQ(label->AsString(), "Ann!");
  table_->Next();
  EXPECT_TRUE(label->IsNull());
}

// Stand-alone encrypter in which setting either text derives the other: encoded "Ann" gives
// decoded "nnA!!!", and decoded "Ada" gives encoded "adA". Encoding does not strip the exclamation
// marks, so the two directions are not inverses. The table is given it as a plain component, and
// both texts are published as properties by name.
class TReverser : public TComponent {
  ZEDA_CLASS(TReverser, TComponent)

public:
  explicit TReverser(TComponent* owner) : TComponent(owner) {}
  std::string encoded, decoded;
  void SetEncoded(const std::string& text) { encoded = text, decoded = std::string(text.rbegin(), text.rend()) + "!!!"; }
  void SetDecoded(const std::string& text) { decoded = text, encoded.assign(text.rbegin(), text.rend()); }

private:
  static void DeclarePublished(TPublished<TReverser>& p) {
    p.Property("EncodedString", [](TReverser& r) { return r.encoded; }, &TReverser::SetEncoded);
    p.Property("DecodedString", [](TReverser& r) { return r.decoded; }, &TReverser::SetDecoded);
  }
};

// Publishes EncodedString but no DecodedString. The table must then pass texts through unchanged,
// as if no encrypter were set.
class THalfEncrypter : public TComponent {
  ZEDA_CLASS(THalfEncrypter, TComponent)

public:
  explicit THalfEncrypter(TComponent* owner) : TComponent(owner) {}
  std::string encoded;

private:
  static void DeclarePublished(TPublished<THalfEncrypter>& p) { p.Property("EncodedString", &THalfEncrypter::encoded); }
};

// The decoded text grows by three characters; what reaches the field stays within its size.
TEST_F(TableTest, TheEncrypterDecodesReadsAndEncodesWrites) {
  TReverser reverser(nullptr);
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetEncrypter(&reverser);
  OpenSample();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "nnA!!!");
  table_->Edit();
  // Reversing twenty equal letters changes nothing, but decoding makes 23 characters of them; the
  // read below must come back cut to 20.
  table_->FieldByName("Nick").SetAsString(std::string(20, 'x'));
  table_->FieldByName("Name").SetAsString("Ada");
  table_->Post();
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), std::string(20, 'x'));
  // Without the encrypter the field shows the stored text, which proves that Post wrote "Ada"
  // reversed.
  table_->SetEncrypter(nullptr);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "adA");

  THalfEncrypter half(nullptr);
  table_->SetEncrypter(&half);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "adA");
  // The table belongs to the fixture and outlives this local encrypter, so it is detached while
  // the encrypter still exists.
  table_->SetEncrypter(nullptr);
}

}  // namespace
