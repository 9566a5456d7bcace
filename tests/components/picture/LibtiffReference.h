#pragma once
// libtiff's decode of a TIFF file as the reference of the converter's tests. libtiff decodes the
// stored samples (byte order, strips or tiles, bit packing, every compression, the predictor;
// JPEG's YCbCr through the JPEG library into RGB); the reference turns them into colours by the
// TIFF meanings the converter documents (4-bit grey v -> 16 v, palette high bytes, the first
// three or four samples of wider pixels, the high byte of 16-bit samples) and by the converter's
// CMYK and CIELab formulas.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "TiffTestSupport.h"

namespace tifftest {

using Bgr = std::array<uint8_t, 3>;

struct Reference {
  uint32_t width = 0, height = 0;
  std::vector<Bgr> pixels;  // top row first
  const Bgr& At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// False when libtiff cannot read the file.
bool DecodeWithLibtiff(const std::string& path, Reference& ref);

// Checks the bitmap against the reference taken through the converter's keep tables for the
// bounds: sizes and every pixel. `what` names the case in failures.
void ExpectBitmapMatches(const std::string& bitmapBytes, const Reference& ref, int32_t bound, const std::string& what);

// Silences libtiff's warnings and errors on stderr.
void QuietLibtiff();

// A converter test that compares with libtiff, which stays quiet.
class LibtiffComparisonTest : public ConverterTest {
protected:
  static void SetUpTestSuite() { QuietLibtiff(); }

  // Converts the file at each bound and checks every bitmap against libtiff's decode.
  void ExpectConvertsAsLibtiffDecodes(const std::string& path, std::initializer_list<int32_t> bounds,
                                      const std::string& what);
};

}  // namespace tifftest
