#pragma once
// Message boxes on the screen: what os::MessageBox shows once the windowing layer is in charge.
//
// A request becomes a Qt message box with the request's caption and text, the icon of its
// MB_ICON... flag and the buttons of its button flag (MB_OK, MB_OKCANCEL, MB_YESNO, ...), the first
// of them the default. The answer is the ID... of the button chosen; closing the box answers as
// its Cancel button (or No, or the only button) would. In test mode the script's step presses
// the button. On a headless platform without a script nobody could answer, so the text goes to
// stderr and the first button answers, as the operating-system layer does by itself.

#include "platform/os/MessageBox.h"

namespace ui {

int ShowMessageBox(const os::MessageBoxRequest& request);

// Installs ShowMessageBox as os::MessageBox's handler; returns the handler it replaced.
os::MessageBoxHandler InstallMessageBoxHandler();

}  // namespace ui
