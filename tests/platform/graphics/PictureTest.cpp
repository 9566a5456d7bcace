/*
 * Checks how a picture loads, copies and stores its graphic, using bitmaps throughout. Failed
 * reads must throw EInvalidGraphic and leave the earlier graphic in place, so those tests give the
 * picture a known size first. The stored form goes out and back through one memory stream, which
 * has to be rewound in between.
 */
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"

using graphicstest::FirstDifference;
using graphicstest::FixturePath;

namespace {

TEST(Picture, LoadFromFileByExtensionAndFailuresKeepThePicture) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&] { ++changes; };
  picture.LoadFromFile(FixturePath("bmp/bmpsuite/g/pal8.bmp"));
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 127);
  EXPECT_EQ(changes, 1);

  EXPECT_THROW(picture.LoadFromFile(FixturePath("bmp/bmpsuite/g/pal8.gif")), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile(FixturePath("bmp/bmpsuite/b/shortfile.bmp")), EInvalidGraphic);
  EXPECT_EQ(picture.Width(), 127);
  EXPECT_EQ(changes, 1);
}

TEST(Picture, AssignCopiesTheGraphic) {
  TPicture source;
  source.Bitmap().SetSize(4, 4);
  TPicture copy;
  copy.Assign(source);
  // Painted only after Assign, so pixels shared between the two pictures would turn the copy red
  // as well.
  source.Bitmap().Canvas().SetPixel(0, 0, Qt::red);
  ASSERT_NE(copy.Graphic(), nullptr);
  EXPECT_EQ(copy.Bitmap().Canvas().Pixel(0, 0), QColor(Qt::white));

  TPicture empty;
  copy.Assign(empty);
  // Graphic() is checked before Bitmap(), because Bitmap() gives a picture without a graphic an
  // empty bitmap, as the setup of `source` relies on.
  EXPECT_EQ(copy.Graphic(), nullptr);
  EXPECT_TRUE(copy.Bitmap().Empty());
}

// The stored form: a length-prefixed class name, a 32-bit count, then the bitmap file.
TEST(Picture, StoredDataRoundTrips) {
  TPicture picture;
  picture.LoadFromFile(FixturePath("bmp/bmpsuite/g/rgb24.bmp"));
  TMemoryStream stored;
  picture.WriteData(stored);
  const std::string bytes = stored.Bytes();
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 8), "\x07TBitmap");
  // Low byte first; three bytes cover counts below 16,777,216. The bitmap starts at 12: 1 length
  // byte, 7 for the name, 4 for the count.
  const uint32_t count = uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8 | uint8_t(bytes[10]) << 16;
  EXPECT_EQ(count, bytes.size() - 12);
  EXPECT_EQ(bytes.substr(12, 2), "BM");

  TPicture back;
  stored.SetPosition(0);
  back.ReadData(stored);
  EXPECT_EQ(FirstDifference(back.Bitmap().Image(), picture.Bitmap().Image()), "");
}

TEST(Picture, BadStoredDataIsRefused) {
  // In order: no data, a name of 7 characters cut after 4, an unknown class, and a count of 255
  // with 2 bytes behind it. The explicit lengths keep the embedded zeros, which would otherwise
  // end the string.
  const std::string cases[] = {"", "\x07TBit", std::string("\x06TThing\0\0\0\0", 11),
                               std::string("\x07TBitmap\xFF\0\0\0BM", 14)};
  for (const std::string& data : cases) {
    SCOPED_TRACE(data);
    TPicture picture;
    picture.Bitmap().SetSize(2, 2);
    TMemoryStream stream(data);
    EXPECT_THROW(picture.ReadData(stream), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 2);
  }
}

}  // namespace
