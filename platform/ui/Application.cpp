/*
 * Sets up Qt and error reporting once, remembers the main form and runs the message loop around
 * it. Forms reach adoptForm as they are created, and Run shows the one kept there, so a form must
 * exist before Run has anything to do. The running and terminated flags let Terminate work from
 * inside the loop as well as before it starts.
 */
#include "platform/ui/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "platform/classes/ExceptionHandler.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/UiScript.h"

TApplication* const Application = new TApplication(nullptr);

TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

TApplication::~TApplication() = default;

void TApplication::Initialize(int* argc, char** argv) {
  ui::EnsureQt(argc, argv);
  // EnsureQt comes before this test, so repeated calls still reach it, while the title and the
  // handlers are set up once. A title set before the first call is kept.
  if (initialized_) return;
  initialized_ = true;
  if (title_.empty()) title_ = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
  if (title_.empty()) title_ = QCoreApplication::applicationName().toStdString();
  ui::InstallMessageBoxHandler();
  SetApplicationExceptionHandler([this](std::exception_ptr error, TObject* sender) { HandleException(error, sender); });
}

void TApplication::adoptForm(TCustomForm* form) {
  if (mainForm_) return;
  mainForm_ = form;
  form->FreeNotification(this);
}

void TApplication::ComponentNotice(TComponent* component, TOperation operation) {
  TComponent::ComponentNotice(component, operation);
  // Without this the pointer would dangle once the form is gone. With it null, the next form
  // created becomes the main form.
  if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
  Initialize();
  if (!mainForm_) return;
  if (ui::HeadlessPlatform() && !ui::ActiveScript()) {
    throw EInvalidOperation("Cannot run the application: there is no display and no test script");
  }
  terminated_ = false;
  mainForm_->ShowForm();
  running_ = true;
  // Showing the form can already run code that calls Terminate. The loop is then not entered, as
  // nothing would end it.
  if (!terminated_) QApplication::exec();
  running_ = false;
  DestroyComponents();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Only a running loop may be told to exit: Qt would otherwise end the next loop to start (a
  // modal form's, a message box's) at once.
  if (running_) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() {
  ui::EnsureQt();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::HandleException(std::exception_ptr error, TObject* sender) {
  if (OnException) {
    OnException(sender, error);
  } else {
    ShowException(error);
  }
}

void TApplication::ShowException(std::exception_ptr error) {
  MessageBox(ExceptionMessage(error), title_, os::MB_OK | os::MB_ICONERROR);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  return os::MessageBox(text, caption.empty() ? title_ : caption, flags);
}

void ShowMessage(const std::string& text) { Application->MessageBox(text, {}, os::MB_OK); }
