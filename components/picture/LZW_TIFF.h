#pragma once
// The LZW step of the TIFF converter.

#include <cstdint>
#include <string>

#include "components/picture/Stretch.h"

class TStream;

namespace tiffconv {

// LZW strips are not decoded by this converter: the step reports failure at once, creates no
// file and leaves `outputPath` untouched, so LZW pictures are refused without a message.
bool DecompressLzw(const Conversion& conversion, TStream& tiff, uint32_t width, uint32_t height, uint16_t predictor,
                   uint32_t bytesPerPixel, std::string& outputPath);

}  // namespace tiffconv
