// The login step of a TZedaDatabase connect: credentials from the OnLogin handler, from the
// preset list, or from the login dialog when LoginPrompt is set.

#include "components/database/DBLoginUnit.h"
#include "components/database/DatabaseMessages.h"
#include "components/database/ZedaDataBase.h"
#include "platform/os/MessageBox.h"

namespace {

const char* const kUserNameParam = "USER NAME";
const char* const kPasswordParam = "PASSWORD";
const char* const kDbPasswordParam = "DBPASSWORD";

}  // namespace

TZedaDatabase::LoginPass TZedaDatabase::takeCredentials() {
  LoginPass pass;
  if (loginPrompt_) prepareLoginForm();
  if (OnLogin) {
    askLoginHandler();
  } else if (storedLoginParams_.Count() > 0) {
    applyPresets();
    pass.fromPresets = true;
  } else if (loginPrompt_) {
    askLoginDialog(pass);
  }
  return pass;
}

// The form made before, or a new one the first time or when the program has deleted it since
// (the free notification forgot it then).
TDbLogin& TZedaDatabase::loginForm() {
  if (!loginForm_) {
    loginForm_ = TDbLogin::CreateFromDescription(this);
    loginFormDeleted_ = false;
  }
  return *loginForm_;
}

TDbLogin* TZedaDatabase::LoginForm() {
  if (!loginForm_ && !loginFormDeleted_) loginForm();
  return loginForm_;
}

// The dialog keeps what was typed into it last time; every prompt starts afresh.
void TZedaDatabase::prepareLoginForm() {
  TDbLogin& form = loginForm();
  form.Username->SetText(saveUserName_ ? userName_ : std::string());
  form.Password->SetText({});
  form.DbPassword->SetText({});
  form.DatabaseName->SetCaption(database_);
  form.SetActiveControl(form.Username);
}

void TZedaDatabase::askLoginHandler() {
  TStringList params;
  params.Add(std::string(kUserNameParam) + "=" + userName_);
  params.Add(std::string(kPasswordParam) + "=" + password_);
  params.Add(std::string(kDbPasswordParam) + "=" + databasePassword_);
  OnLogin(this, &params);
  userName_ = params.Values(kUserNameParam);
  password_ = params.Values(kPasswordParam);
  databasePassword_ = params.Values(kDbPasswordParam);
}

// Only the names the list holds change their property.
void TZedaDatabase::applyPresets() {
  const std::pair<const char*, std::string*> targets[] = {
      {kUserNameParam, &userName_}, {kPasswordParam, &password_}, {kDbPasswordParam, &databasePassword_}};
  for (const auto& [name, property] : targets)
    if (storedLoginParams_.IndexOfName(name) >= 0) *property = storedLoginParams_.Values(name);
}

void TZedaDatabase::askLoginDialog(LoginPass& pass) {
  TDbLogin& form = loginForm();
  if (form.ShowModal() == mrOk) {
    userName_ = form.Username->Text();
    password_ = form.Password->Text();
    databasePassword_ = form.DbPassword->Text();
    return;
  }
  os::MessageBox(dbmsg::kLoginCancelled, {}, os::MB_OK | os::MB_ICONWARNING);
  clearCredentials();
  pass.cancelled = true;
}

void TZedaDatabase::clearCredentials() {
  userName_.clear();
  password_.clear();
  databasePassword_.clear();
}
