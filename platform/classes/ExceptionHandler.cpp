/*
 * Routes errors to one process-wide handler, guarded by handlerMutex, and falls back to a message
 * box when none is installed. Installing a handler hands back the previous one, which a capture
 * keeps and reinstates when it is destroyed.
 */
#include "platform/classes/ExceptionHandler.h"

#include <mutex>

#include "platform/os/MessageBox.h"

namespace {

std::mutex handlerMutex;

ApplicationExceptionHandler& handler() {
  static ApplicationExceptionHandler instance;
  return instance;
}

void showInMessageBox(std::exception_ptr error, TObject*) {
  os::MessageBox(ExceptionMessage(error), {}, os::MB_OK | os::MB_ICONERROR);
}

}  // namespace

std::string ExceptionMessage(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "Unknown exception";
}

void HandleApplicationException(std::exception_ptr error, TObject* sender) {
  ApplicationExceptionHandler current;
  {
    // Held only for the copy: the handler runs unlocked, so it may itself install a handler or
    // report another error without deadlocking on this non-recursive mutex.
    std::lock_guard lock(handlerMutex);
    current = handler();
  }
  if (current) {
    current(error, sender);
  } else {
    showInMessageBox(error, sender);
  }
}

ApplicationExceptionHandler SetApplicationExceptionHandler(ApplicationExceptionHandler replacement) {
  std::lock_guard lock(handlerMutex);
  ApplicationExceptionHandler previous = std::move(handler());
  handler() = std::move(replacement);
  return previous;
}

ApplicationExceptionCapture::ApplicationExceptionCapture() {
  previous_ = SetApplicationExceptionHandler([this](std::exception_ptr error, TObject* sender) {
    entries_.push_back({error, ExceptionMessage(error), sender});
  });
}

ApplicationExceptionCapture::~ApplicationExceptionCapture() {
  // Nested captures must end in reverse order, or a handler pointing to a destroyed capture is
  // reinstated.
  SetApplicationExceptionHandler(std::move(previous_));
}
