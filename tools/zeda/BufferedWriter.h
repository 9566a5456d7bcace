#pragma once
// Output through one large buffer straight to a file descriptor: rows are appended as bytes and
// reach the descriptor in blocks. A reader that went away (EPIPE) raises OutputClosed; any other
// failed write raises ToolError naming `name`.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zedatool {

class OutputClosed : public std::runtime_error {
public:
  OutputClosed() : std::runtime_error("output closed") {}
};

class BufferedWriter {
public:
  explicit BufferedWriter(int fd, std::string name = "standard output");
  ~BufferedWriter();  // flushes what it can, never raises
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  void Append(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Append(char c) {
    buffer_.push_back(c);
    if (buffer_.size() >= kFlushAt) Flush();
  }
  void Flush();

private:
  static constexpr size_t kFlushAt = 1 << 16;
  int fd_;
  std::string name_;
  std::string buffer_;
};

}  // namespace zedatool
