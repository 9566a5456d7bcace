// The buffer window as a grid of several rows sees it.

#include <gtest/gtest.h>

#include <functional>

#include "DbTestSupport.h"
#include "platform/db/DataLink.h"

namespace {

using namespace dbtest;

// The rows hold consecutive records, the active row holds the current record, and the link's
// rows never leave the window.
void ExpectConsistent(Viewed& v, int rows) {
  std::vector<int> ids = v.link.RowIds();
  // The ASSERT lines guard the indexing below. They return from this helper only, so the calling
  // test carries on after a failure.
  ASSERT_FALSE(ids.empty());
  // Compares with the first row's ID, so this helper suits only data whose IDs run without gaps; a
  // filtered dataset would fail it.
  for (size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[0] + static_cast<int>(i)) << "rows not consecutive";
  ASSERT_GE(v.link.ActiveRecord(), 0);
  ASSERT_LT(v.link.ActiveRecord(), v.link.RecordCount());
  EXPECT_EQ(ids[static_cast<size_t>(v.link.ActiveRecord())], CurrentId(v.people));
  EXPECT_LE(v.link.RecordCount(), rows);
}

TEST(BufferWindow, ScrollingKeepsTheRowsConsistentInEveryDirection) {
  Viewed v(40, 5);
  v.people.Open();
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{1, 2, 3, 4, 5}));

  struct Step {
    const char* what;
    std::function<void(TDataSet&)> move;
    int expectedId;
  };
  // The steps build on one another, so their order matters: 1 + 3 = 4, 4 + 3 = 7, then 6, 6 - 5 =
  // 1 and 1 + 17 = 18. After Last, 40 - 2 = 38, and moving 10 further stops at 40.
  std::vector<Step> steps = {
      {"Next x3", [](TDataSet& d) { d.MoveBy(3); }, 4},
      {"Next x3 past the window", [](TDataSet& d) { d.MoveBy(3); }, 7},
      {"Prior", [](TDataSet& d) { d.Prior(); }, 6},
      {"MoveBy -5 past the window", [](TDataSet& d) { d.MoveBy(-5); }, 1},
      {"MoveBy 17", [](TDataSet& d) { d.MoveBy(17); }, 18},
      {"Last", [](TDataSet& d) { d.Last(); }, 40},
      {"MoveBy -2", [](TDataSet& d) { d.MoveBy(-2); }, 38},
      {"Next beyond the end", [](TDataSet& d) { d.MoveBy(10); }, 40},
      {"First", [](TDataSet& d) { d.First(); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.move(v.people);
    EXPECT_EQ(CurrentId(v.people), step.expectedId);
    ExpectConsistent(v, 5);
  }
  EXPECT_TRUE(v.people.Bof());
}

TEST(BufferWindow, EofAndBofAndTheDistanceMoved) {
  Viewed v(4, 3);
  v.people.Open();
  EXPECT_TRUE(v.people.Bof());
  EXPECT_FALSE(v.people.Eof());
  // The result is the signed distance really covered: from record 1 of 4 only 3 of the 10 steps
  // are possible. Running into the end also sets Eof.
  EXPECT_EQ(v.people.MoveBy(10), 3);
  EXPECT_TRUE(v.people.Eof());
  EXPECT_EQ(v.people.MoveBy(1), 0);
  EXPECT_EQ(v.people.MoveBy(-10), -3);
  EXPECT_TRUE(v.people.Bof());
}

TEST(BufferWindow, ScrollsAreReportedWithTheDistanceTheRowsMoved) {
  Viewed v(20, 3);
  v.people.Open();
  v.people.MoveBy(2);  // active row is the last one
  // Drops what opening and the first move reported, so that only Next is heard.
  v.link.heard.clear();
  v.people.Next();
  EXPECT_EQ(v.link.heard, (std::vector<std::string>{"CheckBrowse", "Scrolled 1"}));
  // The active row was already the last, so the window had to shift by one: 1 to 3 became 2 to 4.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{2, 3, 4}));
  v.link.heard.clear();
  v.people.Prior();  // inside the rows: nothing moves
  EXPECT_EQ(v.link.heard, (std::vector<std::string>{"CheckBrowse", "Scrolled 0"}));
}

TEST(BufferWindow, NavigationFetchesOnlyTheRecordsThatEnterTheWindow) {
  Viewed v(100000, 10);
  v.people.Open();
  // The limit is one more than the 10 rows, so opening must not read through the 100000 records.
  EXPECT_LE(v.people.fetches, 11);
  struct Case {
    const char* what;
    std::function<void(TDataSet&)> move;
    int maxFetches;
  };
  // The limits depend on the window size or the distance moved, never on the number of records.
  // The cases run in sequence on one dataset, so "Prior at the end" relies on Last before it.
  std::vector<Case> cases = {
      {"Next inside the window", [](TDataSet& d) { d.Next(); }, 0},
      {"MoveBy 20", [](TDataSet& d) { d.MoveBy(20); }, 20},
      {"Last", [](TDataSet& d) { d.Last(); }, 11},
      {"Prior at the end", [](TDataSet& d) { d.Prior(); }, 1},
      {"First", [](TDataSet& d) { d.First(); }, 11},
      {"Edit and post",
       [](TDataSet& d) {
         d.Edit();
         d.FieldByName("City").SetAsString("Bern");
         d.Post();
       },
       11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restarts the counter so that a limit covers its own case alone.
    v.people.fetches = 0;
    c.move(v.people);
    EXPECT_LE(v.people.fetches, c.maxFetches);
  }
}

TEST(BufferWindow, ResyncExactAndCentred) {
  Viewed v(30, 5);
  v.people.Open();
  v.people.MoveBy(9);  // ID 10, on the last row
  ASSERT_EQ(v.link.ActiveRecord(), 4);

  v.people.ResyncBuffers({TResyncModeItem::rmExact, TResyncModeItem::rmCenter});
  EXPECT_EQ(CurrentId(v.people), 10);
  // Centring puts ID 10 on the middle of the five rows, index 2, with two records on either side.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{8, 9, 10, 11, 12}));
  EXPECT_EQ(v.link.ActiveRecord(), 2);

  v.people.Next();  // the record keeps its row when resynchronised without centring
  // Puts the cursor on the current record first, because the resync rebuilds the rows around the
  // record where the cursor stands.
  v.people.SyncCursor();
  v.people.ResyncBuffers({TResyncModeItem::rmExact});
  EXPECT_EQ(CurrentId(v.people), 11);
  EXPECT_EQ(v.link.ActiveRecord(), 3);
  ExpectConsistent(v, 5);
}

TEST(BufferWindow, ResyncWhenTheCursorsRecordIsGone) {
  Viewed v(30, 5);
  // The filter captures this flag by reference, so a record can vanish while the dataset stays
  // open.
  bool hideTen = false;
  v.people.SetOnFilterRecord(
      TFilterRecordEvent([&](TDataSet* d, bool& accept) { accept = !(hideTen && CurrentId(*d) == 10); }));
  v.people.SetFiltered(true);
  v.people.Open();
  v.people.MoveBy(9);
  // Changing the flag alone refilters nothing: the window still holds ID 10 until it is
  // resynchronised.
  hideTen = true;
  try {
    v.people.ResyncBuffers({TResyncModeItem::rmExact});
    FAIL() << "an exact resync of a vanished record must raise";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Record not found");
  }
  v.people.ResyncBuffers({});  // without exact: the nearest record that is still there
  EXPECT_EQ(CurrentId(v.people), 11);
  // ID 11 takes the row that 10 had, and the rows above keep 6 to 9. The gap is why
  // ExpectConsistent is not used here.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{6, 7, 8, 9, 11}));
  EXPECT_EQ(v.link.ActiveRecord(), 4);
}

TEST(BufferWindow, ResizingTheLinkKeepsTheCurrentRecord) {
  Viewed v(50, 4);
  v.people.Open();
  v.people.MoveBy(20);
  // Growing from 4 to 12 rows has to fetch more records around ID 21 without moving off it;
  // shrinking to 2 must keep it among the rows that remain.
  v.link.SetBufferCount(12);
  EXPECT_EQ(v.people.BufferCount(), 12);
  EXPECT_EQ(CurrentId(v.people), 21);
  EXPECT_EQ(v.link.RecordCount(), 12);
  ExpectConsistent(v, 12);
  v.link.SetBufferCount(2);
  EXPECT_EQ(v.people.BufferCount(), 2);
  EXPECT_EQ(CurrentId(v.people), 21);
  ExpectConsistent(v, 2);
}

TEST(BufferWindow, TheWidestLinkSizesTheWindowAndEachSeesItsOwnRows) {
  Viewed v(50, 3);
  // Declared after v, so it is destroyed before the source it is attached to.
  RecordingLink wide;
  wide.SetBufferCount(8);
  wide.SetDataSource(&v.source);
  v.people.Open();
  EXPECT_EQ(v.people.BufferCount(), 8);
  v.people.MoveBy(6);
  // ID 7 fits in the window of 8 without scrolling it. The narrow link has to shift its own three
  // rows to 5 to 7 to include the current record.
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(wide.RowIds(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(BufferWindow, DisableControlsSilencesTheLinksUntilEnabled) {
  Viewed v(20, 3);
  v.people.Open();
  v.link.heard.clear();
  v.people.DisableControls();
  // Calls nest, so the first EnableControls below still leaves the links silent.
  v.people.DisableControls();
  v.people.MoveBy(5);
  v.people.Edit();
  v.people.FieldByName("City").SetAsString("Bern");
  v.people.Post();
  v.people.EnableControls();
  EXPECT_EQ(v.link.heard, (std::vector<std::string>{"CheckBrowse", "CheckBrowse", "Update", "CheckBrowse"}))
      << "only the requests to settle or write pending input pass";
  v.link.heard.clear();
  v.people.EnableControls();
  // One "Changed" stands for the move and the edit made in the meantime, so a link must reread its
  // rows on it.
  EXPECT_EQ(v.link.heard, (std::vector<std::string>{"Changed"}));
  ExpectConsistent(v, 3);
}

TEST(BufferWindow, ClosingAndOpeningTellTheLinks) {
  Viewed v(3, 2);
  v.people.Open();
  v.people.Close();
  v.people.Open();
  // The list was not cleared after the first Open, so it also shows that attaching to the closed
  // dataset reported nothing.
  EXPECT_EQ(v.link.heard, (std::vector<std::string>{"Active", "Inactive", "Active"}));
  EXPECT_EQ(v.link.RowIds(), (std::vector<int>{1, 2}));
}

TEST(BufferWindow, AnEmptyDatasetHasNoRows) {
  Viewed v(0, 4);
  v.people.Open();
  EXPECT_TRUE(v.people.IsEmpty());
  // Both ends are reached at once when there are no records, and reading a field gives null
  // instead of an error.
  EXPECT_TRUE(v.people.Eof());
  EXPECT_TRUE(v.people.Bof());
  EXPECT_EQ(v.link.RecordCount(), 0);
  EXPECT_EQ(v.people.MoveBy(3), 0);
  EXPECT_TRUE(v.people.FieldByName("Name").IsNull());
}

}  // namespace
