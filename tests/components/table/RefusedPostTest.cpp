// What the table posts reaches DAO as the program gave it: a value the field cannot hold is
// refused by DAO at post time (the post-error event sees it, nothing is stored), never cut first.

#include <functional>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"

using daoapi::Call;
using daoapi::Get;

namespace {

// The two marker texts keep a missing record apart from a record whose Nick is Null, which lets
// one helper check both refused inserts and refused edits.
std::string storedNick(const Variant& db, const std::string& name) {
  Variant rows = Call(db, "OpenRecordset", {Variant("SELECT Nick FROM People WHERE Name = '" + name + "'")});
  if (Get(rows, "EOF").AsBoolean()) return "(none)";
  Variant nick = Get(Get(rows, "Fields", {"Nick"}), "Value");
  return nick.IsNull() ? "(null)" : nick.AsString();
}

// The piece is appended whole, so a letter of several UTF-8 bytes is never split: 21 times a
// two-byte letter gives 42 bytes but 21 characters.
std::string repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// Nick is Text(20).
TEST_F(TableTest, ATextLongerThanItsFieldIsRefusedByDaoAtPost) {
  OpenSample();
  // Reading through a second connection shows what is stored in the file, not what the table holds
  // in its buffers.
  Variant other = OpenOtherConnection(Path("sample.mdb"));
  struct Case {
    const char* what;
    bool inserting;
    std::string nick;
  };
  // Twenty-one characters is the shortest text that is too long; the accented case has the same
  // number of characters in twice the bytes.
  const Case cases[] = {
      {"edit, 30 letters", false, std::string(30, 'n')},
      {"edit, 21 letters", false, std::string(21, 'n')},
      {"insert, 30 letters", true, std::string(30, 'n')},
      {"edit, 21 accented letters", false, repeated("\xc3\xb8", 21)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> seen;
    // The handler notes the DAO error number, or -1 for an exception of another kind. Choosing
    // daAbort lets Post return without raising, which the unguarded call below relies on.
    table_->OnPostError = [&](TDataSet*, Exception& error, TDataAction& action) {
      auto* dao = dynamic_cast<EOleException*>(&error);
      seen.push_back(dao ? dao->Number() : -1);
      action = TDataAction::daAbort;
    };
    table_->First();
    if (c.inserting) {
      table_->Append();
      table_->FieldByName("Name").SetAsString("Dan");
    } else {
      table_->Edit();
    }
    table_->FieldByName("Nick").SetAsString(c.nick);
    table_->Post();
    // Comparing the whole list also proves that the handler ran exactly once for each post.
    EXPECT_EQ(seen, std::vector<int>{3163});
    // The refused edit or insert is given up, not left pending, so the next case can start with
    // First from a table in browse state.
    EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(storedNick(other, "Ann"), "(null)");
    EXPECT_EQ(storedNick(other, "Dan"), "(none)");
    EXPECT_EQ(Names(), "Ann,Bob,Cid");
  }
  // With no handler to abort it, the same refusal must reach the caller as an exception.
  table_->OnPostError = nullptr;
  table_->First();
  table_->Edit();
  table_->FieldByName("Nick").SetAsString(std::string(30, 'n'));
  EXPECT_THROW(table_->Post(), EOleException);
  EXPECT_EQ(storedNick(other, "Ann"), "(null)");
}

// Twenty characters fill a Text(20) whatever their UTF-8 length; they are read and posted whole.
TEST_F(TableTest, AFullTextFieldOfAccentedLettersIsReadAndPostedWhole) {
  OpenSample();
  // Nineteen two-byte letters and one three-byte sign make 20 characters in 41 bytes, so a limit
  // counted in bytes would cut or refuse the text.
  const std::string full = repeated("\xc3\xb8", 19) + "\xe2\x82\xac";
  table_->Edit();
  table_->FieldByName("Nick").SetAsString(full);
  table_->Post();
  EXPECT_EQ(storedNick(OpenOtherConnection(Path("sample.mdb")), "Ann"), full);
  // Reopening makes the last check read the stored value instead of what was left from the edit.
  table_->Close();
  table_->Open();
  EXPECT_EQ(table_->FieldByName("Nick").AsString(), full);
}

}  // namespace

namespace {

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
  // Each change sets Ann's Nick by a different route, while table_ itself stays on Ann and is not
  // told of it.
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
    // A new text for each round (Nick1, Nick2, Nick3) means a value left from the round before
    // cannot pass.
    const std::string nick = "Nick" + std::to_string(++round);
    c.change(nick);
    table_->Refresh();
    EXPECT_EQ(table_->FieldByName("Nick").AsString(), nick);
    // Refresh must also keep the position, because the next round expects Ann to be current still.
    EXPECT_EQ(table_->RecNo(), 1);
  }
}

}  // namespace
