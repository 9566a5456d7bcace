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

// A copy of a Jet 3 or Jet 4 file with `password` as its database password (empty: none). The
// header keeps it at 0x42 under the header's RC4 mask: Jet 3 one byte a character (20 bytes),
// Jet 4 UCS-2 (40 bytes) XORed once more, byte i with byte i % 4 of the whole part of the
// creation date at 0x72; unused bytes are zero. Written here from the public notes on the format,
// with an RC4 of its own, so a test does not check the engine's decoding against itself.
std::string WithDatabasePassword(std::string bytes, const std::u16string& password);

}  // namespace jetfiletest
