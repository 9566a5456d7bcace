// Locate (Seek on an index, a condition, the walk without bookmarks), LookupValues and the find
// operations, on real rows.

#include "TableTestEnvironment.h"
#include "platform/com/CallRecorder.h"
#include "platform/db/ValueFields.h"
#include "components/database/DaoApi.h"

namespace {

using O = TLocateOption;

TEST_F(TableTest, SearchesOnAnEmptyTableFindNothing) {
  OpenSample("Empty");
  // The recorder starts after the table is open, so it sees only what the two searches do: an
  // empty table has to answer without cloning or opening a recordset.
  com::CallRecorder recorder;
  EXPECT_FALSE(table_->Locate("Name", Variant("x"), {}));
  EXPECT_TRUE(table_->Lookup("Name", Variant("x"), "ID").IsNull());
  EXPECT_TRUE(recorder.CallsOf("Clone").empty() && recorder.CallsOf("OpenRecordset").empty());
}

TEST_F(TableTest, LocateFoldsCaseForEveryLetter) {
  OpenSample();
  Execute("INSERT INTO People (Name) VALUES ('Ärger')");
  // The row was added by a statement outside the table, so the table is opened again before it is
  // searched.
  table_->Close();
  table_->Open();
  // The key differs from the stored name in the case of a non-ASCII letter and is only its
  // beginning, so both options are needed for the match.
  EXPECT_TRUE(table_->Locate("Name", Variant("ärg"), {O::loCaseInsensitive, O::loPartialKey}));
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ärger");
  EXPECT_EQ(table_->RecNo(), 4);
  EXPECT_TRUE(table_->Locate("Name", Variant("BO"), {O::loCaseInsensitive, O::loPartialKey}));
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  EXPECT_EQ(table_->RecNo(), 2);
  // A miss leaves the table on Bob, found by the search before.
  EXPECT_FALSE(table_->Locate("Name", Variant("Zed"), {O::loPartialKey}));
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  // Two fields with one plain value is an error, not a miss, so it raises instead of returning
  // false.
  EXPECT_EQ(MessageOf([&] { table_->Locate("Name;ID", Variant("Bob"), {}); }),
            "Number of elements in the KeyValues array must be equal to the number of fields.");
}

TEST_F(TableTest, LocateSeeksOnTheIndexWithItsSlots) {
  // The recorder sees the Seek calls made by name; the typed cursor is given the same arguments,
  // and ReadPathTest compares what both paths find.
  com::LateBindingOnly byName;
  OpenSample();
  table_->IndexDefinitions().AddIndexDefinition("NameScore", "Name;Score", {});
  table_->Close();
  table_->SetTableType(1);
  // A table-type table without an index raises this message; it does not fall back to another kind
  // of search.
  EXPECT_EQ(MessageOf([&] {
              table_->Open();
              table_->Locate("Name", Variant("Bob"), {});
            }),
            "Index Property is Empty!\r\nYou must set an index before using Locate with StandardTables");
  table_->SetIndexName("NameScore");
  table_->Open();
  // A key for each index field seeks with "=", fewer keys with ">=" and a check of the record
  // reached. "Bz" thus lands on Cid and counts as a miss. A key for Score alone goes in the second
  // slot with "1" filling the slot for Name, and the case expects no match.
  struct SeekCase {
    const char* fields;
    Variant values;
    std::vector<std::string> arguments;
    const char* found;  // the Name made current, or empty for no match
  } cases[] = {
      {"Name", Variant("Bob"), {">=", "Bob"}, "Bob"},
      {"Score", Variant(-2), {">=", "1", "-2"}, ""},
      {"Name;Score", Variant::FromArray({Variant("Bob"), Variant(-2)}), {"=", "Bob", "-2"}, "Bob"},
      {"Name", Variant("Bz"), {">=", "Bz"}, ""},
  };
  for (const SeekCase& c : cases) {
    // Each case starts from Ann, which is why a miss is expected to show Ann afterwards.
    table_->First();
    com::CallRecorder recorder;
    bool found = table_->Locate(c.fields, c.values, {});
    auto seeks = recorder.CallsOf("Seek");
    // This has to be an ASSERT, since the first recorded call is read just below.
    ASSERT_EQ(seeks.size(), 1u) << c.fields;
    std::vector<std::string> arguments;
    for (const Variant& argument : seeks[0].args) arguments.push_back(argument.AsString());
    EXPECT_EQ(arguments, c.arguments) << c.fields;
    EXPECT_EQ(found, *c.found != 0) << c.fields;
    EXPECT_EQ(table_->FieldByName("Name").AsString(), found ? c.found : "Ann") << c.fields;
  }
}

// A Seek while no edit is pending runs on the table's own cursor, without a clone. A miss, and a
// match whose scroll a BeforeScroll handler refuses, leave the table on its record, and the next
// move goes on from there.
TEST_F(TableTest, AFailedSeekLeavesTheTableOnItsRecord) {
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetTableType(1);
  OpenSample();
  table_->SetIndexName("ByName");
  struct Case {
    const char* key;
    bool refuseScroll;
  };
  // "Zed" is a plain miss; "Ann" is found, but the handler refuses the scroll to it.
  for (const Case& c : {Case{"Zed", false}, Case{"Ann", true}}) {
    table_->First();
    table_->Next();
    ASSERT_EQ(table_->FieldByName("Name").AsString(), "Bob");
    // The handler is set only after First and Next, which would otherwise be refused too, and it
    // is removed before the Next below.
    if (c.refuseScroll) table_->BeforeScroll = [](TDataSet*) { throw EDatabaseError("refused"); };
    com::CallRecorder recorder;
    if (c.refuseScroll) {
      EXPECT_EQ(MessageOf([&] { table_->Locate("Name", Variant(c.key), {}); }), "refused");
    } else {
      EXPECT_FALSE(table_->Locate("Name", Variant(c.key), {}));
    }
    EXPECT_TRUE(recorder.CallsOf("Clone").empty()) << c.key;
    table_->BeforeScroll = nullptr;
    EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob") << c.key;
    // The name alone could come from the buffer; moving on to Cid shows that the cursor too stands
    // at Bob. Had it stayed on Ann, Next would give Bob again.
    table_->Next();
    EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid") << c.key;
  }
  // With the handler gone the same key succeeds, and both the record number and the next move
  // follow the new position.
  EXPECT_TRUE(table_->Locate("Name", Variant("Ann"), {}));
  EXPECT_EQ(table_->RecNo(), 1);
  table_->Next();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
}

// A forward-only table has no bookmarks: Locate walks it and a partial key matches inside the value.
TEST_F(TableTest, LocateWalksARecordsetWithoutBookmarks) {
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetTableType(8);
  OpenSample();
  ASSERT_FALSE(table_->Bookmarkable());
  com::CallRecorder recorder;
  // The walk passes Ann and stops at Bob, whose middle letter matches once case is ignored.
  EXPECT_TRUE(table_->Locate("Name", Variant("*O*"), {O::loPartialKey, O::loCaseInsensitive}));
  EXPECT_TRUE(recorder.CallsOf("Clone").empty());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
}

TEST_F(TableTest, LookupReturnsOneTwoOrCalculatedValues) {
  table_ = std::make_unique<TZedaTable>(nullptr);
  // The fields are made by hand before opening because Doubled is calculated and has no column in
  // the database. The table is given as their owner.
  auto* name = new TStringField(table_.get());
  name->SetFieldName("Name");
  name->SetDataSet(table_.get());
  auto* score = new TFloatField(table_.get());
  score->SetFieldName("Score");
  score->SetDataSet(table_.get());
  auto* doubled = new TFloatField(table_.get());
  doubled->SetFieldName("Doubled");
  doubled->SetFieldKind(TFieldKind::fkCalculated);
  doubled->SetDataSet(table_.get());
  table_->OnCalcFields = [](TDataSet* dataSet) {
    dataSet->FieldByName("Doubled").SetAsFloat(dataSet->FieldByName("Score").AsFloat() * 2);
  };
  OpenSample();
  // One result field gives a plain value; several give an array in the order of the names asked
  // for.
  EXPECT_EQ(table_->Lookup("Name", Variant("Bob"), "Score").AsDouble(), -2);
  Variant both = table_->Lookup("Score", Variant(3.5), "Name;Score");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.ArrayItem(0).AsString(), "Ann");
  EXPECT_EQ(both.ArrayItem(1).AsDouble(), 3.5);
  // The calculation has to run for the record found, not the current one: Bob's -2 gives -4, where
  // Ann's 3.5 would give 7.
  EXPECT_EQ(table_->Lookup("Name", Variant("Bob"), "Doubled").AsDouble(), -4);
  // Lookup only reads: the table stays on Ann, and the checks below see that its recordset is
  // still there with no filter left on it.
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  EXPECT_TRUE(table_->Lookup("Name", Variant("Zed"), "Score").IsNull());
  EXPECT_EQ(table_->Recordset().IsNull(), false);
  EXPECT_EQ(daoapi::Get(table_->Recordset(), "Filter").AsString(), "");
  EXPECT_EQ(MessageOf([&] { table_->Lookup("Name", Variant("Bob"), ""); }), "ResultFields are not defined");
  EXPECT_EQ(MessageOf([&] { table_->Lookup("Name", Variant("Bob"), "Nope"); }), "Invalid field name: Nope");
}

TEST_F(TableTest, FindOperationsSearchFromTheCurrentRecord) {
  OpenSample();
  Execute("INSERT INTO People (Name, Score) VALUES ('Bea', 3.5)");
  table_->Close();
  table_->Open();
  // Without criteria there is nothing to search for, so the result is false.
  EXPECT_FALSE(table_->FindFirst());
  // Only Ann, the first record, and Bea, the last, have this score, so the steps below go back and
  // forth between the two.
  table_->SetFindCriteria("Score", Variant(3.5), {});
  EXPECT_TRUE(table_->FindLast());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bea");
  EXPECT_TRUE(table_->FindPrior());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  // No match lies before Ann. The failed search leaves the table there, so FindNext can reach Bea
  // again.
  EXPECT_FALSE(table_->FindPrior());
  EXPECT_TRUE(table_->FindNext());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bea");
  // The search starts from the first record, not the current one: the table stands on Bea, the
  // last record, and Cid comes before it.
  EXPECT_TRUE(table_->FindFirstByKey("Name", Variant("c"), {O::loPartialKey, O::loCaseInsensitive}));
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
}

}  // namespace
