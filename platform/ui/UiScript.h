#pragma once
// Test mode: modal forms, file dialogs and message boxes answered by a script.
//
// While a TUiScript is alive, everything that would wait for a person takes the script's next
// step instead. The real windows are still built and shown (on the offscreen platform in
// headless tests): a modal form runs its modal loop, a message box is a real Qt box, a file
// dialog a real Qt file dialog; the step then acts on them as a user would, inside their loops.
//
//   ui::TUiScript script;
//   script.Form("DbLogin", [&](TCustomForm& form) {
//           ui::TypeText(form, "Admin");          // into the focused control
//           ui::PressKey(form, VK_RETURN);        // the default button closes the form
//         })
//       .MessageBox(os::IDOK)
//       .ChooseFile("/tmp/picture.bmp");
//   ...                                          // the code under test shows them
//   EXPECT_TRUE(script.Finished()) << script.Report();
//
// Steps are taken in order. Whatever is shown when the next step is of another kind, names
// another form, or when there is no step left, is answered by cancelling it (mrCancel, the box's
// Cancel/No/only button, a cancelled dialog) and recorded as a problem; so are a form step that
// leaves its form open (it is then cancelled), an answer the box does not offer, and an
// exception raised by a step's action. Nothing waits for ever.
//
// One script at a time, on the user-interface thread. The script routes os::MessageBox to the
// layer's message boxes while it lives and puts the previous handler back afterwards.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/MessageBox.h"

class QObject;
class TCustomForm;

namespace ui {

class TUiScript {
public:
  enum class Kind { Form, MessageBox, FileDialog };

  // What was shown, in the order it was shown.
  struct Shown {
    Kind kind;
    std::string name;                // the form's Name, the box's caption, the dialog's title
    std::string text;                // the form's Caption, the box's text, the dialog's file name
    // The box's buttons ("OK", "Cancel"); the dialog's filters as Qt was given them
    // ("Text files (*.txt)"; the dialog lists their descriptions).
    std::vector<std::string> items;
    std::string selected;  // the dialog's filter selected when it opened
  };

  TUiScript();
  ~TUiScript();
  TUiScript(const TUiScript&) = delete;
  TUiScript& operator=(const TUiScript&) = delete;

  // ---- Steps ------------------------------------------------------------------------------
  // A modal form whose Name is `formName` (empty: any form). `action` runs once the form is
  // shown, inside its modal loop, and should end with a modal result.
  TUiScript& Form(std::string formName, std::function<void(TCustomForm&)> action);
  // A message box, answered with the button of `answer` (os::IDOK, os::IDYES, ...).
  TUiScript& MessageBox(int answer);
  // A file dialog: `fileName` is typed in and the dialog confirmed, which runs the dialog's own
  // checks. They may show message boxes (give those steps after this one) and refuse the name;
  // the dialog then stays open and the next file-dialog step answers it again.
  TUiScript& ChooseFile(std::string fileName);
  // A file dialog, cancelled.
  TUiScript& CancelDialog();

  // ---- Results ----------------------------------------------------------------------------
  const std::vector<Shown>& Log() const { return log_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  int PendingSteps() const { return static_cast<int>(steps_.size()); }
  // No problems and every step used.
  bool Finished() const { return problems_.empty() && steps_.empty(); }
  // The problems and the unused steps, one per line, for a test's failure message.
  std::string Report() const;

  // ---- The layer's side -------------------------------------------------------------------
  // Called by TCustomForm::ShowModal once the form is shown: posts the step's action into the
  // form's modal loop, or, when there is no fitting step, sets mrCancel.
  void ScheduleModalForm(TCustomForm& form);
  // Called by a message box about to run its loop: `press` clicks the button of an ID and says
  // whether the box has it; `dismiss` closes the box without an answer. `context` is the box.
  void ScheduleMessageBox(QObject& context, Shown shown, std::function<bool(int)> press,
                          std::function<void()> dismiss);
  // Called by a file dialog about to run its loop: `choose` types a name and confirms, and says
  // whether the dialog closed (its checks may refuse the name); `cancel` cancels. `context` is
  // the dialog.
  void ScheduleFileDialog(QObject& context, Shown shown, std::function<bool(const std::string&)> choose,
                          std::function<void()> cancel);
  void ReportProblem(std::string problem) { problems_.push_back(std::move(problem)); }

private:
  struct Step {
    Kind kind = Kind::Form;
    std::string formName;
    std::function<void(TCustomForm&)> action;
    int answer = 0;
    std::string fileName;
    bool cancel = false;
  };

  // The next step when it is of `kind`; else records the problem and gives nothing.
  bool takeStep(Kind kind, const std::string& what, Step& step);
  std::string describe(const Step& step) const;
  void answerFileDialog(const std::string& what, const std::function<bool(const std::string&)>& choose,
                        const std::function<void()>& cancel);

  std::deque<Step> steps_;
  std::vector<Shown> log_;
  std::vector<std::string> problems_;
  os::MessageBoxHandler previousHandler_;
};

// The script alive now, or null.
TUiScript* ActiveScript();

}  // namespace ui
