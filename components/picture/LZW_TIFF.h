#pragma once
// The LZW step of the TIFF converter.

#include <cstdint>
#include <memory>

#include "components/picture/Stretch.h"

class TFileStream;
class TStream;

namespace tiffconv {

// LZW strips are not decoded by this converter: the step reports failure at once, creates no
// file and leaves `intermediate` null, so LZW pictures are refused without a message.
bool DecompressLzw(const Conversion& conversion, TStream& tiff, uint32_t width, uint32_t height, uint16_t predictor,
                   uint32_t bytesPerPixel, std::unique_ptr<TFileStream>& intermediate);

}  // namespace tiffconv
