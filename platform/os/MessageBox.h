#pragma once
// Message boxes: the one function through which every part of the system shows a message to
// the user. The windowing layer installs a handler that shows a real box; tests install one that
// records the request and answers; without either, the text goes to stderr and the box answers
// with its first button.

#include <functional>
#include <string>
#include <vector>

namespace os {

enum MessageBoxFlags : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
};

enum MessageBoxResult : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// The caption a box gets when none is given.
inline const char* const kDefaultMessageBoxCaption = "Error";

struct MessageBoxRequest {
  std::string text;
  std::string caption;  // never empty: the default caption stands in
  unsigned flags = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

int MessageBox(const std::string& text, const std::string& caption = {}, unsigned flags = MB_OK);

// Installs a handler (an empty one restores the default) and returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// The answer of the first button of a box with these flags (IDOK, IDABORT, IDYES or IDRETRY).
int FirstButtonResult(unsigned flags);

// For tests: while alive, records every box and answers with `answer` (0: the first button).
class MessageBoxCapture {
public:
  explicit MessageBoxCapture(int answer = 0);
  ~MessageBoxCapture();
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  const std::vector<MessageBoxRequest>& Requests() const { return requests_; }
  void SetAnswer(int answer) { answer_ = answer; }

private:
  std::vector<MessageBoxRequest> requests_;
  int answer_;
  MessageBoxHandler previous_;
};

}  // namespace os
