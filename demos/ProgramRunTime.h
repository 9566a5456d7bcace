#pragma once
// The run time around a demonstration program's main: an error that nothing in the program takes
// (a database that cannot connect while the main window is created) ends the program with a report
// of the exception - its class and message - in an error box (on stderr where no
// box can be shown), and exit code 1.

#include <functional>

int RunProgram(const std::function<void()>& program);
