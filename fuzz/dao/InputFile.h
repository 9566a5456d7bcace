#pragma once
// Writes a harness's input to the file the engine then opens. A harness that cannot write its
// own private file traps: that is the machine (a full disk), and the input is not to blame.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

inline void WriteInputFile(const std::string& path, const void* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) __builtin_trap();
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n <= 0) __builtin_trap();
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}
