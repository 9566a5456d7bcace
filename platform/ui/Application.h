#pragma once
// TApplication: the program's application object (the global Application).
//
// A program starts like this:
//
//   int main(int argc, char* argv[]) {
//     RegisterUiComponents();
//     RegisterFormResource("TForm1", kForm1Description);
//     Application->Initialize(&argc, argv);
//     Application->CreateForm(Form1);   // the first form created is the main form
//     Application->Run();               // until the main form closes; then the forms are freed
//   }
//
// Initialize brings up Qt (a headless platform when there is no display), routes os::MessageBox
// to real message boxes and installs the application's exception handler: an exception nobody
// above can take (one raised while a form loads, or by an event handler) goes to OnException
// when assigned, else its message is shown in an error box titled with the application's Title.
// Tests replace it with ApplicationExceptionCapture, or let a ui::TUiScript answer the box.

#include <exception>
#include <memory>
#include <string>

#include "platform/classes/Component.h"
#include "platform/os/MessageBox.h"
#include "platform/ui/Forms.h"

class QEventLoop;

using TExceptionEvent = TEvent<TObject*, std::exception_ptr>;

class TApplication : public TComponent {
  ZEDA_CLASS(TApplication, TComponent)

public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  // See above. `argc`/`argv` (main's) go to Qt when this call creates it; may be called again.
  void Initialize(int* argc = nullptr, char** argv = nullptr);

  // Creates a form of class T owned by the application, sets `reference` to it, reads its stored
  // description and fires its OnCreate. The first form created becomes the main form. A form
  // whose description cannot be read is deleted, `reference` is null again and the error raised.
  template <typename T>
  void CreateForm(T*& reference) {
    std::unique_ptr<T> form(new T(this));
    reference = form.get();
    try {
      form->LoadDescription();
    } catch (...) {
      reference = nullptr;
      throw;
    }
    adoptForm(form.release());
    reference->DoCreate();
  }

  TCustomForm* MainForm() const { return mainForm_; }
  // Shows the main form and runs the message loop until the main form closes or Terminate is
  // called, then frees the forms and components the application owns. Without a display only a
  // test script can run it (EInvalidOperation otherwise).
  void Run();
  // Ends the message loop (and every modal loop inside it).
  void Terminate();
  bool Terminated() const { return terminated_; }
  // Handles the events waiting in the queue, then returns.
  void ProcessMessages();

  // The caption of the application's message boxes; the program's name by default.
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value) { title_ = value; }

  // The application's exception handler (see above).
  void HandleException(std::exception_ptr error, TObject* sender);
  void ShowException(std::exception_ptr error);
  // A message box titled with Title unless a caption is given.
  int MessageBox(const std::string& text, const std::string& caption = {}, unsigned flags = os::MB_OK);

  TExceptionEvent OnException;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  void adoptForm(TCustomForm* form);

  TCustomForm* mainForm_ = nullptr;
  bool initialized_ = false;
  bool terminated_ = false;
  bool running_ = false;
  std::string title_;
};

// The application object. It exists from static initialisation on and is never deleted.
extern TApplication* const Application;

// A message box with the application's title, the text and an OK button.
void ShowMessage(const std::string& text);
