// The data-aware grid on a memory dataset: layout, navigation, the scroll bar, editing, insert,
// delete and cancel with the dataset's events in order, and a million records.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QAbstractScrollArea>

#include "UiTestSupport.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

using namespace uitest;

namespace {

using Log = std::vector<std::string>;
// Drives a data grid with simulated keys, mouse and scroll bar and checks that the dataset under
// it follows. Input reaches the grid, which turns it into moves, edits, inserts or deletes, and
// the tests read the outcome from the dataset's state, record number and event log and from the
// grid's cells. The fixture links grid, source and dataset while the dataset is still closed;
// records are defined next, then the dataset is opened and the form shown before any key is sent.
constexpr TShiftState kCtrl{TShiftStateItem::ssCtrl};

// A memory dataset that counts the records it fetches.
class TCountingDataSet : public TMemoryDataSet {
public:
  TCountingDataSet() : TMemoryDataSet(nullptr) {}
  // Reset before each measured action in the test with a million records.
  int fetches = 0;

protected:
  // Counts every attempt, including one that finds no record, and leaves the work to the base
  // class.
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override {
    ++fetches;
    return TMemoryDataSet::FetchRecord(buffer, mode, check);
  }
};

// The form is declared first and so destroyed last, after the source and the dataset. The controls
// are plain pointers created with the form as owner, and the fixture does not delete them.
class Grid : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterAll();
    form.SetBounds(50, 50, 500, 260);
    grid = new TDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 8, 401, 177);
    // A second control that can take the focus, for the tests in which the grid has to lose it.
    other = new TEdit(&form);
    other->SetParent(&form);
    other->SetBounds(8, 200, 100, 21);
    source.SetDataSet(&people);
    grid->SetDataSource(&source);
  }
  void open(int count) {
    DefinePeople(people, count);
    people.Open();
    form.ShowForm();
    // The focus counts only in an active window, and activation may take several rounds of events.
    // The limit of 20 keeps the test from hanging where the window never becomes active.
    for (int i = 0; i < 20 && QApplication::activeWindow() != form.Widget(); ++i) QApplication::processEvents();
    grid->SetFocus();
  }
  void key(uint16_t k, TShiftState shift = {}) { ui::PressKey(form, k, shift); }
  int recNo() { return people.RecNo(); }
  // The cast is unchecked and relies on the grid's widget being a scroll area.
  QScrollBar* bar() { return static_cast<QAbstractScrollArea*>(grid->Widget())->verticalScrollBar(); }
  // Locate moves the dataset to the record, so this belongs after any check of the current
  // position.
  std::string name(int id) {
    people.Locate("ID", id, {});
    return people.FieldByName("Name").AsString();
  }

  TForm form{nullptr};
  TDBGrid* grid = nullptr;
  TEdit* other = nullptr;
  TCountingDataSet people;
  TDataSource source{nullptr};
};

TEST_F(Grid, ColumnsTitlesAndRowsComeFromTheDataset) {
  open(50);
  ASSERT_EQ(grid->FieldCount(), 5);
  EXPECT_EQ(grid->Options(), TDBGrid::kDefaultOptions);
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->ColWidths(0), TDBGrid::kIndicatorWidth);
  std::vector<std::string> titles;
  // Column 0 holds the indicator, so the fields start at column 1, and row 0 holds the titles.
  for (int col = 1; col < grid->ColCount(); ++col) titles.push_back(grid->CellText(col, 0));
  EXPECT_EQ(titles, (std::vector<std::string>{"ID", "Name", "City", "Notes", "Photo"}));
  QFontMetrics metrics(grid->Widget()->font());
  // Widths come from the field's size in characters, measured with the digit 0 in the widget's own
  // font, plus 4 pixels.
  EXPECT_EQ(grid->ColWidths(2), 20 * metrics.horizontalAdvance('0') + 4);  // Name: 20 characters
  // A title wider than the data widens its column.
  people.FieldByName("Name").SetDisplayLabel("A much longer title than the field is wide");
  EXPECT_GT(grid->ColWidths(2), 20 * metrics.horizontalAdvance('0') + 4);
  // As many data rows as fit under the titles, and the dataset keeps that many buffers.
  int pitch = grid->DefaultRowHeight() + grid->GridLineWidth();
  // The titles take one pitch and the rest is cut to whole rows: a client height of 170 with a
  // pitch of 20 gives 150 / 20 = 7.
  EXPECT_EQ(grid->DataRowCount(), (grid->ClientHeight() - pitch) / pitch);
  EXPECT_GE(people.BufferCount(), grid->DataRowCount());
  EXPECT_EQ(grid->CellText(1, 1), "1");
  EXPECT_EQ(grid->CellText(2, 3), "Name3");
  EXPECT_EQ(grid->CellText(4, 1), "(Memo)");
  EXPECT_EQ(grid->CellText(5, 1), "(Blob)");
  // IndicatorAt counts data rows from 0, while the rows of CellText include the titles, so row 0
  // here is row 1 there.
  EXPECT_EQ(grid->IndicatorAt(0), TGridIndicator::giCurrent);
  EXPECT_EQ(grid->IndicatorAt(1), TGridIndicator::giNone);
  people.FieldByName("City").SetVisible(false);
  EXPECT_EQ(grid->FieldCount(), 4);
  people.Close();
  EXPECT_EQ(grid->FieldCount(), 0);
  EXPECT_EQ(grid->CellText(1, 1), "");
}

struct MoveCase {
  uint16_t key;
  TShiftState shift;
  // The record number expected after the key.
  int recNo;
};

TEST_F(Grid, KeysMoveTheDatasetAndTheScrollBarFollows) {
  open(50);
  int page = grid->DataRowCount();
  // The steps build on each other: each starts at the record where the one before ended. Page down
  // from 2 goes to 2 + page, and page up returns to 2.
  const MoveCase moves[] = {
      {VK_DOWN, {}, 2},           {VK_DOWN, {}, 3},          {VK_UP, {}, 2},
      {VK_NEXT, {}, 2 + page},    {VK_PRIOR, {}, 2},         {VK_END, kCtrl, 50},
      {VK_DOWN, {}, 50},          {VK_HOME, kCtrl, 1},       {VK_UP, {}, 1},
  };
  for (const MoveCase& m : moves) {
    // Down on the last record would append a new one, so the grid is read-only for that step and
    // the position has to stay at 50.
    if (m.key == VK_DOWN && recNo() == 50) {
      grid->SetReadOnly(true);  // no append at the end for this step
    }
    key(m.key, m.shift);
    grid->SetReadOnly(false);
    EXPECT_EQ(recNo(), m.recNo) << "key " << m.key;
    // The grid's row follows the dataset's active buffer, shifted by the title row.
    EXPECT_EQ(grid->Row(), grid->FixedRows() + people.ActiveRecord()) << "key " << m.key;
    EXPECT_EQ(bar()->maximum(), 49);
    // The bar counts from 0 and records from 1, so 50 records give a maximum of 49 and record 2
    // stands at 1.
    EXPECT_EQ(bar()->value(), m.recNo - 1) << "key " << m.key;
  }
  key(VK_END);  // columns: to the last, and back
  // The selected index counts fields without the indicator column, so the last of 5 is 4.
  EXPECT_EQ(grid->SelectedIndex(), 4);
  key(VK_HOME);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  key(VK_TAB);
  EXPECT_EQ(grid->SelectedIndex(), 1);
}

TEST_F(Grid, TheScrollBarAndTheMouseMoveTheDataset) {
  open(50);
  bar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  // One page is as many records as there are data rows.
  EXPECT_EQ(recNo(), 1 + grid->DataRowCount());
  bar()->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(recNo(), 50);
  bar()->setSliderPosition(24);  // dragging the thumb
  EXPECT_EQ(recNo(), 25);
  EXPECT_EQ(bar()->value(), 24);
  // A click on the third data row makes its record current.
  int top = recNo() - people.ActiveRecord();
  TRect cell = grid->CellRect(2, grid->FixedRows() + 2);
  // The offset of 3 pixels keeps the click clear of the cell's edge and grid line.
  ui::Click(*grid, cell.left + 3, cell.top + 3);
  EXPECT_EQ(recNo(), top + 2);
  // Grid column 2 is field 1, because the indicator takes column 0.
  EXPECT_EQ(grid->SelectedIndex(), 1);
}

TEST_F(Grid, TypingEditsAndLeavingTheRowPosts) {
  open(10);
  // The log starts after opening, so it holds only the events of the keys below.
  EventLog log(people);
  key(VK_RIGHT);  // the Name column
  ui::TypeText(form, "Ann");
  // The first typed character puts the dataset into edit state, with no separate command.
  EXPECT_EQ(people.State(), TDataSetState::dsEdit);
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->EditorText(), "Ann");
  EXPECT_EQ(grid->IndicatorAt(0), TGridIndicator::giEdit);
  key(VK_DOWN);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(recNo(), 2);
  // The post is complete before the scroll begins, so the edit lands in the record being left.
  EXPECT_EQ(log.entries, (Log{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
  EXPECT_EQ(name(1), "Ann");
}

TEST_F(Grid, EnterPostsAndEscapeCancels) {
  open(10);
  key(VK_RIGHT);
  EventLog log(people);
  ui::TypeText(form, "Bo");
  key(VK_RETURN);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(people.FieldByName("Name").AsString(), "Bo");
  EXPECT_EQ(log.entries, (Log{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
  // Cleared so that the second edit is compared on its own.
  log.entries.clear();
  ui::TypeText(form, "Cy");
  // One Escape both closes the editor and cancels the dataset's edit, and the field returns to the
  // posted "Bo".
  key(VK_ESCAPE);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(people.FieldByName("Name").AsString(), "Bo");
  EXPECT_EQ(log.entries, (Log{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
  // Enter without an edit opens the editor on the field's text; Escape closes it.
  key(VK_RETURN);
  EXPECT_TRUE(grid->EditorMode());
  EXPECT_EQ(grid->EditorText(), "Bo");
  key(VK_ESCAPE);
  EXPECT_FALSE(grid->EditorMode());
}

TEST_F(Grid, MovingBetweenColumnsWritesTheEditorIntoItsField) {
  open(10);
  key(VK_RIGHT);
  ui::TypeText(form, "Di");
  key(VK_TAB);
  // Tab stores the text in the field but does not post, so the record stays in edit state and both
  // columns go out in one post.
  EXPECT_EQ(people.State(), TDataSetState::dsEdit);
  EXPECT_EQ(people.FieldByName("Name").AsString(), "Di");
  ui::TypeText(form, "Kyiv");
  key(VK_UP);  // first row: nowhere to go, still posts
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(people.FieldByName("City").AsString(), "Kyiv");
}

TEST_F(Grid, InsertAddsARecordAndAnUntouchedOneIsDropped) {
  open(10);
  key(VK_DOWN);
  key(VK_DOWN);
  EventLog log(people);
  key(VK_INSERT);
  EXPECT_EQ(people.State(), TDataSetState::dsInsert);
  EXPECT_EQ(grid->IndicatorAt(people.ActiveRecord()), TGridIndicator::giInsert);
  // The ID column is still selected, so the digits become the new record's ID.
  ui::TypeText(form, "77");
  key(VK_RETURN);
  EXPECT_EQ(people.StoredRecordCount(), 11);
  EXPECT_EQ(people.FieldByName("ID").AsInteger(), 77);
  // Inserting scrolls to the new record, and posting it causes no further scroll.
  EXPECT_EQ(log.entries, (Log{"BeforeInsert", "BeforeScroll", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}));
  // Down on the last record appends; Up off the untouched new record drops it.
  key(VK_END, kCtrl);
  log.entries.clear();
  key(VK_DOWN);
  EXPECT_EQ(people.State(), TDataSetState::dsInsert);
  key(VK_DOWN);  // no second append
  EXPECT_EQ(people.State(), TDataSetState::dsInsert);
  key(VK_UP);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(people.StoredRecordCount(), 11);
  // With the new record dropped, the last stored one is current again.
  EXPECT_EQ(recNo(), 11);
  // Cancelling an insert removes the current row, so the scroll events are nested inside the
  // cancel events.
  EXPECT_EQ(log.entries, (Log{"BeforeInsert", "BeforeScroll", "AfterInsert", "AfterScroll", "BeforeCancel",
                              "BeforeScroll", "AfterCancel", "AfterScroll"}));
}

TEST_F(Grid, AnUntouchedNewRecordIsDroppedWhenTheGridLosesTheFocus) {
  open(10);
  key(VK_INSERT);
  // Losing the focus is what cancels the new record; nothing was typed, so no record is stored.
  other->SetFocus();
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(people.StoredRecordCount(), 10);
  grid->SetFocus();
  // Without dgCancelOnExit the same steps leave the dataset in insert state.
  grid->SetOptions(TDBGrid::kDefaultOptions - TDBGridOptions{TDBGridOption::dgCancelOnExit});
  key(VK_INSERT);
  other->SetFocus();
  EXPECT_EQ(people.State(), TDataSetState::dsInsert);
}

TEST_F(Grid, CtrlDeleteAsksFirst) {
  open(10);
  key(VK_DOWN);
  ui::TUiScript script;
  // The answers are used in order: the first question is cancelled and the second accepted. They
  // are queued before the keys because the question appears while the key is being handled.
  script.MessageBox(os::IDCANCEL).MessageBox(os::IDOK);
  key(VK_DELETE, kCtrl);
  EXPECT_EQ(people.StoredRecordCount(), 10);
  // Attached after the refused delete, so it shows only the events of the accepted one.
  EventLog log(people);
  key(VK_DELETE, kCtrl);
  EXPECT_EQ(people.StoredRecordCount(), 9);
  // Record 2 is gone and the one after it has become current.
  EXPECT_EQ(people.FieldByName("ID").AsInteger(), 3);
  EXPECT_EQ(log.entries, (Log{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
  ASSERT_EQ(script.Log().size(), 2u);
  EXPECT_EQ(script.Log()[0].text, "Delete record?");
  EXPECT_EQ(script.Log()[0].items, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_TRUE(script.Finished()) << script.Report();
  grid->SetOptions(TDBGrid::kDefaultOptions - TDBGridOptions{TDBGridOption::dgConfirmDelete});
  key(VK_DELETE, kCtrl);  // no question now
  EXPECT_EQ(people.StoredRecordCount(), 8);
}

TEST_F(Grid, ReadOnlyGridsAndDatasetsDoNotEdit) {
  open(10);
  grid->SetReadOnly(true);
  ui::TypeText(form, "x");
  key(VK_INSERT);
  key(VK_DELETE, kCtrl);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  EXPECT_EQ(people.StoredRecordCount(), 10);
  grid->SetReadOnly(false);
  // Either side is enough to block editing: first the grid alone was read-only, now the dataset
  // alone.
  people.SetReadOnly(true);
  ui::TypeText(form, "x");
  EXPECT_FALSE(grid->EditorMode());
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
}

TEST_F(Grid, ATextTheFieldCannotTakeIsReportedAndTheEditStays) {
  open(10);
  // Has to exist before the failing key, since it collects the exceptions that reach the
  // application's handler.
  ApplicationExceptionCapture capture;
  ui::TypeText(form, "abc");  // into the integer ID
  // Leaving the row tries to store "abc" in an integer field. The error stops the move, so the
  // record, the edit state and the open editor all stay as they were.
  key(VK_DOWN);
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_NE(capture.Entries()[0].message.find("abc"), std::string::npos) << capture.Entries()[0].message;
  EXPECT_EQ(people.State(), TDataSetState::dsEdit);
  EXPECT_EQ(recNo(), 1);
  EXPECT_TRUE(grid->EditorMode());
  key(VK_ESCAPE);
  EXPECT_EQ(people.State(), TDataSetState::dsBrowse);
  // Escape drops the text, and the ID still has its stored value.
  EXPECT_EQ(people.FieldByName("ID").AsInteger(), 1);
}

TEST_F(Grid, AMillionRecordsAreNeverWalked) {
  people.FieldDefs().Add("ID", TFieldType::ftInteger);
  people.FieldDefs().Add("Name", TFieldType::ftString, 20);
  for (int id = 1; id <= 1000000; ++id) people.AddRecord({id, "N"});
  people.Open();
  form.ShowForm();
  grid->SetFocus();
  // Runs one action with the counter set to 0 and returns the fetches it caused.
  auto fetchesFor = [&](auto&& action) {
    people.fetches = 0;
    action();
    return people.fetches;
  };
  int rows = grid->DataRowCount();
  // The limit depends on the visible rows and not on the number of records: with 7 rows at most 21
  // fetches may take the grid across a million records.
  EXPECT_LE(fetchesFor([&] { key(VK_END, kCtrl); }), 3 * rows);
  EXPECT_EQ(recNo(), 1000000);
  EXPECT_EQ(bar()->maximum(), 999999);
  // Position 499999 counts from 0, so it stands for record 500000.
  EXPECT_LE(fetchesFor([&] { bar()->setSliderPosition(499999); }), 3 * rows);
  EXPECT_EQ(recNo(), 500000);
  // The cell is read as well, to show that the jump loaded the right record into the current row
  // and did not merely change the number.
  EXPECT_EQ(grid->CellText(1, grid->Row()), "500000");
  EXPECT_LE(fetchesFor([&] { key(VK_NEXT); }), 3 * rows);
  EXPECT_EQ(recNo(), 500000 + rows);
  EXPECT_LE(fetchesFor([&] { key(VK_HOME, kCtrl); }), 3 * rows);
  EXPECT_EQ(recNo(), 1);
}

}  // namespace
