/*
 * Translates Qt input events into virtual key codes and shift states, and key codes back into Qt
 * keys. Letters and digits pass straight through, since both sides use their character codes; the
 * other keys go through one table, which VirtualKey reads forwards and QtKey backwards. Nothing is
 * kept between calls.
 */
#include "platform/ui/Keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <array>
#include <utility>

const TEnumInfo& TypeInfoOf(TShiftStateItem) {
  // The names follow the order of the enum's items, so a new item goes at the same place in both.
  static const TEnumInfo info("TShiftStateItem", {"ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble"});
  return info;
}

const TEnumInfo& TypeInfoOf(TMouseButton) {
  static const TEnumInfo info("TMouseButton", {"mbLeft", "mbRight", "mbMiddle"});
  return info;
}

namespace ui {

namespace {

// Two Qt keys may share one virtual key. The way back takes the first match, so VK_TAB gives
// Qt::Key_Tab, not Key_Backtab, and VK_RETURN gives Key_Return, not Key_Enter; keep the main key
// above its twin. F3 is 0x71 + 1 = 0x72.
constexpr std::array<std::pair<int, uint16_t>, 24> kKeys = {{
    {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},  {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},     {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},    {Qt::Key_PageUp, VK_PRIOR},  {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},        {Qt::Key_Home, VK_HOME},     {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},          {Qt::Key_Right, VK_RIGHT},   {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},  {Qt::Key_Delete, VK_DELETE}, {Qt::Key_F1, VK_F1},
    {Qt::Key_F2, VK_F2},          {Qt::Key_F3, VK_F2 + 1},     {Qt::Key_F4, VK_F2 + 2},
}};

}  // namespace

uint16_t VirtualKey(const QKeyEvent& event) {
  int key = event.key();
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
    return static_cast<uint16_t>(key);  // the same codes: 'A'..'Z', '0'..'9'
  }
  for (const auto& [qt, vk] : kKeys) {
    if (qt == key) return vk;
  }
  return 0;
}

int QtKey(uint16_t virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
  for (const auto& [qt, vk] : kKeys) {
    if (vk == virtualKey) return qt;
  }
  return Qt::Key_unknown;
}

TShiftState ShiftStateOf(const QInputEvent& event) {
  TShiftState state;
  Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers & Qt::ShiftModifier) state.Include(TShiftStateItem::ssShift);
  if (modifiers & Qt::AltModifier) state.Include(TShiftStateItem::ssAlt);
  if (modifiers & Qt::ControlModifier) state.Include(TShiftStateItem::ssCtrl);
  // For a key event the cast gives null, and the modifiers alone make up the state.
  if (const auto* mouse = dynamic_cast<const QMouseEvent*>(&event)) {
    Qt::MouseButtons buttons = mouse->buttons();  // held now: a released button is not
    if (buttons & Qt::LeftButton) state.Include(TShiftStateItem::ssLeft);
    if (buttons & Qt::RightButton) state.Include(TShiftStateItem::ssRight);
    if (buttons & Qt::MiddleButton) state.Include(TShiftStateItem::ssMiddle);
    if (mouse->type() == QEvent::MouseButtonDblClick) state.Include(TShiftStateItem::ssDouble);
  }
  return state;
}

}  // namespace ui
