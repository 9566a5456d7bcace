#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "GraphicsTestSupport.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"

using graphicstest::FixturePath;

namespace {

void put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> 8 * i);
}

void record(std::string& out, uint32_t type, std::initializer_list<uint32_t> fields) {
  put32(out, type);
  put32(out, static_cast<uint32_t>(8 + 4 * fields.size()));
  for (uint32_t f : fields) put32(out, f);
}

// An EMF whose frame is 2646 x 1323 hundredths of a millimetre (100 x 50 screen pixels), recorded
// on a device of 1000 x 500 pixels over 264 x 132 mm (so the frame is about 100 x 50 of its
// pixels), with a red rectangle over its left half.
std::string hundredByFifty(std::initializer_list<uint32_t> polygonFields = {}) {
  std::string emf;
  record(emf, 1, {0, 0, 99, 49, 0, 0, 2646, 1323, 0x464D4520, 0x10000, 0, 0, 0, 0, 0, 0, 1000, 500, 264, 132});
  record(emf, 39, {1, 0, 0x0000FF, 0});         // brush 1: solid red
  record(emf, 37, {1});                          // select it
  record(emf, 37, {0x80000008});                 // no pen
  record(emf, 43, {0, 0, 50, 50});               // rectangle over the left half
  if (polygonFields.size()) record(emf, 86, polygonFields);
  record(emf, 14, {0, 16, 20});
  return emf;
}

TMetafile load(const std::string& bytes) { return graphicstest::LoadMetafile(bytes); }

TEST(Metafile, ReportedSizes) {
  struct Case {
    const char* file;
    bool enhanced;
    int width, height;
  };
  const Case cases[] = {{"pillow-drawing.wmf", false, 110, 110},  // 1369 units at 1200 an inch
                        {"rtfjs-bm0.wmf", false, 188, 282},       // 4979 x 7452 at 2540
                        {"pillow-drawing.emf", true, 110, 110},   // frame 2899 hundredths of a mm
                        {"rtfjs-image-2.emf", true, 136, 20}};    // frame 3606 x 533
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TMetafile metafile;
    ASSERT_NO_THROW(metafile.LoadFromFile(FixturePath(std::string("icons-metafiles/") + c.file)));
    EXPECT_EQ(metafile.Enhanced(), c.enhanced);
    EXPECT_EQ(metafile.Width(), c.width);
    EXPECT_EQ(metafile.Height(), c.height);
  }
  const TMetafile small = load(hundredByFifty());
  EXPECT_EQ(small.Width(), 100);
  EXPECT_EQ(small.Height(), 50);
}

TEST(Metafile, PlaysRecordsOntoABitmapOfItsSize) {
  const TMetafile metafile = load(hundredByFifty());
  TBitmap bitmap;
  bitmap.Assign(metafile);
  ASSERT_EQ(bitmap.Width(), metafile.Width());
  EXPECT_EQ(bitmap.Canvas().Pixel(5, 5), QColor(Qt::red));
  EXPECT_EQ(bitmap.Canvas().Pixel(40, 40), QColor(Qt::red));
  EXPECT_EQ(bitmap.Canvas().Pixel(60, 20), QColor(Qt::white));
}

// Every fixture plays onto a bitmap of its size and leaves ink on it; the renderings are written to
// the temporary folder for a look.
TEST(Metafile, FixturesRender) {
  for (const char* name : {"pillow-drawing.wmf", "rtfjs-bm0.wmf", "pillow-drawing.emf", "rtfjs-image-2.emf"}) {
    SCOPED_TRACE(name);
    TPicture picture;
    picture.LoadFromFile(FixturePath(std::string("icons-metafiles/") + name));
    TBitmap bitmap;
    bitmap.Assign(*picture.Graphic());
    bitmap.Image().save(QString("zeda-rendered-%1.png").arg(name));  // beside the test, in the build folder
    int ink = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x) ink += bitmap.Image().pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(ink, bitmap.Width() * bitmap.Height() / 50);
  }
}

// Drawing leaves the caller's painter as it found it, even when the records save states they
// never restore.
TEST(Metafile, DrawingRestoresThePainter) {
  std::string emf = hundredByFifty();
  std::string saves;
  record(saves, 33, {});  // save
  record(saves, 30, {0, 0, 10, 10});  // clip
  emf.insert(emf.size() - 20, saves);
  const TMetafile metafile = load(emf);
  QImage image(100, 50, QImage::Format_RGB32);
  QPainter painter(&image);
  metafile.Draw(painter, QRect(0, 0, 100, 50));
  EXPECT_FALSE(painter.hasClipping());
  EXPECT_TRUE(painter.transform().isIdentity());
}

// Extreme field values are played without arithmetic overflow (checked under the sanitizers).
TEST(Metafile, ExtremeValuesPlayWithoutOverflow) {
  std::string emf = hundredByFifty();
  std::string extremes;
  record(extremes, 34, {0x80000000});  // restore the state -2^31 back
  record(extremes, 82, {5, 0x80000000, 0, 0x80000000, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // height and escapement -2^31
  record(extremes, 37, {5});
  record(extremes, 84, {0, 0, 0, 0, 1, 0, 0, 10, 10, 1, 76, 0, 0, 0, 0, 0, 0, 'A'});
  emf.insert(emf.size() - 20, extremes);
  const TMetafile metafile = load(emf);
  TBitmap bitmap;
  bitmap.Assign(metafile);
  EXPECT_EQ(bitmap.Canvas().Pixel(5, 5), QColor(Qt::red));
}

TEST(Metafile, DamagedFilesAreRefused) {
  // A polygon that claims more points than its record holds, and a record longer than the file.
  EXPECT_THROW(load(hundredByFifty({0, 0, 0, 0, 1000, 0})), EInvalidGraphic);
  std::string longRecord = hundredByFifty();
  longRecord.replace(longRecord.size() - 16, 4, std::string("\0\x10\0\0", 4));  // the last record: 4096 bytes
  EXPECT_THROW(load(longRecord), EInvalidGraphic);
  EXPECT_THROW(load("\xD7\xCD\xC6\x9A"), EInvalidGraphic);
  // Text whose mapping makes its glyphs enormous once crashed Qt's glyph cache: it loads and draws.
  try {
    const TMetafile huge = load(ReadFileBytes(FixturePath("bad/emf-huge-text.emf")));
    TBitmap bitmap;
    bitmap.SetSize(std::min(huge.Width(), 256), std::min(huge.Height(), 256));
    bitmap.Canvas().StretchDraw(QRect(0, 0, bitmap.Width(), bitmap.Height()), huge);
  } catch (const EInvalidGraphic&) {
  }
  EXPECT_THROW(load("GIF89a"), EInvalidGraphic);

  // Cut anywhere, a file loads what it has or is refused; nothing else happens.
  for (const char* name : {"pillow-drawing.wmf", "pillow-drawing.emf", "rtfjs-bm0.wmf"}) {
    const std::string bytes = ReadFileBytes(FixturePath(std::string("icons-metafiles/") + name));
    for (size_t length = 0; length < bytes.size(); length += 5) {
      try {
        load(bytes.substr(0, length));
      } catch (const EInvalidGraphic&) {
      }
    }
  }
}

// ---- Metafiles without the placeable header -------------------------------------------------

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

// The same records behind a placeable header whose box is `box`, at 96 units an inch, so that
// the placeable route (tested against the platform's sizes above) draws them the same size.
std::string withPlaceableHeader(const std::string& plain, QRect box) {
  std::string out("\xD7\xCD\xC6\x9A\0\0", 6);
  for (int v : {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()}) put16(out, uint16_t(v));
  put16(out, 96);
  put32(out, 0);
  uint16_t checksum = 0;
  for (size_t i = 0; i < out.size(); i += 2) checksum ^= uint16_t(uint8_t(out[i]) | uint8_t(out[i + 1]) << 8);
  put16(out, checksum);
  return out + plain;
}

QImage drawn(const TMetafile& metafile) {
  TBitmap bitmap;
  bitmap.Assign(metafile);
  return bitmap.Image();
}

// Real metafiles as Windows keeps them in the clipboard and in presentations (taken from RTF
// documents of rtf.js's tests): their size is their window's extent, and they draw exactly as
// the same records behind a placeable header of that box.
TEST(PlainMetafile, RealFilesTakeTheirWindowAndDrawAsThePlaceableForm) {
  struct Case {
    const char* file;
    QRect window;
  };
  const Case cases[] = {
      {"rtfjs-japanese-single-double-byte-0.wmf", QRect(0, 0, 159, 130)},
      {"rtfjs-simplepict-0.wmf", QRect(0, 0, 134, 62)},
      {"rtfjs-simplepict-2.wmf", QRect(0, 0, 134, 62)},
      {"rtfjs-wmf-and-emf-0.wmf", QRect(0, 0, 804, 1141)},
      {"rtfjs-wmf-and-emf-1.wmf", QRect(0, 0, 1294, 1016)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string plain = ReadFileBytes(FixturePath(std::string("wmf/") + c.file));
    TMetafile metafile;
    ASSERT_NO_THROW(metafile = load(plain));
    EXPECT_FALSE(metafile.Enhanced());
    EXPECT_EQ(QSize(metafile.Width(), metafile.Height()), c.window.size());
    const QImage ours = drawn(metafile);
    EXPECT_EQ(graphicstest::FirstDifference(ours, drawn(load(withPlaceableHeader(plain, c.window)))), "");
    // Something is drawn: not every pixel is the white of a new bitmap.
    EXPECT_NE(ours.convertToFormat(QImage::Format_RGB32), QImage(ours.size(), QImage::Format_RGB32).convertToFormat(QImage::Format_RGB32)) << "blank";
  }
}

// Records that set no window: the bounds are the extent of what they draw.
TEST(PlainMetafile, WithoutAWindowTheDrawingGivesTheBounds) {
  std::string wmf("\x01\x00\x09\x00\x00\x03", 6);
  put32(wmf, 0);  // size in words, not read
  put16(wmf, 1);  // objects
  put32(wmf, 0);  // largest record
  put16(wmf, 0);
  const auto add = [&](uint16_t function, std::initializer_list<uint16_t> words) {
    put32(wmf, uint32_t(3 + words.size()));
    put16(wmf, function);
    for (uint16_t w : words) put16(wmf, w);
  };
  add(0x02FC, {0, 0x00FF, 0x0000, 0});  // a solid blue brush (colour 0x00FF0000, as two words)
  add(0x012D, {0});                     // select it
  add(0x041B, {60, 90, 20, 30});        // rectangle: bottom 60, right 90, top 20, left 30
  add(0x0000, {});
  const TMetafile metafile = load(wmf);
  EXPECT_GT(metafile.Width(), 55);
  EXPECT_LE(metafile.Width(), 62);
  EXPECT_GT(metafile.Height(), 35);
  EXPECT_LE(metafile.Height(), 42);
  const QImage image = drawn(metafile);
  EXPECT_NE(image.pixel(image.width() / 2, image.height() / 2), qRgb(255, 255, 255));
}

TEST(PlainMetafile, DamagedRecordsAreRefused) {
  const std::string plain = ReadFileBytes(FixturePath("wmf/rtfjs-simplepict-2.wmf"));
  std::string overrun = plain;
  overrun.replace(18, 4, std::string("\xFF\xFF\x00\x00", 4));  // the first record claims 128 KB
  for (const std::string& bytes : {plain.substr(0, 17), overrun}) EXPECT_THROW(load(bytes), EInvalidGraphic);
}

}  // namespace
