/*
 * Turns each call into a MessageBoxRequest and passes it to the installed handler, or prints it to
 * stderr when there is none. The handler is one function-local static, read and swapped under
 * handlerMutex. A capture swaps itself in when constructed and puts the earlier handler back when
 * destroyed.
 */
#include "platform/os/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace os {

namespace {

std::mutex handlerMutex;
MessageBoxHandler& handler() {
  static MessageBoxHandler instance;
  return instance;
}

int writeToStderr(const MessageBoxRequest& request) {
  std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
  return FirstButtonResult(request.flags);
}

}  // namespace

int FirstButtonResult(unsigned flags) {
  // The mask drops the icon bits: MB_ICONWARNING | MB_YESNO is 0x34, and 0x34 & 0xF is 4, so the
  // answer is IDYES.
  switch (flags & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

int MessageBox(const std::string& text, const std::string& caption, unsigned flags) {
  MessageBoxRequest request{text, caption.empty() ? kDefaultMessageBoxCaption : caption, flags};
  MessageBoxHandler current;
  {
    // The handler is copied under the lock and run after its release, so it can itself call
    // MessageBox or SetMessageBoxHandler without deadlocking on this non-recursive mutex.
    std::lock_guard lock(handlerMutex);
    current = handler();
  }
  return current ? current(request) : writeToStderr(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler replacement) {
  std::lock_guard lock(handlerMutex);
  MessageBoxHandler previous = std::move(handler());
  handler() = std::move(replacement);
  return previous;
}

MessageBoxCapture::MessageBoxCapture(int answer) : answer_(answer) {
  previous_ = SetMessageBoxHandler([this](const MessageBoxRequest& request) {
    requests_.push_back(request);
    return answer_ ? answer_ : FirstButtonResult(request.flags);
  });
}

MessageBoxCapture::~MessageBoxCapture() { SetMessageBoxHandler(std::move(previous_)); }

}  // namespace os
