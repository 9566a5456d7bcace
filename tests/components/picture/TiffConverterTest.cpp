// The converter end to end: TIFF files built byte by byte, converted, and the bitmap read back.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "TiffTestSupport.h"
#include "components/picture/Stretch.h"
#include "components/picture/TIFtoBMP.h"

namespace tifftest {
namespace {

using Bgr = std::array<uint8_t, 3>;

// Builds the string byte by byte, so zero bytes stay in it, where a plain string literal would end
// at the first one.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// Low byte first, as bitmap headers store numbers: LE(54, 4) gives the bytes 54, 0, 0, 0.
std::string LE(uint32_t value, int size) {
  std::string out;
  for (int i = 0; i < size; ++i) out += static_cast<char>(value >> (8 * i));
  return out;
}

TEST_F(ConverterTest, BilevelPictureAndTheBitmapHeaderByteForByte) {
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Picture(8, 2, 0, {1}, B({0xAA, 0xAA})).Bytes(), 177, 177, &bmp));
  // The 14-byte file header comes first: "BM", the file size, a reserved zero and the offset 54 of
  // the pixels. The 40-byte info header follows with its own size, 8 x 2 pixels, one plane and 24
  // bits. The positive height means that rows are stored bottom row first. A row of 8 pixels takes
  // 24 bytes, already a multiple of four, so it has no padding.
  const std::string header = "BM" + LE(54 + 2 * 24, 4) + LE(0, 4) + LE(54, 4) + LE(40, 4) + LE(8, 4) + LE(2, 4) +
                             LE(1, 2) + LE(24, 2) + LE(0, 4) + LE(0, 4) + LE(3778, 4) + LE(3778, 4) + LE(0, 4) +
                             LE(0, 4);
  EXPECT_EQ(bmp.bytes.substr(0, 54), header);
  ASSERT_EQ(bmp.bytes.size(), 54u + 2 * 24);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 8; ++x) {
      uint8_t grey = x % 2 == 0 ? 0 : 255;  // WhiteIsZero: the 1-bits are black
      EXPECT_EQ(bmp.Bgr(x, y), (Bgr{grey, grey, grey})) << x << "," << y;
    }
  }
  // A successful conversion shows no message box.
  EXPECT_TRUE(boxes_.Requests().empty());
}

// The scale factor is held as a 6-byte real: 1000 / 177 and its inverse lose enough bits that
// f * 1000 ends just below 177.
TEST_F(ConverterTest, ScaledSizesFollowTheSixByteScaleFactor) {
  struct Case {
    uint32_t width, height;
    int32_t maxWidth, maxHeight;
    int32_t outWidth, outHeight;
  };
  // 354 / 177 is exactly 2, so its inverse loses nothing and the full 177 columns stay, while 1239
  // / 177 = 7 has an inexact inverse and ends at 176. Heights are cut, not rounded: 100 / 7 = 14.3
  // gives 14. A picture inside the bounds, such as 60 x 40, is not enlarged.
  const Case cases[] = {
      {1000, 500, 177, 177, 176, 88}, {1239, 100, 177, 177, 176, 14}, {400, 100, 177, 177, 177, 44},
      {354, 100, 177, 177, 177, 50},  {177, 177, 177, 177, 177, 177}, {60, 40, 177, 177, 60, 40},
      {2000, 3, 177, 177, 176, 1},  // thinner than one output row: still one row of pixels
  };
  for (const Case& c : cases) {
    // Bilevel rows are padded to whole bytes: 1239 pixels take 155.
    uint32_t rowBytes = (c.width + 7) / 8;
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(Picture(c.width, c.height, 1, {1}, std::string(rowBytes * c.height, '\x0F')).Bytes(),
                             c.maxWidth, c.maxHeight, &bmp))
        << c.width << "x" << c.height;
    EXPECT_EQ(bmp.Width(), c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(bmp.Height(), c.outHeight) << c.width << "x" << c.height;
    EXPECT_EQ(bmp.bytes.size(), 54 + bmp.RowSize() * static_cast<size_t>(c.outHeight));
  }
}

// Each pixel carries its own coordinates (red = x, green = y), so the kept rows and columns show.
TEST_F(ConverterTest, ScalingKeepsWholeRowsAndColumnsWhereTheScaleReachesTheNextPixel) {
  std::string rows;
  // Both coordinates must fit a byte to serve as colours; the largest are 253 and 99.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 254; ++x) rows += B({x, y, 7});
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Picture(254, 100, 2, {8, 8, 8}, rows).Bytes(), 127, 127, &bmp));  // f = 0.5
  ASSERT_EQ(bmp.Width(), 127);
  ASSERT_EQ(bmp.Height(), 50);
  // At half size the scaled position reaches the next whole number at the second pixel of each
  // pair: (2x + 2) * 0.5 = x + 1. Output 0 therefore shows source 1, and output 126 shows source
  // 253.
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 127; ++x) ASSERT_EQ(bmp.Bgr(x, y), (Bgr{7, uint8_t(2 * y + 1), uint8_t(2 * x + 1)}));

  ASSERT_TRUE(ConvertBytes(Picture(254, 100, 2, {8, 8, 8}, rows).Bytes(), 254, 100, &bmp));  // at the bounds
  ASSERT_EQ(bmp.Width(), 254);
  EXPECT_EQ(bmp.Bgr(253, 99), (Bgr{7, 99, 253}));
}

// 40 rows in strips of 16, 16 and 8, stored in the file last strip first, with offsets in
// 16-bit and 32-bit tables of both byte orders.
TEST_F(ConverterTest, StripsOfSixteenSixteenAndEightRows) {
  for (bool big : {false, true}) {
    // Field type 3 holds 16-bit entries and type 4 holds 32-bit ones. Three entries of either kind
    // are too long for the four-byte value field, so the tables lie elsewhere in the file and are
    // reached through an offset.
    for (uint16_t type : {3, 4}) {
      TiffBuilder b(big);
      // One grey byte per row keeps a strip's byte count equal to its number of rows.
      b.Long(256, 1).Long(257, 40).Short(258, 8).Short(262, 1).Long(278, 16);
      std::string strips[3];
      // The values 1 to 40 differ from row to row and are never 0, so a misplaced or unfilled row
      // shows. Rows 0 to 15 go to strip 0, 16 to 31 to strip 1 and 32 to 39 to strip 2.
      for (int row = 0; row < 40; ++row) strips[row / 16] += static_cast<char>(row + 1);
      uint32_t offsets[3];
      // Adding strip 2 first gives it the lowest offset, so a reader that runs on from the first
      // strip instead of following the table gets wrong rows.
      for (int s = 2; s >= 0; --s) offsets[s] = b.Add(strips[s]);
      if (type == 3) {
        b.Shorts(273, {uint16_t(offsets[0]), uint16_t(offsets[1]), uint16_t(offsets[2])});
        b.Shorts(279, {16, 16, 8});
      } else {
        b.Longs(273, {offsets[0], offsets[1], offsets[2]}).Longs(279, {16, 16, 8});
      }
      Bitmap bmp;
      ASSERT_TRUE(ConvertBytes(b.Bytes(), 177, 177, &bmp)) << big << type;
      ASSERT_EQ(bmp.Height(), 40);
      for (int y = 0; y < 40; ++y) EXPECT_EQ(bmp.Bgr(0, y)[0], y + 1) << "row " << y << (big ? " MM" : " II");
    }
  }
}

// Two 16-bit entries fit the entry's own value field, where libtiff writes them: 20 rows in
// strips of 16 and 4 in both byte orders, uncompressed and in LZW (codes: clear, the row values).
TEST_F(ConverterTest, TwoShortTableEntriesLieInTheValueField) {
  for (bool big : {false, true}) {
    for (bool lzw : {false, true}) {
      TiffBuilder b(big);
      b.Long(256, 1).Long(257, 20).Short(258, 8).Short(262, 1).Long(278, 16).Short(259, lzw ? 5 : 1);
      std::string strips[2];
      for (int row = 0; row < 20; ++row) strips[row / 16] += static_cast<char>(row + 1);
      if (lzw) {
        for (std::string& strip : strips) {
          // Code 256 clears the LZW table, and codes below 256 stand for their own byte. The row
          // values 1 to 20 can therefore be used as codes directly, and being small they stay
          // positive where char is signed.
          std::vector<int> codes = {256};
          for (char value : strip) codes.push_back(value);
          strip = LzwCodes(codes);
        }
      }
      const uint16_t first = static_cast<uint16_t>(b.Add(strips[0])), second = static_cast<uint16_t>(b.Add(strips[1]));
      // The byte counts are taken here, after LZW coding has replaced the strips, because the
      // table must give the stored sizes and not the 16 and 4 decoded bytes.
      b.Shorts(273, {first, second}).Shorts(279, {uint16_t(strips[0].size()), uint16_t(strips[1].size())});
      Bitmap bmp;
      ASSERT_TRUE(ConvertBytes(b.Bytes(), 177, 177, &bmp)) << big << lzw;
      ASSERT_EQ(bmp.Height(), 20);
      for (int y = 0; y < 20; ++y) EXPECT_EQ(bmp.Bgr(0, y)[0], y + 1) << "row " << y << (big ? " MM" : " II");
    }
  }
}

TEST_F(ConverterTest, RgbIsSwappedToBgrAndPalettesGiveTheirHighBytes) {
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Picture(2, 1, 2, {8, 8, 8}, B({10, 20, 30, 40, 50, 60})).Bytes(), 177, 177, &bmp));
  EXPECT_EQ(bmp.Bgr(0, 0), (Bgr{30, 20, 10}));
  EXPECT_EQ(bmp.Bgr(1, 0), (Bgr{60, 50, 40}));

  for (bool big : {false, true}) {
    for (int bits : {4, 8}) {
      const int n = 1 << bits;
      // A TIFF colour map lists all reds, then all greens, then all blues, in 16-bit entries. The
      // non-zero low bytes 0x77, 0x11 and 0xEE make a reader show itself if it takes the wrong
      // half of an entry or the wrong byte order.
      std::vector<uint16_t> map;  // red k = k, green k = 255 - k, blue k = k / 2 (high bytes)
      for (int k = 0; k < n; ++k) map.push_back(uint16_t(k << 8 | 0x77));
      for (int k = 0; k < n; ++k) map.push_back(uint16_t((255 - k) << 8 | 0x11));
      for (int k = 0; k < n; ++k) map.push_back(uint16_t((k / 2) << 8 | 0xEE));
      // Three 4-bit pixels fill one and a half bytes: 0x01 holds indexes 0 and 1, the high half of
      // 0xF0 holds 15, and the last half byte is padding.
      std::string row = bits == 4 ? B({0x01, 0xF0}) : B({0, 1, 15, 200});
      TiffBuilder b = Picture(bits == 4 ? 3 : 4, 1, 3, {uint16_t(bits)}, row, big);
      b.Shorts(320, map);
      ASSERT_TRUE(ConvertBytes(b.Bytes(), 177, 177, &bmp)) << bits << big;
      std::vector<int> indexes = bits == 4 ? std::vector<int>{0, 1, 15} : std::vector<int>{0, 1, 15, 200};
      for (size_t x = 0; x < indexes.size(); ++x) {
        int k = indexes[x];
        // Index 200 has red 200, green 55 and blue 100, so swapped channels cannot pass.
        EXPECT_EQ(bmp.Bgr(int(x), 0), (Bgr{uint8_t(k / 2), uint8_t(255 - k), uint8_t(k)})) << bits << " bits, " << k;
      }
    }
  }
}

TEST_F(ConverterTest, GreyLevels) {
  struct Case {
    uint16_t bits, photometric;
    std::string row;
    std::vector<uint8_t> greys;
  };
  // A 4-bit grey is multiplied by 16, and photometric 0 counts down from 15 first: 0x8F holds 8
  // and 15, which give 128 and 240, or 16 * 7 = 112 and 0 when inverted. An inverted 8-bit value
  // is 255 minus itself, so 200 gives 55. In 0x40 the second bit from the top is set, hence the
  // second pixel is white.
  const Case cases[] = {
      {4, 1, B({0xF0, 0x8F}), {240, 0, 128, 240}},  // 15 gives 240, not 255
      {4, 0, B({0xF0, 0x8F}), {0, 240, 112, 0}},
      {8, 1, B({0, 200, 255}), {0, 200, 255}},
      {8, 0, B({0, 200, 255}), {255, 55, 0}},
      {1, 1, B({0x40}), {0, 255, 0}},
  };
  for (const Case& c : cases) {
    Bitmap bmp;
    // The width follows the expected values, so the five spare bits of the bilevel row are not
    // taken for pixels.
    auto width = static_cast<uint32_t>(c.greys.size());
    ASSERT_TRUE(ConvertBytes(Picture(width, 1, c.photometric, {c.bits}, c.row).Bytes(), 177, 177, &bmp));
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t g = c.greys[x];
      EXPECT_EQ(bmp.Bgr(int(x), 0), (Bgr{g, g, g})) << c.bits << " bits, photometric " << c.photometric << ", " << x;
    }
  }
}

TEST_F(ConverterTest, CmykPixelsGoThroughTheInkTable) {
  struct Case {
    std::string cmyk;
    Bgr bgr;
  };
  // Inks at multiples of 15 hit the table directly; 7 lies between two of its points. Each channel
  // is interpolated along its own ink alone: cyan 15 gives green 248, yet cyan 7 leaves green at
  // 255, because green moves between magenta levels. Black then scales the rounded result by (255
  // - k) / 255.
  const Case cases[] = {
      {B({0, 0, 0, 0}), {255, 255, 255}},     {B({0, 0, 0, 255}), {0, 0, 0}},
      {B({255, 0, 0, 0}), {240, 185, 0}},     {B({0, 255, 0, 0}), {136, 32, 233}},
      {B({255, 255, 0, 0}), {138, 55, 70}},   {B({255, 255, 255, 0}), {66, 53, 59}},
      {B({120, 120, 120, 0}), {121, 124, 140}},  // level 8 of each ink
      {B({15, 0, 0, 0}), {252, 248, 238}},
      {B({7, 0, 0, 0}), {255, 255, 247}},       // red 255 + (238 - 255) * 7 / 15 = 247.07
      {B({255, 0, 0, 128}), {120, 92, 0}},      // 240 * 127 / 255 = 119.53, 185 * 127 / 255 = 92.14
  };
  for (const Case& c : cases) {
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(Picture(1, 1, 5, {8, 8, 8, 8}, c.cmyk).Bytes(), 177, 177, &bmp));
    // The detour through uint8_t prints an ink of 255 as 255 where a signed char would give -1.
    EXPECT_EQ(bmp.Bgr(0, 0), c.bgr) << int(uint8_t(c.cmyk[0])) << "," << int(uint8_t(c.cmyk[3]));
  }
}

TEST_F(ConverterTest, CieLabPixels) {
  struct Case {
    std::string lab;
    Bgr bgr;
  };
  // The second and third bytes are signed. 50 takes 100 from green; 100 would take 200 from a
  // lightness of 10, so green stops at 0. The bytes 128, 128 mean -128 twice, which would take 512
  // from red and leave it at 0, while blue and green keep 255.
  const Case cases[] = {
      {B({200, 0, 0}), {200, 200, 200}},  {B({200, 50, 0}), {200, 100, 200}},
      {B({200, 0, 226}), {200, 200, 140}},  // b = -30 takes 60 from red
      {B({10, 100, 0}), {10, 0, 10}},       {B({255, 128, 128}), {255, 255, 0}},
  };
  for (const Case& c : cases) {
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(Picture(1, 1, 8, {8, 8, 8}, c.lab).Bytes(), 177, 177, &bmp));
    EXPECT_EQ(bmp.Bgr(0, 0), c.bgr) << int(uint8_t(c.lab[0])) << "," << int(int8_t(c.lab[1])) << ","
                                    << int(int8_t(c.lab[2]));
  }
}

// Pixels wider than three samples, further samples after grey and palette values, and 16-bit
// samples, of which the high byte counts.
TEST_F(ConverterTest, SampleLayouts) {
  struct Case {
    const char* what;
    bool big;
    uint16_t photometric;
    std::vector<uint16_t> bits;
    std::string row;  // two pixels
    Bgr first, second;
  };
  // The extra samples 98, 99 and 9 match no expected colour, so a reader that takes them for
  // colour or steps by the wrong pixel size fails at the second pixel. In the 16-bit rows the low
  // bytes of the first pixel are 0x11, 0x22 and 0x33, which show up if the bytes are taken in the
  // wrong order.
  const Case cases[] = {
      {"RGBA", false, 2, {8, 8, 8, 8}, B({1, 2, 3, 99, 4, 5, 6, 99}), {3, 2, 1}, {6, 5, 4}},
      {"RGB + 2 samples", false, 2, {8, 8, 8, 8, 8}, B({1, 2, 3, 98, 99, 4, 5, 6, 98, 99}), {3, 2, 1}, {6, 5, 4}},
      {"RGB 16-bit II", false, 2, {16, 16, 16}, B({0x11, 1, 0x22, 2, 0x33, 3, 0, 4, 0, 5, 0, 6}), {3, 2, 1}, {6, 5, 4}},
      {"RGB 16-bit MM", true, 2, {16, 16, 16}, B({1, 0x11, 2, 0x22, 3, 0x33, 4, 0, 5, 0, 6, 0}), {3, 2, 1}, {6, 5, 4}},
      {"CMYK + alpha", false, 5, {8, 8, 8, 8, 8}, B({255, 0, 0, 0, 9, 0, 0, 0, 255, 9}), {240, 185, 0}, {0, 0, 0}},
      {"Lab + alpha", false, 8, {8, 8, 8, 8}, B({200, 50, 0, 9, 100, 0, 0, 9}), {200, 100, 200}, {100, 100, 100}},
      {"grey + alpha", false, 1, {8, 8}, B({10, 99, 20, 99}), {10, 10, 10}, {20, 20, 20}},
      {"grey + 2 samples", false, 1, {8, 8, 8}, B({10, 98, 99, 20, 98, 99}), {10, 10, 10}, {20, 20, 20}},
  };
  for (const Case& c : cases) {
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(Picture(2, 1, c.photometric, c.bits, c.row, c.big).Bytes(), 177, 177, &bmp)) << c.what;
    EXPECT_EQ(bmp.Bgr(0, 0), c.first) << c.what;
    EXPECT_EQ(bmp.Bgr(1, 0), c.second) << c.what;
  }
}

// Only "II" is little-endian; any other pair that starts with I or M is read big-endian.
TEST_F(ConverterTest, ByteOrderMarks) {
  struct Case {
    const char* magic;
    bool big;
  };
  for (const Case& c : {Case{"II", false}, Case{"MM", true}, Case{"MI", true}, Case{"IM", true}}) {
    TiffBuilder b(c.big, c.magic);
    b.Long(256, 2).Long(257, 1).Short(258, 8).Short(262, 1).Strips({B({33, 66})}, 1);
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(b.Bytes(), 177, 177, &bmp)) << c.magic;
    // The second pixel is checked, so the width must have been read correctly as well.
    EXPECT_EQ(bmp.Bgr(1, 0), (Bgr{66, 66, 66})) << c.magic;
  }
  TiffBuilder mi(false, "MI");  // little-endian data behind "MI" is misread, so refused
  mi.Long(256, 2).Long(257, 1).Short(258, 8).Short(262, 1).Strips({B({33, 66})}, 1);
  EXPECT_FALSE(ConvertBytes(mi.Bytes(), 177, 177));
}

// Stored rows and bitmap rows may each take up to 63000 bytes.
TEST_F(ConverterTest, RowsAbove63000BytesAreTooBig) {
  struct Case {
    uint32_t width;
    std::vector<uint16_t> bits;
    bool accepted;
  };
  // Bitmap rows are padded to a multiple of four: 21000 * 3 = 63000 just fits, while 21001 * 3 =
  // 63003 becomes 63004. For 16-bit samples the stored row is the longer one: 10501 pixels take
  // 63006 bytes in the file but 31504 in the bitmap, so that case tests the stored limit alone.
  const Case cases[] = {
      {21000, {8, 8, 8}, true},  {21001, {8, 8, 8}, false},  // bitmap row of 63004 bytes
      {10500, {16, 16, 16}, true}, {10501, {16, 16, 16}, false},  // stored row of 63006 bytes
  };
  for (const Case& c : cases) {
    // A new capture for each case, so the count below covers this conversion alone.
    os::MessageBoxCapture capture;
    uint32_t rowBytes = c.width * static_cast<uint32_t>(c.bits.size()) * c.bits[0] / 8;
    Bitmap bmp;
    // The bounds lie far above the width, so no scaling shortens the bitmap row below the limit.
    bool ok = ConvertBytes(Picture(c.width, 1, 2, c.bits, std::string(rowBytes, '\x01')).Bytes(), 100000, 100000, &bmp);
    EXPECT_EQ(ok, c.accepted) << c.width;
    if (c.accepted) {
      EXPECT_TRUE(capture.Requests().empty());
      EXPECT_EQ(bmp.Width(), int32_t(c.width));
    } else {
      ASSERT_EQ(capture.Requests().size(), 1u) << c.width;
      EXPECT_EQ(capture.Requests()[0].text, "File too big to process");
      EXPECT_EQ(capture.Requests()[0].caption, os::kDefaultMessageBoxCaption);
      EXPECT_EQ(capture.Requests()[0].flags, unsigned{os::MB_OK});
    }
  }
}

TEST_F(ConverterTest, PackBitsPackets) {
  struct Case {
    const char* what;
    std::vector<std::string> strips;
    uint32_t width, height;
    std::string pixels;  // top row first
  };
  // A control byte n from 0 to 127 is followed by n + 1 literal bytes; a negative n from -1 to
  // -127 repeats the next byte 1 - n times. 0xFE is -2, so 0xAA comes three times, and 0x02 copies
  // three bytes. In the last case the first strip unpacks to 5, 6, 7 at two bytes a row: 7 is
  // dropped and the second strip starts a new row with 8.
  const Case cases[] = {
      {"repeat and literal", {B({0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03})}, 6, 1, B({0xAA, 0xAA, 0xAA, 1, 2, 3})},
      {"-128 is no operation", {B({0x80, 0x00, 0x41})}, 1, 1, B({0x41})},
      {"each strip ends at its own end", {B({0x00, 0x41}), B({0x00, 0x42})}, 1, 2, B({0x41, 0x42})},
      {"an incomplete row is dropped", {B({0x02, 5, 6, 7}), B({0x01, 8, 9})}, 2, 2, B({5, 6, 8, 9})},
  };
  for (const Case& c : cases) {
    TiffBuilder b;
    b.Long(256, c.width).Long(257, c.height).Short(258, 8).Short(262, 1).Short(259, 32773);
    // The strip count must divide the height evenly, as it does in these cases.
    b.Strips(c.strips, c.height / static_cast<uint32_t>(c.strips.size()));
    Bitmap bmp;
    ASSERT_TRUE(ConvertBytes(b.Bytes(), 177, 177, &bmp)) << c.what;
    for (uint32_t i = 0; i < c.pixels.size(); ++i) {
      uint8_t g = static_cast<uint8_t>(c.pixels[i]);
      EXPECT_EQ(bmp.Bgr(int(i % c.width), int(i / c.width)), (Bgr{g, g, g})) << c.what << ", pixel " << i;
    }
  }
}

// FillOrder 2 stores the bits of each byte the other way round (the first pixel of a bilevel
// byte in its least significant bit). The converter turns them back before anything reads the
// data, PackBits control bytes included, so one picture stored either way gives one bitmap;
// any FillOrder but 1 and 2 is refused.
TEST_F(ConverterTest, FillOrderTwoIsReadAsTheSamePicture) {
  const auto reversedBits = [](std::string bytes) {
    for (char& c : bytes) {
      uint8_t from = static_cast<uint8_t>(c), to = 0;
      // Bit 0 moves to bit 7 and so on: 0xB1 becomes 0x8D. Applied twice, it gives the first byte
      // again.
      for (int bit = 0; bit < 8; ++bit) to |= ((from >> bit) & 1) << (7 - bit);
      c = static_cast<char>(to);
    }
    return bytes;
  };
  // One literal packet for all rows, so rows may hold 1 to 128 bytes; four bytes get the control
  // byte 3.
  const auto packed = [](const std::string& rows) { return B({static_cast<int>(rows.size()) - 1}) + rows; };
  struct Case {
    const char* what;
    uint32_t width, height;
    uint16_t photometric;
    std::vector<uint16_t> bits;
    std::string rows;
    bool packBits;
  };
  const Case cases[] = {
      {"bilevel", 12, 2, 0, {1}, B({0xB1, 0xC0, 0x0F, 0x50}), false},
      {"4-bit grey", 3, 2, 1, {4}, B({0x1E, 0x70, 0xF2, 0x90}), false},
      {"8-bit grey", 3, 1, 1, {8}, B({0x01, 0x80, 0x3C}), false},
      {"RGB", 2, 1, 2, {8, 8, 8}, B({0x10, 0x20, 0x30, 0xC1, 0x02, 0xFE}), false},
      {"bilevel PackBits", 12, 2, 0, {1}, B({0xB1, 0xC0, 0x0F, 0x50}), true},
  };
  for (const Case& c : cases) {
    const auto stored = [&](const std::string& strip, int fillOrder) {
      TiffBuilder b = Picture(c.width, c.height, c.photometric, c.bits, strip);
      if (c.packBits) b.Short(259, 32773);
      return b.Short(266, static_cast<uint16_t>(fillOrder)).Bytes();
    };
    const std::string strip = c.packBits ? packed(c.rows) : c.rows;
    Bitmap first, second;
    ASSERT_TRUE(ConvertBytes(stored(strip, 1), 177, 177, &first)) << c.what;
    // The whole strip is reversed after packing, so the control byte is stored reversed too.
    ASSERT_TRUE(ConvertBytes(stored(reversedBits(strip), 2), 177, 177, &second)) << c.what;
    // Comparing the complete files covers headers and row padding as well as pixels.
    EXPECT_TRUE(first.bytes == second.bytes) << c.what;
    for (int refused : {0, 3})
      EXPECT_FALSE(ConvertBytes(stored(strip, refused), 177, 177)) << c.what << ", FillOrder " << refused;
  }
}

TEST_F(ConverterTest, PackBitsPicturesAreScaledLikeOthers) {
  // 12 rows of 10 grey bytes in 3 strips, each row a literal packet of its row number.
  std::vector<std::string> strips(3);
  // Control byte 9 announces ten literal bytes, one full row.
  for (int row = 0; row < 12; ++row) strips[row / 4] += B({9}) + std::string(10, static_cast<char>(row));
  TiffBuilder b;
  b.Long(256, 10).Long(257, 12).Short(258, 8).Short(262, 1).Short(259, 32773).Strips(strips, 4);
  Bitmap bmp;
  // The width bound of 5 sets the factor 0.5, which applies to the height too: 12 rows give 6,
  // although 100 would be allowed.
  ASSERT_TRUE(ConvertBytes(b.Bytes(), 5, 100, &bmp));
  ASSERT_EQ(bmp.Height(), 6);
  // Rows 1, 3, 5 and so on up to 11 are kept, so the row count has to run on across the strips of
  // four.
  for (int y = 0; y < 6; ++y) EXPECT_EQ(bmp.Bgr(0, y)[0], 2 * y + 1);
}

// A full temporary drive, made with a file size limit: the write fails, the user is told, and
// nothing is left behind.
TEST_F(ConverterTest, ShortWritesShowTheDiskMessage) {
  std::string rows(100 * 100, '\x42');
  std::vector<std::string> packed(1);
  // 0x9D is -99 as a signed byte and repeats the next byte 100 times. The strip is only 200 bytes
  // long but unpacks to 10000, well past the 4096 allowed below.
  for (int row = 0; row < 100; ++row) packed[0] += B({0x9D, 0x42});  // 100 bytes of 0x42
  TiffBuilder packBits;
  packBits.Long(256, 100).Long(257, 100).Short(258, 8).Short(262, 1).Short(259, 32773).Strips(packed, 100);
  struct Case {
    const char* what;
    std::string tiff;
  };
  const Case cases[] = {{"bitmap", Picture(100, 100, 1, {8}, rows).Bytes()}, {"intermediate file", packBits.Bytes()}};
  for (const Case& c : cases) {
    // The input must be written before the limit is lowered, which holds for any file this process
    // writes; the first TIFF alone is larger than 4096 bytes.
    std::string input = WriteInput(c.tiff);
    os::MessageBoxCapture capture;
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the converter can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering just the soft limit allows it to be raised again afterwards.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    bool ok = Convert(input, 100000, 100000);
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are both put back before the checks, since a failing ASSERT leaves the
    // test at once and would carry them into later tests.
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok) << c.what;
    ASSERT_EQ(capture.Requests().size(), 1u) << c.what;
    EXPECT_EQ(capture.Requests()[0].text, "Cannot write to disk! Temp drive may be full?!");
    EXPECT_EQ(capture.Requests()[0].caption, os::kDefaultMessageBoxCaption);
  }
}

}  // namespace
}  // namespace tifftest
