// The application object: forms it creates, its exception handler (an error raised while a form
// loads is shown and the form still loads), and message boxes answered by the script.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <QWidget>

#include "UiTestSupport.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/UiScript.h"

using namespace uitest;

namespace {

// A component whose loaded notification fails, as a table that cannot open does.
class TFailingTable : public TComponent {
  ZEDA_CLASS(TFailingTable, TComponent)

public:
  explicit TFailingTable(TComponent* owner) : TComponent(owner) {}
  // The base class finishes its own work before the throw, so the failure comes from an otherwise
  // loaded component.
  void FinishLoading() override {
    TComponent::FinishLoading();
    throw EDatabaseError("Table1 could not be opened");
  }
};

// A form that the loader fills from text: the object named Button1 is stored in the field, and the
// OnCreate event is tied to the method, both by published name.
class TLoadingForm : public TForm {
  ZEDA_CLASS(TLoadingForm, TForm)

public:
  explicit TLoadingForm(TComponent* owner) : TForm(owner) {}
  TButton* Button1 = nullptr;
  // Counts the runs of FormCreate, so a test can tell that the event fired exactly once.
  int created = 0;
  void FormCreate(TObject*) { ++created; }

private:
  // These names have to match the form text below; a field or handler renamed on one side only
  // would no longer be connected.
  static void DeclarePublished(TPublished<TLoadingForm>& p) {
    p.Field("Button1", &TLoadingForm::Button1);
    p.Method("FormCreate", &TLoadingForm::FormCreate);
  }
};

// Table1 has no published field, so it is reached only as a component of the form. Its class name
// has to be registered for the loader to create it.
constexpr const char* kLoadingForm = R"(object LoadingForm: TLoadingForm
  Caption = 'Loading'
  OnCreate = FormCreate
  object Button1: TButton
    Caption = 'Go'
  end
  object Table1: TFailingTable
  end
end
)";

class ApplicationTest : public ::testing::Test {
protected:
  // Classes and the form text must be registered before a test creates the form, as the loader
  // finds both by name.
  void SetUp() override {
    RegisterAll();
    RegisterClasses<TFailingTable, TLoadingForm>();
    RegisterFormResource("TLoadingForm", kLoadingForm);
    Application->Initialize();
  }
};

TEST_F(ApplicationTest, AnErrorWhileAFormLoadsIsShownAndTheFormStillLoads) {
  // The script has to exist, with its answer queued, before CreateForm, because the box appears
  // while the form is still loading.
  ui::TUiScript script;
  script.MessageBox(os::IDOK);
  TLoadingForm* form = nullptr;
  Application->CreateForm(form);
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Owner(), Application);
  // FormCreate ran despite the failed table, so the error did not stop the rest of the load.
  EXPECT_EQ(form->created, 1);
  EXPECT_NE(form->Button1, nullptr);
  ASSERT_EQ(script.Log().size(), 1u);
  const ui::TUiScript::Shown& box = script.Log()[0];
  EXPECT_EQ(box.kind, ui::TUiScript::Kind::MessageBox);
  EXPECT_EQ(box.text, "Table1 could not be opened");
  EXPECT_EQ(box.name, Application->Title());
  EXPECT_EQ(box.items, (std::vector<std::string>{"OK"}));
  EXPECT_TRUE(script.Finished()) << script.Report();
  // The application owns the form and outlives the test, so the form is deleted here, and the
  // application has to drop its main form pointer.
  delete form;
  EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationTest, OnExceptionReplacesTheBox) {
  std::vector<std::string> seen;
  Application->OnException = [&](TObject* sender, std::exception_ptr error) {
    seen.push_back(dynamic_cast<TComponent*>(sender)->Name() + ": " + ExceptionMessage(error));
  };
  ui::TUiScript script;  // no steps: a box would be a problem
  // Without an owner the form belongs to the unique_ptr.
  std::unique_ptr<TLoadingForm> form(CreateForm<TLoadingForm>(nullptr));
  // The handler refers to the local list seen, while Application outlives this test, so it must be
  // removed before the list goes.
  Application->OnException.Clear();
  EXPECT_EQ(seen, (std::vector<std::string>{"Table1: Table1 could not be opened"}));
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(ApplicationTest, ExceptionsOfEventHandlersDoNotEscapeIntoQt) {
  std::unique_ptr<TLoadingForm> form(CreateForm<TLoadingForm>(nullptr));
  // Starts after the form has loaded, which keeps Table1's error out of the entries and the count
  // at 1.
  ApplicationExceptionCapture capture;
  form->Button1->OnClick = [](TObject*) { throw Exception("handler failed"); };
  form->Button1->Widget()->setVisible(true);
  // Clicking the real widget sends the call through Qt's signal delivery, which does not support
  // exceptions passing through it; the handler's error has to be caught before it gets back there.
  static_cast<QAbstractButton*>(form->Button1->Widget())->click();
  ASSERT_EQ(capture.Entries().size(), 1u);
  EXPECT_EQ(capture.Entries()[0].message, "handler failed");
  EXPECT_EQ(capture.Entries()[0].sender, form->Button1);
}

// One message box with its scripted answer and expected outcome. The field offered tells whether
// the answer is among the box's buttons; if not, result differs from answer.
struct BoxCase {
  unsigned flags;
  int answer;
  std::vector<std::string> buttons;
  int result;
  bool offered;
};

TEST_F(ApplicationTest, MessageBoxesOfferTheirButtonsAndReturnTheAnswer) {
  const BoxCase cases[] = {
      {os::MB_OK, os::IDOK, {"OK"}, os::IDOK, true},
      {os::MB_OKCANCEL | os::MB_ICONQUESTION, os::IDCANCEL, {"OK", "Cancel"}, os::IDCANCEL, true},
      {os::MB_YESNOCANCEL, os::IDNO, {"Yes", "No", "Cancel"}, os::IDNO, true},
      {os::MB_YESNO | os::MB_ICONWARNING, os::IDYES, {"Yes", "No"}, os::IDYES, true},
      {os::MB_ABORTRETRYIGNORE, os::IDIGNORE, {"Abort", "Retry", "Ignore"}, os::IDIGNORE, true},
      {os::MB_RETRYCANCEL, os::IDRETRY, {"Retry", "Cancel"}, os::IDRETRY, true},
      // An answer the box does not have: a problem, and the box is closed as its Cancel/No would.
      {os::MB_YESNO, os::IDOK, {"Yes", "No"}, os::IDNO, false},
      {os::MB_OK, os::IDCANCEL, {"OK"}, os::IDOK, false},
  };
  for (const BoxCase& c : cases) {
    ui::TUiScript script;
    script.MessageBox(c.answer);
    EXPECT_EQ(os::MessageBox("Proceed?", "Question", c.flags), c.result) << c.flags;
    ASSERT_EQ(script.Log().size(), 1u);
    EXPECT_EQ(script.Log()[0].items, c.buttons) << c.flags;
    EXPECT_EQ(script.Log()[0].name, "Question");
    // An answer the box lacks leaves the script unfinished, so Finished must be false for those
    // cases.
    EXPECT_EQ(script.Finished(), c.offered) << script.Report();
  }
}

TEST_F(ApplicationTest, ShowMessageUsesTheApplicationTitle) {
  ui::TUiScript script;
  script.MessageBox(os::IDOK);
  Application->SetTitle("Zeda Demo");
  ShowMessage("Saved.");
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_EQ(script.Log()[0].name, "Zeda Demo");
  EXPECT_EQ(script.Log()[0].text, "Saved.");
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(ApplicationTest, WithoutAScriptAHeadlessBoxAnswersItsFirstButton) {
  testing::internal::CaptureStderr();
  // Yes is the first button of MB_YESNO. The text still goes to standard error, so an unattended
  // run leaves a trace of the box.
  EXPECT_EQ(ui::ShowMessageBox({"Nobody reads this", "Note", os::MB_YESNO}), os::IDYES);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Nobody reads this"), std::string::npos);
}

TEST_F(ApplicationTest, RunShowsTheMainFormUntilItClosesThenFreesTheForms) {
  TLoadingForm* form = nullptr;
  {
    // Takes Table1's load error, and ends before Run so that it does not affect the part under
    // test.
    ApplicationExceptionCapture capture;
    Application->CreateForm(form);
  }
  bool destroyed = false;
  form->OnDestroy = [&](TObject*) { destroyed = true; };
  bool shown = false;
  // Has no steps, but its presence is what lets Run work without a display.
  ui::TUiScript script;
  // The zero timer fires only once Run is processing events, when the form is already shown.
  // Closing the main form ends Run; without this the test would wait forever.
  QTimer::singleShot(0, [&] {
    shown = form->Widget()->isVisible();
    form->Close();
  });
  Application->Run();
  EXPECT_TRUE(shown);
  // Run has freed the form, so the pointer must not be used or deleted from here on; the flag was
  // set by the form's own OnDestroy.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Application->MainForm(), nullptr);
  EXPECT_EQ(Application->ComponentCount(), 0);
}

TEST_F(ApplicationTest, RunNeedsADisplayOrAScript) {
  TLoadingForm* form = nullptr;
  {
    ApplicationExceptionCapture capture;
    Application->CreateForm(form);
  }
  EXPECT_THROW(Application->Run(), EInvalidOperation);
  // Run raised before it could free the forms, so the form is deleted here and does not stay with
  // the shared Application.
  delete form;
}

}  // namespace
