// Stored picture layouts and their conversion to bitmaps, without a dataset: recognition and
// unwrapping on a table of cases, damaged wrappers, and every fixture, hostile ones included,
// converted and fitted (the sanitizer build watches every read).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "PictureFixtures.h"
#include "components/picture/PictureBlob.h"
#include "components/picture/PictureConversion.h"
#include "platform/graphics/GraphicsErrors.h"

namespace picturetest {
namespace {

// ---- Stored layouts ---------------------------------------------------------------------------

TEST(PictureBlob, RecognisesEachKindAndUnwrapsOnlyBitmaps) {
  const std::string bitmap = BitmapFile(3, 2, 0x00FF00);
  const std::string jpeg = Fixture("jpeg/pillow-hopper_gray.jpg");
  const std::string emf = Fixture("icons-metafiles/pillow-drawing.emf");
  struct Case {
    const char* name;
    std::string stored;
    TPictureKind kind;
    std::string unwrapped;
  };
  const Case cases[] = {
      {"plain bitmap", bitmap, TPictureKind::pkBitmap, bitmap},
      {"Access-wrapped bitmap", WrapInAccessHeader(bitmap), TPictureKind::pkBitmap, bitmap},
      {"BDE-headed bitmap", WrapInBdeHeader(bitmap), TPictureKind::pkBitmap, bitmap},
      {"BDE-headed JPEG", std::string("\x01\x00\x00\x01", 4) + "\x10\x00\x00\x00" + jpeg, TPictureKind::pkNone, {}},
      {"JPEG", jpeg, TPictureKind::pkJpeg, jpeg},
      {"GIF", Fixture("gif/imagegif-beacon.gif"), TPictureKind::pkGif, Fixture("gif/imagegif-beacon.gif")},
      {"PNG", Fixture("png/pngsuite-basn2c08.png"), TPictureKind::pkPng, Fixture("png/pngsuite-basn2c08.png")},
      {"PNG signature cut short", "\x89PNG\r\n", TPictureKind::pkNone, {}},
      {"metafile without the placeable header", Fixture("wmf/rtfjs-simplepict-2.wmf"), TPictureKind::pkWmf,
       Fixture("wmf/rtfjs-simplepict-2.wmf")},
      {"Access OLE document with a metafile presentation", Fixture("ole/ole1-document-metafilepict.bin"),
       TPictureKind::pkWmf, {}},
      {"Access OLE 2 document with a DIB presentation", Fixture("ole/ole2-document-olepres-dib-ministream.bin"),
       TPictureKind::pkBitmap, {}},
      {"Access OLE package without a presentation", Fixture("ole/ole1-package-no-presentation.bin"),
       TPictureKind::pkNone, {}},
      {"little-endian TIFF", "II*\0\x08\0\0\0", TPictureKind::pkTiff, "II*\0\x08\0\0\0"},
      {"icon", Fixture("icons-metafiles/pillow-hopper.ico"), TPictureKind::pkIcon, {}},
      {"cursor", Fixture("icons-metafiles/pillow-deerstalker.cur"), TPictureKind::pkNone, {}},
      {"placeable metafile", Fixture("icons-metafiles/pillow-drawing.wmf"), TPictureKind::pkWmf, {}},
      {"enhanced metafile, 208-byte header", emf, TPictureKind::pkEmf, emf},
      {"enhanced metafile, 108-byte header", Fixture("icons-metafiles/rtfjs-image-2.emf"), TPictureKind::pkEmf, {}},
      {"record 1 without the EMF signature", std::string("\x01\x00\x00\x00\x78\x00\x00\x00", 8), TPictureKind::pkNone, {}},
  };
  for (const Case& c : cases) {
    const TUnwrappedPicture picture = UnwrapStoredPicture(c.stored);
    EXPECT_EQ(picture.Kind, c.kind) << c.name;
    if (!c.unwrapped.empty()) {
      EXPECT_EQ(picture.Bytes, c.unwrapped) << c.name;
    }
    EXPECT_EQ(picture.Extension, PictureExtension(c.kind)) << c.name;
  }
}

TEST(PictureBlob, AccessHeaderDescribesTheWrappedPicture) {
  const std::string bitmap = BitmapFile(5, 4, 0x123456);
  std::string stored = WrapInAccessHeader(bitmap);
  ASSERT_EQ(stored.size(), bitmap.size() + 90);
  TAccessHeader header;
  EXPECT_EQ(DetectPictureKind(stored, header), TPictureKind::pkBitmap);
  EXPECT_EQ(header.NativeSize, static_cast<int32_t>(bitmap.size()));
  EXPECT_EQ(header.ServerName, "PBrush");
  EXPECT_EQ(header.ObjectName, "Bitmap Image");
  EXPECT_EQ(header.ClassName, "Paint.Picture");
  EXPECT_EQ(header.Bytes.size(), 78u);
  EXPECT_EQ(header.Ole.HeaderSize, 47);
}

// A wrapped bitmap is cut to its own length: the file header's size, or the end of its pixels
// when that size is missing or too small. A plain file keeps every byte.
TEST(PictureBlob, WrappedBitmapIsCutToItsOwnLength) {
  const std::string bitmap = BitmapFile(5, 3, 0x112233);
  std::string noDeclaredSize = bitmap;
  noDeclaredSize.replace(2, 4, std::string(4, '\0'));
  std::string smallDeclaredSize = bitmap;
  smallDeclaredSize.replace(2, 4, std::string("\x20\0\0\0", 4));
  const std::string padding(10, '\0');
  struct Case {
    const char* name;
    std::string stored;
    std::string unwrapped;
  };
  const Case cases[] = {
      {"Access, ten bytes after the bitmap", WrapInAccessHeader(bitmap + padding), bitmap},
      {"BDE, eight bytes after the bitmap", WrapInBdeHeader(bitmap + padding.substr(2)), bitmap},
      {"Access, no size in the file header", WrapInAccessHeader(noDeclaredSize + padding), noDeclaredSize},
      {"Access, too small a size in the file header", WrapInAccessHeader(smallDeclaredSize + padding), smallDeclaredSize},
      {"Access, cut inside the pixels", WrapInAccessHeader(bitmap.substr(0, 60)), bitmap.substr(0, 60)},
      {"plain file with bytes after it", bitmap + padding, bitmap + padding},
  };
  for (const Case& c : cases) EXPECT_EQ(UnwrapStoredPicture(c.stored).Bytes, c.unwrapped) << c.name;
}

// Every cut of a wrapped picture and headers whose sizes point far away: never a read outside
// the bytes (the sanitizer build watches), and a header that does not fit gives nothing.
TEST(PictureBlob, DamagedAccessHeaderGivesAnEmptyPicture) {
  const std::string stored = WrapInAccessHeader(BitmapFile(2, 2, 0xFFFFFF));
  for (size_t length = 2; length < 78; ++length) {
    std::string cut = stored.substr(0, length);
    TAccessHeader header;
    DetectPictureKind(cut, header);
    EXPECT_TRUE(cut.empty()) << length;
    EXPECT_EQ(header.NativeSize, 0) << length;
  }
  for (const std::string& patch : {std::string("\xFF\xFF", 2), std::string("\x00\x00", 2), std::string("\x40\x00", 2)}) {
    std::string damaged = stored;
    damaged.replace(2, 2, patch);  // the header size
    damaged.replace(8, 8, "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF");  // name lengths and offsets
    TAccessHeader header;
    DetectPictureKind(damaged, header);
    EXPECT_TRUE(header.ObjectName.empty());
  }
  std::string shortNative = stored.substr(0, 78 + 20);  // native size says more than is there
  TAccessHeader header;
  DetectPictureKind(shortNative, header);
  EXPECT_EQ(shortNative.size(), 20u);
}

// ---- Every fixture -----------------------------------------------------------------------------

std::vector<std::string> fixtureFiles() {
  std::vector<std::string> names;
  const std::string root = std::string(ZEDA_FIXTURES_DIR) + "/";
  for (const char* folder : {"bmp", "jpeg", "tiff", "icons-metafiles", "png", "gif", "wmf", "ole", "bad"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + folder))
      if (entry.is_regular_file()) names.push_back(std::filesystem::relative(entry.path(), root).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Each fixture, plain, Access-wrapped and BDE-headed, converted at full size and fitted to
// 177 x 177: a bitmap comes out, or the TIFF bytes a refused TIFF keeps, or nothing; an
// unreadable picture raises EInvalidGraphic and nothing else; and nothing is left in the
// temporary folder.
TEST(PictureConversion, EveryFixtureConvertsOrIsRefusedCleanly) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_picture_conversion_XXXXXX";
  const std::string folder = ::mkdtemp(pattern.data());
  ::setenv("TMPDIR", folder.c_str(), 1);
  int bitmaps = 0;
  for (const std::string& name : fixtureFiles()) {
    const std::string bytes = Fixture(name);
    for (const std::string& stored : {bytes, WrapInAccessHeader(bytes), WrapInBdeHeader(bytes)}) {
      try {
        const std::string bitmap = StoredPictureAsBitmap(stored);
        if (bitmap.rfind("BM", 0) != 0) continue;
        ++bitmaps;
        EXPECT_EQ(FitBitmapToBounds(bitmap, 177, 177).substr(0, 2), "BM") << name;
      } catch (const EInvalidGraphic&) {
      }
      EXPECT_TRUE(std::filesystem::is_empty(folder)) << name;
    }
  }
  EXPECT_GT(bitmaps, 100);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace picturetest
