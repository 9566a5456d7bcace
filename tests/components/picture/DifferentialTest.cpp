// The converter against libtiff on the TIFF fixtures. libtiff decodes the stored samples (byte
// order, strips, bit packing, PackBits); the test turns them into colours by the TIFF meanings
// the converter documents (4-bit grey v -> 16 v, palette high bytes, the first three or four
// samples of wider pixels, the high byte of 16-bit samples) and by the converter's CMYK and
// CIELab formulas, subsamples them with the converter's keep tables and compares every pixel.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "TiffTestSupport.h"
#include "components/picture/CmykInkTable.h"
#include "components/picture/Stretch.h"

namespace tifftest {
namespace {

using Bgr = std::array<uint8_t, 3>;

// Fixtures the converter reads, and those it must refuse (the reason in the comment).
const std::map<std::string, bool> kAdmitted = {
    {"flower-minisblack-04.tif", true},
    {"flower-palette-04.tif", true},
    {"flower-palette-08.tif", true},
    {"flower-rgb-contig-08.tif", true},
    {"flower-rgb-planar-08.tif", false},        // separate planes
    {"flower-separated-contig-08.tif", true},
    {"flower-separated-planar-08.tif", false},  // separate planes
    {"go-bw-packbits.tiff", true},
    {"go-bw-uncompressed.tiff", true},
    {"go-no_compress.tiff", true},
    {"imagetiff-cmyk-4c-8b.tiff", false},  // LZW
    {"libtiff-32bpp-None.tiff", true},
    {"libtiff-lzw-single-strip.tiff", false},    // LZW
    {"libtiff-minisblack-1c-16b.tiff", false},   // 16-bit grey
    {"libtiff-minisblack-1c-8b.tiff", true},
    {"libtiff-minisblack-2c-8b-alpha.tiff", false},  // separate planes
    {"libtiff-miniswhite-1c-1b.tiff", true},
    {"libtiff-palette-1c-1b.tiff", false},  // 1-bit palette
    {"libtiff-palette-1c-4b.tiff", true},
    {"libtiff-palette-1c-8b.tiff", true},
    {"libtiff-rgb-3c-16b.tiff", true},
    {"libtiff-rgb-3c-8b.tiff", true},
    {"pillow-lab.tif", true},
    {"seq-1c-1b-blackiszero.tiff", true},
    {"seq-1c-4b-palette.tiff", true},
    {"seq-1c-8b-packbits.tiff", true},
    {"seq-3c-8b-tiled.tiff", false},  // tiles, no strips
    {"seq-4c-8b-rgba-unassoc.tiff", true},
};

Bgr Grey(int v) { return {uint8_t(v), uint8_t(v), uint8_t(v)}; }

uint8_t Round(double v) { return static_cast<uint8_t>(std::lround(v)); }

// The converter's CMYK formula in floating point: each channel between two grid points of its
// own ink, then darkened by black.
Bgr CmykColour(int c, int m, int y, int k) {
  const auto& t = tiffconv::kCmykInkTable;
  const size_t entry = tiffconv::InkEntry(c / 15, m / 15, y / 15);
  auto channel = [&](int channelIndex, int value, size_t step) {
    double from = t[entry + channelIndex];
    double v = value % 15 ? from + (t[entry + channelIndex + step] - from) * (value % 15) / 15.0 : from;
    return Round(Round(v) * (255 - k) / 255.0);
  };
  return {channel(2, y, 3), channel(1, m, 54), channel(0, c, 972)};
}

Bgr LabColour(int l, int a, int b) {
  auto clamp = [](int v) { return uint8_t(std::clamp(v, 0, 255)); };
  return {clamp(l - 2 * std::max(b, 0)), clamp(l - 2 * std::max(a, 0)),
          clamp(l - 2 * std::max(-a, 0) - 2 * std::max(-b, 0))};
}

// The picture as libtiff decodes it, in colours, top row first.
struct Reference {
  uint32_t width = 0, height = 0;
  std::vector<Bgr> pixels;
  const Bgr& At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

bool Decode(const std::string& path, Reference& ref) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint16_t bps = 1, spp = 1, photometric = 0;
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &ref.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &ref.height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  if (photometric == PHOTOMETRIC_PALETTE) TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue);
  std::vector<uint8_t> line(TIFFScanlineSize(tif));
  const uint32_t sampleBytes = bps / 8;
  for (uint32_t y = 0; y < ref.height; ++y) {
    if (TIFFReadScanline(tif, line.data(), y) < 0) {
      TIFFClose(tif);
      return false;
    }
    for (uint32_t x = 0; x < ref.width; ++x) {
      // Samples of 8 or more bits: the most significant byte (libtiff gives native order).
      auto sample = [&](uint32_t s) -> int {
        size_t at = (size_t{x} * spp + s) * sampleBytes;
        return sampleBytes == 2 ? *reinterpret_cast<const uint16_t*>(&line[at]) >> 8 : line[at];
      };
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
        case PHOTOMETRIC_RGB: colour = {uint8_t(sample(2)), uint8_t(sample(1)), uint8_t(sample(0))}; break;
        case PHOTOMETRIC_SEPARATED: colour = CmykColour(sample(0), sample(1), sample(2), sample(3)); break;
        case PHOTOMETRIC_CIELAB: colour = LabColour(sample(0), int8_t(sample(1)), int8_t(sample(2))); break;
        default: ADD_FAILURE() << "unexpected photometric " << photometric;
      }
      ref.pixels.push_back(colour);
    }
  }
  TIFFClose(tif);
  return true;
}

std::vector<uint32_t> Kept(const std::vector<uint8_t>& keep) {
  std::vector<uint32_t> indexes;
  for (uint32_t i = 0; i < keep.size(); ++i)
    if (keep[i]) indexes.push_back(i);
  return indexes;
}

class DifferentialTest : public ConverterTest {
protected:
  static void SetUpTestSuite() {
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
  }
};

TEST_F(DifferentialTest, EveryFixtureIsClassified) {
  std::set<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("tiff")))
    present.insert(entry.path().filename().string());
  for (const std::string& name : present) EXPECT_TRUE(kAdmitted.count(name)) << name << " is not classified";
}

TEST_F(DifferentialTest, AdmittedFixturesMatchLibtiffPixelForPixel) {
  for (const auto& [name, admitted] : kAdmitted) {
    if (!admitted) continue;
    std::string path = FixturePath("tiff/" + name);
    Reference ref;
    ASSERT_TRUE(Decode(path, ref)) << name;
    for (int32_t bound : {100000, 177, 50}) {
      Bitmap bmp;
      ASSERT_TRUE(Convert(path, bound, bound, &bmp)) << name << " at " << bound;
      tiffconv::Conversion keep;
      keep.width = ref.width;
      keep.height = ref.height;
      keep.scale = tiffconv::ScaleFactor(ref.width, ref.height, bound, bound);
      tiffconv::BuildScaleTables(keep);
      std::vector<uint32_t> columns = Kept(keep.columnKeep), rows = Kept(keep.rowKeep);
      ASSERT_EQ(bmp.Width(), int32_t(columns.size())) << name;
      ASSERT_EQ(bmp.Height(), int32_t(rows.size())) << name;
      ASSERT_EQ(bmp.bytes.size(), 54 + bmp.RowSize() * rows.size()) << name;
      int mismatches = 0;
      for (uint32_t y = 0; y < rows.size(); ++y) {
        for (uint32_t x = 0; x < columns.size(); ++x) {
          if (bmp.Bgr(int(x), int(y)) == ref.At(columns[x], rows[y])) continue;
          if (++mismatches <= 3)
            ADD_FAILURE() << name << " at " << bound << ": pixel " << x << "," << y << " differs from source "
                          << columns[x] << "," << rows[y];
        }
      }
      EXPECT_EQ(mismatches, 0) << name << " at " << bound;
    }
  }
}

TEST_F(DifferentialTest, RefusedFixturesAreRefused) {
  for (const auto& [name, admitted] : kAdmitted) {
    if (admitted) continue;
    EXPECT_FALSE(Convert(FixturePath("tiff/" + name), 177, 177)) << name;
  }
  EXPECT_TRUE(boxes_.Requests().empty());
}

}  // namespace
}  // namespace tifftest
