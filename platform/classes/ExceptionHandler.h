#pragma once
// The application's exception handler: where errors go that nobody above can take, such as an
// exception raised by a component's loaded notification while a form loads (the form still
// loads; the error is reported here).
//
// The default shows the exception's message in an error message box (os::MessageBox, so it
// reaches the UI's box, a test's capture or stderr). The windowing layer may install its own;
// tests capture with ApplicationExceptionCapture.

#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/rtl/TObject.h"

using ApplicationExceptionHandler = std::function<void(std::exception_ptr error, TObject* sender)>;

void HandleApplicationException(std::exception_ptr error, TObject* sender = nullptr);

// Installs a handler (an empty one restores the default) and returns the previous one.
ApplicationExceptionHandler SetApplicationExceptionHandler(ApplicationExceptionHandler handler);

// The message of an exception: what() of a std::exception, else "Unknown exception".
std::string ExceptionMessage(const std::exception_ptr& error);

// For tests: while alive, records every exception handed to the application handler.
class ApplicationExceptionCapture {
public:
  struct Entry {
    std::exception_ptr error;
    std::string message;
    TObject* sender;
  };
  ApplicationExceptionCapture();
  ~ApplicationExceptionCapture();
  ApplicationExceptionCapture(const ApplicationExceptionCapture&) = delete;
  ApplicationExceptionCapture& operator=(const ApplicationExceptionCapture&) = delete;

  const std::vector<Entry>& Entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
  ApplicationExceptionHandler previous_;
};
