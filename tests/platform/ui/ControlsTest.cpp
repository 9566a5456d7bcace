// Controls as stored descriptions set them: the query-parameter and ODBC dialogs (string grid,
// radio group, drop-down lists), panels and bevels as they paint, check boxes, images, colours,
// fonts and accelerators; and descriptions written back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QWidget>

#include "UiTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/FormWriter.h"
#include "platform/ui/ComboBoxes.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Images.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

using namespace uitest;

namespace {

// Builds controls from description text or by hand, drives them with simulated keys and clicks,
// and compares properties, painted pixels and fired events with expected values. load registers
// the classes and turns text into a component tree, and find picks a named control out of it with
// its type checked. The dialog tests queue a script before ShowModal, since the call returns only
// when the form closes and the script has to act in between. The painting tests grab a widget into
// an image and read single pixels.
constexpr const char* kQueryDefDialog = R"(object QueryDefDialog: TForm
  Left = 250
  Top = 180
  BorderStyle = bsDialog
  Caption = 'Enter QueryDef Parameters'
  ClientHeight = 233
  ClientWidth = 408
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object StringGrid1: TStringGrid
    Left = 8
    Top = 8
    Width = 392
    Height = 185
    ColCount = 5
    DefaultRowHeight = 20
    RowCount = 8
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goEditing, goTabs]
    TabOrder = 0
    ColWidths = (
      24
      110
      80
      80
      80)
  end
  object Button1: TButton
    Left = 244
    Top = 200
    Width = 75
    Height = 25
    Caption = 'Ok'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object Button2: TButton
    Left = 325
    Top = 200
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
)";

// ItemIndex stands before Items.Strings in RadioGroup1 and ComboBox1, so the loaded index has to
// survive until its items are there. ComboBox2 has neither items nor an index and shows the empty
// state.
constexpr const char* kOdbcDialog = R"(object ODBCDialog: TForm
  BorderStyle = bsDialog
  Caption = 'Select ODBC Database:'
  ClientHeight = 161
  ClientWidth = 346
  Position = poScreenCenter
  object RadioGroup1: TRadioGroup
    Left = 8
    Top = 4
    Width = 129
    Height = 113
    Caption = ' &Choose DSN:   '
    ItemIndex = 0
    Items.Strings = (
      '&System DSN:'
      '&User DSN ...:')
    TabOrder = 0
  end
  object ComboBox1: TComboBox
    Left = 144
    Top = 28
    Width = 193
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    ItemIndex = 1
    TabOrder = 1
    Items.Strings = (
      'MS Access Database'
      'Excel Files'
      'dBASE Files')
  end
  object ComboBox2: TComboBox
    Left = 144
    Top = 76
    Width = 193
    Height = 21
    Style = csDropDownList
    ItemHeight = 13
    TabOrder = 2
  end
  object CheckBox1: TCheckBox
    Left = 8
    Top = 128
    Width = 97
    Height = 17
    Caption = '&Read only'
    Checked = True
    State = cbChecked
    TabOrder = 3
  end
  object Button1: TButton
    Left = 184
    Top = 128
    Width = 75
    Height = 25
    Caption = 'Ok'
    ModalResult = 1
    TabOrder = 4
  end
  object Button2: TButton
    Left = 264
    Top = 128
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 5
  end
end
)";

// The lookup gives null both for an unknown name and for a component of another type, because
// dynamic_cast passes null through. The returned reference points into the tree under root, so
// root must outlive it.
template <typename T>
T& find(TComponent& root, const char* name) {
  auto* component = dynamic_cast<T*>(root.FindComponent(name));
  EXPECT_NE(component, nullptr) << name;
  return *component;
}

// Registration comes first because the text names its classes, such as TStringGrid, and the reader
// has to find them by name. The caller owns the whole tree through the returned pointer.
std::unique_ptr<TComponent> load(const char* text) {
  RegisterAll();
  return CreateComponentFromText(text);
}

// A cast to a reference throws std::bad_cast when the root is not a form, so callers need no null
// check.
TCustomForm& asForm(std::unique_ptr<TComponent>& root) { return dynamic_cast<TCustomForm&>(*root); }

TEST(StringGrid, LoadsFromItsDescriptionAndEditsCells) {
  auto root = load(kQueryDefDialog);
  auto& grid = find<TStringGrid>(*root, "StringGrid1");
  EXPECT_EQ(grid.ColCount(), 5);
  EXPECT_EQ(grid.RowCount(), 8);
  EXPECT_EQ(grid.FixedRows(), 1);
  EXPECT_EQ(grid.FixedCols(), 1);
  EXPECT_EQ(grid.ColWidths(1), 110);
  EXPECT_EQ(grid.DefaultRowHeight(), 20);
  // Column 0 is 24 wide plus a grid line of 1, so column 1 starts at 25 and ends at 25 + 110 =
  // 135. Row 0 is 20 high plus 1, so row 1 runs from 21 to 41.
  EXPECT_EQ(grid.CellRect(1, 1), (TRect{25, 21, 135, 41}));
  // The point 30,25 lies inside the rectangle 25..135 by 21..41 checked above, so the two
  // functions must agree.
  EXPECT_EQ(grid.MouseCoord(30, 25), (TGridCoord{1, 1}));
  EXPECT_EQ(grid.MouseCoord(5, 5), (TGridCoord{0, 0}));
  grid.SetCells(1, 0, "Parameter");
  ui::TUiScript script;
  script.Form("QueryDefDialog", [&](TCustomForm& form) {
    // The grid has TabOrder 0, so it has the focus when the form opens and the keys below reach
    // it.
    EXPECT_TRUE(grid.Focused());
    // The first character opens the editor in cell 1,1, the first cell outside the fixed row and
    // column.
    ui::TypeText(form, "42");
    EXPECT_TRUE(grid.EditorMode());
    ui::PressKey(form, VK_TAB);  // keeps the text, next column
    EXPECT_EQ(grid.Col(), 2);
    ui::TypeText(form, "x");
    ui::PressKey(form, VK_ESCAPE);  // drops it
    // Escape left the current cell at 2,1, so Down leads to 2,2, where F2 opens the editor without
    // typing a character.
    ui::PressKey(form, VK_DOWN);
    ui::PressKey(form, VK_F2);
    ui::TypeText(form, "NULL");
    ui::PressKey(form, VK_RETURN);  // closes the editor (the grid wants Enter) ...
    ui::PressKey(form, VK_ESCAPE);  // ... so Escape is the form's: Cancel
  });
  // The last Escape presses Button2, whose Cancel is True and whose ModalResult 2 becomes the
  // result of ShowModal.
  EXPECT_EQ(asForm(root).ShowModal(), mrCancel);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(grid.Cells(1, 1), "42");
  // The "x" typed here was dropped by Escape before it reached the cell.
  EXPECT_EQ(grid.Cells(2, 1), "");
  EXPECT_EQ(grid.Cells(2, 2), "NULL");
  EXPECT_EQ(grid.Cells(1, 0), "Parameter");
  // With 5 columns the valid indexes are 0 to 4.
  EXPECT_THROW(grid.Cells(5, 0), EListError);
  // Fixed rows must stay fewer than the 8 rows of the grid, so that a cell is left to be current.
  EXPECT_THROW(grid.SetFixedRows(8), EInvalidOperation);
}

TEST(StringGrid, ScrollsToKeepTheCurrentCellInView) {
  auto root = load(kQueryDefDialog);
  auto& grid = find<TStringGrid>(*root, "StringGrid1");
  grid.SetRowCount(100);
  EXPECT_EQ(grid.TopRow(), 1);
  grid.SetRow(60);
  // The grid scrolls only as far as needed, so row 60 becomes the last visible one. With 8 visible
  // rows the top would be 60 - 8 + 1 = 53, showing 53 to 60.
  EXPECT_EQ(grid.TopRow(), 60 - grid.VisibleRowCount() + 1);
  grid.SetRow(3);
  // Going up, the target lies above the view and becomes the top row itself.
  EXPECT_EQ(grid.TopRow(), 3);
  // Row 2 is above the top row 3 and is not a fixed row, so its rectangle is empty.
  EXPECT_TRUE(grid.CellRect(1, 2).Width() == 0) << "scrolled out of view";
}

TEST(OdbcDialog, RadioGroupComboBoxesAndCheckBoxFromTheDescription) {
  auto root = load(kOdbcDialog);
  auto& group = find<TRadioGroup>(*root, "RadioGroup1");
  auto& list = find<TComboBox>(*root, "ComboBox1");
  auto& empty = find<TComboBox>(*root, "ComboBox2");
  auto& check = find<TCheckBox>(*root, "CheckBox1");
  // The caption keeps its ampersand and outer blanks; they are part of the stored text.
  EXPECT_EQ(group.Caption(), " &Choose DSN:   ");
  EXPECT_EQ(group.Items().Count(), 2);
  EXPECT_EQ(group.ItemIndex(), 0);
  EXPECT_EQ(list.Style(), TComboBoxStyle::csDropDownList);
  EXPECT_EQ(list.Items().Count(), 3);
  EXPECT_EQ(list.ItemIndex(), 1);
  EXPECT_EQ(list.Text(), "Excel Files");
  EXPECT_EQ(empty.ItemIndex(), -1);
  EXPECT_TRUE(check.Checked());
  // Three items allow indexes up to 2 and the group's two items up to 1, so each call is one past
  // the end.
  EXPECT_THROW(list.SetItemIndex(3), EListError);
  EXPECT_THROW(group.SetItemIndex(2), EListError);

  std::vector<std::string> clicks;
  // The handlers are set after loading and after the refused indexes, so the list holds only what
  // the script causes. Each entry records the state as the handler sees it, which shows that the
  // change comes before the event.
  group.OnClick = [&](TObject*) { clicks.push_back("group " + std::to_string(group.ItemIndex())); };
  check.OnClick = [&](TObject*) { clicks.push_back(std::string("check ") + (check.Checked() ? "1" : "0")); };
  ui::TUiScript script;
  script.Form("ODBCDialog", [&](TCustomForm& form) {
    ui::PressKey(form, 'U', {TShiftStateItem::ssAlt});  // the second item's accelerator
    ui::PressKey(form, 'R', {TShiftStateItem::ssAlt});  // the check box's: focus and toggle
    EXPECT_TRUE(check.Focused());
    // The box starts checked, so the accelerator gives "check 0" and this click gives "check 1".
    ui::Click(check);
    ui::Click(find<TButton>(form, "Button1"));  // ModalResult 1, no handler needed
  });
  EXPECT_EQ(asForm(root).ShowModal(), mrOk);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(clicks, (std::vector<std::string>{"group 1", "check 0", "check 1"}));
  list.Items().Add("Text Files");
  // Index 3 was refused before; the added item makes it valid.
  list.SetItemIndex(3);
  EXPECT_EQ(list.Text(), "Text Files");
}

// Pixels of a panel: a light top-left and a dark bottom-right edge for a raised bevel, the other
// way round for a lowered one, with the inner bevel inside the outer one.
struct BevelCase {
  TBevelCut outer;
  TBevelCut inner;
  // Read at pixel 0,0.
  TColor outerTopLeft;
  // Read at pixel 1,1, which shows the plain face colour when there is no inner bevel.
  TColor innerTopLeft;
  // Read at pixel 59,39, the last one of a 60 by 40 panel.
  TColor outerBottomRight;
  int inset;  // where aligned controls start
};

TEST(Panel, BevelsPaintAndNarrowTheAlignedArea) {
  RegisterAll();
  // Each bevel that is not bvNone adds one pixel to the inset. Raised with lowered gives 2, so an
  // aligned child fills 2,2 to 58,38; with no bevels it fills the whole panel.
  const BevelCase cases[] = {
      {TBevelCut::bvRaised, TBevelCut::bvNone, clBtnHighlight, clBtnFace, clBtnShadow, 1},
      {TBevelCut::bvRaised, TBevelCut::bvLowered, clBtnHighlight, clBtnShadow, clBtnShadow, 2},
      {TBevelCut::bvLowered, TBevelCut::bvNone, clBtnShadow, clBtnFace, clBtnHighlight, 1},
      {TBevelCut::bvNone, TBevelCut::bvNone, clBtnFace, clBtnFace, clBtnFace, 0},
  };
  for (const BevelCase& c : cases) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBounds(0, 0, 60, 40);
    panel->SetBevelOuter(c.outer);
    panel->SetBevelInner(c.inner);
    // The picture is taken before the child panel exists, because an aligned child with an inset
    // of 0 or 1 would cover the pixel at 1,1.
    QImage image = panel->Widget()->grab().toImage();
    auto* inside = new TPanel(&form);
    inside->SetParent(panel);
    inside->SetAlign(TAlign::alClient);
    auto rgb = [](TColor color) { return ui::ToQColor(color).rgb(); };
    EXPECT_EQ(image.pixel(0, 0), rgb(c.outerTopLeft));
    EXPECT_EQ(image.pixel(1, 1), rgb(c.innerTopLeft));
    EXPECT_EQ(image.pixel(59, 39), rgb(c.outerBottomRight));
    EXPECT_EQ(inside->BoundsRect(), (TRect{c.inset, c.inset, 60 - c.inset, 40 - c.inset}));
  }
}

TEST(Bevel, TopLineIsADarkLineOverALightOne) {
  RegisterAll();
  TForm form(nullptr);
  auto* bevel = new TBevel(&form);
  bevel->SetParent(&form);
  bevel->SetBounds(2, 34, 357, 9);
  bevel->SetShape(TBevelShape::bsTopLine);
  // The top line uses only the first two pixel rows of the 9, and x = 100 is well away from both
  // ends.
  QImage image = bevel->Widget()->grab().toImage();
  EXPECT_EQ(image.pixel(100, 0), ui::ToQColor(clBtnShadow).rgb());
  EXPECT_EQ(image.pixel(100, 1), ui::ToQColor(clBtnHighlight).rgb());
  bevel->SetStyle(TBevelStyle::bsRaised);
  // The grabbed image is a snapshot, so the new style shows only in a new one.
  image = bevel->Widget()->grab().toImage();
  EXPECT_EQ(image.pixel(100, 0), ui::ToQColor(clBtnHighlight).rgb());
}

TEST(CheckBox, ClicksFireForEveryChangeButNotWhileLoading) {
  auto root = load(kOdbcDialog);
  auto& check = find<TCheckBox>(*root, "CheckBox1");
  int clicks = 0;
  check.OnClick = [&](TObject*) { ++clicks; };
  // The description loads the box as checked, so this is the first change. The repeat below
  // changes nothing and must not fire, and the grayed state is the second change, which makes 2
  // clicks.
  check.SetChecked(false);
  check.SetChecked(false);
  check.SetState(TCheckBoxState::cbGrayed);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(check.State(), TCheckBoxState::cbGrayed);
  // Grayed is a third state and does not count as checked.
  EXPECT_FALSE(check.Checked());
}

TEST(Image, DrawsItsImageCentred) {
  RegisterAll();
  TForm form(nullptr);
  auto* image = new TImage(&form);
  image->SetParent(&form);
  image->SetBounds(0, 0, 177, 177);
  TBitmap& bitmap = image->Picture().Bitmap();
  bitmap.SetSize(40, 20);
  bitmap.Canvas().Brush().Color = QColor(200, 20, 20);
  bitmap.Canvas().FillRect(QRect(0, 0, 40, 20));
  // Without centring or stretching the image keeps its own size at the top left.
  EXPECT_EQ(image->DestRect(), (TRect{0, 0, 40, 20}));
  image->SetCenter(true);
  // The free space is 177 - 40 = 137 across and 177 - 20 = 157 down. Half of each, rounded down,
  // gives the corner 68,78, and adding the size gives 108,98.
  EXPECT_EQ(image->DestRect(), (TRect{68, 78, 108, 98}));
  QImage shown = image->Widget()->grab().toImage();
  // 88,88 lies inside the centred rectangle and 10,10 outside it.
  EXPECT_EQ(shown.pixel(88, 88), qRgb(200, 20, 20));
  EXPECT_NE(shown.pixel(10, 10), qRgb(200, 20, 20));
  image->SetStretch(true);
  image->SetProportional(true);
  // The width limits the scale to 177 / 40 = 4.425, so the height is 88.5, cut to 88. Centring
  // still applies: (177 - 88) / 2 rounds down to 44, and 44 + 88 = 132.
  EXPECT_EQ(image->DestRect(), (TRect{0, 44, 177, 132}));
}

// A control that takes two mouse messages before the base class, as a picture control does.
class TPictureLike : public TImage {
public:
  using TImage::TImage;
  // While this is false the messages end here and the base class never sees them, so its events do
  // not fire.
  bool passOn = false;
  // Filled before passOn is looked at, so it shows every double click and right release that
  // arrives, passed on or not.
  std::vector<std::string> seen;

protected:
  void LeftButtonDoubleClick(TMouseMessage& message) override {
    seen.push_back("double " + std::to_string(message.x) + "," + std::to_string(message.y));
    if (passOn) TImage::LeftButtonDoubleClick(message);
  }
  void RightButtonUp(TMouseMessage& message) override {
    // The message carries client coordinates; converting them shows that the control's place on
    // the screen can be worked out inside the handler.
    TPoint screen = ClientToScreen({message.x, message.y});
    seen.push_back("right " + std::to_string(screen.x) + "," + std::to_string(screen.y));
    if (passOn) TImage::RightButtonUp(message);
  }
};

TEST(Mouse, ControlsTakeDoubleClicksAndRightReleasesBeforeTheBaseClass) {
  RegisterAll();
  TForm form(nullptr);
  form.SetBounds(100, 50, 300, 200);
  auto* picture = new TPictureLike(&form);
  picture->SetParent(&form);
  picture->SetBounds(20, 30, 100, 100);
  std::vector<std::string> events;
  picture->OnDblClick = [&](TObject*) { events.push_back("OnDblClick"); };
  picture->OnMouseUp = [&](TObject*, TMouseButton button, TShiftState, int x, int y) {
    events.push_back("OnMouseUp " + std::to_string(int(button)) + " " + std::to_string(x) + "," + std::to_string(y));
  };
  form.ShowForm();
  // Pending window events are handled first, so that the origin read below is that of the shown
  // window.
  QApplication::processEvents();
  TPoint origin = picture->ClientToScreen({0, 0});
  EXPECT_EQ(picture->ScreenToClient(origin), (TPoint{0, 0}));
  ui::DoubleClick(*picture, 5, 6);
  ui::RightClick(*picture, 7, 8);
  EXPECT_EQ(picture->seen, (std::vector<std::string>{
                               "double 5,6", "right " + std::to_string(origin.x + 7) + "," + std::to_string(origin.y + 8)}));
  // Both entries are left releases of the double click, button 0. OnDblClick and the right release
  // are absent because the control kept those messages.
  EXPECT_EQ(events, (std::vector<std::string>{"OnMouseUp 0 5,6", "OnMouseUp 0 5,6"}));
  events.clear();
  picture->passOn = true;
  ui::DoubleClick(*picture, 5, 6);
  ui::RightClick(*picture, 7, 8);
  // Passed on, the double click comes between the two left releases, and the right release arrives
  // last as button 1.
  EXPECT_EQ(events, (std::vector<std::string>{"OnMouseUp 0 5,6", "OnDblClick", "OnMouseUp 0 5,6", "OnMouseUp 1 7,8"}));
}

TEST(Hints, ShowAsToolTipsWhenShowHintIsOn) {
  auto root = load(kOdbcDialog);
  auto& check = find<TCheckBox>(*root, "CheckBox1");
  check.SetHint("Opens the database read-only");
  // A hint alone shows nothing while ShowHint is off.
  EXPECT_TRUE(check.Widget()->toolTip().isEmpty());
  EXPECT_TRUE(check.ParentShowHint());
  check.SetShowHint(true);
  EXPECT_EQ(check.Widget()->toolTip().toStdString(), "Opens the database read-only");
  // Setting ShowHint directly ends the inheritance from the parent.
  EXPECT_FALSE(check.ParentShowHint());
}

TEST(Colors, NamesAndSystemColoursResolve) {
  // Red sits in the lowest byte and blue in the third, so the parts 1, 2, 3 make 0x030201.
  EXPECT_EQ(ColorToRGB(clRed), 0x0000FF);
  EXPECT_EQ(ColorToRGB(RGBColor(1, 2, 3)), 0x030201);
  // The older spelling of system colours means the same colour.
  EXPECT_EQ(ColorToRGB(static_cast<TColor>(0x8000000F)), ColorToRGB(clBtnFace));
  EXPECT_EQ(ui::ToQColor(clWindow), QApplication::palette().base().color());
  EXPECT_EQ(ui::ToQColor(clBtnFace), QApplication::palette().button().color());
  // The table works both ways, from name to value and from value to name.
  EXPECT_EQ(*ColorIdents().ValueOf("clActiveCaption"), clActiveCaption);
  EXPECT_EQ(*ColorIdents().NameOf(clCaptionText), "clCaptionText");
}

TEST(Fonts, MapToInstalledFacesOfTheSameKind) {
  RegisterAll();
  TFont font;
  QFont sans = ui::ToQFont(font);
  EXPECT_EQ(sans.pixelSize(), 11);
  // A fixed-pitch face must not end up on the proportional one, while Tahoma and unknown names
  // share the family of MS Sans Serif.
  EXPECT_NE(ui::MappedFontFamily("Courier New"), ui::MappedFontFamily("MS Sans Serif"));
  EXPECT_EQ(ui::MappedFontFamily("Tahoma"), ui::MappedFontFamily("MS Sans Serif"));
  EXPECT_EQ(ui::MappedFontFamily("No Such Font"), ui::MappedFontFamily("MS Sans Serif"));
  font.SetSize(10);
  // 10 points at 96 pixels per inch are 10 * 96 / 72 = 13.3 pixels, rounded to 13. The negative
  // sign marks a character height; a positive value is the height of the whole cell.
  EXPECT_EQ(font.Height(), -13);
  font.SetHeight(16);  // a cell height: the line is 16 pixels
  QFontMetrics metrics(ui::ToQFont(font));
  // Font metrics are whole pixels, so a difference of one is accepted.
  EXPECT_NEAR(metrics.ascent() + metrics.descent(), 16, 1);
  font.SetStyle({TFontStyle::fsBold, TFontStyle::fsUnderline});
  EXPECT_TRUE(ui::ToQFont(font).bold());
  EXPECT_TRUE(ui::ToQFont(font).underline());
}

TEST(Accelerators, TheCharacterAfterASingleAmpersand) {
  struct Case {
    const char* caption;
    char key;
    bool accel;
  };
  // Letter case does not matter. A double ampersand is a literal one and is skipped as a pair, so
  // "&&File" has no accelerator and "A && &B" has B. An ampersand at the end has no character to
  // mark.
  const Case cases[] = {{"&User Name", 'u', true}, {"&User Name", 'N', false}, {"Fi&le", 'L', true},
                        {"&&File", 'F', false},    {"A && &B", 'b', true},     {"File&", 'x', false},
                        {"", 'a', false}};
  for (const Case& c : cases) EXPECT_EQ(ui::IsAccelerator(c.key, c.caption), c.accel) << c.caption << " " << c.key;
}

TEST(Descriptions, WrittenBackTheyReadTheSame) {
  for (const char* text : {kDbLoginText, kOdbcDialog, kQueryDefDialog, kMenuFormText}) {
    auto root = load(text);
    std::string written = WriteComponentText(*root);
    auto again = CreateComponentFromText(written);
    // The first written text is compared with the second, not with the source, because the writer
    // leaves out defaults and need not repeat the source's form. Equal texts mean that nothing the
    // writer stores is lost on reading.
    EXPECT_EQ(WriteComponentText(*again), written);
  }
  auto root = load(kQueryDefDialog);
  std::string written = WriteComponentText(*root);
  EXPECT_NE(written.find("ColWidths = ("), std::string::npos) << written;
  EXPECT_NE(written.find("Caption = 'Enter QueryDef Parameters'"), std::string::npos);
  EXPECT_EQ(written.find("Visible"), std::string::npos) << "defaults are left out";
}

}  // namespace
