/*
 * Answers modal windows from a queue of prepared steps, so that tests run without a person. The
 * builder calls append steps; a window about to open calls its Schedule method, which logs it and
 * sets a zero-delay timer to answer from inside the window's event loop. Steps are matched
 * strictly in order against the front of the queue. Mismatches are collected as problems, and the
 * window is still cancelled or dismissed so that the test does not hang.
 */
#include "platform/ui/UiScript.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "platform/classes/ExceptionHandler.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/QtPlatform.h"

namespace ui {

namespace {

// Null while no script runs; ShowMessageBox reads it to decide whether a box is answered by a
// script.
TUiScript* activeScript = nullptr;

}  // namespace

TUiScript* ActiveScript() { return activeScript; }

TUiScript::TUiScript() {
  // Thrown before anything is installed: the destructor does not run for a failed constructor, so
  // the running script and its handler stay as they were.
  if (activeScript) throw Exception("Another test script is already running");
  EnsureQt();
  previousHandler_ = InstallMessageBoxHandler();
  activeScript = this;
}

TUiScript::~TUiScript() {
  activeScript = nullptr;
  os::SetMessageBoxHandler(std::move(previousHandler_));
}

TUiScript& TUiScript::Form(std::string formName, std::function<void(TCustomForm&)> action) {
  Step step;
  step.kind = Kind::Form;
  step.formName = std::move(formName);
  step.action = std::move(action);
  steps_.push_back(std::move(step));
  return *this;
}

TUiScript& TUiScript::MessageBox(int answer) {
  Step step;
  step.kind = Kind::MessageBox;
  step.answer = answer;
  steps_.push_back(std::move(step));
  return *this;
}

TUiScript& TUiScript::ChooseFile(std::string fileName) {
  Step step;
  step.kind = Kind::FileDialog;
  step.fileName = std::move(fileName);
  steps_.push_back(std::move(step));
  return *this;
}

TUiScript& TUiScript::CancelDialog() {
  Step step;
  step.kind = Kind::FileDialog;
  step.cancel = true;
  steps_.push_back(std::move(step));
  return *this;
}

std::string TUiScript::describe(const Step& step) const {
  switch (step.kind) {
    case Kind::Form:
      return "a step for the form " + (step.formName.empty() ? std::string("(any)") : step.formName);
    case Kind::MessageBox:
      return "a message box answer " + std::to_string(step.answer);
    default:
      return step.cancel ? std::string("a cancelled file dialog") : "the file " + step.fileName;
  }
}

// Empty when no problem was recorded and every step was used up.
std::string TUiScript::Report() const {
  std::string report;
  for (const std::string& problem : problems_) report += problem + "\n";
  for (const Step& step : steps_) report += "unused: " + describe(step) + "\n";
  return report;
}

bool TUiScript::takeStep(Kind kind, const std::string& what, Step& step) {
  if (steps_.empty()) {
    ReportProblem(what + " was shown, but the script has no step left");
    return false;
  }
  // A step of another kind stays in the queue, where a later window can still use it; otherwise
  // Report lists it as unused.
  if (steps_.front().kind != kind) {
    ReportProblem(what + " was shown, but the script expected " + describe(steps_.front()));
    return false;
  }
  step = std::move(steps_.front());
  steps_.pop_front();
  return true;
}

void TUiScript::ScheduleModalForm(TCustomForm& form) {
  log_.push_back({Kind::Form, form.Name(), form.Caption(), {}, {}});
  std::string what = "the form " + form.Name();
  Step step;
  if (!takeStep(Kind::Form, what, step)) {
    form.SetModalResult(mrCancel);
    return;
  }
  // An empty name accepts any form. The step has already left the queue here, so one naming
  // another form is used up and appears only in this problem, not as unused.
  if (!step.formName.empty() && step.formName != form.Name()) {
    ReportProblem(what + " was shown, but the script expected " + describe(step));
    form.SetModalResult(mrCancel);
    return;
  }
  // The form's widget is the timer's context, so the action is dropped if the widget is destroyed
  // first. The script itself is captured by pointer and must outlive the timer.
  QTimer::singleShot(0, form.Widget(), [this, &form, what, action = std::move(step.action)] {
    // A person acts on a window once it is active; its activation arrives as a queued event.
    for (int i = 0; i < 20 && QApplication::activeWindow() != form.Widget(); ++i) {
      // Waits at most 20 rounds of about 5 ms, roughly 100 ms, and then acts even if the window
      // never became active.
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    try {
      if (action) action(form);
    } catch (...) {
      // An exception must not travel through Qt's event loop, so it is turned into a reported
      // problem.
      ReportProblem("the step for " + what + " raised: " + ExceptionMessage(std::current_exception()));
    }
    // An action that neither closed the form nor set a result would leave the modal loop waiting
    // forever.
    if (form.Modal() && form.ModalResult() == mrNone) {
      ReportProblem("the step for " + what + " left it open");
      form.SetModalResult(mrCancel);
    }
  });
}

void TUiScript::ScheduleMessageBox(QObject& context, Shown shown, std::function<bool(int)> press,
                                   std::function<void()> dismiss) {
  // Built before the description is moved into the log, which empties it.
  std::string what = "the message box \"" + shown.text + "\"";
  log_.push_back(std::move(shown));
  Step step;
  bool answered = takeStep(Kind::MessageBox, what, step);
  QTimer::singleShot(0, &context, [this, answered, answer = step.answer, what, press, dismiss] {
    // Without a matching step, takeStep has already reported the problem, so the box is only
    // dismissed. A step whose button is missing is reported here first.
    if (answered && press(answer)) return;
    if (answered) ReportProblem(what + " has no button for the answer " + std::to_string(answer));
    dismiss();
  });
}

void TUiScript::ScheduleFileDialog(QObject& context, Shown shown, std::function<bool(const std::string&)> choose,
                                   std::function<void()> cancel) {
  std::string what = "the file dialog \"" + shown.name + "\"";
  log_.push_back(std::move(shown));
  // Unlike a message box, the dialog takes its steps when the timer fires, because one dialog may
  // use several.
  QTimer::singleShot(0, &context, [this, what, choose, cancel] { answerFileDialog(what, choose, cancel); });
}

void TUiScript::answerFileDialog(const std::string& what, const std::function<bool(const std::string&)>& choose,
                                 const std::function<void()>& cancel) {
  Step step;
  // A name the dialog's checks refuse leaves it open: the next file-dialog step answers again.
  while (takeStep(Kind::FileDialog, what, step)) {
    // Leaves the loop for the same cancel call that ends a dialog when no fitting step remains. If
    // a first name is refused and a second accepted, the dialog has used two steps and returns
    // below without cancelling.
    if (step.cancel) break;
    if (choose(step.fileName)) return;
  }
  cancel();
}

}  // namespace ui
