#pragma once
// Reading and writing a whole run of bytes of a file at an offset, going on after a short read or
// write and after an interrupted call.

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>

namespace dao::jetfile {

// False when the file ends before `size` bytes or the read fails.
inline bool ReadWhole(int fd, uint8_t* bytes, size_t size, off_t at) {
  for (size_t done = 0; done < size;) {
    ssize_t n = ::pread(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// False when the write fails (errno says why).
inline bool WriteWhole(int fd, const uint8_t* bytes, size_t size, off_t at) {
  for (size_t done = 0; done < size;) {
    ssize_t n = ::pwrite(fd, bytes + done, size - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace dao::jetfile
