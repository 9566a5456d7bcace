#pragma once
// Calls into component code that start in the Qt event loop (an event, a signal, a timer) run
// through Guarded: an exception must not unwind through Qt, so it goes to the application's
// exception handler, with the control as the sender, and the loop carries on.

#include <exception>
#include <utility>

#include "platform/classes/ExceptionHandler.h"

namespace ui {

template <typename F>
void Guarded(TObject* sender, F&& action) {
  try {
    std::forward<F>(action)();
  } catch (...) {
    HandleApplicationException(std::current_exception(), sender);
  }
}

}  // namespace ui
