// zeda pictures: each record's picture unwrapped into its own format, or as the bitmap the
// picture control shows, named by a key that cannot leave the folder.

#include <filesystem>
#include <fstream>

#include "ToolTestEnvironment.h"
#include "ZedaProcess.h"
#include "components/picture/PictureBlob.h"
#include "platform/com/Dispatch.h"

namespace {

class PicturesCommandTest : public ToolTest {
protected:
  // Pics (Name, Image) with the rows in order.
  std::string MakePicturesDatabase(const std::vector<std::pair<Variant, Variant>>& rows) {
    const std::string db = MakeDatabase("pics.mdb", {"CREATE TABLE Pics (Name TEXT(50), Image LONGBINARY)"});
    Variant opened = OpenDatabase(db);
    Variant recordset = com::Call(opened, "OpenRecordset", {"Pics", 2});
    for (const auto& [name, image] : rows) {
      com::Call(recordset, "AddNew");
      const Variant fields = com::Get(recordset, "Fields");
      com::Put(com::Get(fields, "Item", {"Name"}), "Value", name);
      com::Put(com::Get(fields, "Item", {"Image"}), "Value", image);
      com::Call(recordset, "Update");
    }
    com::Call(recordset, "Close");
    com::Call(opened, "Close");
    return db;
  }
  static std::string fixture(const std::string& name) { return ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/" + name); }
};

TEST_F(PicturesCommandTest, WritesEachPictureUnwrappedOrAsTheShownBitmap) {
  const std::string bitmap = fixture("bmp/small-bmp.bmp");
  const std::string jpeg = fixture("jpeg/libjpegturbo-testorig.jpg");
  const std::string db = MakePicturesDatabase({
      {Variant("plain"), Variant::FromBytes(bitmap)},
      {Variant("../../wrapped"), Variant::FromBytes(WrapInAccessHeader(bitmap))},
      {Variant("bde"), Variant::FromBytes(WrapInBdeHeader(bitmap))},
      {Variant("photo"), Variant::FromBytes(jpeg)},
      {Variant("text"), Variant::FromBytes("no picture here")},
      {Variant("plain"), Variant::FromBytes(bitmap)},
  });
  const std::string own = Path("own/");
  ZedaRun run = RunZeda({"pictures", db, "Pics", "Image", own, "--key", "Name"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, own + "plain.bmp\n" + own + ".._.._wrapped.bmp\n" + own + "bde.bmp\n" + own + "photo.jpg\n" + own +
                         "plain-2.bmp\n");
  for (const char* name : {"plain.bmp", ".._.._wrapped.bmp", "bde.bmp", "plain-2.bmp"}) EXPECT_EQ(ReadFile(own + name), bitmap) << name;
  EXPECT_EQ(ReadFile(own + "photo.jpg"), jpeg);
  EXPECT_NE(run.err.find("record 5: no picture it recognises"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("5 pictures written, 1 records without"), std::string::npos) << run.err;

  const std::string shown = Path("shown/");
  ZedaRun bmp = RunZeda({"pictures", db, "Pics", "Image", shown, "--bmp"});
  ASSERT_EQ(bmp.exitCode, 0) << bmp.err;
  const std::string photo = ReadFile(shown + "4.bmp");
  ASSERT_GE(photo.size(), 54u);
  EXPECT_EQ(photo.substr(0, 2), "BM");
  EXPECT_EQ(photo.size(), 54u + 3u * 227u * 149u + (4 - (3 * 227) % 4) % 4 * 149u);  // 227 x 149, 24 bits
  EXPECT_FALSE(std::filesystem::exists(shown + "5.bmp"));
}

// Every picture fixture, bitmaps also behind the Access header with bytes after them inside the
// native data (as Access stores the sample database's photos) and behind the BDE header:
// ImageMagick reads every file zeda pictures writes, in the picture's own format and as the shown
// bitmap. (This ImageMagick has no metafile reader, so metafiles are read as bitmaps only; the
// bmpsuite's questionable and bad files are left out: ImageMagick refuses several of the
// originals.)
TEST_F(PicturesCommandTest, ImageMagickReadsEveryFileWritten) {
  namespace fs = std::filesystem;
  const std::string root = std::string(ZEDA_FIXTURES_DIR) + "/";
  std::vector<std::pair<Variant, Variant>> rows;
  for (const char* folder : {"bmp", "jpeg", "png", "gif", "tiff", "icons-metafiles", "wmf", "ole"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root + folder)) {
      const std::string relative = fs::relative(entry.path(), root).string();
      const bool questionable = relative.find("bmpsuite/b/") != std::string::npos || relative.find("bmpsuite/q/") != std::string::npos;
      if (!entry.is_regular_file() || questionable || entry.path().extension() == ".py") continue;
      const std::string bytes = ReadFile(entry.path().string());
      rows.emplace_back(Variant(relative), Variant::FromBytes(bytes));
      if (bytes.starts_with("BM")) {
        rows.emplace_back(Variant(relative + " (Access)"), Variant::FromBytes(WrapInAccessHeader(bytes + std::string(10, '\0'))));
        rows.emplace_back(Variant(relative + " (BDE)"), Variant::FromBytes(WrapInBdeHeader(bytes)));
      }
    }
  }
  const std::string db = MakePicturesDatabase(rows);
  int identified = 0;
  for (const bool asBitmap : {false, true}) {
    const std::string out = Path(asBitmap ? "shown/" : "own/");
    std::vector<std::string> args{"pictures", db, "Pics", "Image", out, "--key", "Name"};
    if (asBitmap) args.push_back("--bmp");
    const ZedaRun run = RunZeda(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& entry : fs::directory_iterator(out)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".wmf" || extension == ".emf") continue;
      const ZedaRun identify = RunProgram(IDENTIFY_PROGRAM, {"-regard-warnings", entry.path().string()});
      EXPECT_EQ(identify.exitCode, 0) << entry.path() << ": " << identify.err;
      ++identified;
    }
  }
  EXPECT_GT(identified, 250);
}

// Names already taken in the folder, by links another user planted or by an earlier run's file,
// are passed over like names written before in this run: nothing is written through a link and
// nothing is replaced.
TEST_F(PicturesCommandTest, NamesTakenInTheFolderArePassedOverNeverFollowedOrReplaced) {
  const std::string bitmap = fixture("bmp/small-bmp.bmp");
  const std::vector<std::string> keys{"file", "dangling", "folder", "earlier"};
  std::vector<std::pair<Variant, Variant>> rows;
  for (const std::string& key : keys) rows.emplace_back(Variant(key), Variant::FromBytes(bitmap));
  const std::string db = MakePicturesDatabase(rows);
  const std::vector<std::string> names{"file.bmp", "dangling.bmp", "folder.bmp", "earlier.bmp"};
  const std::string out = Path("out/");
  PlantInOutputFolder(out, names);
  ZedaRun run = RunZeda({"pictures", db, "Pics", "Image", out, "--key", "Name"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, out + "file-2.bmp\n" + out + "dangling-2.bmp\n" + out + "folder-2.bmp\n" + out + "earlier-2.bmp\n");
  for (const std::string& key : keys) {
    EXPECT_FALSE(std::filesystem::is_symlink(out + key + "-2.bmp")) << key;
    EXPECT_EQ(ReadFile(out + key + "-2.bmp"), bitmap) << key;
  }
  ExpectPlantedUntouched(out, names);
}

// render takes what a picture field holds too: a TIFF, and pictures behind the Access or BDE header,
// drawn as their plain files are.
TEST_F(PicturesCommandTest, RenderDrawsTiffsAndWrappedPicturesAsThePictureControlDoes) {
  const std::string bitmap = fixture("bmp/small-bmp.bmp");
  const std::string tiff = std::string(ZEDA_FIXTURES_DIR) + "/tiff/flower-rgb-contig-08.tif";
  struct Case {
    std::string file;
    std::string sameAs;  // the file whose rendering it must equal
  } cases[] = {
      {Path("access.bin"), Path("plain.bmp")},
      {Path("bde.bin"), Path("plain.bmp")},
  };
  std::ofstream(Path("plain.bmp"), std::ios::binary) << bitmap;
  std::ofstream(Path("access.bin"), std::ios::binary) << WrapInAccessHeader(bitmap);
  std::ofstream(Path("bde.bin"), std::ios::binary) << WrapInBdeHeader(bitmap);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(RunZeda({"render", c.file, Path("a.bmp")}).exitCode, 0);
    ASSERT_EQ(RunZeda({"render", c.sameAs, Path("b.bmp")}).exitCode, 0);
    EXPECT_EQ(ReadFile(Path("a.bmp")), ReadFile(Path("b.bmp")));
  }
  ZedaRun rendered = RunZeda({"render", tiff, Path("tiff.bmp")});
  ASSERT_EQ(rendered.exitCode, 0) << rendered.err;
  ASSERT_EQ(RunZeda({"tiff2bmp", tiff, Path("converted.bmp")}).exitCode, 0);
  // The same size and pixels; the converter leaves the header's image size and resolution at 0.
  const std::string drawn = ReadFile(Path("tiff.bmp")), converted = ReadFile(Path("converted.bmp"));
  ASSERT_GT(converted.size(), 54u);
  EXPECT_EQ(drawn.substr(18, 8), converted.substr(18, 8));
  EXPECT_TRUE(drawn.substr(54) == converted.substr(54));
}

}  // namespace
