// Little-endian reading and writing of a Jet file held in memory, for the tests and benchmarks
// that make a test file from a copy of another by changing its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace jetfiletest {

constexpr size_t kJet4PageSize = 4096;

inline void putLittleEndian(std::string& bytes, size_t at, uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline uint32_t littleEndian(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The copied file must be the one whose layout the caller was written for.
inline void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(std::string("the test file is not as expected: ") + what);
}

std::string ReadFile(const std::string& path);
std::string ReadFixture(const std::string& name);  // a file of the test files' mdb folder
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace jetfiletest
