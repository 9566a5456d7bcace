// Editing: the DAO calls of edit, insert, cancel, post and delete, what reaches DAO, the error
// events and the recovery from records another user deleted.

#include <chrono>
#include <filesystem>
#include <thread>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/com/CallRecorder.h"

using daoapi::Call;
using daoapi::Get;

namespace {

// The engine looks for other connections' commits at most every 10 ms.
void letOtherCommitsShow() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// Lists the recorded Recordset calls that are named in members, in the order they were made and
// with repeats, so a test can compare both sequence and number. The order of members has no
// influence, and calls on objects of other types are left out.
std::vector<std::string> daoMembers(const com::CallRecorder& recorder, std::initializer_list<const char*> members) {
  std::vector<std::string> seen;
  for (const auto& call : recorder.Calls()) {
    for (const char* member : members) {
      if (call.typeName == "Recordset" && call.member == member) seen.push_back(member);
    }
  }
  return seen;
}

TEST_F(TableTest, CancelUndoesAnEditInDaoAndAnInsertWithoutIt) {
  OpenSample();
  {
    com::CallRecorder recorder;
    table_->Edit();
    table_->FieldByName("Name").SetAsString("Changed");
    table_->Cancel();
    // The whole sequence is compared, so a stray AddNew or Update would fail here as well.
    EXPECT_EQ(daoMembers(recorder, {"Edit", "CancelUpdate", "AddNew", "Update"}),
              (std::vector<std::string>{"Edit", "CancelUpdate"}));
  }
  // A second recorder, started after the first has gone out of scope, keeps the edit's calls out
  // of the insert's result. The empty list shows that an insert stays inside the table until Post,
  // which is why Cancel has nothing to undo in DAO.
  com::CallRecorder recorder;
  table_->Insert();
  table_->FieldByName("Name").SetAsString("New");
  table_->Cancel();
  EXPECT_TRUE(daoMembers(recorder, {"Edit", "CancelUpdate", "AddNew", "Update"}).empty());
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
}

TEST_F(TableTest, AnUnchangedInsertStillReachesDaoWhichAppliesItsDefaults) {
  OpenSample();
  com::CallRecorder recorder;
  table_->Append();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "abc");  // shown, not written
  table_->Post();
  EXPECT_EQ(daoMembers(recorder, {"AddNew", "Update"}), (std::vector<std::string>{"AddNew", "Update"}));
  // No field value is written between AddNew and Update: the "abc" shown before the post is not
  // sent, and the engine fills in its own default.
  EXPECT_TRUE(recorder.CallsOf("Value", InvokeKind::PropertyPut).empty());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "abc");
  EXPECT_EQ(table_->FieldByName("Born").AsDateTime(), EncodeDate(1999, 12, 31));
  EXPECT_EQ(table_->RecordCount(), 4);
  EXPECT_EQ(table_->RecNo(), 4);
}

TEST_F(TableTest, PostsOnlyChangedUpdatableValuesAndEmptyAsNull) {
  OpenSample();
  int32_t id = table_->FieldByName("ID").AsInteger();
  table_->Edit();
  // This change must not reach DAO: only two values are written below, and the stored ID is still
  // the one read before the edit.
  table_->FieldByName("ID").SetAsInteger(99);
  table_->FieldByName("Nick").SetAsString("Annie");
  table_->FieldByName("Score").Clear();
  // Started just before Post, so the list holds the post's own writes and nothing from Edit or the
  // assignments.
  com::CallRecorder recorder;
  table_->Post();
  auto puts = recorder.CallsOf("Value", InvokeKind::PropertyPut);
  ASSERT_EQ(puts.size(), 2u);  // in field order: Score, then Nick
  EXPECT_TRUE(puts[0].args.back().IsNull());
  EXPECT_EQ(puts[1].args.back(), Variant("Annie"));
  // Reads through a second connection, so the values compared are the stored ones and not those
  // the table keeps in memory.
  Variant other = OpenOtherConnection(Path("sample.mdb"));
  Variant rows = Call(other, "OpenRecordset", {"SELECT * FROM People WHERE Name = 'Ann'"});
  EXPECT_EQ(Get(Get(rows, "Fields", {"ID"}), "Value").AsInteger(), id);
  EXPECT_EQ(Get(Get(rows, "Fields", {"Nick"}), "Value").AsString(), "Annie");
  EXPECT_TRUE(Get(Get(rows, "Fields", {"Score"}), "Value").IsNull());
}

// A second Bob breaks the unique index on Name.
TEST_F(TableTest, APostErrorHandlerRetriesOrAbortsTheWholePost) {
  OpenSample();
  int calls = 0;
  // The handler repairs the value and asks for a retry: "Bob" fails on the index, "Bea" is written
  // by the second attempt. A count of 1 shows that the retry raised no further error.
  table_->OnPostError = [&](TDataSet* dataSet, Exception& error, TDataAction& action) {
    ++calls;
    EXPECT_FALSE(error.Message().empty());
    dataSet->FieldByName("Name").SetAsString("Bea");
    action = TDataAction::daRetry;
  };
  table_->Edit();
  table_->FieldByName("Name").SetAsString("Bob");
  table_->Post();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Names(), "Bea,Bob,Cid");

  // daAbort ends the post silently: Post returns without an exception, the edit is dropped and
  // Ann's record, now named Bea, keeps its name.
  table_->OnPostError = [&](TDataSet*, Exception&, TDataAction& action) { action = TDataAction::daAbort; };
  table_->First();
  table_->Edit();
  table_->FieldByName("Name").SetAsString("Cid");
  EXPECT_NO_THROW(table_->Post());
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Names(), "Bea,Bob,Cid");

  // With no handler the engine's error reaches the caller, but the failed edit is given up just
  // the same and the table is back in dsBrowse.
  table_->OnPostError = nullptr;
  table_->First();
  table_->Edit();
  table_->FieldByName("Name").SetAsString("Cid");
  EXPECT_THROW(table_->Post(), EOleException);
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Names(), "Bea,Bob,Cid");
}

TEST_F(TableTest, ARecordAnotherUserDeletedIsRecoveredFrom) {
  OpenSample();
  table_->Next();
  Variant other = OpenOtherConnection(Path("sample.mdb"));
  Call(other, "Execute", {"DELETE FROM People WHERE Name = 'Bob'"});
  letOtherCommitsShow();
  // The record is already gone, which is what Delete was to achieve, so this counts as success and
  // the table only has to catch up with the remaining two.
  EXPECT_NO_THROW(table_->Delete());
  EXPECT_EQ(Names(), "Ann,Cid");
  EXPECT_EQ(table_->RecordCount(), 2);

  table_->Last();
  Call(other, "Execute", {"DELETE FROM People WHERE Name = 'Cid'"});
  letOtherCommitsShow();
  int editErrors = 0;
  // Here Edit itself meets the missing record. Answering daAbort keeps the error from the caller
  // and leaves the table browsing instead of editing.
  table_->OnEditError = [&](TDataSet*, Exception&, TDataAction& action) {
    ++editErrors;
    action = TDataAction::daAbort;
  };
  table_->Edit();
  EXPECT_EQ(editErrors, 1);
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
}

// The first record of an empty table: before it there is no record whose bookmark the table could
// take as its pattern, so the post must find the new record through DAO's LastModified alone.
TEST_F(TableTest, TheFirstRecordOfAnEmptyTableIsPostedAndStaysCurrent) {
  for (int32_t tableType : {1, 2}) {  // table, dynaset
    SCOPED_TRACE(tableType);
    table_ = std::make_unique<TZedaTable>(nullptr);
    table_->SetTableType(tableType);
    OpenSample("Empty");
    table_->Append();
    table_->FieldByName("ID").SetAsInteger(7);
    table_->FieldByName("Name").SetAsString("First");
    table_->Post();
    EXPECT_EQ(table_->FieldByName("Name").AsString(), "First");
    table_->AppendRecord({Variant(8), Variant("Second")});
    EXPECT_EQ(Names(), "First,Second");
    table_->Close();
    // The table is closed and the database released before the file is deleted, so that the second
    // table type does not start with the records of the first.
    database_.reset();
    std::filesystem::remove(Path("sample.mdb"));
  }
}

TEST_F(TableTest, AppendingGoesToTheEndFirst) {
  OpenSample();
  com::CallRecorder recorder;
  table_->AppendRecord({Variant(), Variant("Dan")});
  // Only the first call seen matters: MoveLast has to come before AddNew. More moves may follow
  // once the record is written, hence the check for at least two.
  auto seen = daoMembers(recorder, {"MoveLast", "AddNew"});
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0], "MoveLast");
  EXPECT_EQ(Names(), "Ann,Bob,Cid,Dan");
}

}  // namespace
