#pragma once
// The TIFF converter: reads a TIFF file and writes an uncompressed 24-bit bitmap file (bottom-up
// rows, blue-green-red pixels) into the temporary folder, scaled down to fit given bounds.
//
// Read: the first image file directory of either byte order; strips or tiles with interleaved
// samples; bilevel, 4-bit and 8-bit grey and palette pictures (also with further samples per
// pixel), RGB, CMYK and CIELab pictures of 8-bit samples (16-bit samples contribute their high
// byte). Strips and tiles may be uncompressed, PackBits, LZW or Deflate (both with the horizontal
// predictor) or JPEG (grey, RGB, YCbCr, CMYK) compressed.

#include <cstddef>
#include <cstdint>

// Size of the caller's path buffer, terminating zero included.
inline constexpr size_t kTiffPathBufferSize = 1001;

// On entry `PathBuffer` (kTiffPathBufferSize characters) holds the zero-terminated path of the
// TIFF file; it is emptied at once. Returns true when a bitmap was written: PathBuffer then holds
// its path, and the caller loads and deletes that file. On false PathBuffer stays empty and no
// file is left behind. The bitmap fits MaxWidth x MaxHeight (both positive) and keeps the
// picture's aspect ratio; a picture within the bounds keeps its size.
//
// Refused (false): anything that is not a readable TIFF of the kinds above, and damaged files
// (tables, strips or rows outside the file, inconsistent sample layouts, PackBits data that does
// not fit its strip). A stored row or bitmap row above 63000 bytes shows the message box
// "File too big to process"; a short write to the temporary folder shows "Cannot write to disk!
// Temp drive may be full?!". The TIFF file itself is only read. Each conversion starts from fresh
// state: nothing of an earlier conversion carries over.
bool ConvertTiffFile(char* PathBuffer, int32_t MaxWidth, int32_t MaxHeight);

namespace tiffconv {

// Colour routines of the row conversion; each writes one pixel as blue, green, red.

// Ink values 0..255. Cyan, magenta and yellow are looked up in the ink table between its grid
// points (each channel interpolated along its own ink axis), then black scales the colour by
// (255 - black) / 255.
void CmykToBgr(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black, uint8_t* bgr);

// A simple CIELab approximation: lightness L, less twice the positive part of a for green and of
// b for blue, and twice the negative parts of both for red; limited to 0..255.
void LabToBgr(uint8_t lightness, int8_t a, int8_t b, uint8_t* bgr);

}  // namespace tiffconv
