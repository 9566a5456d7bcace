// PNG and GIF files of other projects' test sets against Qt's own decode of the same file, and
// damaged ones refused before or by Qt.

#include <gtest/gtest.h>

#include <QImage>

#include "GraphicsTestSupport.h"
#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/QtImageReader.h"

using graphicstest::FirstDifference;
using graphicstest::FixtureFiles;
using graphicstest::FixturePath;

namespace {

// Compares the project's two decoders with QImage's own loading. The reference is loaded by path,
// while the project's decoder gets the file's bytes, so a difference between the two pictures
// shows up in the decoding.
TEST(QtImageReader, EveryPngAndGifFixtureEqualsQtsDecode) {
  struct Folder {
    const char* name;
    QImage (*decode)(std::string_view);
  };
  int files = 0;
  for (const Folder& folder : {Folder{"png", DecodePng}, Folder{"gif", DecodeGif}}) {
    for (const std::string& name : FixtureFiles(folder.name)) {
      const std::string path = FixturePath(std::string(folder.name) + "/" + name);
      SCOPED_TRACE(path);
      const QImage reference(QString::fromStdString(path));
      // Without a reference there is nothing to compare with, so a fixture Qt cannot load stops
      // the test here.
      ASSERT_FALSE(reference.isNull());
      QImage ours;
      ASSERT_NO_THROW(ours = folder.decode(ReadFileBytes(FixturePath(std::string(folder.name) + "/" + name))));
      EXPECT_EQ(FirstDifference(ours, reference), "");
      ++files;
    }
  }
  // A lower bound on the count, so that an empty or missing fixture folder cannot let the loop
  // pass without comparing anything.
  EXPECT_GE(files, 14);
}

TEST(QtImageReader, DamagedFilesAreRefused) {
  const std::string png = ReadFileBytes(FixturePath("png/pngsuite-basn2c08.png"));
  const std::string gif = ReadFileBytes(FixturePath("gif/imagegif-beacon.gif"));
  std::string hugePng = png;
  // Width and height are big-endian at offset 16, after the 8-byte signature and the header
  // chunk's length and type. The explicit length keeps the zero bytes.
  hugePng.replace(16, 8, std::string("\x00\x01\x00\x00\x00\x01\x00\x00", 8));  // 65536 x 65536
  std::string emptyGif = gif;
  // The GIF width is the little-endian word after the 6-byte signature; the height keeps its
  // value.
  emptyGif.replace(6, 2, std::string("\0\0", 2));
  struct Case {
    const char* name;
    std::string bytes;
    QImage (*decode)(std::string_view);
  };
  // IEND takes 12 bytes (length, type, checksum), so cutting 12 removes exactly that chunk and
  // cutting 20 also damages what precedes it. A GIF's first 13 bytes are its signature and screen
  // descriptor, with no image.
  const Case cases[] = {
      {"PNG cut before its end", png.substr(0, png.size() - 20), DecodePng},
      {"PNG without IEND", png.substr(0, png.size() - 12), DecodePng},
      {"PNG larger than a picture may be", hugePng, DecodePng},
      {"PNG signature only", png.substr(0, 8), DecodePng},
      {"pngsuite: bad colour type", ReadFileBytes(FixturePath("bad/png-pngsuite-xc1n0g08.png")), DecodePng},
      {"pngsuite: bad checksum", ReadFileBytes(FixturePath("bad/png-pngsuite-xcsn0g01.png")), DecodePng},
      {"image-png: unexpected end", ReadFileBytes(FixturePath("bad/png-x_unexpected_eof.png")), DecodePng},
      {"small: truncated PNG", ReadFileBytes(FixturePath("bad/png-small-truncated.png")), DecodePng},
      {"small: 14-byte GIF Qt cannot read", ReadFileBytes(FixturePath("bad/gif-small-14-bytes.gif")), DecodeGif},
      {"GIF of no size", emptyGif, DecodeGif},
      {"GIF header only", gif.substr(0, 13), DecodeGif},
      {"a JPEG given as a GIF", ReadFileBytes(FixturePath("jpeg/pillow-hopper_gray.jpg")), DecodeGif},
  };
  for (const Case& c : cases) EXPECT_THROW(c.decode(c.bytes), EInvalidGraphic) << c.name;
}

// Hostile GIFs of the image-gif test set: refused, or a picture of the size they declare.
TEST(QtImageReader, HostileGifsGiveNothingOrTheirDeclaredSize) {
  for (const char* name : {"bad/gif-lzw-code-out-of-range.gif", "bad/gif-screen-without-height.gif",
                           "bad/gif-screen-too-large.gif"}) {
    const std::string bytes = ReadFileBytes(FixturePath(name));
    // Either outcome passes, but an exception of another type still fails the test.
    try {
      const QImage image = DecodeGif(bytes);
      // The declared size is two little-endian words: bytes 40 01 give 0x40 | 0x01 << 8 = 320.
      const int width = uint8_t(bytes[6]) | uint8_t(bytes[7]) << 8, height = uint8_t(bytes[8]) | uint8_t(bytes[9]) << 8;
      EXPECT_EQ(image.size(), QSize(width, height)) << name;
    } catch (const EInvalidGraphic&) {
    }
  }
}

}  // namespace
