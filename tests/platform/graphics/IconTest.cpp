#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/Picture.h"

using graphicstest::FirstDifference;
using graphicstest::FixturePath;

namespace {

TIcon loadIcon(const std::string& name) {
  TIcon icon;
  icon.LoadFromFile(FixturePath("icons-metafiles/" + name));
  return icon;
}

// The first entry of each file, its size and the number of images, and the same pixels as Qt's
// icon reader gives for that entry.
TEST(Icon, FirstImageOfEachFile) {
  struct Case {
    const char* file;
    int size, images;
  };
  const Case cases[] = {{"pillow-python.ico", 16, 3},          {"pillow-pillow.ico", 256, 5},
                        {"pillow-hopper.ico", 16, 1},          {"pillow-hopper_256x256.ico", 256, 1},
                        {"pillow-black_and_white.ico", 16, 1}, {"pillow-hopper_draw.ico", 16, 1},
                        {"pillow-deerstalker.cur", 32, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TIcon icon;
    ASSERT_NO_THROW(icon = loadIcon(c.file));
    EXPECT_EQ(icon.Width(), c.size);
    EXPECT_EQ(icon.Height(), c.size);
    EXPECT_EQ(icon.ImageCount(), c.images);
    QImageReader reader(QString::fromStdString(FixturePath(std::string("icons-metafiles/") + c.file)), "ico");
    const QImage reference = reader.read();
    // Qt keeps half-transparent pixels premultiplied, which loses the colour of faint ones: compare
    // in that form.
    if (!reference.isNull()) {
      constexpr auto kPremultiplied = QImage::Format_ARGB32_Premultiplied;
      EXPECT_EQ(FirstDifference(icon.Image().convertToFormat(kPremultiplied), reference.convertToFormat(kPremultiplied), 1), "");
    }
  }
}

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> 8 * i);
}

// A 2 x 2 icon of 1 bit a pixel: colour rows white/black over black/white (bottom row first), and
// an AND mask that makes the top-right pixel transparent.
std::string twoByTwoIcon() {
  std::string icon("\0\0\1\0\1\0", 6);
  icon += std::string("\2\2\2\0\1\0\1\0", 8);
  put32(icon, 40 + 8 + 8 + 8);
  put32(icon, 22);
  for (uint32_t v : {40u, 2u, 4u, 1u | 1u << 16, 0u, 0u, 0u, 0u, 0u, 0u}) put32(icon, v);
  put32(icon, 0x000000);
  put32(icon, 0xFFFFFF);
  for (uint32_t row : {0x40u, 0x80u}) put32(icon, row);  // colour: bottom row, then top row
  for (uint32_t row : {0x00u, 0x40u}) put32(icon, row);  // mask
  return icon;
}

TEST(Icon, MaskAndAlphaGiveTransparency) {
  const QImage masked = DecodeIconFile(twoByTwoIcon());
  ASSERT_EQ(masked.size(), QSize(2, 2));
  EXPECT_EQ(masked.pixel(0, 0), qRgba(255, 255, 255, 255));
  EXPECT_EQ(qAlpha(masked.pixel(1, 0)), 0);
  EXPECT_EQ(masked.pixel(0, 1), qRgba(0, 0, 0, 255));
  EXPECT_EQ(masked.pixel(1, 1), qRgba(255, 255, 255, 255));

  const QImage alpha = loadIcon("pillow-python.ico").Image();
  EXPECT_EQ(qAlpha(alpha.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(alpha.pixel(8, 8)), 255);
}

// A PNG entry whose header claims 2^32 - 1 pixels each way is refused by its size, before Qt
// would try to allocate it.
TEST(Icon, OversizedPngEntryIsRefusedBeforeDecoding) {
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\xff\xff\xff\xff\xff\xff\xff\xff\x08\x06\0\0\0", 29);
  std::string icon("\0\0\1\0\1\0\0\0\0\0\1\0\x20\0", 14);
  put32(icon, static_cast<uint32_t>(png.size()));
  put32(icon, 22);
  try {
    DecodeIconFile(icon + png);
    FAIL() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

TEST(Icon, DamagedFilesAreRefused) {
  for (const char* name : {"ico-Bad_smile-incorrect-image-length.ico", "ico-crash-981fee30.ico"}) {
    SCOPED_TRACE(name);
    TIcon icon = loadIcon("pillow-hopper.ico");
    EXPECT_THROW(icon.LoadFromFile(FixturePath(std::string("bad/") + name)), EInvalidGraphic);
    EXPECT_EQ(icon.Width(), 16);
  }
  for (const char* name : {"pillow-hopper.ico", "pillow-python.ico", "pillow-hopper_draw.ico"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileBytes(FixturePath(std::string("icons-metafiles/") + name));
    for (size_t length = 0; length < bytes.size(); length += 3)
      EXPECT_THROW(DecodeIconFile(std::string_view(bytes).substr(0, length)), EInvalidGraphic) << length;
  }
}

// The picture control draws an icon at (0, 0) on a 24-bit bitmap of the icon's size.
TEST(Icon, DrawnOntoABitmapOfItsSize) {
  TPicture picture;
  picture.LoadFromFile(FixturePath("icons-metafiles/pillow-python.ico"));
  ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  TBitmap bitmap;
  bitmap.Assign(*picture.Graphic());
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.Canvas().Pixel(0, 0), QColor(Qt::white));  // transparent corner
  const QRgb opaque = static_cast<TIcon*>(picture.Graphic())->Image().pixel(8, 8);
  EXPECT_EQ(bitmap.Image().pixel(8, 8), opaque | 0xFF000000);
}

}  // namespace
