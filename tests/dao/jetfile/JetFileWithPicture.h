// A real Jet 4 file with an OLE picture field, made from a copy of a test file by changing bytes,
// and the small bitmap the tests put into it.
#pragma once

#include <cstdint>
#include <string>

namespace jetfiletest {

// A 24-bit bottom-up bitmap file of four coloured quarters (width a multiple of 4, so rows need
// no padding), every pixel given by QuarteredBitmapPixel.
std::string QuarteredBitmap(int width, int height);

// The colour of pixel (x, y) of QuarteredBitmap(width, height) as 0xRRGGBB, (0, 0) at the top left.
uint32_t QuarteredBitmapPixel(int x, int y, int width, int height);

// Writes to `path` a copy of jackcess-fixedNumericTestV2000.mdb whose table `test` has its memo
// column `col1` turned into an OLE column holding `stored` in its one record: on one appended page
// when it fits there, otherwise along a chain of appended pages.
void WriteJetFileWithPicture(const std::string& path, const std::string& stored);

}  // namespace jetfiletest
