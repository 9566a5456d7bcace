#pragma once
// A user's input, for test scripts and tests: mouse and keyboard events delivered to the widgets
// the way Qt delivers a person's, so they take the same path through the controls (OnMouseMove,
// OnClick, the key steps of TWinControl, Qt's own handling of buttons and edits).
//
// Positions are in the control's client coordinates; -1 means the centre. A mouse event goes to
// the innermost widget under the position, as a real one would.

#include <cstdint>
#include <string>

#include "platform/ui/Controls.h"

class TCustomForm;

namespace ui {

void MoveMouse(TControl& control, int x = -1, int y = -1, TShiftState shift = {});
// Press and release of the left button.
void Click(TControl& control, int x = -1, int y = -1);
void DoubleClick(TControl& control, int x = -1, int y = -1);
// Press and release of the right button.
void RightClick(TControl& control, int x = -1, int y = -1);

// A key pressed and released on the form's focused control (the form itself when none has the
// focus). `character` is what the key types: 0 nothing, -1 (the default) what the key itself
// types (letters and digits themselves, Enter 13, Escape 27, Tab 9, Backspace 8, Space 32).
void PressKey(TCustomForm& form, uint16_t key, TShiftState shift = {}, char character = -1);
// Each character of `text` typed on the form's focused control.
void TypeText(TCustomForm& form, const std::string& text);

}  // namespace ui
