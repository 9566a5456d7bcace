#pragma once
// Pictures of the image sample that no copied file provides, made byte by byte.

#include <string>

namespace zedatool {

// A little-endian, uncompressed CMYK TIFF of `width` x `height` pixels, 8 bits per ink, one
// strip: four bands, one for each ink, each fading from none to full across the picture.
std::string MakeCmykTiff(int width, int height);

}  // namespace zedatool
