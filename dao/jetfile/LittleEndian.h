#pragma once
// Little-endian integers of a Jet page. The caller has checked that the bytes are there.

#include <cstdint>
#include <cstring>

namespace dao::jetfile {

inline uint32_t Le16(const uint8_t* at) { return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8; }
inline uint32_t Le24(const uint8_t* at) { return Le16(at) | static_cast<uint32_t>(at[2]) << 16; }
inline uint32_t Le32(const uint8_t* at) { return Le24(at) | static_cast<uint32_t>(at[3]) << 24; }

template <typename T>
T LeValue(const uint8_t* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A row's address in the file: the row number in the low byte, the page in the upper three.
struct RowPointer {
  uint32_t page = 0;
  int row = 0;
};
inline RowPointer PointerAt(const uint8_t* at) { return {Le24(at + 1), at[0]}; }

}  // namespace dao::jetfile
