// A real Jet 4 file with an OLE picture field, made from a copy of a test file by changing bytes,
// and the small bitmap the tests put into it.
#pragma once

#include <cstdint>
#include <string>

namespace jetfiletest {

// Width and height of SmallBitmap().
constexpr int kSmallBitmapWidth = 32;
constexpr int kSmallBitmapHeight = 16;

// A 24-bit bottom-up bitmap file of four coloured quarters, every pixel given by SmallBitmapPixel.
std::string SmallBitmap();

// The colour of a pixel of SmallBitmap() as 0xRRGGBB, (0, 0) at the top left.
uint32_t SmallBitmapPixel(int x, int y);

// Writes to `path` a copy of jackcess-fixedNumericTestV2000.mdb whose table `test` has its memo
// column `col1` turned into an OLE column holding `stored` in its one record. `stored` must fit
// on one page beside the page header (at most 4080 bytes).
void WriteJetFileWithPicture(const std::string& path, const std::string& stored);

}  // namespace jetfiletest
