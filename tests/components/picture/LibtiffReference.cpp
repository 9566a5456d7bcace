/*
 * Decodes a TIFF through libtiff into a grid of BGR pixels and holds the converter's bitmaps
 * against it. DecodeWithLibtiff reads the tags, lets ReadRows gather the decoded scanlines into
 * one buffer, then colours pixel after pixel by the photometric value. ExpectBitmapMatches
 * rebuilds the converter's keep tables for a bound and looks up the source pixel behind each
 * bitmap pixel. ExpectConvertsAsLibtiffDecodes joins the two, with one decode serving all its
 * bounds.
 */
#include "LibtiffReference.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TiffTestSupport.h"
#include "components/picture/CmykInkTable.h"
#include "components/picture/Stretch.h"

namespace tifftest {
namespace {

Bgr Grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v)}; }

uint8_t Round(double v) { return static_cast<uint8_t>(std::lround(v)); }

// The converter's CMYK formula in floating point: each channel between two grid points of its
// own ink, then darkened by black.
Bgr CmykColour(int c, int m, int y, int k) {
  const auto& t = tiffconv::kCmykInkTable;
  // The grid has a point at every multiple of 15, so an ink of 0 to 255 gives levels 0 to 17. An
  // entry holds red, green, blue; the next level lies 3 bytes on for yellow, 18 * 3 = 54 for
  // magenta and 18 * 54 = 972 for cyan.
  const size_t entry = tiffconv::InkEntry(c / 15, m / 15, y / 15);
  auto channel = [&](int channelIndex, int value, size_t step) {
    double from = t[entry + channelIndex];
    // On a grid point the neighbour is not read, which matters at 255: level 17 is the last. Cyan
    // 7 between 255 and 238 gives 255 - 17 * 7 / 15 = 247.07, rounded to 247 before black is
    // applied.
    double v = value % 15 ? from + (t[entry + channelIndex + step] - from) * (value % 15) / 15.0 : from;
    return Round(Round(v) * (255 - k) / 255.0);
  };
  return {channel(2, y, 3), channel(1, m, 54), channel(0, c, 972)};
}

// Starts from l in all channels and takes away twice the a and b parts: positive b from blue,
// positive a from green, negative a or b from red. With l 200 and b -30, red is 140; with l 10 and
// a 100, green is clamped to 0.
Bgr LabColour(int l, int a, int b) {
  auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {clamp(l - 2 * std::max(b, 0)), clamp(l - 2 * std::max(a, 0)),
          clamp(l - 2 * std::max(-a, 0) - 2 * std::max(-b, 0))};
}

// The decoded rows of the picture, scanline after scanline, from strips or tiles.
bool ReadRows(TIFF* tif, uint32_t width, uint32_t height, std::vector<uint8_t>& rows, size_t& rowBytes) {
  rowBytes = TIFFScanlineSize(tif);
  rows.assign(rowBytes * height, 0);
  if (!TIFFIsTiled(tif)) {
    for (uint32_t y = 0; y < height; ++y)
      if (TIFFReadScanline(tif, &rows[y * rowBytes], y) < 0) return false;
    return true;
  }
  uint32_t tileWidth = 0, tileLength = 0;
  TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
  TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
  const size_t tileRowBytes = TIFFTileRowSize(tif);
  std::vector<uint8_t> tile(TIFFTileSize(tif));
  for (uint32_t y = 0; y < height; y += tileLength) {
    for (uint32_t x = 0; x < width; x += tileWidth) {
      if (TIFFReadTile(tif, tile.data(), x, y, 0, 0) < 0) return false;
      const size_t at = x / tileWidth * tileRowBytes;
      // The last tile of a row is padded to full width, so its copy stops at the row's end: 20
      // grey bytes in tiles of 16 take 16 and then 4. The loop below leaves out the padding rows
      // under the picture likewise.
      const size_t bytes = std::min(tileRowBytes, rowBytes - at);
      for (uint32_t r = 0; r < tileLength && y + r < height; ++r)
        std::memcpy(&rows[(y + r) * rowBytes + at], &tile[r * tileRowBytes], bytes);
    }
  }
  return true;
}

// Turns keep flags into source indexes, so position n holds the source row or column of output n:
// {0, 1, 0, 1} gives {1, 3}.
std::vector<uint32_t> Kept(const std::vector<uint8_t>& keep) {
  std::vector<uint32_t> indexes;
  for (uint32_t i = 0; i < keep.size(); ++i)
    if (keep[i]) indexes.push_back(i);
  return indexes;
}

}  // namespace

// Appends to ref.pixels, so ref must come in empty for At to find the right pixels.
bool DecodeWithLibtiff(const std::string& path, Reference& ref) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint16_t bps = 1, spp = 1, photometric = 0, compression = 1;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &ref.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ref.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression);
  if (photometric == PHOTOMETRIC_PALETTE) TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue);
  // The JPEG library's YCbCr to RGB conversion, as the converter asks for it.
  if (compression == COMPRESSION_JPEG && photometric == PHOTOMETRIC_YCBCR)
    TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  std::vector<uint8_t> rows;
  size_t rowBytes = 0;
  if (!ReadRows(tif, ref.width, ref.height, rows, rowBytes)) {
    TIFFClose(tif);
    return false;
  }
  const uint32_t sampleBytes = bps / 8;
  for (uint32_t y = 0; y < ref.height; ++y) {
    const uint8_t* line = &rows[y * rowBytes];
    for (uint32_t x = 0; x < ref.width; ++x) {
      // Samples of 8 or more bits: the most significant byte (libtiff gives native order).
      auto sample = [&](uint32_t s) -> int {
        size_t at = (size_t{x} * spp + s) * sampleBytes;
        return sampleBytes == 2 ? *reinterpret_cast<const uint16_t*>(&line[at]) >> 8 : line[at];
      };
      // The first pixel lies in the high bits: bilevel x = 10 is bit 5 of byte 1, and 4-bit x = 1
      // is the low half of byte 0.
      int index = bps == 1 ? (line[x / 8] >> (7 - x % 8)) & 1 : bps == 4 ? (line[x / 2] >> (x % 2 ? 0 : 4)) & 15 : 0;
      if (bps == 8 && spp >= 1) index = sample(0);
      Bgr colour{};
      switch (photometric) {
        case PHOTOMETRIC_MINISWHITE:
          colour = Grey(bps == 1 ? (index ? 0 : 255) : bps == 4 ? 16 * (15 - index) : 255 - index);
          break;
        case PHOTOMETRIC_MINISBLACK: colour = Grey(bps == 1 ? (index ? 255 : 0) : bps == 4 ? 16 * index : index); break;
        case PHOTOMETRIC_PALETTE:
          colour = {uint8_t(blue[index] >> 8), uint8_t(green[index] >> 8), uint8_t(red[index] >> 8)};
          break;
        case PHOTOMETRIC_YCBCR:
        case PHOTOMETRIC_RGB: colour = {uint8_t(sample(2)), uint8_t(sample(1)), uint8_t(sample(0))}; break;
        case PHOTOMETRIC_SEPARATED: colour = CmykColour(sample(0), sample(1), sample(2), sample(3)); break;
        case PHOTOMETRIC_CIELAB: colour = LabColour(sample(0), int8_t(sample(1)), int8_t(sample(2))); break;
        // The black pixel is still appended, so the grid keeps width * height entries.
        default: ADD_FAILURE() << "unexpected photometric " << photometric;
      }
      ref.pixels.push_back(colour);
    }
  }
  TIFFClose(tif);  // owns the colour map
  return true;
}

void ExpectBitmapMatches(const std::string& bitmapBytes, const Reference& ref, int32_t bound, const std::string& what) {
  Bitmap bmp{bitmapBytes};
  tiffconv::Conversion keep;
  keep.width = ref.width;
  keep.height = ref.height;
  keep.scale = tiffconv::ScaleFactor(ref.width, ref.height, bound, bound);
  tiffconv::BuildScaleTables(keep);
  std::vector<uint32_t> columns = Kept(keep.columnKeep), rows = Kept(keep.rowKeep);
  // The sizes must agree before the loops below, which read the bitmap by these indexes.
  ASSERT_EQ(bmp.Width(), int32_t(columns.size())) << what;
  ASSERT_EQ(bmp.Height(), int32_t(rows.size())) << what;
  ASSERT_EQ(bmp.bytes.size(), 54 + bmp.RowSize() * rows.size()) << what;
  int mismatches = 0;
  for (uint32_t y = 0; y < rows.size(); ++y) {
    for (uint32_t x = 0; x < columns.size(); ++x) {
      if (bmp.Bgr(int(x), int(y)) == ref.At(columns[x], rows[y])) continue;
      if (++mismatches <= 3)
        ADD_FAILURE() << what << " at " << bound << ": pixel " << x << "," << y << " differs from source " << columns[x]
                      << "," << rows[y];
    }
  }
  EXPECT_EQ(mismatches, 0) << what << " at " << bound;
}

void LibtiffComparisonTest::ExpectConvertsAsLibtiffDecodes(const std::string& path, std::initializer_list<int32_t> bounds,
                                                           const std::string& what) {
  Reference ref;
  ASSERT_TRUE(DecodeWithLibtiff(path, ref)) << what;
  for (int32_t bound : bounds) {
    Bitmap bmp;
    ASSERT_TRUE(Convert(path, bound, bound, &bmp)) << what << " at " << bound;
    ExpectBitmapMatches(bmp.bytes, ref, bound, what);
  }
}

void QuietLibtiff() {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
}

}  // namespace tifftest
