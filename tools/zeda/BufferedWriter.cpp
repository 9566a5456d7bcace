#include "tools/zeda/BufferedWriter.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include "tools/zeda/ToolErrors.h"

namespace zedatool {

BufferedWriter::BufferedWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {
  buffer_.reserve(kFlushAt * 2);
}

BufferedWriter::~BufferedWriter() {
  try {
    Flush();
  } catch (const std::exception&) {
    // The failure was either reported already or the reader is gone; nothing more to do here.
  }
}

void BufferedWriter::Flush() {
  size_t written = 0;
  while (written < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      buffer_.clear();
      if (error == EPIPE) throw OutputClosed();
      throw ToolError(name_, std::string("cannot write: ") + ::strerror(error));
    }
    written += static_cast<size_t>(n);
  }
  buffer_.clear();
}

}  // namespace zedatool
