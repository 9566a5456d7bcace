// Locate, Lookup, the find operations, the filter state, record numbers and bookmarks.

#include <gtest/gtest.h>

#include "DbTestSupport.h"

namespace {

using namespace dbtest;

using LO = TLocateOption;

TEST(Locate, FindsByOneOrSeveralKeysWithItsOptions) {
  struct Case {
    const char* keyFields;
    Variant keys;
    TLocateOptions options;
    int expectedId;  // 0: not found
  };
  // Every search starts from record 4, yet keys are found at 1 and 3 too, so Locate cannot just
  // look forward from the cursor. Key values need not have the field's own type: 3.0 and "9" both
  // match an ID. Null matches none of the ten cities.
  std::vector<Case> cases = {
      {"Name", Variant("Name7"), {}, 7},
      {"Name", Variant("name7"), {}, 0},
      {"Name", Variant("name7"), {LO::loCaseInsensitive}, 7},
      {"Name", Variant("NAME1"), {LO::loCaseInsensitive, LO::loPartialKey}, 1},
      {"Name", Variant("Name1"), {LO::loPartialKey}, 1},
      {"City;ID", Variant::FromArray({Variant("Lima"), Variant(5)}), {}, 5},
      {"ID", Variant(3.0), {}, 3},
      {"ID", Variant("9"), {}, 9},
      {"Name", Variant("Nobody"), {}, 0},
      {"City", Variant::Null(), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keyFields) + " " + (c.keys.IsArray() || c.keys.IsNull() ? "" : c.keys.AsString()));
    Viewed v(10, 5);
    v.people.Open();
    // Moving from 1 to 4 gives a miss a position of its own: no case expects ID 4, so a search
    // that fails but still moves the cursor shows up.
    v.people.MoveBy(3);
    EventLog log(v.people);
    bool found = v.people.Locate(c.keyFields, c.keys, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    EXPECT_EQ(CurrentId(v.people), found ? c.expectedId : 4);
    // The log starts after MoveBy, so it holds Locate's events alone: one pair for a hit, nothing
    // for a miss.
    EXPECT_EQ(log.entries,
              found ? (std::vector<std::string>{"BeforeScroll", "AfterScroll"}) : std::vector<std::string>{});
    std::vector<int> rows = v.link.RowIds();
    EXPECT_EQ(rows[static_cast<size_t>(v.link.ActiveRecord())], CurrentId(v.people));
    v.people.Next();  // the cursor is where the window says
    EXPECT_EQ(CurrentId(v.people), (found ? c.expectedId : 4) + 1);
  }
}

TEST(Locate, BadKeysRaise) {
  Viewed v(5);
  v.people.Open();
  struct Case {
    const char* what;
    const char* keyFields;
    Variant keys;
    const char* message;
  };
  std::vector<Case> cases = {
      {"one value for two fields", "ID;Name", Variant(1),
       "The number of key values does not match the number of key fields"},
      {"unknown field", "Phone", Variant(1), "Field 'Phone' not found"},
      {"value of the wrong kind", "ID", Variant("abc"), "'abc' is not a valid value for field 'ID'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      v.people.Locate(c.keyFields, c.keys, {});
      // ADD_FAILURE records the failure and goes on, where FAIL would return and skip the
      // remaining cases.
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_EQ(CurrentId(v.people), 1);
  }
}

TEST(Lookup, ReturnsValuesWithoutMoving) {
  Viewed v(10, 3);
  v.people.Open();
  v.people.Next();
  EventLog log(v.people);
  EXPECT_EQ(v.people.Lookup("ID", Variant(5), "Name").AsString(), "Name5");
  // Several result fields come back as an array in the order they were asked for: item 0 is ID,
  // item 1 is City.
  Variant both = v.people.Lookup("Name", Variant("Name6"), "ID;City");
  ASSERT_TRUE(both.IsArray());
  EXPECT_EQ(both.ArrayItem(0).AsInteger(), 6);
  EXPECT_EQ(both.ArrayItem(1).AsString(), "Rome");
  EXPECT_TRUE(v.people.Lookup("ID", Variant(99), "Name").IsNull());
  EXPECT_THROW(v.people.Lookup("ID", Variant(5), ""), EDatabaseError);
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(CurrentId(v.people), 2);
  // Lookup has to leave the reading position as it was: this step must go from 2 to 3, not on from
  // the record looked up.
  v.people.Next();
  EXPECT_EQ(CurrentId(v.people), 3);
}

TEST(Find, WalksTheRecordsTheFilterHandlerAccepts) {
  Viewed v(10, 3);
  v.people.SetOnFilterRecord(
      TFilterRecordEvent([](TDataSet* d, bool& accept) { accept = d->FieldByName("City").AsString() == "Rome"; }));
  v.people.Open();
  EXPECT_EQ(v.people.RecordCount(), 10) << "the handler filters only while Filtered is on";
  struct Step {
    const char* what;
    bool (TDataSet::*find)();
    bool found;
    int id;
  };
  // The steps share one cursor, so their order matters. The accepted records are 3, 6 and 9: the
  // third FindNext fails and stays on 9, which is why FindPrior then gives 6.
  std::vector<Step> steps = {
      {"first", &TDataSet::FindFirst, true, 3}, {"next", &TDataSet::FindNext, true, 6},
      {"next", &TDataSet::FindNext, true, 9},   {"next past the last", &TDataSet::FindNext, false, 9},
      {"prior", &TDataSet::FindPrior, true, 6}, {"last", &TDataSet::FindLast, true, 9},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ((v.people.*step.find)(), step.found);
    EXPECT_EQ(v.people.Found(), step.found);
    EXPECT_EQ(CurrentId(v.people), step.id);
  }
  // Without a handler FindFirst finds nothing, although the dataset still has its ten records.
  v.people.SetOnFilterRecord({});
  EXPECT_FALSE(v.people.FindFirst());
}

TEST(Filter, RecordsTheHandlerRejectsAreSkippedAndCountedOut) {
  Viewed v(10, 3);
  v.people.SetOnFilterRecord(TFilterRecordEvent([](TDataSet* d, bool& accept) { accept = CurrentId(*d) % 2 == 0; }));
  v.people.SetFiltered(true);
  v.people.Open();
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{2, 4, 6}));
  EXPECT_EQ(v.people.RecordCount(), 5);
  // RecNo counts accepted records only: from ID 2, two steps reach ID 6, which is number 3, and
  // number 4 is ID 8.
  v.people.MoveBy(2);
  EXPECT_EQ(v.people.RecNo(), 3);
  v.people.SetRecNo(4);
  EXPECT_EQ(CurrentId(v.people), 8);
  v.people.Last();
  EXPECT_EQ(CurrentId(v.people), 10);
  // Record 5 exists but the filter hides it, so Locate misses it as well.
  EXPECT_FALSE(v.people.Locate("ID", Variant(5), {}));

  v.people.SetFiltered(false);
  EXPECT_EQ(CurrentId(v.people), 1) << "changing the filter shows the first record";
  EXPECT_EQ(v.people.RecordCount(), 10);

  v.people.SetOnFilterRecord(TFilterRecordEvent([](TDataSet*, bool& accept) { accept = false; }));
  v.people.SetFiltered(true);
  EXPECT_TRUE(v.people.IsEmpty());
  EXPECT_TRUE(v.people.Eof());
  EXPECT_EQ(v.people.RecordCount(), 0);
  EXPECT_EQ(v.link.RecordCount(), 0);
}

TEST(RecordNumbers, FollowTheCursorWithoutWalking) {
  Viewed v(100000, 20);
  v.people.Open();
  v.people.SetRecNo(70000);
  EXPECT_EQ(CurrentId(v.people), 70000);
  EXPECT_EQ(v.people.RecNo(), 70000);
  // Rows count from 0, so row 9 of 20 has nine rows above it and ten below.
  EXPECT_EQ(v.link.ActiveRecord(), 9) << "a jump centres the record";
  // The jump may fetch what it needs; the count restarts here so that only RecordCount and RecNo
  // are held to no fetches.
  v.people.fetches = 0;
  EXPECT_EQ(v.people.RecordCount(), 100000);
  EXPECT_EQ(v.people.RecNo(), 70000);
  EXPECT_EQ(v.people.fetches, 0);
}

TEST(Bookmarks, LeadBackToTheirRecordWhileItExists) {
  Viewed v(10, 3);
  v.people.Open();
  // Four steps from ID 1 reach 5, and two back reach 3, which gives the two bookmarks their names.
  v.people.MoveBy(4);
  TBookmark five = v.people.GetBookmark();
  ASSERT_EQ(five.size(), 4u);
  v.people.MoveBy(-2);
  TBookmark three = v.people.Bookmark();
  v.people.Last();
  v.people.GotoBookmark(five);
  EXPECT_EQ(CurrentId(v.people), 5);
  EXPECT_TRUE(v.people.BookmarkValid(five));
  EXPECT_FALSE(v.people.BookmarkValid(""));
  EXPECT_FALSE(v.people.BookmarkValid("toolong"));

  struct Order {
    TBookmark a, b;
    int expected;
  };
  // The result follows record order: 3 against 5 gives -1, swapped gives 1, and a bookmark against
  // itself 0.
  for (const Order& o : std::vector<Order>{
           {three, five, -1}, {five, three, 1}, {five, five, 0}, {"", five, 1}, {five, "", -1}, {"", "", 0}}) {
    EXPECT_EQ(v.people.CompareBookmarks(o.a, o.b), o.expected);
  }

  v.people.SetBookmark(three);
  EXPECT_EQ(CurrentId(v.people), 3);
  v.people.GotoBookmark(five);
  // Deleting record 5 moves the cursor on to 6, and the failed GotoBookmark below has to leave it
  // there.
  v.people.Delete();
  EXPECT_FALSE(v.people.BookmarkValid(five));
  try {
    v.people.GotoBookmark(five);
    FAIL() << "a deleted record's bookmark led somewhere";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Record not found");
  }
  EXPECT_EQ(CurrentId(v.people), 6);
  v.people.Insert();
  EXPECT_TRUE(v.people.GetBookmark().empty()) << "a new record has no bookmark yet";
}

}  // namespace
