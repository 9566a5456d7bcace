// Records: navigation, counts and record numbers (cached and not), bookmarks, forward-only
// tables, fetching while editing, and record numbers through an OnFilterRecord handler.

#include "TableTestEnvironment.h"
#include "platform/com/CallRecorder.h"

namespace {

TEST_F(TableTest, AnEmptyRecordsetHasNoRecordsAndNoNumber) {
  OpenSample("Empty");
  EXPECT_TRUE(table_->IsEmpty());
  EXPECT_EQ(table_->RecordCount(), 0);
  EXPECT_EQ(table_->RecNo(), -1);
  // Last on an empty recordset must neither raise nor invent a position: both ends are true at
  // once, and the number stays -1, not 0.
  table_->Last();
  EXPECT_TRUE(table_->Eof() && table_->Bof());
  EXPECT_EQ(table_->RecNo(), -1);
}

// The sample rows stand in the order Ann, Bob, Cid, so the numbers 1 to 3 can be checked against
// names.
TEST_F(TableTest, NavigatesWithRecordNumbersAndCounts) {
  OpenSample();
  EXPECT_EQ(table_->RecordCount(), 3);
  EXPECT_EQ(table_->RecNo(), 1);
  table_->Last();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
  EXPECT_EQ(table_->RecNo(), 3);
  table_->Prior();
  EXPECT_EQ(table_->RecNo(), 2);
  table_->SetRecNo(1);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  table_->SetRecNo(3);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Cid");
  // MoveBy gives the distance really moved: from record 3 a step of -5 stops at record 1, so it
  // returns -2 and Bof is set.
  EXPECT_EQ(table_->MoveBy(-5), -2);
  EXPECT_TRUE(table_->Bof());
}

TEST_F(TableTest, DeletingTheLastRecordKeepsRecordNumbersTrue) {
  OpenSample();
  table_->Last();
  table_->Delete();
  // No record follows the deleted third one, so the table falls back to Bob, number 2 of 2.
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_EQ(table_->RecordCount(), 2);
  table_->Prior();
  EXPECT_EQ(table_->RecNo(), 1);
}

TEST_F(TableTest, ACancelledInsertKeepsRecordNumbers) {
  OpenSample();
  table_->Next();
  table_->Insert();
  table_->FieldByName("Name").SetAsString("Zed");
  table_->Cancel();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  EXPECT_EQ(table_->RecNo(), 2);
  // Stepping on shows whether the cancelled insert shifted the numbering: from Bob, number 2, the
  // next record must be 3.
  table_->Next();
  EXPECT_EQ(table_->RecNo(), 3);
}

TEST_F(TableTest, ForwardOnlyTablesOnlyGoForward) {
  // The type has to be set before the table opens, and the cast to ProbedTable below needs this
  // class.
  table_ = std::make_unique<ProbedTable>(nullptr);
  table_->SetTableType(8);
  OpenSample();
  // A forward-only recordset reports its count as -1, yet the record numbers still go up with each
  // Next.
  EXPECT_EQ(table_->RecordCount(), -1);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  EXPECT_EQ(table_->RecNo(), 1);
  table_->Next();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  EXPECT_EQ(table_->RecNo(), 2);
  TRecordBuffer scratch = table_->CurrentBuffer();
  // The table stands on Bob with Ann before it, and still a fetch backwards answers grBOF.
  EXPECT_EQ(static_cast<ProbedTable&>(*table_).FetchRecord(scratch, TGetMode::gmPrior, false), TGetResult::grBOF);
  // The first Next reaches Cid; the second finds nothing more and sets Eof.
  table_->Next();
  table_->Next();
  EXPECT_TRUE(table_->Eof());
}

TEST_F(TableTest, ARecordCountIsReusedUntilTheTableChanges) {
  // The recorder sees the counts asked by name; the typed cursor's count is kept the same way.
  com::LateBindingOnly byName;
  OpenSample();
  // This call fills the kept count, so its result is not needed; the recorder starts afterwards
  // and must see no further request.
  table_->RecordCount();
  {
    com::CallRecorder recorder;
    EXPECT_EQ(table_->RecordCount(), 3);
    EXPECT_TRUE(recorder.CallsOf("RecordCount").empty());
  }
  table_->Delete();
  // The recorder starts after the delete, so the single call it sees is the one that renews the
  // count.
  com::CallRecorder recorder;
  EXPECT_EQ(table_->RecordCount(), 2);
  EXPECT_EQ(recorder.CallsOf("RecordCount").size(), 1u);

  table_->SetUseRecordCount(false);
  // Clearing drops the call counted above. With reuse switched off, two reads must make two calls.
  recorder.Clear();
  table_->RecordCount();
  table_->RecordCount();
  EXPECT_EQ(recorder.CallsOf("RecordCount").size(), 2u);
  table_->SetUseGetRecNo(false);
  EXPECT_EQ(table_->RecNo(), -1);
}

TEST_F(TableTest, BookmarksGoBackAndRefuseStrangers) {
  OpenSample();
  table_->Next();
  TBookmark bob = table_->GetBookmark();
  ASSERT_EQ(bob.size(), 4u);
  table_->Last();
  table_->GotoBookmark(bob);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");
  EXPECT_EQ(table_->RecNo(), 2);
  EXPECT_TRUE(table_->BookmarkValid(bob));

  TBookmark stranger = bob;
  // The altered copy keeps its four bytes, so it cannot be refused for its length alone.
  stranger[0] = static_cast<char>(stranger[0] + 40);
  try {
    table_->GotoBookmark(stranger);
    ADD_FAILURE() << "a bookmark never handed out was accepted";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Invalid Bookmark!");
  }
  EXPECT_FALSE(table_->BookmarkValid(stranger));
  // The refused jump must leave the table on the record it had.
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Bob");

  table_->First();
  TBookmark ann = table_->GetBookmark();
  EXPECT_EQ(table_->CompareBookmarks(ann, bob), -1);
  EXPECT_EQ(table_->CompareBookmarks(bob, ann), 1);
  // An empty bookmark sorts after a real one, whichever side it is on.
  EXPECT_EQ(table_->CompareBookmarks(TBookmark(), bob), 1);
  EXPECT_EQ(table_->CompareBookmarks(bob, TBookmark()), -1);
}

TEST_F(TableTest, NothingIsFetchedWhileEditingOrInserting) {
  table_ = std::make_unique<ProbedTable>(nullptr);
  OpenSample();
  auto& probe = static_cast<ProbedTable&>(*table_);
  TRecordBuffer buffer = table_->CurrentBuffer();
  table_->Edit();
  // The answer depends on the state: grError while editing, grEOF while inserting. Each state is
  // cancelled before the next step, and the names at the end show that nothing was stored.
  EXPECT_EQ(probe.FetchRecord(buffer, TGetMode::gmNext, false), TGetResult::grError);
  table_->Cancel();
  table_->Insert();
  EXPECT_EQ(probe.FetchRecord(buffer, TGetMode::gmNext, false), TGetResult::grEOF);
  table_->Cancel();
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
}

TEST_F(TableTest, AFilterHandlerCountsAndNumbersTheAcceptedRecords) {
  OpenSample();
  TFilterRecordEvent skipBob;
  skipBob = [](TDataSet* dataSet, bool& accept) { accept = dataSet->FieldByName("Name").AsString() != "Bob"; };
  table_->SetOnFilterRecord(skipBob);
  table_->SetFiltered(true);
  EXPECT_EQ(Names(), "Ann,Cid");
  EXPECT_EQ(table_->RecordCount(), 2);
  table_->Last();
  // Cid is stored third but is the second accepted record, so its number is 2.
  EXPECT_EQ(table_->RecNo(), 2);
  table_->SetRecNo(1);
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
}

}  // namespace
