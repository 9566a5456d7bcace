/*
 * Saves small bitmaps to memory and checks the BMP bytes at fixed offsets, then reads those bytes
 * back to see that the pixels survive. The expected values come from a computed pattern, so no
 * fixture files are needed. The cases cover 24-bit rows with and without padding, 32-bit pixels
 * with alpha, and empty bitmaps and streams.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpReader.h"

using graphicstest::FirstDifference;

namespace {

// Reads four bytes, lowest first. The top byte is widened to unsigned before the shift, since a
// byte promotes to int and 24 places could reach the sign bit.
uint32_t u32At(const std::string& bytes, size_t at) {
  return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 |
         uint32_t(uint8_t(bytes[at + 3])) << 24;
}

QImage patterned(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgba(x * 40, y * 60, (x + y) * 20, 255 - x * 10));
  return image;
}

std::string saved(TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

// Each width exercises a different amount of row padding.
TEST(BitmapWriter, TwentyFourBitLayoutAndRoundTrip) {
  for (int width : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(width);
    TBitmap bitmap;
    bitmap.SetImage(patterned(width, 3));
    const std::string bytes = saved(bitmap);
    // Rows are padded to a multiple of 4 bytes: width 1 takes 3 and is stored in 4, width 5 takes
    // 15 and is stored in 16.
    const uint32_t stride = (3 * width + 3) & ~3u;
    ASSERT_EQ(bytes.size(), 54 + 3 * stride);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(u32At(bytes, 2), bytes.size());
    EXPECT_EQ(u32At(bytes, 10), 54u);
    EXPECT_EQ(u32At(bytes, 14), 40u);
    EXPECT_EQ(u32At(bytes, 18), uint32_t(width));
    EXPECT_EQ(u32At(bytes, 22), 3u);
    EXPECT_EQ(u32At(bytes, 26), 24u << 16 | 1u);  // one plane, 24 bits
    EXPECT_EQ(u32At(bytes, 34), 3 * stride);
    // Bottom-up: the file's first pixel is the picture's bottom-left one, blue first.
    const QRgb bottomLeft = bitmap.Image().pixel(0, 2);
    EXPECT_EQ(uint8_t(bytes[54]), qBlue(bottomLeft));
    EXPECT_EQ(uint8_t(bytes[56]), qRed(bottomLeft));
    const DecodedBitmap back = DecodeBitmapFile(bytes);
    EXPECT_EQ(back.bitsPerPixel, 24);
    EXPECT_EQ(FirstDifference(back.image, patterned(width, 3).convertToFormat(QImage::Format_RGB32)), "");
  }
}

TEST(BitmapWriter, ThirtyTwoBitKeepsAlphaAndEmptySavesNothing) {
  TBitmap bitmap;
  bitmap.SetImage(patterned(3, 2));
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  const std::string bytes = saved(bitmap);
  ASSERT_EQ(bytes.size(), 54u + 2 * 12);
  // Byte 57 is the fourth of the first stored pixel, after blue, green and red; rows run
  // bottom-up, so that pixel is (0, 1).
  EXPECT_EQ(uint8_t(bytes[57]), qAlpha(bitmap.Image().pixel(0, 1)));
  TBitmap back;
  TMemoryStream stream(bytes);
  back.LoadFromStream(stream);
  EXPECT_EQ(back.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(qRed(back.Image().pixel(2, 1)), qRed(bitmap.Image().pixel(2, 1)));

  TBitmap empty;
  EXPECT_TRUE(empty.Empty());
  EXPECT_EQ(saved(empty), "");
  TMemoryStream nothing;
  bitmap.LoadFromStream(nothing);
  EXPECT_TRUE(bitmap.Empty());
}

}  // namespace
