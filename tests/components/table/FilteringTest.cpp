// Sorting, the DAO filter and the OnFilterRecord handler, the condition builders with their value
// rules (hostile values included), and the detail Select statement.

#include "TableTestEnvironment.h"
#include "platform/com/CallRecorder.h"

namespace {

TStringList Lines(std::initializer_list<std::string> lines) { return TStringList(lines); }

TEST_F(TableTest, SortedByOrdersTheRecordsAndKeepsItsFinalBlank) {
  OpenSample();
  table_->SetSortedBy(Lines({"Active", "Name DESC"}));
  // Entries are joined with a comma and a blank, and one blank ends the text; an empty list gives
  // an empty text without it.
  EXPECT_EQ(table_->SortText(), "Active, Name DESC ");
  // Ann differs from the other two in Active and comes first; Cid and Bob share a value, so Name
  // DESC puts Cid before Bob.
  EXPECT_EQ(Names(), "Ann,Cid,Bob");
  table_->SetSortedBy(Lines({}));
  EXPECT_EQ(table_->SortText(), "");
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
  table_->SetSortedBy(Lines({"Name DESC"}));
  table_->Close();
  EXPECT_EQ(table_->SortText(), "");
  table_->SetTableType(1);
  // An index and a sort order exclude each other: setting the sort below empties the index name.
  table_->SetIndexName("ByName");
  table_->SetSortedBy(Lines({"Name"}));
  EXPECT_EQ(table_->IndexName(), "");
}

TEST_F(TableTest, FilterTextRestrictsOnlyWhileFiltered) {
  OpenSample();
  table_->SetFilter("Score > 0");
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
  table_->SetFiltered(true);
  EXPECT_EQ(Names(), "Ann");
  // While Filtered is on, a new text takes effect at once, without switching the filter off and
  // on.
  table_->SetFilter("Name <> \"Ann\"");
  EXPECT_EQ(Names(), "Bob,Cid");
  table_->SetFiltered(false);
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
}

TEST_F(TableTest, AFilterTheEngineRefusesLeavesTheTableAsItWas) {
  OpenSample();
  table_->SetFilter("Score > 0");
  table_->SetFiltered(true);
  // The text breaks off after the operator, so the engine rejects it. The exception must leave the
  // earlier filter in force: still open, still "Score > 0", still only Ann.
  EXPECT_THROW(table_->SetFilter("Score >"), Exception);
  EXPECT_TRUE(table_->Active());
  EXPECT_EQ(table_->Filter(), "Score > 0");
  EXPECT_EQ(Names(), "Ann");
}

TEST_F(TableTest, WritingFilteredWithItsValueDoesNotReopen) {
  OpenSample();
  // Moves to Bob because reopening would return to the first record, Ann. Staying on Bob proves
  // that neither assignment below reopened the table.
  table_->Next();
  table_->SetFiltered(false);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  table_->SetFilter("Score > 0");
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
}

TEST_F(TableTest, AHandlerRejectingEveryRecordHidesThemAndStopsSearches) {
  OpenSample();
  table_->SetOnFilterRecord(TFilterRecordEvent([](TDataSet*, bool& accept) { accept = false; }));
  table_->SetFiltered(true);
  EXPECT_TRUE(table_->Eof() && table_->Bof());
  // Started after the filter is on, so it sees only the searches. No Clone call means that they
  // gave up before asking DAO for a second cursor.
  com::CallRecorder recorder;
  EXPECT_FALSE(table_->Locate("Name", Variant("Ann"), {}));
  EXPECT_FALSE(table_->FindFirstByKey("Name", Variant("Ann"), {}));
  EXPECT_TRUE(recorder.CallsOf("Clone").empty());
}

struct ConditionCase {
  const char* field;
  Variant value;
  TLocateOptions options;
  const char* expected;  // the condition, or the message it raises
};

TEST_F(TableTest, LookupConditionsWriteEachTypesLiteral) {
  OpenSample();
  using O = TLocateOption;
  // A partial key gets a trailing star only if it has none: "Sm" becomes "Sm*", while "*ith"
  // stays. Ignoring case lowers the value as well, beyond ASCII too, and wraps it in LCASE. Quotes
  // inside a text are doubled, and a value that does not fit its field's type raises the message
  // instead of entering the condition.
  const ConditionCase cases[] = {
      {"Name", Variant::Null(), {}, "([Name] IS NULL)"},
      {"Name", Variant("NULL"), {}, "([Name] IS NULL)"},
      {"ID", Variant(2), {}, "([ID]  = 2)"},
      {"Score", Variant("-2.5"), {}, "([Score]  = -2.5)"},
      {"Active", Variant("true"), {}, "([Active]  = True)"},
      {"Name", Variant("say \"hi\""), {}, "([Name]  = \"say \"\"hi\"\"\")"},
      {"Name", Variant("Sm"), {O::loPartialKey}, "([Name]  LIKE \"Sm*\")"},
      {"Name", Variant("*ith"), {O::loPartialKey}, "([Name]  LIKE \"*ith\")"},
      {"Name", Variant("ÄRG"), {O::loCaseInsensitive}, "([Name]  = LCASE(\"ärg\"))"},
      {"Name", Variant("Sm"), {O::loCaseInsensitive, O::loPartialKey}, "([Name]  LIKE LCASE(\"sm*\"))"},
      {"Born", Variant("12/24/1999"), {}, "([Born]  = #12/24/1999#)"},
      {"Alarm", Variant("13:05:09"), {}, "([Alarm]  = #13:05:09#)"},
      {"Stamp", Variant("12/24/1999 13:05"), {}, "([Stamp]  = #12/24/1999 13:05:00#)"},
      {"ID", Variant("1) OR (1=1"), {}, "Unable to build Lookup Key SQL!"},
      {"Active", Variant("yes"), {}, "Unable to build Lookup Key SQL!"},
      {"Born", Variant("not a date"), {}, "Unable to build Lookup Key SQL!"},
      {"Photo", Variant("x"), {}, "Unable to build Lookup Key SQL!"},
  };
  for (const ConditionCase& c : cases) {
    TStringList fields{c.field}, values;
    // A null becomes the text NULL here, which is why the first two cases, a real null and the
    // word "NULL", give the same condition.
    TZedaTable::KeyValuesToText(c.value, values);
    std::string condition;
    std::string message = MessageOf([&] { condition = table_->BuildLookupKeySQL(fields, values, c.options); });
    EXPECT_EQ(message.empty() ? condition : message, c.expected) << c.field << " " << c.value.AsString();
  }
  // One field that cannot be compared spoils the whole key, although ID = 2 alone would be valid;
  // no shortened condition is returned.
  TStringList fields{"ID", "Photo"}, values{"2", "x"};
  EXPECT_EQ(MessageOf([&] { table_->BuildKeySQL(fields, values); }), "Unable to build Key SQL!");
  table_->SetUseBrackets(false);
  TStringList two{"ID", "Name"}, twoValues{"2", "Bob"};
  EXPECT_EQ(table_->BuildKeySQL(two, twoValues), "(ID  = 2) AND (Name  = \"Bob\")");
}

TEST_F(TableTest, NameAndValueListsSplitAsProgramsWriteThem) {
  TStringList list;
  const std::pair<const char*, const char*> names[] = {
      {" A ;B;;C;", "A\r\nB\r\n\r\nC\r\n"},
      {"ID", "ID\r\n"},
      {"", ""},
      {";", "\r\n"},
      {"A\r\nB\n\nC\r", "A\r\nB\r\n\r\nC\r\n"},
      {"A\r;B\r\rC", "A\r\nB\r\n\r\nC\r\n"},
      {"A;\nB", "A\r\n\r\nB\r\n"},
  };
  for (const auto& [text, lines] : names) {
    TZedaTable::SplitNameList(text, list);
    EXPECT_EQ(list.Text(), lines) << text;
  }
  TZedaTable::KeyValuesToText(Variant::FromArray({Variant(1), Variant::Null(), Variant("x")}), list);
  EXPECT_EQ(list.Text(), "1\r\nNULL\r\nx\r\n");
  TZedaTable::KeyValuesToText(Variant::FromArray({}), list);
  EXPECT_EQ(list.Count(), 0);
}

// Values that try to close the literal and add a condition of their own must find nothing.
TEST_F(TableTest, HostileKeyValuesCannotChangeTheStatement) {
  OpenSample();
  // With its quotes doubled, the first value becomes "Ann"" OR ""1""=""1", a single literal that
  // no name equals.
  const char* hostile[] = {"Ann\" OR \"1\"=\"1", "x\") OR ([Name] <> \"", "Ann\"*", "\" OR True OR \""};
  for (const char* value : hostile) {
    EXPECT_FALSE(table_->Locate("Name", Variant(value), {})) << value;
    EXPECT_TRUE(table_->Lookup("Name", Variant(value), "ID").IsNull()) << value;
    EXPECT_FALSE(table_->Locate("Name", Variant(value), {TLocateOption::loPartialKey})) << value;
  }
  // The counterpart: doubling must not alter the value searched for, so a name that really
  // contains quotes is still found. The table is reopened to take in the record inserted behind
  // it.
  Execute("INSERT INTO People (Name) VALUES ('say \"hi\"')");
  table_->Close();
  table_->Open();
  EXPECT_TRUE(table_->Locate("Name", Variant("say \"hi\""), {}));
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "say \"hi\"");
}

TEST_F(TableTest, FilterJoinsTheConditionOnlyWhileFiltered) {
  OpenSample();
  table_->SetFilter("Score > 0");
  EXPECT_EQ(table_->CombineWithFilter("(A  = 1)"), "(A  = 1)");
  table_->SetFiltered(true);
  // Each side gets its own parentheses, so an OR inside the condition or the filter cannot reach
  // across the AND. With an empty condition the filter stands alone.
  EXPECT_EQ(table_->CombineWithFilter("(A  = 1)"), "((A  = 1)) AND (Score > 0)");
  EXPECT_EQ(table_->CombineWithFilter(""), "Score > 0");
}

}  // namespace
