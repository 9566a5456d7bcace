#include "dao/jetfile/Rc4.h"

#include <array>
#include <utility>

namespace dao::jetfile {

void ApplyRc4(std::span<const uint8_t> key, std::span<uint8_t> bytes) {
  std::array<uint8_t, 256> state;
  for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % key.size()]) & 0xFF;
    std::swap(state[i], state[j]);
  }
  int i = 0, j = 0;
  for (uint8_t& b : bytes) {
    i = (i + 1) & 0xFF;
    j = (j + state[i]) & 0xFF;
    std::swap(state[i], state[j]);
    b ^= state[(state[i] + state[j]) & 0xFF];
  }
}

}  // namespace dao::jetfile
