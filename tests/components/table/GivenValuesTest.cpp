// What the table gives DAO reaches it as the program gave it: a value a field cannot hold is
// refused by DAO at post time (the post-error event sees it, nothing is stored), never cut first;
// a query parameter that is not in its declared type's format keeps the query from opening;
// Refresh shows the current record as it is stored now.

#include <functional>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"

using daoapi::Call;
using daoapi::Get;

namespace {

std::string storedNick(const Variant& db, const std::string& name) {
  Variant rows = Call(db, "OpenRecordset", {Variant("SELECT Nick FROM People WHERE Name = '" + name + "'")});
  if (Get(rows, "EOF").AsBoolean()) return "(none)";
  Variant nick = Get(Get(rows, "Fields", {"Nick"}), "Value");
  return nick.IsNull() ? "(null)" : nick.AsString();
}

std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Makes every post error abandon the post, keeping its DAO number (-1 for another error).
void abandonPostsRecording(TZedaTable& table, std::vector<int>& numbers) {
  table.OnPostError = [&numbers](TDataSet*, Exception& error, TDataAction& action) {
    auto* dao = dynamic_cast<EOleException*>(&error);
    numbers.push_back(dao ? dao->Number() : -1);
    action = TDataAction::daAbort;
  };
}

// Nick is Text(20).
TEST_F(TableTest, ATextLongerThanItsFieldIsRefusedByDaoAtPost) {
  OpenSample();
  Variant other = OpenOtherConnection(Path("sample.mdb"));
  struct Case {
    const char* what;
    bool inserting;
    std::string nick;
  };
  const Case cases[] = {
      {"edit, 30 letters", false, std::string(30, 'n')},
      {"edit, 21 letters", false, std::string(21, 'n')},
      {"insert, 30 letters", true, std::string(30, 'n')},
      {"edit, 21 accented letters", false, repeated("\xc3\xb8", 21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> seen;
    abandonPostsRecording(*table_, seen);
    table_->First();
    if (c.inserting) {
      table_->Append();
      table_->FieldByName("Name").SetAsString("Dan");
    } else {
      table_->Edit();
    }
    table_->FieldByName("Nick").SetAsString(c.nick);
    table_->Post();
    EXPECT_EQ(seen, std::vector<int>{3163});
    EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(storedNick(other, "Ann"), "(null)");
    EXPECT_EQ(storedNick(other, "Dan"), "(none)");
    EXPECT_EQ(Names(), "Ann,Bob,Cid");
  }
  table_->OnPostError = nullptr;
  table_->First();
  table_->Edit();
  table_->FieldByName("Nick").SetAsString(std::string(30, 'n'));
  EXPECT_THROW(table_->Post(), EOleException);
  EXPECT_EQ(storedNick(other, "Ann"), "(null)");
}

// Values the framework's fields accept but the DAO field cannot hold: DAO refuses them at post.
TEST_F(TableTest, ANumberOutOfItsDaoFieldsRangeIsRefusedByDaoAtPost) {
  OpenSample();
  Execute("CREATE TABLE Sizes (ID COUNTER, B BYTE, S SINGLE, I SHORT)");
  Execute("INSERT INTO Sizes (B, S, I) VALUES (1, 2, 3)");
  table_->Close();
  table_->SetTableName("Sizes");
  table_->Open();
  const struct {
    const char* field;
    std::function<void(TField&)> set;
  } cases[] = {
      {"B", [](TField& f) { f.SetAsInteger(300); }},
      {"B", [](TField& f) { f.SetAsInteger(-1); }},
      {"S", [](TField& f) { f.SetAsFloat(1e39); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    std::vector<int> seen;
    abandonPostsRecording(*table_, seen);
    table_->Edit();
    c.set(table_->FieldByName(c.field));
    table_->Post();
    EXPECT_EQ(seen, std::vector<int>{3421});
    EXPECT_EQ(table_->FieldByName("B").AsInteger(), 1);
    EXPECT_EQ(table_->FieldByName("S").AsFloat(), 2.0);
  }
}

// Twenty characters fill a Text(20) whatever their UTF-8 length; they are read and posted whole.
TEST_F(TableTest, AFullTextFieldOfAccentedLettersIsReadAndPostedWhole) {
  OpenSample();
  const std::string full = repeated("\xc3\xb8", 19) + "\xe2\x82\xac";
  table_->Edit();
  table_->FieldByName("Nick").SetAsString(full);
  table_->Post();
  EXPECT_EQ(storedNick(OpenOtherConnection(Path("sample.mdb")), "Ann"), full);
  table_->Close();
  table_->Open();
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), full);
}

// Refresh reads the current record again, whoever changed it: another table on the same
// database (one DAO connection) or another connection.
TEST_F(TableTest, RefreshShowsTheCurrentRecordAsItIsStoredNow) {
  OpenSample();
  TZedaTable second(nullptr);
  second.SetDatabase(database_.get());
  second.SetTableName("People");
  second.Open();
  Variant other = OpenOtherConnection(Path("sample.mdb"));
  struct Case {
    const char* who;
    std::function<void(const std::string&)> change;
  };
  const Case cases[] = {
      {"another table on the same database",
       [&](const std::string& nick) {
         second.First();
         second.Edit();
         second.FieldByName("Nick").SetAsString(nick);
         second.Post();
       }},
      {"a statement on the same database", [&](const std::string& nick) { Execute("UPDATE People SET Nick = '" + nick + "' WHERE Name = 'Ann'"); }},
      {"another connection",
       [&](const std::string& nick) { Call(other, "Execute", {Variant("UPDATE People SET Nick = '" + nick + "' WHERE Name = 'Ann'")}); }},
  };
  table_->First();
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
    const std::string nick = "Nick" + std::to_string(++round);
    c.change(nick);
    table_->Refresh();
    EXPECT_EQ(table_->FieldByName("Nick").AsString(), nick);
    EXPECT_EQ(table_->RecNo(), 1);
  }
}

// A Long parameter given a text that is no number: refused with the table's own message whether
// the statement uses the parameter (ByID) or only declares it (ByName's Middle).
TEST_F(TableTest, AQueryParameterNotInItsTypesFormatKeepsTheQueryClosed) {
  OpenSample();
  table_->Close();
  Call(database_->DatabaseObject(), "CreateQueryDef", {"ByID", "PARAMETERS Wanted Long; SELECT * FROM People WHERE ID = Wanted"});
  struct Case {
    const char* query;
    const char* parameters;
    const char* names;  // the records shown; empty: the open is refused
  };
  const Case cases[] = {
      {"ByID", "notanumber", ""},
      {"ByID", "2x", ""},
      {"ByID", "2", "Bob"},
      {"ByID", " 2.0 ", "Bob"},
      {"ByName", "Ann\nnotanumber\nCid", ""},
      {"ByName", "Ann\n7\nCid", "Ann,Cid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.query) + ": " + c.parameters);
    table_->SetQueryDefName(c.query);
    table_->QueryDefParameters().SetText(c.parameters);
    const std::string message = MessageOf([&] { table_->Open(); });
    if (*c.names) {
      EXPECT_EQ(message, "");
      EXPECT_EQ(Names(), c.names);
    } else {
      EXPECT_EQ(message, "TZedaTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not in valid format!");
      EXPECT_FALSE(table_->Active());
    }
    table_->Close();
  }
}

}  // namespace
