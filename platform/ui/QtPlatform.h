#pragma once
// Bringing up Qt for the windowing layer.
//
// Every control is backed by a Qt widget, and widgets need a QApplication. The layer creates one
// on first use, so a program, a test or a tool that only loads forms never has to. When no
// display is there (neither DISPLAY nor WAYLAND_DISPLAY is set) and QT_QPA_PLATFORM does not
// name a platform, the headless "offscreen" platform is chosen: forms and controls can then be
// created, loaded, laid out and even painted without a screen. An application object made by the
// program itself before the first control is used is taken as it is.

namespace ui {

// Creates the QApplication when there is none yet. `argc`/`argv` are handed to Qt on creation
// and must outlive the program (main's arguments do); the defaults give it the program name
// "zeda". Safe to call any number of times, from the user-interface thread only.
void EnsureQt(int* argc = nullptr, char** argv = nullptr);

// True when a display server is named in the environment.
bool DisplayAvailable();

// True when Qt runs on a platform without a screen a person could look at (offscreen, minimal):
// nobody can answer a modal window there unless a test script does.
bool HeadlessPlatform();

}  // namespace ui
