// States, the editing sequences and their events, refused operations and the error events.

#include <gtest/gtest.h>

#include <functional>

#include "DbTestSupport.h"
#include "platform/db/DataSource.h"

namespace {

using namespace dbtest;

using Strings = std::vector<std::string>;

// Runs each action on a freshly opened dataset of five people and compares the complete event
// list, so an extra, missing or misplaced event fails the case. The end state is checked as well,
// because a sequence can fire the right events and still stop in the wrong state.
TEST(Editing, EachSequenceFiresItsEventsInOrder) {
  struct Case {
    const char* what;
    std::function<void(TDataSet&)> act;
    Strings events;
    TDataSetState endState;
  };
  std::vector<Case> cases = {
      {"Next", [](TDataSet& d) { d.Next(); }, {"BeforeScroll", "AfterScroll"}, TDataSetState::dsBrowse},
      {"Edit and post",
       [](TDataSet& d) {
         d.Edit();
         d.FieldByName("City").SetAsString("Bern");
         d.Post();
       },
       {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"},
       TDataSetState::dsBrowse},
      {"Edit and cancel",
       [](TDataSet& d) {
         d.Edit();
         d.Cancel();
       },
       {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"},
       TDataSetState::dsBrowse},
      {"Insert and cancel",
       [](TDataSet& d) {
         d.Insert();
         // Cancelling an insert moves from the new record back to an existing one, which is why
         // scroll events surround AfterCancel here but are absent when an edit is cancelled.
         d.Cancel();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforeCancel", "BeforeScroll",
        "AfterCancel", "AfterScroll"},
       TDataSetState::dsBrowse},
      {"Append and post",
       [](TDataSet& d) {
         d.Append();
         // Name is a required field, so the post would raise without this value.
         d.FieldByName("Name").SetAsString("Zed");
         d.Post();
       },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"},
       TDataSetState::dsBrowse},
      {"Insert left open",
       [](TDataSet& d) { d.Insert(); },
       {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"},
       TDataSetState::dsInsert},
      {"Delete",
       [](TDataSet& d) { d.Delete(); },
       {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
       TDataSetState::dsBrowse},
      {"Close and open",
       [](TDataSet& d) {
         d.Close();
         d.Open();
       },
       {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"},
       TDataSetState::dsBrowse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewed v(5);
    v.people.Open();
    // The log is attached after Open, so the events of the opening itself stay out of the expected
    // lists.
    EventLog log(v.people);
    c.act(v.people);
    EXPECT_EQ(log.entries, c.events);
    EXPECT_EQ(v.people.State(), c.endState);
  }
}

TEST(Editing, TheDataSourceReportsStatesAndChanges) {
  Viewed v(3);
  Strings states;
  Strings changed;  // the changed field's name, "*" for the whole record
  int updates = 0;
  v.source.OnStateChange = [&](TObject*) {
    // Records the state by its enumerator name, read at the moment of the notification, so the
    // list shows what a listener would see inside the handler.
    states.push_back(TypeInfoOf(v.source.State()).NameOf(static_cast<int>(v.source.State())));
  };
  v.source.OnDataChange =
      TDataChangeEvent::Function([&](TObject*, TField* field) { changed.push_back(field ? field->FieldName() : "*"); });
  v.source.OnUpdateData = [&](TObject*) { ++updates; };
  v.people.Open();
  v.people.Edit();
  // Drops the notifications caused by opening and by entering edit mode, so that changed[0] is the
  // write to City and changed[1] the cancel.
  changed.clear();
  v.people.FieldByName("City").SetAsString("Bern");
  v.people.Cancel();
  v.people.Insert();
  v.people.FieldByName("Name").SetAsString("New");
  v.people.Post();
  v.people.Close();
  // One entry per transition: open, edit, cancel, insert, post, close. The field writes in between
  // add none.
  EXPECT_EQ(states, (Strings{"dsBrowse", "dsEdit", "dsBrowse", "dsInsert", "dsBrowse", "dsInactive"}));
  // Stops the test before the two indexed reads if the list is too short. Later entries, from the
  // insert, post and close, are deliberately left open.
  ASSERT_GE(changed.size(), 2u);
  EXPECT_EQ(changed[0], "City") << "a field change names its field";
  EXPECT_EQ(changed[1], "*") << "the cancel changed the whole record";
  EXPECT_EQ(updates, 1) << "the post asked for pending input once";
}

TEST(Editing, NewRecordsTakeTheFieldsDefaultExpressions) {
  Viewed v(1);
  v.people.Open();
  // The default is an expression rather than plain text, so a string needs its own quotes inside
  // the C++ literal, while the number 7 stands bare.
  v.people.FieldByName("City").SetDefaultExpression("'Paris'");
  v.people.FieldByName("ID").SetDefaultExpression("7");
  v.people.Append();
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Paris");
  EXPECT_EQ(v.people.FieldByName("ID").AsInteger(), 7);
  // Name has no default expression, and being required does not give it a value; it stays null
  // until someone fills it.
  EXPECT_TRUE(v.people.FieldByName("Name").IsNull());
}

TEST(Editing, InsertPutsTheRecordBeforeTheCurrentOneAndCancelRestoresTheRows) {
  Viewed v(10, 4);
  v.people.Open();
  // From ID 1 this moves to ID 3, which is row 2 of the four visible rows, counting from 0.
  v.people.MoveBy(2);
  v.people.Insert();
  // The window was already full, so the new record takes row 2 and pushes a row out instead of
  // raising the count to five.
  EXPECT_EQ(v.link.RecordCount(), 4);
  EXPECT_EQ(v.link.ActiveRecord(), 2);
  v.people.Cancel();
  EXPECT_EQ(CurrentId(v.people), 3);
  // The cancel must bring back the row that was pushed out, as well as remove the blank one.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{1, 2, 3, 4}));

  v.people.Insert();
  v.people.FieldByName("ID").SetAsInteger(100);
  v.people.FieldByName("Name").SetAsString("New");
  v.people.Post();
  EXPECT_EQ(CurrentId(v.people), 100);
  // The record went in before ID 3, so it takes position 3 and the old third record becomes the
  // fourth, which the following Next confirms.
  EXPECT_EQ(v.people.RecNo(), 3);
  EXPECT_EQ(v.people.RecordCount(), 11);
  v.people.Next();
  EXPECT_EQ(CurrentId(v.people), 3);
}

TEST(Editing, AppendAddsAtTheEndAndInsertRecordTakesValues) {
  Viewed v(5, 3);
  v.people.Open();
  v.people.Append();
  v.people.FieldByName("ID").SetAsInteger(6);
  v.people.FieldByName("Name").SetAsString("Six");
  v.people.Post();
  EXPECT_EQ(v.people.RecNo(), 6);
  // Six records in a window of three: the link has scrolled so that the appended record is its
  // last row.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{4, 5, 6}));

  // InsertRecord works relative to the current record, so the cursor goes to the first one to make
  // the new record number 1.
  v.people.First();
  // Values are matched to fields in definition order: ID, then Name. City and Photo are not
  // supplied.
  v.people.InsertRecord({Variant(0), Variant("Zero")});
  EXPECT_EQ(CurrentId(v.people), 0);
  EXPECT_EQ(v.people.RecNo(), 1);
  v.people.AppendRecord({Variant(7), Variant("Seven"), Variant("Kiev")});
  // Five original records, plus IDs 6, 0 and 7.
  EXPECT_EQ(v.people.RecordCount(), 8);
  v.people.Last();
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Kiev");
  EXPECT_THROW(v.people.AppendRecord({Variant(8)}), EDatabaseError);  // Name is required
  // The refused append must leave nothing behind: the count is still 8 and the dataset is browsing
  // again, not stuck in insert mode. A direct Post that fails behaves differently and stays in
  // insert mode.
  EXPECT_EQ(v.people.RecordCount(), 8);
  EXPECT_EQ(v.people.State(), TDataSetState::dsBrowse);
}

TEST(Editing, DeleteMovesToTheFollowingRecordOrTheLast) {
  Viewed v(4, 4);
  v.people.Open();
  v.people.Next();
  // Deletes ID 2, which has a successor, so the cursor lands on ID 3 and the link closes the gap.
  v.people.Delete();
  EXPECT_EQ(CurrentId(v.people), 3);
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{1, 3, 4}));
  v.people.Last();
  // ID 4 is the last record and has no successor, so the cursor falls back to ID 3, leaving IDs 1
  // and 3.
  v.people.Delete();
  EXPECT_EQ(CurrentId(v.people), 3);
  EXPECT_EQ(v.people.RecordCount(), 2);
}

// Each case starts on the third of five people, runs one forbidden operation and compares the
// whole message. Afterwards the position, state and data must be as before the attempt.
TEST(Editing, RefusedOperationsRaiseAndLeaveTheDatasetAsItWas) {
  struct Case {
    const char* what;
    std::function<void(TMemoryDataSet&)> act;
    const char* message;
  };
  std::vector<Case> cases = {
      {"post while browsing", [](TMemoryDataSet& d) { d.Post(); }, "Dataset not in edit or insert mode"},
      {"write a field while browsing", [](TMemoryDataSet& d) { d.FieldByName("City").SetAsString("X"); },
       "Dataset not in edit or insert mode"},
      {"edit a read-only dataset",
       [](TMemoryDataSet& d) {
         d.SetReadOnly(true);
         d.Edit();
       },
       "Cannot modify a read-only dataset"},
      {"insert into a read-only dataset",
       [](TMemoryDataSet& d) {
         d.SetReadOnly(true);
         d.Insert();
       },
       "Cannot modify a read-only dataset"},
      {"an unknown field", [](TMemoryDataSet& d) { d.FieldByName("Nope"); }, "Field 'Nope' not found"},
      {"navigate a closed dataset",
       [](TMemoryDataSet& d) {
         d.Close();
         d.Next();
       },
       "Cannot perform this operation on a closed dataset"},
      {"a bookmark of the wrong size", [](TMemoryDataSet& d) { d.GotoBookmark("xy"); }, "Invalid bookmark"},
      {"a record number out of range", [](TMemoryDataSet& d) { d.SetRecNo(9); },
       "Record number 9 is out of range 1 to 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Viewed v(5);
    v.people.Open();
    v.people.MoveBy(2);
    try {
      c.act(v.people);
      // Records a failure without leaving the test, so the checks on the dataset below still run
      // for this case.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    // The case that closes the dataset has no current record to inspect. In the others the cursor
    // is still on ID 3, whose city is Rome because 3 % 3 is 0.
    if (v.people.Active()) {
      EXPECT_EQ(v.people.State(), TDataSetState::dsBrowse);
      EXPECT_EQ(CurrentId(v.people), 3);
      EXPECT_EQ(v.people.FieldByName("City").AsString(), "Rome");
    }
    // Undoes what the cases changed on purpose, the read-only flag and the closing. For cases that
    // left the dataset open, the test relies on a second Open doing no harm.
    v.people.SetReadOnly(false);
    v.people.Open();
    EXPECT_EQ(v.people.RecordCount(), 5);
  }
}

TEST(Editing, RequiredFieldsAreCheckedBeforeTheRecordIsStored) {
  Viewed v(2);
  v.people.Open();
  v.people.Insert();
  v.people.FieldByName("ID").SetAsInteger(3);
  try {
    v.people.Post();
    FAIL() << "a required field without a value was posted";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Field 'Name' must have a value");
  }
  // A refused post keeps the insert pending with the values typed so far, so supplying the missing
  // Name is enough for the second Post to succeed.
  EXPECT_EQ(v.people.State(), TDataSetState::dsInsert);
  EXPECT_EQ(v.people.FieldByName("ID").AsInteger(), 3);
  v.people.FieldByName("Name").SetAsString("Three");
  v.people.Post();
  EXPECT_EQ(v.people.RecordCount(), 3);
}

TEST(Editing, ValidationSeesTheNewValueAndCanRefuseIt) {
  Viewed v(2);
  v.people.Open();
  std::string seen;
  v.people.FieldByName("City").OnValidate = [&](TField* field) {
    // During validation the field already reads as the proposed value, although it has not been
    // accepted. Throwing from here rejects it, and the field reads as Oslo again.
    seen = field->AsString();
    if (seen == "Atlantis") throw EDatabaseError("No such city");
  };
  v.people.Edit();
  EXPECT_THROW(v.people.FieldByName("City").SetAsString("Atlantis"), EDatabaseError);
  EXPECT_EQ(seen, "Atlantis");
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Oslo");
  v.people.FieldByName("City").SetAsString("Bern");
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Bern");
}

// A memory dataset whose store fails the first `failures` times.
class TFailingPeople : public TPeople {
public:
  // How many of the first calls to the store fail; with 0 the class behaves like its base.
  int failures = 0;
  // Counts store calls of all three kinds together, failed ones included.
  int attempts = 0;

protected:
  void WriteRecord() override {
    // Fails before the base class is reached, so a refused write leaves the stored record
    // untouched and can be repeated.
    attempt();
    TPeople::WriteRecord();
  }
  void BeginEdit() override {
    attempt();
    TPeople::BeginEdit();
  }
  void RemoveCurrentRecord() override {
    attempt();
    TPeople::RemoveCurrentRecord();
  }

private:
  void attempt() {
    // The counter rises even when the call throws, which lets a retry succeed. With failures at 1,
    // the first call compares 0 < 1 and throws, the second compares 1 < 1 and passes.
    if (attempts++ < failures) throw EDatabaseError("Store is busy");
  }
};

// Makes the first store call of a post, edit or delete fail and lets the error event choose the
// outcome. Fail passes the exception to the caller, abort ends the operation quietly, and retry
// runs it again, this time with success. City shows whether the change reached the store.
TEST(Editing, ErrorEventsDecideBetweenFailAbortAndRetry) {
  enum class Op { Post, Edit, Delete };
  struct Case {
    const char* what;
    Op op;
    TDataAction action;
    bool raises;
    TDataSetState state;
    int records;
    std::string city;
  };
  std::vector<Case> cases = {
      {"post, fail", Op::Post, TDataAction::daFail, true, TDataSetState::dsEdit, 3, "Oslo"},
      {"post, abort", Op::Post, TDataAction::daAbort, false, TDataSetState::dsEdit, 3, "Oslo"},
      {"post, retry", Op::Post, TDataAction::daRetry, false, TDataSetState::dsBrowse, 3, "Bern"},
      {"edit, fail", Op::Edit, TDataAction::daFail, true, TDataSetState::dsBrowse, 3, "Oslo"},
      {"edit, abort", Op::Edit, TDataAction::daAbort, false, TDataSetState::dsBrowse, 3, "Oslo"},
      {"edit, retry", Op::Edit, TDataAction::daRetry, false, TDataSetState::dsEdit, 3, "Oslo"},
      {"delete, fail", Op::Delete, TDataAction::daFail, true, TDataSetState::dsBrowse, 3, "Oslo"},
      {"delete, abort", Op::Delete, TDataAction::daAbort, false, TDataSetState::dsBrowse, 3, "Oslo"},
      {"delete, retry", Op::Delete, TDataAction::daRetry, false, TDataSetState::dsBrowse, 2, "Lima"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFailingPeople people;
    DefinePeople(people, 3);
    people.Open();
    std::vector<std::string> offered;
    // One handler serves all three events. It notes the message it was offered and answers through
    // the action reference.
    TDataSetErrorEvent handler(TDataSetErrorEvent::Function([&](TDataSet*, Exception& error, TDataAction& action) {
      offered.push_back(error.Message());
      action = c.action;
    }));
    people.OnPostError = handler;
    people.OnEditError = handler;
    people.OnDeleteError = handler;
    // A post needs a pending change. This must come before the counters are set, because Edit goes
    // through BeginEdit and would use up the single failure.
    if (c.op == Op::Post) {
      people.Edit();
      people.FieldByName("City").SetAsString("Bern");
    }
    people.attempts = 0;
    people.failures = 1;
    auto run = [&] {
      switch (c.op) {
        case Op::Post:
          people.Post();
          break;
        case Op::Edit:
          people.Edit();
          break;
        case Op::Delete:
          people.Delete();
          break;
      }
    };
    if (c.raises) {
      EXPECT_THROW(run(), EDatabaseError);
    } else {
      EXPECT_NO_THROW(run());
    }
    // Exactly one offer, even for retry, since the second attempt succeeds and raises no further
    // event.
    EXPECT_EQ(offered, (Strings{"Store is busy"}));
    EXPECT_EQ(people.State(), c.state);
    // Drops any edit still pending, so the city read below is the stored value: Oslo after a
    // failed post, not the unsaved Bern.
    if (people.State() != TDataSetState::dsBrowse) people.Cancel();
    EXPECT_EQ(people.RecordCount(), c.records);
    // After the retried delete, ID 1 is gone and the cursor stands on ID 2, hence Lima.
    EXPECT_EQ(people.FieldByName("City").AsString(), c.city);
  }
}

TEST(Editing, SettlingPostsAChangedRecordAndDropsAnUntouchedNewOne) {
  Viewed v(3);
  v.people.Open();
  v.people.Insert();
  // Moving away settles the pending insert. Nothing was entered, so it is dropped; posting it
  // would have raised an error for the empty Name.
  v.people.Next();
  EXPECT_EQ(v.people.RecordCount(), 3);
  v.people.Edit();
  v.people.FieldByName("City").SetAsString("Bern");
  EXPECT_TRUE(v.people.Modified());
  // This time the record was changed, so moving away posts it, and coming back finds Bern without
  // an explicit Post.
  v.people.Next();
  v.people.Prior();
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Bern");
}

TEST(Editing, OldAndNewValuesOfAnEditedRecord) {
  Viewed v(2);
  v.people.Open();
  v.people.Edit();
  v.people.FieldByName("City").SetAsString("Bern");
  // While the edit is pending, the old value is still the stored one; after the post below, the
  // new value has become the old one.
  EXPECT_EQ(v.people.FieldByName("City").OldValue().AsString(), "Oslo");
  EXPECT_EQ(v.people.FieldByName("City").NewValue().AsString(), "Bern");
  v.people.Post();
  EXPECT_EQ(v.people.FieldByName("City").OldValue().AsString(), "Bern");
}

TEST(Editing, ClosingWhileEditingDiscardsTheChange) {
  Viewed v(2);
  v.people.Open();
  v.people.Edit();
  v.people.FieldByName("City").SetAsString("Bern");
  // Unlike moving to another record, closing does not post the modified record, so the reopened
  // dataset shows Oslo.
  v.people.Close();
  v.people.Open();
  EXPECT_EQ(v.people.FieldByName("City").AsString(), "Oslo");
}

TEST(Editing, AutoIncrementFieldsAreNumbered) {
  TMemoryDataSet numbers(nullptr);
  numbers.FieldDefs().Add("No", TFieldType::ftAutoInc);
  numbers.FieldDefs().Add("Text", TFieldType::ftString, 10);
  // A null in the first column leaves the number to the dataset. These rows are added before it is
  // opened.
  numbers.AddRecord({Variant(), Variant("a")});
  numbers.AddRecord({Variant(), Variant("b")});
  numbers.Open();
  numbers.AppendRecord({Variant(), Variant("c")});
  // Numbering continues across both ways of adding: two rows from AddRecord, then the appended one
  // as number 3.
  EXPECT_EQ(numbers.FieldByName("No").AsInteger(), 3);
  EXPECT_EQ(numbers.FieldByName("No").ClassName(), "TAutoIncField");
}

}  // namespace
