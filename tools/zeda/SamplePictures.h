#pragma once
// Pictures of the image sample that no copied file provides, made byte by byte.

#include <string>

namespace zedatool {

// A little-endian, uncompressed CMYK TIFF of `width` x `height` pixels, 8 bits per ink, one
// strip: four bands, one for each ink, each fading from none to full across the picture.
std::string MakeCmykTiff(int width, int height);

// A 1 x 1 GIF (the control recognises GIF only to show nothing).
std::string MakeGif();

}  // namespace zedatool
