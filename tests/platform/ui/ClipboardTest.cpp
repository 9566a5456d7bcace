// Pictures through the clipboard: a bitmap placed as clipboard data comes back as a 24-bit
// bitmap file with the 54-byte header, pictures of any class go on by Assign and come off into a
// picture, and data or formats the clipboard cannot carry are refused and change nothing.

#include <gtest/gtest.h>

#include <QImage>

#include "UiTestSupport.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Controls.h"

using namespace uitest;

namespace {

// Sends pictures through the one clipboard the tests share and compares what comes off with what
// went on, both as pixels and as raw file bytes. drawCorners makes the source bitmap,
// SaveToClipboardFormat turns it into a format and data, SetAsHandle stores them and
// LoadFromClipboardFormat builds the pasted bitmap, whose saved file fileBytes and le32 take
// apart. The fixture empties the clipboard before each test.
uint32_t le32(const std::string& bytes, size_t at) {
  // Each char goes through uint8_t first, because a signed char of 0x80 or more would otherwise
  // spread ones over the higher bytes; 36 00 00 00 in hex gives 54.
  return uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8 | uint8_t(bytes[at + 2]) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

std::string fileBytes(const TBitmap& bitmap) {
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return stream.Bytes();
}

// A 5 x 3 bitmap (rows padded to 16 bytes in a 24-bit file) with a different colour at each corner.
void drawCorners(TBitmap& bitmap) {
  bitmap.SetSize(5, 3);
  // Unequal corners expose a flip, and a red-blue swap would turn the first colour into the third.
  bitmap.Canvas().SetPixel(0, 0, QColor(250, 10, 10));
  bitmap.Canvas().SetPixel(4, 0, QColor(10, 250, 10));
  bitmap.Canvas().SetPixel(0, 2, QColor(10, 10, 250));
  bitmap.Canvas().SetPixel(4, 2, QColor(30, 60, 90));
}

class ClipboardPictures : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterAll();
    Clipboard().Clear();
  }
};

TEST_F(ClipboardPictures, BitmapRoundTripGivesA24BitFile) {
  for (TPixelFormat depth : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
    SCOPED_TRACE(int(depth));
    TBitmap copied;
    drawCorners(copied);
    // The depth is set after drawing, so both depths start from the same pixels.
    copied.SetPixelFormat(depth);
    unsigned format = 0;
    TClipboardData data;
    TPaletteHandle palette = 0;
    copied.SaveToClipboardFormat(format, data, palette);
    Clipboard().Clear();
    Clipboard().SetAsHandle(format, data);
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    EXPECT_TRUE(Clipboard().HasFormat(CF_DIB));
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));

    ASSERT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    TBitmap pasted;
    pasted.LoadFromClipboardFormat(CF_BITMAP, Clipboard().GetAsHandle(CF_BITMAP), 0);
    const std::string bytes = fileBytes(pasted);
    // A row is 5 * 3 = 15 bytes, padded to 16, so the file has 54 + 48 = 102.
    ASSERT_EQ(bytes.size(), 54u + 3 * 16);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(le32(bytes, 10), 54u) << "pixels right after the two headers";
    EXPECT_EQ(le32(bytes, 14), 40u);
    EXPECT_EQ(uint8_t(bytes[28]), 24);
    // The fifth point, 2,1, was never drawn, so it checks the background.
    for (const auto& [x, y] : {std::pair{0, 0}, {4, 0}, {0, 2}, {4, 2}, {2, 1}})
      EXPECT_EQ(pasted.Canvas().Pixel(x, y), copied.Canvas().Pixel(x, y)) << x << "," << y;
  }
}

TEST_F(ClipboardPictures, PicturesOfEveryClassGoOnAsBitmapsAndComeOffIntoPictures) {
  TPicture pasted;
  EXPECT_THROW(pasted.Assign(Clipboard()), EInvalidGraphic) << "nothing on the clipboard";
  EXPECT_EQ(pasted.Graphic(), nullptr);

  for (const char* file : {"icons-metafiles/pillow-hopper.ico", "icons-metafiles/pillow-drawing.wmf"}) {
    SCOPED_TRACE(file);
    TPicture copied;
    copied.LoadFromFile(std::string(ZEDA_FIXTURES_DIR) + "/" + file);
    TBitmap drawn;
    // The reference converts the same graphic directly, without the clipboard.
    drawn.Assign(*copied.Graphic());
    Clipboard().Assign(copied);
    pasted.Assign(Clipboard());
    auto* bitmap = dynamic_cast<TBitmap*>(pasted.Graphic());
    ASSERT_NE(bitmap, nullptr);
    // QImage's comparison also looks at the format, so both sides are brought to one first.
    EXPECT_EQ(bitmap->Image().convertToFormat(QImage::Format_RGB32), drawn.Image().convertToFormat(QImage::Format_RGB32));
  }

  TBitmap intoBitmap;
  intoBitmap.Assign(Clipboard());
  EXPECT_EQ(intoBitmap.Width(), pasted.Width());
  TPicture empty;
  EXPECT_THROW(Clipboard().Assign(empty), EInvalidGraphicOperation);
  EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP)) << "a refused picture leaves the clipboard";
}

TEST_F(ClipboardPictures, RefusedDataChangesNothing) {
  TBitmap bitmap;
  drawCorners(bitmap);
  unsigned format = 0;
  TClipboardData data;
  TPaletteHandle palette = 0;
  bitmap.SaveToClipboardFormat(format, data, palette);
  Clipboard().SetAsText("kept");

  EXPECT_THROW(Clipboard().SetAsHandle(CF_TEXT, data), EInvalidOperation);
  // The cuts are empty data, 20 bytes that end inside the 40-byte header, and pixels that are 8
  // bytes short.
  for (const std::string& dib : {std::string(), data.dib.substr(0, 20), data.dib.substr(0, data.dib.size() - 8)}) {
    SCOPED_TRACE(dib.size());
    EXPECT_THROW(Clipboard().SetAsHandle(CF_DIB, TClipboardData{dib}), EInvalidGraphic);
  }
  EXPECT_EQ(Clipboard().AsText(), "kept");
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_TRUE(Clipboard().GetAsHandle(CF_BITMAP).Null());
  // Text is present here, yet it is not handed out as a handle.
  EXPECT_TRUE(Clipboard().GetAsHandle(CF_TEXT).Null());
}

}  // namespace
