#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/BmpReader.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/rtl/Streams.h"

using graphicstest::FirstDifference;
using graphicstest::FixtureFiles;
using graphicstest::FixturePath;

namespace {

QImage decodeFile(const std::string& path) { return DecodeBitmapFile(ReadFileBytes(path)).image; }

// Every well-formed variant decodes to the pixels Qt's own decoder gives. Qt widens 16-bit
// channels by shifting (31 becomes 248); we scale them to the full range (31 becomes 255), as
// ImageMagick does, so those files agree within the dropped bits.
TEST(BitmapReader, GoodSuiteFilesMatchQtsDecoder) {
  for (const std::string& name : FixtureFiles("bmp/bmpsuite/g")) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath("bmp/bmpsuite/g/" + name);
    const QImage reference(QString::fromStdString(path));
    ASSERT_FALSE(reference.isNull());
    QImage ours;
    ASSERT_NO_THROW(ours = decodeFile(path));
    const int tolerance = name.rfind("rgb16", 0) == 0 ? 7 : 0;
    EXPECT_EQ(FirstDifference(ours, reference, tolerance), "");
  }
}

TEST(BitmapReader, DepthsAndPixelsAtKnownPoints) {
  struct Case {
    const char* file;
    int bits;
    TPixelFormat format;
  };
  const Case cases[] = {{"pal1.bmp", 1, TPixelFormat::pf1bit},     {"pal4rle.bmp", 4, TPixelFormat::pf4bit},
                        {"pal8os2.bmp", 8, TPixelFormat::pf8bit},  {"rgb16-565.bmp", 16, TPixelFormat::pf16bit},
                        {"rgb24.bmp", 24, TPixelFormat::pf24bit},  {"rgb32bf.bmp", 32, TPixelFormat::pf32bit}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TBitmap bitmap;
    bitmap.LoadFromFile(FixturePath(std::string("bmp/bmpsuite/g/") + c.file));
    EXPECT_EQ(bitmap.PixelFormat(), c.format);
    EXPECT_EQ(bitmap.Width(), 127);
    EXPECT_EQ(bitmap.Height(), 64);
  }
  // Known points of the suite's picture (checked by eye): red, green and blue bands at the top,
  // black at the bottom-left, in every depth.
  for (const char* name : {"rgb24.bmp", "rgb16.bmp", "rgb16-565.bmp", "pal8rle.bmp", "pal8os2.bmp"}) {
    SCOPED_TRACE(name);
    const QImage image = decodeFile(FixturePath(std::string("bmp/bmpsuite/g/") + name));
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(32, 0), qRgb(0, 255, 0));
    EXPECT_EQ(image.pixel(64, 0), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(0, 63), qRgb(0, 0, 0));
  }
}

// Doubtful files: the two with embedded JPEG or PNG pixels are refused, every other one decodes,
// and agrees with Qt's decoder where Qt reads it too, except where we decided otherwise: pixels a
// run skips stay black (Qt paints them in the first palette colour), narrow or odd bit fields are
// scaled to the full range, and a short OS/2 palette ends where the pixels begin (Qt reads 256
// entries into the pixels).
TEST(BitmapReader, QuestionableSuiteFilesDecodeOrRefuseCleanly) {
  const std::set<std::string> refused = {"rgb24jpeg.bmp", "rgb24png.bmp"};
  const std::set<std::string> differFromQt = {"pal4rletrns.bmp", "pal8rletrns.bmp", "rgb16-231.bmp",
                                              "rgba16-4444.bmp", "rgb32-111110.bmp", "pal8os2sp.bmp"};
  for (const std::string& name : FixtureFiles("bmp/bmpsuite/q")) {
    SCOPED_TRACE(name);
    const std::string path = FixturePath("bmp/bmpsuite/q/" + name);
    if (refused.count(name)) {
      EXPECT_THROW(decodeFile(path), EInvalidGraphic);
      continue;
    }
    QImage ours;
    ASSERT_NO_THROW(ours = decodeFile(path));
    EXPECT_EQ(ours.size(), QSize(127, 64));
    const QImage reference(QString::fromStdString(path));
    if (!reference.isNull() && !differFromQt.count(name)) {
      EXPECT_EQ(FirstDifference(ours, reference), "");
    }
  }
}

TEST(BitmapReader, HostileFilesAreRefusedAndKeepThePicture) {
  std::vector<std::string> paths;
  for (const std::string& name : FixtureFiles("bmp/bmpsuite/b")) paths.push_back("bmp/bmpsuite/b/" + name);
  for (const std::string& name : FixtureFiles("bad"))
    if (name.rfind("bmp-", 0) == 0) paths.push_back("bad/" + name);
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    TBitmap bitmap;
    bitmap.SetSize(3, 2);
    EXPECT_THROW(bitmap.LoadFromFile(FixturePath(path)), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
  }
}

// Cutting a file anywhere must be refused, never read past the end (checked under the sanitizers).
TEST(BitmapReader, EveryTruncationIsRefused) {
  for (const char* name : {"pal4rle.bmp", "pal8rle.bmp", "pal8os2.bmp", "rgb16-565.bmp", "pal8v5.bmp"}) {
    SCOPED_TRACE(name);
    const std::string bytes = ReadFileBytes(FixturePath(std::string("bmp/bmpsuite/g/") + name));
    for (size_t length = 0; length < bytes.size(); ++length)
      EXPECT_THROW(DecodeBitmapFile(std::string_view(bytes).substr(0, length)), EInvalidGraphic) << length;
  }
}

// reallybig.bmp claims 3 000 000 x 2 000 000 pixels in 24 KB: refused by its size, not by a
// failed allocation.
TEST(BitmapReader, RefusesPicturesTooLargeBeforeAllocating) {
  std::string bytes = ReadFileBytes(FixturePath("bmp/bmpsuite/b/reallybig.bmp"));
  const uint32_t size = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) bytes[2 + i] = static_cast<char>(size >> 8 * i);  // a true file size
  try {
    DecodeBitmapFile(bytes);
    FAIL() << "decoded";
  } catch (const EInvalidGraphic& e) {
    EXPECT_NE(std::string(e.what()).find("too large"), std::string::npos) << e.what();
  }
}

TEST(BitmapReader, ClipboardDibRoundTrip) {
  TBitmap bitmap;
  bitmap.LoadFromFile(FixturePath("bmp/bmpsuite/g/pal8.bmp"));
  unsigned format = 0;
  TClipboardData data;
  TPaletteHandle palette = 1;
  bitmap.SaveToClipboardFormat(format, data, palette);
  EXPECT_EQ(format, CF_BITMAP);
  EXPECT_EQ(palette, 0u);
  EXPECT_EQ(data.dib.substr(0, 4), std::string("\x28\0\0\0", 4));
  TBitmap pasted;
  pasted.LoadFromClipboardFormat(CF_DIB, data, palette);
  EXPECT_EQ(FirstDifference(pasted.Image(), bitmap.Image()), "");

  // Other formats, the null handle and a cut DIB are refused and leave the bitmap.
  const std::pair<unsigned, std::string> refused[] = {
      {CF_TEXT, data.dib}, {CF_BITMAP, ""}, {CF_BITMAP, data.dib.substr(0, 30)}, {CF_DIB, data.dib.substr(0, 100)}};
  for (const auto& [refusedFormat, dib] : refused) {
    SCOPED_TRACE(std::to_string(refusedFormat) + " of " + std::to_string(dib.size()) + " bytes");
    EXPECT_THROW(pasted.LoadFromClipboardFormat(refusedFormat, TClipboardData{dib}, 0), EInvalidGraphic);
    EXPECT_EQ(pasted.Width(), bitmap.Width());
  }
}

}  // namespace
