/*
 * Turns calls from tests and scripts into Qt mouse and key events and delivers them synchronously,
 * so the handlers have run by the time a call returns. Mouse calls go through sendMouse, which
 * finds the innermost child widget under the point and translates the position into its
 * coordinates. Key calls go through sendKey, which looks up the form's focused widget for each
 * event. Nothing is remembered between calls, so focus or layout changes made by one event count
 * for the next.
 */
#include "platform/ui/UserInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <cctype>

#include "platform/ui/Forms.h"

namespace ui {

namespace {

// The innermost widget under a point of the control, and the point in its coordinates.
QWidget* widgetAt(TControl& control, int& x, int& y) {
  // A negative coordinate is centred on its own axis: x = -1, y = 5 in a control 100 wide gives
  // (50, 5). On return x and y belong to the returned widget and no longer to the control.
  QWidget* widget = control.Widget();
  if (x < 0) x = control.ClientWidth() / 2;
  if (y < 0) y = control.ClientHeight() / 2;
  QWidget* inner = widget->childAt(x, y);
  if (!inner) return widget;
  QPoint local = inner->mapFrom(widget, QPoint(x, y));
  x = local.x(), y = local.y();
  return inner;
}

void sendMouse(TControl& control, QEvent::Type type, Qt::MouseButton button, int x, int y, TShiftState shift) {
  QWidget* target = widgetAt(control, x, y);
  // Qt reports the buttons still down after the event: none once the only one is released, while a
  // press or double-click includes its own.
  Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button);
  Qt::KeyboardModifiers modifiers;
  if (shift.Contains(TShiftStateItem::ssShift)) modifiers |= Qt::ShiftModifier;
  if (shift.Contains(TShiftStateItem::ssCtrl)) modifiers |= Qt::ControlModifier;
  if (shift.Contains(TShiftStateItem::ssAlt)) modifiers |= Qt::AltModifier;
  QPointF local(x, y);
  QMouseEvent event(type, local, target->mapToGlobal(local), button, held, modifiers);
  QApplication::sendEvent(target, &event);
}

// The application's focus widget counts only if it lies in this form's window. When another window
// has the focus, the child this window remembers for its next activation is used.
QWidget* keyTarget(TCustomForm& form) {
  QWidget* window = form.Widget();
  QWidget* focus = QApplication::focusWidget();
  if (focus && focus->window() == window) return focus;
  focus = window->focusWidget();
  return focus ? focus : window;
}

// Ctrl suppresses the character. Key 'A' gives 'a', or 'A' with Shift; digits ignore Shift.
char typedBy(uint16_t key, TShiftState shift) {
  if (shift.Contains(TShiftStateItem::ssCtrl)) return 0;
  if (key >= 'A' && key <= 'Z') return shift.Contains(TShiftStateItem::ssShift) ? static_cast<char>(key) : static_cast<char>(std::tolower(key));
  if (key >= '0' && key <= '9') return static_cast<char>(key);
  switch (key) {
    case VK_RETURN:
      return '\r';
    case VK_ESCAPE:
      return 27;
    case VK_TAB:
      return '\t';
    case VK_BACK:
      return 8;
    case VK_SPACE:
      return ' ';
    default:
      return 0;
  }
}

Qt::KeyboardModifiers modifiersOf(TShiftState shift) {
  Qt::KeyboardModifiers modifiers;
  if (shift.Contains(TShiftStateItem::ssShift)) modifiers |= Qt::ShiftModifier;
  if (shift.Contains(TShiftStateItem::ssCtrl)) modifiers |= Qt::ControlModifier;
  if (shift.Contains(TShiftStateItem::ssAlt)) modifiers |= Qt::AltModifier;
  return modifiers;
}

void sendKey(TCustomForm& form, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QApplication::sendEvent(keyTarget(form), &press);
  // The press may have moved the focus, as Tab does, so the target is looked up again and the
  // release goes to the newly focused widget.
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QApplication::sendEvent(keyTarget(form), &release);
}

// The Qt key and modifiers that type an ASCII character.
int qtKeyOf(char character, Qt::KeyboardModifiers& modifiers) {
  unsigned char c = static_cast<unsigned char>(character);
  if (std::isupper(c)) modifiers |= Qt::ShiftModifier;
  if (std::isalpha(c)) return Qt::Key_A + (std::toupper(c) - 'A');
  if (c == '\r' || c == '\n') return Qt::Key_Return;
  if (c == '\t') return Qt::Key_Tab;
  if (c == 27) return Qt::Key_Escape;
  if (c == 8) return Qt::Key_Backspace;
  return c;  // digits, space and punctuation have their character code as Qt key
}

}  // namespace

void MoveMouse(TControl& control, int x, int y, TShiftState shift) {
  sendMouse(control, QEvent::MouseMove, Qt::NoButton, x, y, shift);
}

void Click(TControl& control, int x, int y) {
  sendMouse(control, QEvent::MouseButtonPress, Qt::LeftButton, x, y, {});
  sendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, x, y, {});
}

void DoubleClick(TControl& control, int x, int y) {
  Click(control, x, y);
  // In Qt's sequence the second press arrives as a double-click event, so the control sees one
  // complete click first.
  sendMouse(control, QEvent::MouseButtonDblClick, Qt::LeftButton, x, y, {});
  sendMouse(control, QEvent::MouseButtonRelease, Qt::LeftButton, x, y, {});
}

void RightClick(TControl& control, int x, int y) {
  sendMouse(control, QEvent::MouseButtonPress, Qt::RightButton, x, y, {});
  sendMouse(control, QEvent::MouseButtonRelease, Qt::RightButton, x, y, {});
}

void PressKey(TCustomForm& form, uint16_t key, TShiftState shift, char character) {
  if (character == -1) character = typedBy(key, shift);
  QString text = character ? QString(QChar(character)) : QString();
  sendKey(form, QtKey(key), modifiersOf(shift), text);
}

void TypeText(TCustomForm& form, const std::string& text) {
  for (char character : text) {
    Qt::KeyboardModifiers modifiers;
    int key = qtKeyOf(character, modifiers);
    sendKey(form, key, modifiers, QString(QChar(character)));
  }
}

}  // namespace ui
