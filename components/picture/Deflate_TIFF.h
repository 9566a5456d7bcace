#pragma once
// The Deflate decoder of the TIFF converter (compression 8 and the older code 32946).

#include <memory>

#include "components/picture/BlockDecoder.h"

namespace tiffconv {

// Each block is a zlib stream. Only the bytes of the rows asked for are inflated, so a stream that
// would expand without end costs no more than the block's rows.
std::unique_ptr<BlockDecoder> MakeDeflateDecoder();

}  // namespace tiffconv
