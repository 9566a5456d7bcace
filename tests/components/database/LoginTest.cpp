// The login step: the OnLogin handler, the preset list, the login dialog answered by the
// windowing layer's test script, the retries after failed workgroup logins and the cancel path.

#include "DatabaseTestEnvironment.h"
#include "components/database/DBLoginUnit.h"
#include "dao/security/PasswordHash.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"

namespace {

using Strings = std::vector<std::string>;

Strings Lines(const TStrings& list) {
  Strings lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

const char* const kBadAccount = "Not a valid account name or password.";
const char* const kCancelWarning = "If You not enter Username and Password You may not gain access to your data!";

class LoginTest : public DatabaseTest {
protected:
  // The base class has to go first: the user is added to the default workgroup file and the
  // database is made through DAO, and both need the environment it sets up.
  void SetUp() override {
    DatabaseTest::SetUp();
    AddWorkgroupUser("scott", "tiger");
    CreateDatabase(Path("data.mdb"));
  }
  Strings BoxTexts(const os::MessageBoxCapture& boxes) const {
    Strings texts;
    for (const auto& request : boxes.Requests()) texts.push_back(request.text);
    return texts;
  }
};

TEST_F(LoginTest, TheDialogAsItsDescriptionLaysItOut) {
  // Created without an owner, so the unique_ptr is the one that deletes the form.
  std::unique_ptr<TDbLogin> form(TDbLogin::CreateFromDescription(nullptr));
  EXPECT_EQ(form->Caption(), "Database Login");
  EXPECT_EQ(form->ClientWidth(), 375);
  EXPECT_EQ(form->ClientHeight(), 180);
  EXPECT_EQ(form->BorderStyle(), TFormBorderStyle::bsDialog);
  EXPECT_EQ(form->BorderIcons(), TBorderIcons{TBorderIcon::biSystemMenu});
  EXPECT_EQ(form->Position(), TPosition::poScreenCenter);
  EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
  EXPECT_EQ(form->Font().Height(), -11);
  // Labels fit their width to their caption in the face the platform has for the form's font.
  constexpr int kFitted = -1;
  struct Place {
    TControl* control;
    int left, top, width, height;
    const char* caption;
  };
  const Place places[] = {
      {form->GroupBox1, 8, 1, 361, 169, ""},
      {form->Label1, 13, 13, kFitted, 13, "Database ................:"},
      {form->DatabaseName, 120, 13, 229, 17, "DatabaseName"},
      {form->Bevel1, 2, 34, 357, 9, ""},
      {form->Label2, 13, 48, kFitted, 13, "&User Name .............:"},
      {form->Username, 118, 44, 232, 21, ""},
      {form->Label3, 13, 77, kFitted, 13, "&Password ...............:"},
      {form->Password, 118, 73, 232, 21, ""},
      {form->Bevel2, 2, 103, 357, 9, ""},
      {form->Label4, 13, 116, kFitted, 13, "&Database Password:"},
      {form->DbPassword, 118, 112, 232, 21, ""},
      {form->Button1, 197, 138, 75, 25, "Ok"},
      {form->Button2, 276, 138, 75, 25, "Cancel"},
  };
  for (const Place& p : places) {
    ASSERT_NE(p.control, nullptr);
    SCOPED_TRACE(p.control->Name());
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    if (p.width != kFitted) {
      EXPECT_EQ(p.control->Width(), p.width);
    } else {
      // The fitted width depends on the font the platform provides, so the test can demand no more
      // than that it is not empty.
      EXPECT_GT(p.control->Width(), 0);
    }
    EXPECT_EQ(p.control->Height(), p.height);
    EXPECT_EQ(p.control->Caption(), p.caption);
    // The group box sits on the form and the other controls sit in the group box, so their Left
    // and Top count from the box and not from the form. The cast gives both arms of the
    // conditional a common type.
    EXPECT_EQ(p.control == form->GroupBox1 ? static_cast<TControl*>(form.get()) : form->GroupBox1, p.control->Parent());
  }
  // FocusControl is what makes a label's accelerator useful: the "&" in "&User Name" moves the
  // focus to the edit it names.
  EXPECT_EQ(form->Label2->FocusControl(), form->Username);
  EXPECT_EQ(form->Label3->FocusControl(), form->Password);
  EXPECT_EQ(form->Label4->FocusControl(), form->DbPassword);
  EXPECT_EQ(form->Username->PasswordChar(), "");
  EXPECT_EQ(form->Password->PasswordChar(), "*");
  EXPECT_EQ(form->DbPassword->PasswordChar(), "*");
  EXPECT_TRUE(form->Button1->Default());
  EXPECT_TRUE(form->Button2->Cancel());
  // The buttons end the dialog through their handlers.
  ui::TUiScript script;
  // The answers are queued before ShowModal, which does not return until the dialog is ended. They
  // are used in order: the first showing clicks Button2 and gives mrCancel, the second clicks
  // Button1 and gives mrOk. Showing one form twice also proves that the first result does not
  // stick.
  script.Form("DbLogin", [&](TCustomForm&) { ui::Click(*form->Button2); })
      .Form("DbLogin", [&](TCustomForm&) { ui::Click(*form->Button1); });
  EXPECT_EQ(form->ShowModal(), mrCancel);
  EXPECT_EQ(form->ShowModal(), mrOk);
  EXPECT_TRUE(script.Finished()) << script.Report();
}

TEST_F(LoginTest, HandlerGetsTheCredentialsAndWhatItLeavesIsUsed) {
  // The handler is called whether or not LoginPrompt is set, so the same expectations run for both
  // values.
  for (bool prompt : {false, true}) {
    auto database = NewDatabase(Path("data.mdb"));
    database->SetLoginPrompt(prompt);
    database->SetUserName("scott");
    database->SetPassword("wrong");
    database->SetDatabasePassword("db");
    Strings seen;
    database->OnLogin = [&](TZedaDatabase* db, TStrings* params) {
      EXPECT_EQ(db, database.get());
      seen = Lines(*params);
      // The handler edits the list in place. The three lines for scott, "wrong" and "db" become
      // "USER NAME=Admin" and "DBPASSWORD=db". The connect then logs in as Admin with an empty
      // password and succeeds, although the properties held a wrong password before.
      params->SetStrings(params->IndexOfName("USER NAME"), "USER NAME=Admin");
      params->Delete(params->IndexOfName("PASSWORD"));
    };
    database->SetConnected(true);
    EXPECT_EQ(seen, (Strings{"USER NAME=scott", "PASSWORD=wrong", "DBPASSWORD=db"}));
    EXPECT_TRUE(database->Connected());
    EXPECT_EQ(database->UserName(), "Admin");
    EXPECT_EQ(database->Password(), "");  // its line was deleted
    EXPECT_EQ(database->DatabasePassword(), "db");
  }
}

TEST_F(LoginTest, PresetListSetsOnlyWhatItHolds) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetPassword("tiger");
  // The list names a user and no password. The login works only if "guest" from the list is
  // combined with "tiger" from the property, which is what the test is after.
  database->StoredLoginParams().Add("USER NAME=guest");
  database->SetDatabasePassword("kept");
  AddWorkgroupUser("guest", "tiger");
  database->SetConnected(true);
  EXPECT_EQ(database->UserName(), "guest");
  EXPECT_EQ(database->Password(), "tiger");
  EXPECT_EQ(database->DatabasePassword(), "kept");
  // The preset list is read and not used up, so it is still there for the next connect.
  EXPECT_EQ(Lines(database->StoredLoginParams()), Strings{"USER NAME=guest"});
}

TEST_F(LoginTest, PresetCredentialsThatFailAreRaisedNotRetried) {
  auto database = NewDatabase(Path("data.mdb"));
  // LoginPrompt is on to show that a preset list takes precedence: asking again could not help,
  // since the list would give the same answer each time.
  database->SetLoginPrompt(true);
  database->StoredLoginParams().SetText("USER NAME=scott\nPASSWORD=wrong");
  os::MessageBoxCapture boxes;
  try {
    database->SetConnected(true);
    ADD_FAILURE() << "connected with wrong credentials";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3029);
    // The message may end up in a log or on the screen, so it must not repeat the password that
    // was tried.
    EXPECT_EQ(e.Message().find("wrong"), std::string::npos);
  }
  EXPECT_TRUE(boxes.Requests().empty());
  EXPECT_FALSE(database->Connected());
}

TEST_F(LoginTest, WrongWorkgroupCredentialsAreAskedForAgainUntilRight) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(true);
  int calls = 0;
  database->OnLogin = [&](TZedaDatabase*, TStrings* params) {
    ++calls;
    // SetText replaces the whole list. Calls 1 and 2 give the wrong password and call 3 the right
    // one, hence three handler calls and two message boxes below.
    params->SetText(calls < 3 ? "USER NAME=scott\nPASSWORD=tigre" : "USER NAME=scott\nPASSWORD=tiger");
  };
  int connects = 0;
  database->OnBeforeConnect = [&](TZedaDatabase*) { ++connects; };
  os::MessageBoxCapture boxes;
  database->SetConnected(true);
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(calls, 3);
  // The retries happen inside one connect, so OnBeforeConnect is not raised again for each
  // attempt.
  EXPECT_EQ(connects, 1);
  EXPECT_EQ(BoxTexts(boxes), (Strings{kBadAccount, kBadAccount}));
  for (const auto& box : boxes.Requests()) EXPECT_EQ(box.text.find("tigre"), std::string::npos);

  // Without LoginPrompt the first failure is raised.
  database->SetConnected(false);
  database->SetLoginPrompt(false);
  // Back at zero, the handler gives the wrong password again on its first call, so a single call
  // is enough to make this connect fail.
  calls = 0;
  EXPECT_THROW(database->SetConnected(true), EOleException);
  EXPECT_EQ(calls, 1);
  // The capture keeps counting over both connects: still two requests means that the failure
  // without LoginPrompt showed no box.
  EXPECT_EQ(boxes.Requests().size(), 2u);
}

TEST_F(LoginTest, DialogAnsweredWithOk) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(true);
  database->SetPassword("stale");
  ui::TUiScript script;
  script.Form("DbLogin", [&](TCustomForm& shown) {
    // The script step is tied to the form named "DbLogin", which is a TDbLogin, so the cast holds.
    TDbLogin& form = static_cast<TDbLogin&>(shown);
    EXPECT_EQ(&form, database->LoginForm());
    EXPECT_EQ(form.Username->Text(), "Admin");
    EXPECT_EQ(form.Password->Text(), "");  // never pre-filled
    EXPECT_EQ(form.DatabaseName->Caption(), Path("data.mdb"));
    EXPECT_EQ(form.ActiveControl(), form.Username);
    // The edit already holds "Admin"; it is emptied first so that the typed name does not join up
    // with it.
    form.Username->SetText("");
    ui::TypeText(shown, "scott");
    // The keys go to the focused control. The focus starts in Username, Tab has to lead to
    // Password, and Enter ends the dialog through Button1, the default button. A changed tab order
    // would make this test fail.
    ui::PressKey(shown, VK_TAB);
    ui::TypeText(shown, "tiger");
    ui::PressKey(shown, VK_RETURN);
  });
  database->SetConnected(true);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->UserName(), "scott");
  EXPECT_EQ(database->Password(), "tiger");
  EXPECT_EQ(database->DatabasePassword(), "");
}

TEST_F(LoginTest, DialogWithoutSavedUserNameAndAfterAFailure) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(true);
  database->SetSaveUserName(false);
  // Makes a script step that checks for empty edits and then answers. The arguments are string
  // literals, so the captured pointers are still valid when the script runs the step later.
  auto answer = [](const char* user, const char* password) {
    return [user, password](TCustomForm& shown) {
      TDbLogin& form = static_cast<TDbLogin&>(shown);
      EXPECT_EQ(form.Username->Text(), "");  // UserName is "Admin", but not offered
      EXPECT_EQ(form.Password->Text(), "");  // what was typed last time is gone
      form.Username->SetText(user);
      form.Password->SetText(password);
      ui::Click(*form.Button1);
    };
  };
  ui::TUiScript script;
  // A failed login is expected to show the dialog, then the message box, then the dialog again,
  // and the script must be used up in that order. The log therefore has the box as its second
  // entry.
  script.Form("DbLogin", answer("scott", "tigre")).MessageBox(os::IDOK).Form("DbLogin", answer("scott", "tiger"));
  database->SetConnected(true);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(database->Connected());
  ASSERT_EQ(script.Log().size(), 3u);
  EXPECT_EQ(script.Log()[1].text, kBadAccount);
}

// A connect that does not prompt makes no dialog and verifies the workgroup password once, for
// its workspace and the engine's default workspace together (the setter's rebuild of the engine
// included); the same login again verifies nothing, and a wrong password is verified and refused
// each time it is tried (by the setter's rebuild and by the connect).
TEST_F(LoginTest, AConnectWithoutPromptMakesNoDialogAndVerifiesThePasswordOnce) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(false);
  // Set before the loop, so that the rebuild it causes is outside the first step's count.
  database->SetUserName("scott");
  struct Step {
    const char* password;
    bool connects;
    int64_t verifications;
  };
  // The first "tiger" is verified by the password writer's rebuild, and the connect relies on that
  // result: 1. The second finds the login already verified: 0. "tigre" is refused once in the
  // writer's rebuild, which does not raise, and once in the connect, which does: 2. Refusals are
  // not remembered, so the last step costs 2 again.
  for (const Step& step : {Step{"tiger", true, 1}, Step{"tiger", true, 0}, Step{"tigre", false, 2}, Step{"tigre", false, 2}}) {
    // The counter runs on across steps, so each step is measured as a difference.
    const int64_t before = dao::security::PasswordVerificationCount();
    database->SetPassword(step.password);
    if (step.connects) {
      database->SetConnected(true);
    } else {
      EXPECT_THROW(database->SetConnected(true), EOleException) << step.password;
    }
    EXPECT_EQ(database->Connected(), step.connects) << step.password;
    EXPECT_EQ(dao::security::PasswordVerificationCount() - before, step.verifications) << step.password;
    // The next step writes the password, and that is refused while the database is connected.
    database->SetConnected(false);
  }
  // Counted before LoginForm() is called, because that call would create the dialog and hide a
  // form made by the connect.
  EXPECT_EQ(database->ComponentCount(), 0);  // no login form
  ASSERT_NE(database->LoginForm(), nullptr);  // made when asked for
  EXPECT_EQ(database->ComponentCount(), 1);
}

// A program may delete the dialog; the component forgets it and makes a new one when it prompts.
TEST_F(LoginTest, DeletedDialogIsMadeAgainWhenNeeded) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(true);
  // The first LoginForm() call makes the dialog and the delete destroys it behind the component's
  // back. From then on the getter gives null instead of a dangling pointer or a new form.
  delete database->LoginForm();
  EXPECT_EQ(database->LoginForm(), nullptr);

  database->StoredLoginParams().Add("USER NAME=scott");
  database->StoredLoginParams().Add("PASSWORD=tiger");
  database->SetConnected(true);
  EXPECT_TRUE(database->Connected());
  // The dialog was gone before the connect and is back after it, although the preset list answered
  // the login and nothing had to be shown.
  ASSERT_NE(database->LoginForm(), nullptr);
  EXPECT_EQ(database->LoginForm()->Owner(), database.get());
  database->SetConnected(false);

  delete database->LoginForm();
  // With the list still filled the login would be answered from it and the script step would never
  // be used.
  database->StoredLoginParams().Clear();
  ui::TUiScript script;
  script.Form("DbLogin", [&](TCustomForm& shown) {
    TDbLogin& form = static_cast<TDbLogin&>(shown);
    EXPECT_EQ(&form, database->LoginForm());
    // The name comes from the earlier connect, which copied "scott" from the preset list into
    // UserName.
    EXPECT_EQ(form.Username->Text(), "scott");
    form.Password->SetText("tiger");
    ui::Click(*form.Button1);
  });
  database->SetConnected(true);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(database->Connected());
}

TEST_F(LoginTest, CancelWarnsEmptiesTheCredentialsAndEndsQuietly) {
  auto database = NewDatabase(Path("data.mdb"));
  database->SetLoginPrompt(true);
  database->SetDatabasePassword("secret");
  bool connected = false;
  database->OnAfterConnect = [&](TZedaDatabase*) { connected = true; };
  ui::TUiScript script;
  // Escape works through Button2, the dialog's cancel button. The warning box follows and has to
  // be answered as well, so it is the second entry in the log.
  script.Form("DbLogin", [](TCustomForm& shown) { ui::PressKey(shown, VK_ESCAPE); }).MessageBox(os::IDOK);
  // Cancelling is the user's choice and not an error: the login with emptied credentials fails,
  // yet SetConnected returns normally and the component stays disconnected.
  EXPECT_NO_THROW(database->SetConnected(true));
  EXPECT_TRUE(script.Finished()) << script.Report();
  ASSERT_EQ(script.Log().size(), 2u);
  EXPECT_EQ(script.Log()[1].text, kCancelWarning);
  EXPECT_EQ(database->UserName(), "");
  EXPECT_EQ(database->Password(), "");
  EXPECT_EQ(database->DatabasePassword(), "");
  EXPECT_FALSE(database->Connected());  // no workgroup account has an empty name
  EXPECT_FALSE(connected);
}

}  // namespace
