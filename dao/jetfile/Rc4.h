#pragma once
// RC4, the stream cipher Jet uses to mask part of its header page and, in a file with an encoding
// key, every other page. Masking and unmasking are the same operation.

#include <cstdint>
#include <span>

namespace dao::jetfile {

// XORs `bytes` in place with the RC4 stream of `key` (1 to 256 bytes).
void ApplyRc4(std::span<const uint8_t> key, std::span<uint8_t> bytes);

}  // namespace dao::jetfile
