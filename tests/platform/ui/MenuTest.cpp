// A borderless form shown modally at a screen position: panels aligned in it, colours that follow
// the mouse, clicks, Escape through OnKeyPress, OnShow, and the clipboard's bitmap formats.

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "UiTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

using namespace uitest;

namespace {

// Gives each test its own form and its own script, so colours, SelectedAction and the call log
// start fresh. The clipboard is the one thing the tests share, which is why SetUp empties it.
class Menu : public ::testing::Test {
protected:
  // Registration has to come before CreateForm, which builds the panels from the registered form
  // text. A bitmap left on the clipboard would make Panel4 usable and break the tests that expect
  // it grey.
  void SetUp() override {
    RegisterAll();
    Clipboard().Clear();
    menu.reset(CreateForm<TMenuForm>(nullptr));
  }
  // Shows the menu at a screen position and runs `action` in it.
  TModalResult run(std::function<void(TMenuForm&)> action, int x = 300, int y = 200) {
    menu->SetLeft(x);
    menu->SetTop(y);
    // The handler is set up before ShowModal because that call returns only once the form has a
    // modal result. The action must therefore lead to one, by a click, a key or SetModalResult.
    // "MenuForm" is the object name in the form text, not the class name TMenuForm.
    script.Form("MenuForm", [this, action](TCustomForm&) { action(*menu); });
    return menu->ShowModal();
  }
  QRgb pixel(TControl& control, int x, int y) { return control.Widget()->grab().toImage().pixel(x, y); }
  static QRgb rgb(TColor color) { return ui::ToQColor(color).rgb(); }

  std::unique_ptr<TMenuForm> menu;
  ui::TUiScript script;
};

TEST_F(Menu, ItemsStackFromTheTopInOrderOfTheirPlaceInsideTheClientPanel) {
  EXPECT_EQ(menu->BorderStyle(), TFormBorderStyle::bsNone);
  // The edges follow from the stored sizes: 1 + 153 = 154 across, and 1, 23, 45, 67, 89 down in
  // steps of 22, with one pixel left at the bottom of the 90.
  EXPECT_EQ(menu->Panel1->BoundsRect(), (TRect{0, 0, 155, 90}));
  // Panel5 is created first but stored lowest, so it stays last.
  EXPECT_EQ(menu->Panel2->BoundsRect(), (TRect{1, 1, 154, 23}));
  EXPECT_EQ(menu->Panel3->BoundsRect(), (TRect{1, 23, 154, 45}));
  EXPECT_EQ(menu->Panel4->BoundsRect(), (TRect{1, 45, 154, 67}));
  EXPECT_EQ(menu->Panel5->BoundsRect(), (TRect{1, 67, 154, 89}));
  menu->SetClientHeight(112);  // the client panel follows, the items keep their height
  EXPECT_EQ(menu->Panel1->Height(), 112);
  EXPECT_EQ(menu->Panel5->Height(), 22);
}

TEST_F(Menu, OpensAtTheScreenPositionEvenPartlyOffTheScreen) {
  // From the second point the form reaches to 935, 880, and it must stay there rather than be
  // shifted to fit.
  for (QPoint at : {QPoint(300, 200), QPoint(780, 790)}) {
    run([&](TMenuForm& shown) {
      EXPECT_EQ(shown.Widget()->geometry(), QRect(at, QSize(155, 90)));
      TPoint corner = shown.Panel1->ClientToScreen({0, 0});
      EXPECT_EQ(corner, (TPoint{at.x(), at.y()}));
      shown.SetModalResult(mrCancel);
    }, at.x(), at.y());
  }
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Menu, TheItemUnderTheMouseLightsUp) {
  // Set before the form is shown, since FormShow already colours Panel3 from it. With the default
  // of -1 its text would be clGray instead of clWindowText.
  menu->SelectedAction = -2;  // copy possible
  run([&](TMenuForm& shown) {
    ui::MoveMouse(*shown.Panel2, 20, 10);
    EXPECT_EQ(shown.Panel2->Color(), clActiveCaption);
    EXPECT_EQ(shown.Panel2->Font().Color(), clCaptionText);
    EXPECT_EQ(shown.Panel3->Color(), clBtnFace);
    EXPECT_EQ(shown.Panel3->Font().Color(), clWindowText);
    // The point 2, 2 lies in the corner, clear of the caption, which starts with spaces, and the
    // items have no outer bevel, so it shows the plain background.
    EXPECT_EQ(pixel(*shown.Panel2, 2, 2), rgb(clActiveCaption));
    EXPECT_EQ(pixel(*shown.Panel3, 2, 2), rgb(clBtnFace));
    ui::MoveMouse(*shown.Panel3, 20, 10);
    EXPECT_EQ(shown.Panel2->Color(), clBtnFace);
    EXPECT_EQ(shown.Panel3->Color(), clActiveCaption);
    EXPECT_EQ(shown.Panel3->Font().Color(), clCaptionText);
    EXPECT_EQ(pixel(*shown.Panel3, 2, 2), rgb(clActiveCaption));
    // With nothing on the clipboard the paste item stays grey, highlighted or not.
    ui::MoveMouse(*shown.Panel4, 20, 10);
    EXPECT_EQ(shown.Panel4->Color(), clActiveCaption);
    EXPECT_EQ(shown.Panel4->Font().Color(), clGray);
    // The client panel itself has no handler: the last item keeps its highlight.
    ui::MoveMouse(*shown.Panel1, 0, 0);
    EXPECT_EQ(shown.Panel4->Color(), clActiveCaption);
    shown.SetModalResult(mrCancel);
  });
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Menu, ClickChoosesAndDisabledItemsKeepTheMenuOpen) {
  EXPECT_EQ(run([](TMenuForm& shown) { ui::Click(*shown.Panel2); }), mrOk);
  EXPECT_EQ(menu->SelectedAction, 0);
  // The first run left 0 here, and Panel3Click refuses only -1, so without this reset the click on
  // Panel3 would close the menu with mrOk.
  menu->SelectedAction = -1;
  EXPECT_EQ(run([](TMenuForm& shown) {
              EXPECT_EQ(shown.Panel3->Font().Color(), clGray);  // set by OnShow
              ui::Click(*shown.Panel3);
              ui::Click(*shown.Panel4);
              // Both clicks were refused, Panel3 by SelectedAction and Panel4 by the empty
              // clipboard, so the menu waits for Panel5 to end it.
              EXPECT_EQ(shown.ModalResult(), mrNone);
              ui::Click(*shown.Panel5);
            }),
            mrCancel);
  EXPECT_EQ(menu->SelectedAction, -1);
  // Refused clicks are logged too, as the handlers record themselves before they check.
  // Panel5Click keeps no record, so the click that closed the second run is absent.
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"FormShow", "Panel2Click", "FormShow", "Panel3Click", "Panel4Click"}));
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Menu, EscapeReachesOnKeyPressAndCancels) {
  EXPECT_EQ(run([](TMenuForm& shown) {
              // The key is named by its capital letter but arrives without Shift as the character
              // 'x', hence 120 in the log below.
              ui::PressKey(shown, 'X');
              EXPECT_EQ(shown.ModalResult(), mrNone);
              ui::PressKey(shown, VK_ESCAPE);
            }),
            mrCancel);
  EXPECT_EQ(menu->calls, (std::vector<std::string>{"FormShow", "FormKeyPress 120", "FormKeyPress 27"}));
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(Menu, PasteIsOfferedOnceABitmapIsOnTheClipboard) {
  TBitmap picture;
  picture.SetSize(8, 6);
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  // Must happen before the run, as FormShow looks at the clipboard when the menu opens. One
  // assignment offers the picture in both bitmap formats.
  Clipboard().Assign(picture);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().HasFormat(CF_DIB));
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_FALSE(Clipboard().HasFormat(999));
  EXPECT_EQ(run([](TMenuForm& shown) {
              EXPECT_EQ(shown.Panel4->Font().Color(), clWindowText);
              ui::Click(*shown.Panel4);
            }),
            mrOk);
  EXPECT_EQ(menu->SelectedAction, 2);
  // Text replaces the bitmap instead of joining it, so the bitmap format must be gone afterwards.
  Clipboard().SetAsText("text");
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_EQ(Clipboard().AsText(), "text");
  Clipboard().Clear();
  EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
  EXPECT_TRUE(Clipboard().GetAsHandle(CF_BITMAP).Null());
  EXPECT_TRUE(script.Finished()) << script.Report();
}

}  // namespace
