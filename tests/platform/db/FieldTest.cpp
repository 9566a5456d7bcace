// Fields: binary forms, conversions, texts, calculated and lookup fields, binding.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "DbTestSupport.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DateTimeFields.h"
#include "platform/db/ValueFields.h"

namespace {

using namespace dbtest;

// The bytes are in the machine's own order and their number follows from T. The callers therefore
// name the type: bytesOf<int16_t>(1) gives two bytes, while a plain 1 would give four.
template <typename T>
std::string bytesOf(T value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// One record with a column for each of thirteen field types. It stays in the appended, unposted
// state, so tests can write at once and untouched fields read as null.
class AllTypes : public testing::Test {
protected:
  void SetUp() override {
    const std::pair<const char*, TFieldType> columns[] = {
        {"S", TFieldType::ftString},    {"SI", TFieldType::ftSmallint}, {"I", TFieldType::ftInteger},
        {"W", TFieldType::ftWord},      {"B", TFieldType::ftBoolean},   {"F", TFieldType::ftFloat},
        {"C", TFieldType::ftCurrency},  {"D", TFieldType::ftDate},      {"T", TFieldType::ftTime},
        {"DT", TFieldType::ftDateTime}, {"BY", TFieldType::ftBytes},    {"VB", TFieldType::ftVarBytes},
        {"M", TFieldType::ftMemo},
    };
    for (const auto& [name, type] : columns) {
      // Only these three types take a length. The tests rely on its being 4: "abcd" fits in S,
      // "abcdef" does not.
      bool sized = type == TFieldType::ftString || type == TFieldType::ftBytes || type == TFieldType::ftVarBytes;
      data.FieldDefs().Add(name, type, sized ? 4 : 0);
    }
    data.Open();
    data.Append();
  }
  TField& field(const char* name) { return data.FieldByName(name); }
  TMemoryDataSet data{nullptr};
};

// Writes through the typed setters and reads the raw bytes back with GetData, which shows the
// stored form apart from any conversion on reading.
TEST_F(AllTypes, ValuesReachTheDatasetInTheirBinaryForms) {
  const TDateTime noonOnNewYearsEve = EncodeDate(1999, 12, 31) + 0.5;
  struct Case {
    const char* field;
    std::function<void(TField&)> set;
    std::string binary;
  };
  // Smallint and word values take four bytes, a Boolean two. Currency{12345} counts
  // ten-thousandths, hence 1.2345. A date is a day number with 1 January of year 1 as day 1, a
  // time is milliseconds since midnight (half of 86400000 is 43200000), and a date with time is
  // both joined in milliseconds. Fixed bytes are padded with zeros to the size, and variable bytes
  // start with a two-byte length.
  std::vector<Case> cases = {
      {"S", [](TField& f) { f.SetAsString("abc"); }, std::string("abc\0", 4)},
      {"S", [](TField& f) { f.SetAsString("abcd"); }, std::string("abcd\0", 5)},
      {"SI", [](TField& f) { f.SetAsInteger(-300); }, bytesOf<int32_t>(-300)},
      {"I", [](TField& f) { f.SetAsString("-12"); }, bytesOf<int32_t>(-12)},
      {"W", [](TField& f) { f.SetAsFloat(65535.0); }, bytesOf<int32_t>(65535)},
      {"B", [](TField& f) { f.SetAsString("yes"); }, bytesOf<int16_t>(1)},
      {"F", [](TField& f) { f.SetAsString("3.5"); }, bytesOf<double>(3.5)},
      {"C", [](TField& f) { f.SetAsCurrency(Currency{12345}); }, bytesOf<double>(1.2345)},
      {"D", [&](TField& f) { f.SetAsDateTime(noonOnNewYearsEve); }, bytesOf<int32_t>(730119)},
      {"T", [&](TField& f) { f.SetAsDateTime(noonOnNewYearsEve); }, bytesOf<int32_t>(43200000)},
      {"DT", [&](TField& f) { f.SetAsDateTime(noonOnNewYearsEve); },
       bytesOf<double>(730119.0 * 86400000.0 + 43200000.0)},
      {"BY", [](TField& f) { f.SetAsString("ab"); }, std::string("ab\0\0", 4)},
      {"VB", [](TField& f) { f.SetAsString("xyz"); }, bytesOf<uint16_t>(3) + "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    TField& f = field(c.field);
    c.set(f);
    // The filler is not zero, so the terminator of a string and the padding of "ab" pass only if
    // GetData really wrote them.
    std::string stored(static_cast<size_t>(f.DataSize()), '\x7f');
    ASSERT_TRUE(f.GetData(stored.data()));
    // Only the expected length is compared. What follows it in the slot, such as the bytes after
    // "xyz" in VB, is left unchecked.
    EXPECT_EQ(stored.substr(0, c.binary.size()), c.binary);
  }
  // The fields still hold the values from the table, since all cases write to the same record.
  // Noon on 31 December thus splits into 0.5 for the time and a whole day for the date.
  EXPECT_EQ(field("T").AsDateTime(), 0.5) << "a time alone has no date";
  EXPECT_EQ(field("D").AsDateTime(), EncodeDate(1999, 12, 31));
  EXPECT_EQ(field("DT").AsDateTime(), noonOnNewYearsEve);
}

TEST_F(AllTypes, ConversionsAndTheirRefusals) {
  field("F").SetAsFloat(2.5);
  // A tie goes to the even neighbour, so 2.5 gives 2 where rounding half up would give 3.
  EXPECT_EQ(field("F").AsInteger(), 2) << "half to even";
  field("S").SetAsString("42");
  EXPECT_EQ(field("S").AsInteger(), 42);
  field("B").SetAsBoolean(true);
  EXPECT_EQ(field("B").AsString(), "True");
  EXPECT_EQ(field("I").Value().Type(), VarType::Null);
  // The value goes in as a double and comes back in the field's own type.
  field("I").SetValue(Variant(7.0));
  EXPECT_EQ(field("I").Value().Type(), VarType::Integer);
  // Text is read as month/day/year, which is why 31/31/1999 is refused below.
  field("D").SetAsString("12/24/1999");
  EXPECT_EQ(field("D").AsDateTime(), EncodeDate(1999, 12, 24));
  // The cast is valid because D was defined as ftDate. The format changes only DisplayText; Text,
  // the form for editing, keeps the default one.
  static_cast<TDateField&>(field("D")).SetDisplayFormat("yyyy-mm-dd");
  EXPECT_EQ(field("D").DisplayText(), "1999-12-24");
  EXPECT_EQ(field("D").Text(), "12/24/1999");

  struct Refusal {
    const char* what;
    std::function<void()> act;
    const char* message;
  };
  // Range errors name the number and the limits, text errors quote the text. For a text with a
  // zero byte the quote ends at that byte, so "ab\0c" is reported as 'ab'.
  std::vector<Refusal> refusals = {
      {"smallint out of range", [&] { field("SI").SetAsInteger(40000); },
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {"word below zero", [&] { field("W").SetAsInteger(-1); },
       "-1 is not a valid value for field 'W'. The allowed range is 0 to 65535"},
      {"integer text", [&] { field("I").SetAsString("12x"); }, "'12x' is not a valid value for field 'I'"},
      {"Boolean text", [&] { field("B").SetAsString("maybe"); }, "'maybe' is not a valid value for field 'B'"},
      {"date text", [&] { field("D").SetAsString("31/31/1999"); }, "'31/31/1999' is not a valid value for field 'D'"},
      {"Boolean as date", [&] { field("B").AsDateTime(); }, "Cannot access field 'B' as type DateTime"},
      // A string field hands its text whole; this dataset's slot of four characters refuses more.
      {"text longer than the field", [&] { field("S").SetAsString("abcdef"); }, "'abcdef' is not a valid value for field 'S'"},
      {"text with a zero byte", [&] { field("S").SetAsString(std::string("ab\0c", 4)); }, "'ab' is not a valid value for field 'S'"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    try {
      r.act();
      // ADD_FAILURE records the failure and lets the loop go on, so one missing error does not
      // hide the other cases.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), r.message);
    }
  }
  // A refused write changes nothing: SI was never set and stays null, the others keep the values
  // given at the start of the test.
  EXPECT_TRUE(field("SI").IsNull());
  EXPECT_EQ(field("S").AsString(), "42");
  EXPECT_EQ(field("D").AsDateTime(), EncodeDate(1999, 12, 24));
  EXPECT_TRUE(field("B").AsBoolean());
}

TEST_F(AllTypes, NullValuesAndClearing) {
  field("I").SetAsInteger(5);
  field("I").Clear();
  EXPECT_TRUE(field("I").IsNull());
  // A null integer reads as 0 and as empty text, so only IsNull tells it from a stored zero.
  EXPECT_EQ(field("I").AsInteger(), 0);
  EXPECT_EQ(field("I").AsString(), "");
  // The same empty text means different things by type: a string field stores it as a value, a
  // number field becomes null.
  field("S").SetAsString("");
  EXPECT_FALSE(field("S").IsNull()) << "an empty string is a value";
  field("I").SetAsString("");
  EXPECT_TRUE(field("I").IsNull()) << "the empty text clears a number";
}

TEST_F(AllTypes, TextsThroughEventsAndBlobLabels) {
  TField& s = field("S");
  EXPECT_EQ(s.DisplayLabel(), "S");
  s.SetDisplayLabel("Short");
  EXPECT_EQ(s.DisplayLabel(), "Short");
  // DisplayText passes true and gets square brackets, Text passes false and gets angle brackets.
  // The handler reads AsString, which bypasses this event; reading Text here would call the
  // handler again.
  s.OnGetText = [](TField* f, std::string& text, bool display) {
    text = f->AsString();
    text.insert(0, 1, display ? '[' : '<');
    text.push_back(display ? ']' : '>');
  };
  // With a handler set, SetText leaves the storing to it. SetAsString does not come back through
  // OnSetText, so "hi" gains just one exclamation mark.
  s.OnSetText = [](TField* f, const std::string& text) { f->SetAsString(text + "!"); };
  s.SetText("hi");
  EXPECT_EQ(s.AsString(), "hi!");
  EXPECT_EQ(s.DisplayText(), "[hi!]");
  EXPECT_EQ(s.Text(), "<hi!>");

  TField& memo = field("M");
  // The label's case carries the state: "(Memo)" for a null memo, "(MEMO)" for one with content.
  // Text returns the content itself.
  EXPECT_EQ(memo.DisplayText(), "(Memo)");
  memo.SetAsString("first line\r\nsecond");
  EXPECT_EQ(memo.DisplayText(), "(MEMO)");
  EXPECT_EQ(memo.Text(), "first line\r\nsecond");
  EXPECT_TRUE(memo.IsBlob());
  EXPECT_FALSE(s.IsBlob());
}

// Clearing counts as a write, so two assignments and a Clear give three calls.
TEST_F(AllTypes, OnChangeFiresForEveryWrite) {
  int changes = 0;
  field("I").OnChange = [&](TField*) { ++changes; };
  field("I").SetAsInteger(1);
  field("I").SetAsInteger(2);
  field("I").Clear();
  EXPECT_EQ(changes, 3);
}

// People with persistent data fields, as a program or a stored form declares them.
void MakeFieldsPersistent(TMemoryDataSet& people) {
  // Must run while the dataset is closed: fields are bound to their columns by Open, and fields
  // present by then take the place of the default ones.
  for (const auto& definition : people.FieldDefs()) definition->CreateField(&people, people);
}

// Name and kind are set before the field joins the dataset. The dataset must still be closed,
// since an open one refuses a new field name.
TField* AddCalculated(TMemoryDataSet& people, TField* field, const char* name, TFieldKind kind) {
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->SetDataSet(&people);
  return field;
}

// Follows Label through moving, editing and posting. Record 1 has City "Oslo" because 1 % 3 is 1,
// so its label starts as "Name1 of Oslo".
TEST(CalculatedFields, ComputedForEachRecordAndAfterEachChange) {
  TPeople people;
  DefinePeople(people, 4);
  MakeFieldsPersistent(people);
  auto* label = new TStringField(&people);
  label->SetSize(40);
  AddCalculated(people, label, "Label", TFieldKind::fkCalculated);
  people.OnCalcFields = [](TDataSet* d) {
    // Returning without a value must leave Label null. If the previous result were kept, record 2
    // would show record 1's text after Next.
    if (CurrentId(*d) % 2 == 0) return;  // even records leave it without a value
    d->FieldByName("Label").SetAsString(d->FieldByName("Name").AsString() + " of " + d->FieldByName("City").AsString());
  };
  people.Open();
  EXPECT_EQ(label->AsString(), "Name1 of Oslo");
  people.Next();
  EXPECT_TRUE(label->IsNull());
  people.Prior();
  // While automatic calculation is on, changing City recomputes Label at once, before any Post.
  people.Edit();
  people.FieldByName("City").SetAsString("Bern");
  EXPECT_EQ(label->AsString(), "Name1 of Bern");
  // The record is in edit state here, so the refusal comes from the field's kind: a calculated
  // field can be written only while OnCalcFields runs.
  try {
    label->SetAsString("x");
    FAIL() << "a calculated field was written outside the calculation";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Label' cannot be modified");
  }
  // With automatic calculation off, Label stays at "Name1 of Bern" after City becomes "Kiev", and
  // only Post brings it up to date.
  people.SetAutoCalcFields(false);
  people.FieldByName("City").SetAsString("Kiev");
  EXPECT_EQ(label->AsString(), "Name1 of Bern");
  people.Post();
  EXPECT_EQ(label->AsString(), "Name1 of Kiev");
}

// Looks up each person's City among the Code values of the second dataset and takes the Country
// found there. The two passes differ only once the lookup data has changed.
TEST(LookupFields, TakeTheirValueFromTheLookupDatasetWithOrWithoutCache) {
  for (bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "with cache" : "without cache");
    // Declared before people, so it is destroyed after it and outlives the lookup field that
    // points to it.
    TMemoryDataSet cities(nullptr);
    cities.FieldDefs().Add("Code", TFieldType::ftString, 10);
    cities.FieldDefs().Add("Country", TFieldType::ftString, 20);
    cities.AddRecord({Variant("Rome"), Variant("Italy")});
    cities.AddRecord({Variant("Oslo"), Variant("Norway")});
    cities.Open();

    TPeople people;
    DefinePeople(people, 4);
    MakeFieldsPersistent(people);
    auto* country = new TStringField(&people);
    AddCalculated(people, country, "Country", TFieldKind::fkLookup);
    country->SetKeyFields("City");
    country->SetLookupDataSet(&cities);
    country->SetLookupKeyFields("Code");
    country->SetLookupResultField("Country");
    country->SetLookupCache(cached);
    people.Open();

    EXPECT_EQ(country->AsString(), "Norway");  // ID 1 lives in Oslo
    people.Next();                             // Lima has no entry
    EXPECT_TRUE(country->IsNull());
    // Record 3 has City "Rome", as 3 % 3 is 0, so the value appears again after the null of record
    // 2.
    people.Next();
    EXPECT_EQ(country->AsString(), "Italy");
    EXPECT_EQ(cities.FieldByName("Code").AsString(), "Rome") << "the lookup dataset did not move";

    // Edits the Rome row without searching for it. This relies on the lookups having left the
    // cursor on the first record, as just checked.
    cities.Edit();
    cities.FieldByName("Country").SetAsString("Italia");
    cities.Post();
    people.Refresh();
    // Refreshing people alone reads the lookup dataset again only without a cache. The cached list
    // keeps "Italy" until RefreshLookupList rebuilds it.
    EXPECT_EQ(country->AsString(), cached ? "Italy" : "Italia");
    country->RefreshLookupList();
    people.Refresh();
    EXPECT_EQ(country->AsString(), "Italia");
  }
}

// Each case adds one unsuitable field to a closed dataset. Adding it raises nothing; the error
// comes from Open, where fields are matched with the definitions.
TEST(FieldBinding, PersistentFieldsMustMatchTheDefinitions) {
  struct Case {
    const char* what;
    std::function<void(TMemoryDataSet&)> add;
    const char* message;
  };
  std::vector<Case> cases = {
      {"wrong type",
       [](TMemoryDataSet& d) {
         auto* f = new TIntegerField(&d);
         f->SetFieldName("Name");
         f->SetDataSet(&d);
       },
       "Type mismatch for field 'Name', expecting: Integer actual: String"},
      {"no such column",
       [](TMemoryDataSet& d) {
         auto* f = new TStringField(&d);
         f->SetFieldName("Phone");
         f->SetDataSet(&d);
       },
       "Field 'Phone' not found"},
      {"lookup without result field",
       [](TMemoryDataSet& d) {
         auto* f = new TStringField(&d);
         f->SetFieldName("Country");
         f->SetFieldKind(TFieldKind::fkLookup);
         f->SetDataSet(&d);
       },
       "Lookup information for field 'Country' is incomplete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPeople people;
    DefinePeople(people, 2);
    c.add(people);
    try {
      people.Open();
      ADD_FAILURE() << "opened";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // A failed Open must leave the dataset closed, not half open with some fields bound.
    EXPECT_FALSE(people.Active());
  }
}

TEST(FieldValues, SeveralFieldsAtOnce) {
  Viewed v(3);
  v.people.Open();
  // Names are separated by semicolons, and the space after one is ignored. The values come back as
  // an array in the order of the names.
  Variant values = v.people.FieldValues("ID; City");
  ASSERT_TRUE(values.IsArray());
  EXPECT_EQ(values.ArrayItem(0).AsInteger(), 1);
  EXPECT_EQ(values.ArrayItem(1).AsString(), "Oslo");
  v.people.Edit();
  v.people.SetFieldValues("Name;City", Variant::FromArray({Variant("Ann"), Variant("Bern")}));
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Bern");
  // Two names need an array of values; a single value is refused and not spread over both fields.
  EXPECT_THROW(v.people.SetFieldValues("Name;City", Variant("Ann")), EDatabaseError);
  v.people.ClearFields();
  EXPECT_TRUE(v.people.FieldByName("City").IsNull());
}

// Without persistent fields Open creates one per column, here ID, Name, City and Photo, and Close
// removes them again. References to such fields must not be kept past Close.
TEST(FieldBinding, DefaultFieldsComeAndGoWithTheOpenDataset) {
  TPeople people;
  DefinePeople(people, 2);
  people.Open();
  EXPECT_TRUE(people.DefaultFields());
  EXPECT_EQ(people.FieldCount(), 4);
  EXPECT_EQ(people.FieldByName("Photo").ClassName(), "TBlobField");
  // The required mark comes from the column's definition, as nothing sets it on the field here.
  EXPECT_TRUE(people.FieldByName("Name").Required());
  EXPECT_THROW(people.FieldByName("Name").SetFieldName("Other"), EDatabaseError);
  people.Close();
  EXPECT_EQ(people.FieldCount(), 0);
}

}  // namespace
