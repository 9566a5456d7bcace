#pragma once
// What the ISAM file harnesses share: a private folder for the files made of an input, and the
// rule that a reader may refuse bytes only with a DAO error.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dao/store/ForeignTable.h"

// A folder of this process's own, made once.
inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeda_isam_fuzz.XXXXXX";
    if (!mkdtemp(pattern.data())) __builtin_trap();
    return pattern;
  }();
  return folder;
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) __builtin_trap();
  while (size > 0) {
    ssize_t put = ::write(fd, data, size);
    if (put <= 0) __builtin_trap();
    data += put;
    size -= static_cast<size_t>(put);
  }
  ::close(fd);
}

// An input as a table file and its memo file: the first two bytes (little-endian) give the table
// file's length, the table file follows, the memo file is the rest.
struct TableAndMemo {
  const uint8_t* table;
  size_t tableSize;
  const uint8_t* memo;
  size_t memoSize;
};
inline TableAndMemo SplitInput(const uint8_t* data, size_t size) {
  if (size < 2) return {data, size, data, 0};
  size_t tableSize = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  return {data + 2, tableSize, data + 2 + tableSize, size - 2 - tableSize};
}

// Reads every value of every row.
inline void ReadAll(dao::store::ForeignTable& table, size_t columns) {
  auto cursor = table.Scan();
  while (cursor->Next()) {
    for (size_t i = 0; i < columns; ++i) cursor->Value(static_cast<int>(i));
    auto found = table.Find(cursor->RowId());  // a row a scan gives is found by its identity
    if (!found || !found->Next() || found->RowId() != cursor->RowId()) __builtin_trap();
  }
}
