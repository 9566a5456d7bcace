// Forms from stored descriptions: the login dialog's controls, modal results, accelerators and
// focus controls, answered by the test script.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QScreen>

#include "UiTestSupport.h"
#include "platform/classes/FormReader.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

using namespace uitest;

namespace {

// Builds a new login form for each test, so changes to texts, focus or visibility do not carry
// over. The form is created without an owner, which leaves the unique_ptr to delete it.
class LoginForm : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterAll();
    form.reset(CreateForm<TDbLogin>(nullptr));
  }
  std::unique_ptr<TDbLogin> form;
};

// Expected place of one control, measured from its parent's top-left corner and not from the
// form's.
struct Geometry {
  const char* name;
  int left, top, width, height;
};

TEST_F(LoginForm, ControlsSitWhereTheDescriptionPutsThem) {
  EXPECT_EQ(form->Name(), "DbLogin");
  EXPECT_EQ(form->Caption(), "Database Login");
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderIcons(), TBorderIcons{TBorderIcon::biSystemMenu});
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form->ClientWidth(), 375);
  EXPECT_EQ(form->ClientHeight(), 180);
  const Geometry expected[] = {
      {"GroupBox1", 8, 1, 361, 169},    {"DatabaseName", 120, 13, 229, 17}, {"Bevel1", 2, 34, 357, 9},
      {"Username", 118, 44, 232, 21},   {"Password", 118, 73, 232, 21},     {"Bevel2", 2, 103, 357, 9},
      {"DbPassword", 118, 112, 232, 21}, {"Button1", 197, 138, 75, 25},      {"Button2", 276, 138, 75, 25},
  };
  for (const Geometry& g : expected) {
    auto* control = dynamic_cast<TControl*>(form->FindComponent(g.name));
    // Stops the test on a missing name or a component that is no control, since the next lines
    // dereference the pointer.
    ASSERT_NE(control, nullptr) << g.name;
    // TRect holds edges while the table holds sizes: DatabaseName with 120, 13, 229, 17 becomes
    // {120, 13, 349, 30}.
    EXPECT_EQ(control->BoundsRect(), (TRect{g.left, g.top, g.left + g.width, g.top + g.height})) << g.name;
    // Only the group box lies directly on the form; the other eight controls lie inside it. The
    // std::string makes this a comparison of text, not of pointers, and the cast gives both
    // branches one type.
    EXPECT_EQ(control->Parent(), g.name == std::string("GroupBox1") ? static_cast<TWinControl*>(form.get()) : form->GroupBox1)
        << g.name;
    QRect widget = control->Widget()->geometry();
    EXPECT_EQ(widget, QRect(g.left, g.top, g.width, g.height)) << g.name;
  }
  // Labels size themselves to their captions, keeping their place.
  EXPECT_EQ(form->Label2->Left(), 13);
  EXPECT_EQ(form->Label2->Top(), 48);
  // The label's exact width depends on the installed font, so the test only asks that it ends
  // before the edit field begins at 118.
  EXPECT_LT(form->Label2->Left() + form->Label2->Width(), form->Username->Left());
  EXPECT_EQ(form->Label2->FocusControl(), form->Username);
  EXPECT_EQ(form->ActiveControl(), form->Username);
  EXPECT_EQ(form->Bevel1->Shape(), TBevelShape::bsTopLine);
  EXPECT_EQ(form->Button1->Caption(), "Ok");
  EXPECT_TRUE(form->Button1->Default());
  EXPECT_TRUE(form->Button2->Cancel());
  EXPECT_EQ(form->Password->PasswordChar(), "*");
  EXPECT_EQ(form->Username->PasswordChar(), "");
  EXPECT_EQ(form->DatabaseName->Caption(), "DatabaseName");
}

TEST_F(LoginForm, FontsFollowTheFormAndMapToAnInstalledFaceOfTheSamePixelHeight) {
  EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(form->Font().Height(), -11);
  // A negative height counts the pixels of the characters themselves. At 96 pixels per inch, 11 *
  // 72 / 96 = 8.25, which gives 8 points.
  EXPECT_EQ(form->Font().Size(), 8);
  EXPECT_TRUE(form->Username->ParentFont());
  EXPECT_EQ(form->Username->Font(), form->Font());
  // QFontInfo describes the font Qt really uses, not the one asked for. The family may therefore
  // differ from "MS Sans Serif", but the height must stay at 11 pixels or the stored layout would
  // no longer fit.
  QFontInfo info(form->Username->Widget()->font());
  EXPECT_EQ(info.pixelSize(), 11);
  EXPECT_NE(info.family().toStdString(), "MS Sans Serif");
  EXPECT_TRUE(QFontDatabase::families().contains(info.family()));
}

TEST_F(LoginForm, PasswordEditsShowTheirCharacter) {
  form->Password->SetText("secret");
  // The cast is unchecked and relies on the edit control's widget being a QLineEdit.
  auto* edit = static_cast<QLineEdit*>(form->Password->Widget());
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  // displayText is what the user sees, six stars for six letters, while Text still returns what
  // was set.
  EXPECT_EQ(edit->displayText().toStdString(), "******");
  EXPECT_EQ(form->Password->Text(), "secret");
  // The property is a string but holds at most one character; two are refused.
  EXPECT_THROW(form->Password->SetPasswordChar("**"), EPropertyError);
}

TEST_F(LoginForm, TabOrderAndActiveControl) {
  std::vector<std::string> order;
  for (TWinControl* control : form->TabList()) order.push_back(control->Name());
  // The list looks inside the group box without naming it, and leaves out DatabaseName although
  // that has a tab order of its own.
  EXPECT_EQ(order, (std::vector<std::string>{"Username", "Password", "DbPassword", "Button1", "Button2"}));
  EXPECT_EQ(form->Username->TabOrder(), 0);
  EXPECT_EQ(form->DatabaseName->TabOrder(), 5);
  std::unique_ptr<TDbLogin> other(CreateForm<TDbLogin>(nullptr));
  // A control of another form is refused, even one of the same class and name.
  EXPECT_THROW(form->SetActiveControl(other->Username), EInvalidOperation);
  form->SetActiveControl(form->Password);
  EXPECT_EQ(form->ActiveControl(), form->Password);
}

TEST_F(LoginForm, TypingAcceleratorsAndEnterGiveOk) {
  ui::TUiScript script;
  // The step runs inside ShowModal while the form is open, so focus can be checked there. It has
  // to be queued before ShowModal is called.
  script.Form("DbLogin", [this](TCustomForm& shown) {
    EXPECT_TRUE(form->Username->Focused());
    ui::TypeText(shown, "Admin");
    // Alt with the marked letter of a label moves the focus to that label's FocusControl, here
    // from Username to Password.
    ui::PressKey(shown, 'P', {TShiftStateItem::ssAlt});  // &Password
    EXPECT_TRUE(form->Password->Focused());
    ui::TypeText(shown, "pw");
    ui::PressKey(shown, 'D', {TShiftStateItem::ssAlt});  // &Database Password
    EXPECT_TRUE(form->DbPassword->Focused());
    ui::TypeText(shown, "db");
    // The focus is in an edit field, so Enter goes to Button1, whose Default is set, and closes
    // the form with mrOk.
    ui::PressKey(shown, VK_RETURN);  // the default button
  });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_EQ(form->Username->Text(), "Admin");
  EXPECT_EQ(form->Password->Text(), "pw");
  EXPECT_EQ(form->DbPassword->Text(), "db");
  // Closing only hides the form; the object lives on, which is why the texts can be read after
  // ShowModal.
  EXPECT_FALSE(form->Widget()->isVisible());
}

TEST_F(LoginForm, EscapeClicksTheCancelButton) {
  ui::TUiScript script;
  script.Form("DbLogin", [](TCustomForm& shown) { ui::PressKey(shown, VK_ESCAPE); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, ClickingAButtonAndTabbing) {
  ui::TUiScript script;
  // A step with an empty name also answers this form, though it is called "DbLogin".
  script.Form("", [this](TCustomForm& shown) {
    ui::PressKey(shown, VK_TAB);
    EXPECT_TRUE(form->Password->Focused());
    ui::PressKey(shown, VK_TAB, {TShiftStateItem::ssShift});
    EXPECT_TRUE(form->Username->Focused());
    ui::Click(*form->Button2);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  // The same form is shown a second time. The mrCancel of the first run must not linger, or this
  // run could not end with mrOk.
  script.Form("", [this](TCustomForm&) { ui::Click(*form->Button1); });
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, EnterOnAFocusedButtonClicksThatButton) {
  ui::TUiScript script;
  script.Form("", [this](TCustomForm& shown) {
    // A focused button takes Enter before the default button does, so the result is mrCancel and
    // not the mrOk of Button1.
    form->Button2->SetFocus();
    ui::PressKey(shown, VK_RETURN);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, ShownCentredOnTheScreen) {
  ui::TUiScript script;
  QRect screen = QGuiApplication::primaryScreen()->geometry();
  script.Form("", [&](TCustomForm& shown) {
    QRect outer = shown.Widget()->frameGeometry();  // the window with whatever frame it has
    // One pixel of tolerance, because the centres are whole numbers and halving an odd size
    // rounds.
    EXPECT_LE(std::abs(outer.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(outer.center().y() - screen.center().y()), 1);
    // Left and Top give the corner of the outer frame, while the 375 x 180 below is the size
    // without it.
    EXPECT_EQ(shown.Left(), outer.left());
    EXPECT_EQ(shown.Top(), outer.top());
    EXPECT_EQ(shown.Widget()->size(), QSize(375, 180));
    // Setting a modal result ends ShowModal without a button being clicked.
    shown.SetModalResult(mrOk);
  });
  form->ShowModal();
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, KeyPreviewLetsTheFormSeeKeysFirst) {
  std::string seen;
  // The key comes by reference, so the handler can replace it or drop it by setting it to 0.
  form->OnKeyPress = [&](TObject*, char& key) {
    seen += key;
    if (key == 'x') key = 0;  // swallowed
    if (key == 'a') key = 'A';
  };
  ui::TUiScript script;
  script.Form("", [&](TCustomForm& shown) {
    // KeyPreview is still off, so these two keys reach the edit field and the form's handler is
    // not called.
    ui::TypeText(shown, "ab");
    shown.SetKeyPreview(true);
    ui::TypeText(shown, "axb");
    ui::PressKey(shown, VK_ESCAPE);
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(seen, "axb");
  // "ab" comes from before the preview. Of "axb", the a arrives as A, the x is swallowed and the b
  // passes, which adds "Ab".
  EXPECT_EQ(form->Username->Text(), "abAb");
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, HiddenOrDisabledControlsTakeNoFocusAndNoAccelerator) {
  // Both changes are made before the form is shown, and the tab list reflects them at once: of the
  // five names in the usual order, three remain.
  form->Password->SetEnabled(false);
  form->DbPassword->SetVisible(false);
  std::vector<std::string> order;
  for (TWinControl* control : form->TabList()) order.push_back(control->Name());
  EXPECT_EQ(order, (std::vector<std::string>{"Username", "Button1", "Button2"}));
  ui::TUiScript script;
  script.Form("", [&](TCustomForm& shown) {
    // The accelerator still belongs to Password's label, but its target is disabled, so the focus
    // stays where it was.
    ui::PressKey(shown, 'P', {TShiftStateItem::ssAlt});
    EXPECT_TRUE(form->Username->Focused());
    EXPECT_THROW(form->Password->SetFocus(), EInvalidOperation);
    // Close on a modal form ends ShowModal with mrCancel.
    shown.Close();
  });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginForm, ScriptProblemsCancelInsteadOfWaiting) {
  {
    // Each block has its own script, so its list of problems starts empty and no step is left over
    // from the block before.
    ui::TUiScript script;
    EXPECT_EQ(form->ShowModal(), mrCancel);  // no step at all
    ASSERT_EQ(script.Problems().size(), 1u);
    EXPECT_NE(script.Problems()[0].find("no step left"), std::string::npos);
  }
  {
    ui::TUiScript script;
    script.Form("DbLogin", [](TCustomForm&) {});  // leaves it open
    EXPECT_EQ(form->ShowModal(), mrCancel);
    ASSERT_EQ(script.Problems().size(), 1u);
    EXPECT_NE(script.Problems()[0].find("left it open"), std::string::npos);
  }
  {
    ui::TUiScript script;
    script.MessageBox(os::IDOK);  // the wrong kind of step
    EXPECT_EQ(form->ShowModal(), mrCancel);
    // A step of the wrong kind is not used up; it stays pending, and the script therefore does not
    // count as finished.
    EXPECT_EQ(script.PendingSteps(), 1);
    EXPECT_FALSE(script.Finished());
  }
}

TEST_F(LoginForm, NoScriptAndNoDisplayIsAnErrorNotAHang) {
  EXPECT_THROW(form->ShowModal(), EInvalidOperation);
  // The failed call must leave the form neither modal nor visible, as if it had not been tried.
  EXPECT_FALSE(form->Modal());
  EXPECT_FALSE(form->Widget()->isVisible());
}

TEST(Forms, AStoredVisibleFormIsShownOnceLoaded) {
  RegisterAll();
  // A form shown this way is not modal and waits for no answer, so no script is needed.
  std::unique_ptr<TComponent> form = CreateComponentFromText("object F: TForm\n  Caption = 'Shown'\n  Visible = True\nend");
  auto& shown = dynamic_cast<TForm&>(*form);
  EXPECT_TRUE(shown.Visible());
  EXPECT_TRUE(shown.Widget()->isVisible());
  EXPECT_EQ(shown.Widget()->windowTitle().toStdString(), "Shown");
  shown.Close();
  EXPECT_FALSE(shown.Widget()->isVisible());
}

TEST(Forms, MissingOrBadDescriptionsAreReportedAndLeaveNothing) {
  RegisterAll();
  EXPECT_THROW(CreateForm<TForm>(nullptr), EResNotFound);
  TForm holder(nullptr);
  // The 3 is no Boolean and fails when B has already been started. The counts below check that
  // nothing of the half-read tree stays on the holder.
  EXPECT_THROW(ReadRootComponent(holder, "object F: TForm\n object B: TButton\n  Default = 3\n end\nend"), EParserError);
  EXPECT_EQ(holder.ComponentCount(), 0);
  EXPECT_EQ(holder.ControlCount(), 0);
  // A label cannot hold other controls, so the nested button is refused and the label goes too.
  EXPECT_THROW(ReadRootComponent(holder, "object F: TForm\n object L: TLabel\n  object B: TButton\n  end\n end\nend"),
               EComponentError);
  EXPECT_EQ(holder.ControlCount(), 0);
}

}  // namespace
