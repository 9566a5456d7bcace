#pragma once
// The LZW decoder of the TIFF converter (compression 5).

#include <memory>

#include "components/picture/BlockDecoder.h"

namespace tiffconv {

// TIFF's LZW: codes of 9 to 12 bits, most significant bit first, the code width growing one code
// before the table fills its width; 256 clears the table, 257 ends the block. A code beyond the
// next free table entry, or a string code before any literal, is damage: NextRow fails. The old LZW
// of early writers (least significant bit first) is refused by Start.
std::unique_ptr<BlockDecoder> MakeLzwDecoder();

}  // namespace tiffconv
