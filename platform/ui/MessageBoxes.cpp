/*
 * Shows a message box request as a modal Qt box and translates the pressed button back into an ID.
 * ShowMessageBox first settles whether anybody can answer, then builds the box from the request's
 * flags through the lookup helpers. When a script is active, its answer has to be queued before
 * the box starts its own event loop, since that loop blocks until the box closes.
 */
#include "platform/ui/MessageBoxes.h"

#include <QAbstractButton>
#include <algorithm>
#include <QMessageBox>
#include <cstdio>
#include <vector>

#include "platform/ui/QtPlatform.h"
#include "platform/ui/UiScript.h"

namespace ui {

namespace {

using Button = QMessageBox::StandardButton;

struct ButtonAnswer {
  Button button;
  int id;
  const char* name;
};

// Searched both ways, by button in idOf and by ID in answerOf. A button offered by buttonsOf but
// absent here would be answered, and named to the script, as Cancel.
constexpr ButtonAnswer kAnswers[] = {
    {QMessageBox::Ok, os::IDOK, "OK"},          {QMessageBox::Cancel, os::IDCANCEL, "Cancel"},
    {QMessageBox::Abort, os::IDABORT, "Abort"}, {QMessageBox::Retry, os::IDRETRY, "Retry"},
    {QMessageBox::Ignore, os::IDIGNORE, "Ignore"}, {QMessageBox::Yes, os::IDYES, "Yes"},
    {QMessageBox::No, os::IDNO, "No"},
};

// The buttons of each button flag, in the order they are offered (the first is the default).
const std::vector<Button>& buttonsOf(unsigned flags) {
  static const std::vector<std::vector<Button>> table = {
      {QMessageBox::Ok},
      {QMessageBox::Ok, QMessageBox::Cancel},
      {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
      {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
      {QMessageBox::Yes, QMessageBox::No},
      {QMessageBox::Retry, QMessageBox::Cancel},
  };
  // The low four bits pick the row: 4 gives Yes and No, while 6 and above lie past the table and
  // fall back to the lone OK.
  unsigned kind = flags & 0xFu;
  return table[kind < table.size() ? kind : 0];
}

QMessageBox::Icon iconOf(unsigned flags) {
  switch (flags & 0xF0u) {
    case os::MB_ICONERROR:
      return QMessageBox::Critical;
    case os::MB_ICONQUESTION:
      return QMessageBox::Question;
    case os::MB_ICONWARNING:
      return QMessageBox::Warning;
    case os::MB_ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int idOf(Button button) {
  for (const ButtonAnswer& answer : kAnswers) {
    if (answer.button == button) return answer.id;
  }
  return os::IDCANCEL;
}

const ButtonAnswer* answerOf(int id) {
  for (const ButtonAnswer& answer : kAnswers) {
    if (answer.id == id) return &answer;
  }
  return nullptr;
}

// Closing the box answers as this button.
Button escapeOf(const std::vector<Button>& buttons) {
  // Cancel wins over No, so Yes/No/Cancel escapes as Cancel and Yes/No as No. Abort/Retry/Ignore
  // has neither and more than one button, so it gets NoButton.
  for (Button preferred : {QMessageBox::Cancel, QMessageBox::No}) {
    if (std::find(buttons.begin(), buttons.end(), preferred) != buttons.end()) return preferred;
  }
  return buttons.size() == 1 ? buttons.front() : QMessageBox::NoButton;
}

void scheduleScriptAnswer(TUiScript& script, QMessageBox& box, const os::MessageBoxRequest& request,
                          const std::vector<Button>& buttons) {
  TUiScript::Shown shown{TUiScript::Kind::MessageBox, request.caption, request.text, {}, {}};
  for (Button button : buttons) shown.items.push_back(answerOf(idOf(button))->name);
  // Returns false when the ID is unknown or this box does not offer its button, which lets the
  // script report the wrong answer.
  auto press = [&box](int id) {
    const ButtonAnswer* answer = answerOf(id);
    QAbstractButton* button = answer ? box.button(answer->button) : nullptr;
    if (!button) return false;
    button->click();
    return true;
  };
  auto dismiss = [&box, buttons] {
    // With no escape button, as for Abort/Retry/Ignore, the first button is clicked, so the box
    // closes in every case.
    Button escape = escapeOf(buttons);
    box.button(escape != QMessageBox::NoButton ? escape : buttons.front())->click();
  };
  script.ScheduleMessageBox(box, std::move(shown), press, dismiss);
}

}  // namespace

int ShowMessageBox(const os::MessageBoxRequest& request) {
  TUiScript* script = ActiveScript();
  // The script is checked first, so a headless test run still builds and answers a real box.
  if (!script && HeadlessPlatform()) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    return os::FirstButtonResult(request.flags);
  }
  const std::vector<Button>& buttons = buttonsOf(request.flags);
  QMessageBox box(iconOf(request.flags), QString::fromStdString(request.caption), QString::fromStdString(request.text));
  for (Button button : buttons) box.addButton(button);
  box.setDefaultButton(buttons.front());
  if (Button escape = escapeOf(buttons); escape != QMessageBox::NoButton) box.setEscapeButton(escape);
  // The answer waits in a timer that fires inside exec; queued after exec, it would come too late
  // to close the box.
  if (script) scheduleScriptAnswer(*script, box, request, buttons);
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  Button chosen = clicked ? box.standardButton(clicked) : escapeOf(buttons);
  return idOf(chosen == QMessageBox::NoButton ? buttons.front() : chosen);
}

os::MessageBoxHandler InstallMessageBoxHandler() {
  EnsureQt();
  return os::SetMessageBoxHandler(ShowMessageBox);
}

}  // namespace ui
