#pragma once
// Keys and mouse buttons as the controls' events give them: virtual key codes (VK_RETURN,
// VK_ESCAPE, ...; letters and digits are their upper-case character codes), the shift state, and
// the mapping from Qt's key events.

#include <cstdint>

#include "platform/classes/Set.h"
#include "platform/classes/TypeInfo.h"

class QKeyEvent;
class QInputEvent;

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
const TEnumInfo& TypeInfoOf(TShiftStateItem);
using TShiftState = TSet<TShiftStateItem>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
const TEnumInfo& TypeInfoOf(TMouseButton);

inline constexpr uint16_t VK_BACK = 0x08;
inline constexpr uint16_t VK_TAB = 0x09;
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_SHIFT = 0x10;
inline constexpr uint16_t VK_CONTROL = 0x11;
inline constexpr uint16_t VK_MENU = 0x12;  // Alt
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_SPACE = 0x20;
inline constexpr uint16_t VK_PRIOR = 0x21;  // Page Up
inline constexpr uint16_t VK_NEXT = 0x22;   // Page Down
inline constexpr uint16_t VK_END = 0x23;
inline constexpr uint16_t VK_HOME = 0x24;
inline constexpr uint16_t VK_LEFT = 0x25;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_RIGHT = 0x27;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_INSERT = 0x2D;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_F1 = 0x70;
inline constexpr uint16_t VK_F2 = 0x71;

namespace ui {

// The virtual key code of a Qt key event; 0 for keys without one.
uint16_t VirtualKey(const QKeyEvent& event);
// The Qt key of a virtual key code (for tests and scripts that send keys); Qt::Key_unknown if none.
int QtKey(uint16_t virtualKey);
// The shift state of an input event (keyboard modifiers and, for mouse events, the buttons).
TShiftState ShiftStateOf(const QInputEvent& event);

}  // namespace ui
