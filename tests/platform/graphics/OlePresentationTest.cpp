// The presentation an OLE object keeps of itself: the OLE 1 presentation object after the native
// data (metafile, DIB, device bitmap) and an OLE 2 object's presentation stream inside its
// compound file, on the Access OLE fixtures (tests/fixtures/ole, made by its script from real
// metafiles and bitmaps), and damaged objects refused.

#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "platform/graphics/BmpReader.h"
#include "platform/graphics/CompoundFile.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/OlePresentation.h"

using graphicstest::FirstDifference;
using graphicstest::FixturePath;

namespace {

// The OLE 1 object stream: what follows Access's header (its size is the header's second word).
std::string objectStream(const std::string& stored) {
  const size_t headerSize = uint8_t(stored[2]) | uint8_t(stored[3]) << 8;
  return stored.substr(headerSize);
}

std::string fixtureObject(const std::string& name) { return objectStream(ReadFileBytes(FixturePath("ole/" + name))); }


TEST(OlePresentation, EachPresentationFormGivesItsPicture) {
  using Kind = TOlePresentation::Kind;
  const std::string chart = ReadFileBytes(FixturePath("wmf/rtfjs-simplepict-2.wmf"));
  struct Case {
    const char* file;
    Kind kind;
    std::string metafile;  // the metafile's bytes, or
    QImage bitmap;         // the bitmap's pixels
  };
  const Case cases[] = {
      {"ole1-document-metafilepict.bin", Kind::Metafile, chart, {}},
      {"ole2-document-olepres-metafile.bin", Kind::Metafile, chart, {}},
      {"ole1-drawing-dib.bin", Kind::Bitmap, {}, DecodeBitmapFile(ReadFileBytes(FixturePath("bmp/bmpsuite/g/rgb24.bmp"))).image},
      {"ole2-document-olepres-dib-ministream.bin", Kind::Bitmap, {},
       DecodeBitmapFile(ReadFileBytes(FixturePath("bmp/bmpsuite/g/pal1bg.bmp"))).image},
      {"ole1-package-no-presentation.bin", Kind::None, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TOlePresentation presentation;
    ASSERT_NO_THROW(presentation = ReadOlePresentation(fixtureObject(c.file)));
    EXPECT_EQ(presentation.kind, c.kind);
    if (c.kind == Kind::Metafile) {
      // Behind a placeable header of the stated 3545 x 1640 hundredths of a millimetre.
      EXPECT_EQ(presentation.bytes.substr(0, 4), "\xD7\xCD\xC6\x9A");
      EXPECT_EQ(presentation.bytes.substr(22), c.metafile);
      const TMetafile shown = graphicstest::LoadMetafile(presentation.bytes);
      EXPECT_EQ(QSize(shown.Width(), shown.Height()), QSize(134, 62));
    } else if (c.kind == Kind::Bitmap) {
      EXPECT_EQ(FirstDifference(DecodeBitmapFile(presentation.bytes).image, c.bitmap), "");
    } else {
      EXPECT_TRUE(presentation.bytes.empty());
    }
  }
}

// The size a metafile presentation states is the size it shows at; a mapping mode without a
// scale (here MM_TEXT) states none, and the records' window gives the bounds.
TEST(OlePresentation, AMetafileShowsAtTheSizeThePresentationStates) {
  const std::string object = fixtureObject("ole1-document-metafilepict.bin");
  const size_t header = object.find("METAFILEPICT") + 13 + 12;  // the name, width, height, size
  struct Case {
    const char* name;
    std::string mapping, extent;
    QSize size;
    bool placeable;
  };
  const Case cases[] = {
      {"twice the window", std::string("\x08\0", 2), std::string("\xB2\x1B\xD0\x0C", 4), QSize(268, 124), true},
      {"isotropic", std::string("\x07\0", 2), std::string("\xB2\x1B\xD0\x0C", 4), QSize(268, 124), true},
      {"an aspect ratio only", std::string("\x08\0", 2), std::string("\x4E\xF2\x30\xF3", 4), QSize(134, 62), false},
      {"MM_TEXT", std::string("\x01\0", 2), std::string("\xB2\x1B\xD0\x0C", 4), QSize(134, 62), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string changed = object;
    changed.replace(header, 2, c.mapping);
    changed.replace(header + 2, 4, c.extent);
    const TOlePresentation presentation = ReadOlePresentation(changed);
    ASSERT_EQ(presentation.kind, TOlePresentation::Kind::Metafile);
    EXPECT_EQ(presentation.bytes.starts_with("\xD7\xCD\xC6\x9A"), c.placeable);
    const TMetafile shown = graphicstest::LoadMetafile(presentation.bytes);
    EXPECT_EQ(QSize(shown.Width(), shown.Height()), c.size);
  }
}

// A monochrome device bitmap: rows from the top, set bits white, 8 x 8 squares.
TEST(OlePresentation, DeviceBitmapRowsRunFromTheTop) {
  const TOlePresentation presentation = ReadOlePresentation(fixtureObject("ole1-sheet-bitmap.bin"));
  ASSERT_EQ(presentation.kind, TOlePresentation::Kind::Bitmap);
  const QImage image = DecodeBitmapFile(presentation.bytes).image;
  ASSERT_EQ(image.size(), QSize(40, 24));
  EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(8, 0), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(0, 8), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(39, 23), qRgb(0, 0, 0));
}

// Every cut of every fixture, and compound files whose chains loop or whose stream claims more
// than the file holds: refused or read, never a read outside the bytes (the sanitizer build
// watches) and never a hang.
TEST(OlePresentation, DamagedObjectsAreRefusedCleanly) {
  for (const char* name : {"ole1-document-metafilepict.bin", "ole1-drawing-dib.bin", "ole1-sheet-bitmap.bin",
                           "ole2-document-olepres-metafile.bin", "ole2-document-olepres-dib-ministream.bin"}) {
    const std::string object = fixtureObject(name);
    for (size_t length = 0; length < object.size(); length += 1 + length / 64) {
      try {
        ReadOlePresentation(object.substr(0, length));
      } catch (const EInvalidGraphic&) {
      }
    }
  }
  const std::string object = fixtureObject("ole2-document-olepres-metafile.bin");
  const size_t compound = object.find("\xD0\xCF\x11\xE0", 0);
  ASSERT_NE(compound, std::string::npos);
  std::string looping = object;
  // Every chain's end in the allocation table (the sector after the header) points back at itself.
  for (size_t entry = 0; entry < 128; ++entry) {
    const size_t at = compound + 512 + 4 * entry;
    if (looping.compare(at, 4, "\xFE\xFF\xFF\xFF") == 0)
      looping.replace(at, 4, std::string{char(entry), 0, 0, 0});
  }
  EXPECT_THROW(ReadOlePresentation(looping), EInvalidGraphic);
  std::string oversized = object;
  // The presentation stream's size, in the fourth directory entry (the sector after the table).
  oversized.replace(compound + 1024 + 3 * 128 + 120, 4, "\x00\x00\x00\x40");
  EXPECT_THROW(ReadOlePresentation(oversized), EInvalidGraphic);
}

// Some writers end a compound file where its last stream ends, in the middle of a sector.
TEST(CompoundFile, ALastSectorCutShortStillGivesItsStream) {
  const std::string object = fixtureObject("ole2-document-olepres-metafile.bin");
  const size_t at = object.find("\xD0\xCF\x11\xE0");
  ASSERT_NE(at, std::string::npos);
  const size_t size = uint8_t(object[at - 4]) | uint8_t(object[at - 3]) << 8 | uint8_t(object[at - 2]) << 16;
  const std::string whole = object.substr(at, size);
  const TCompoundFile file(whole);
  const std::optional<std::string> presentation = file.ReadStream("\x02OlePres000");
  ASSERT_TRUE(presentation);
  // The presentation is the file's last stream: its last sector is the file's.
  const size_t end = whole.size() - (512 - presentation->size() % 512) % 512;
  ASSERT_LT(end, whole.size());
  EXPECT_EQ(TCompoundFile(whole.substr(0, end)).ReadStream("\x02OlePres000"), presentation);
  EXPECT_THROW(TCompoundFile(whole.substr(0, end - 1)).ReadStream("\x02OlePres000"), EInvalidGraphic);
}

}  // namespace
