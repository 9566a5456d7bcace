// render and tiff2bmp on the picture fixtures: the bitmap files they write, and the files they
// refuse.

#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ToolTestEnvironment.h"

namespace {

// Runs the two converting commands on picture files and judges the result by parsing the bitmap
// they write. The parser takes sizes from the header and checks them against the length of the
// file, so a damaged or incomplete bitmap counts as invalid. Pixels are not compared here, only
// sizes and depth. The last test gives both commands files they must refuse, and checks that no
// output is left behind.
struct BitmapHeader {
  bool valid = false;
  int32_t width = 0, height = 0;
  int bitsPerPixel = 0;
};

// Reads a little-endian number of at most 4 bytes: 80 00 gives 128. The caller must make sure that
// the bytes exist. The cast to uint8_t comes first because char may be signed, and 0x80 would then
// set the higher bits too.
uint32_t le(const std::string& bytes, size_t at, size_t size) {
  uint32_t value = 0;
  for (size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return value;
}

BitmapHeader ReadBitmapHeader(const std::string& bytes) {
  BitmapHeader header;
  // Shorter data has no complete header, and reading its fields would run past the end; the header
  // returned stays invalid with zero sizes.
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return header;
  header.width = static_cast<int32_t>(le(bytes, 18, 4));
  header.height = static_cast<int32_t>(le(bytes, 22, 4));
  header.bitsPerPixel = static_cast<int>(le(bytes, 28, 2));
  // Rows of 3 bytes a pixel are padded to a multiple of 4: 50 pixels take 150 bytes, stored as
  // 152.
  const uint64_t rowBytes = (3 * static_cast<uint64_t>(header.width) + 3) & ~uint64_t{3};
  // The size in the header, the real size and the computed one must agree. The formula assumes 24
  // bits and a positive height, so the callers check the depth themselves.
  header.valid = le(bytes, 2, 4) == bytes.size() && bytes.size() == 54 + rowBytes * static_cast<uint64_t>(header.height);
  return header;
}

class PictureCommandsTest : public ToolTest {};

TEST_F(PictureCommandsTest, RenderWritesA24BitBitmapOfThePicture) {
  const std::string fixtures = ZEDA_FIXTURES_DIR;
  // A width of 0 means that the exact size is left open. Fitting keeps the proportions: 128 x 128
  // into 64x32 gives 32 x 32. It also enlarges, as the 16 x 16 icon in 100x50 becomes 50 x 50.
  struct Case {
    std::string file;
    std::vector<std::string> options;
    int width, height;
  } cases[] = {
      {"bmp/small-bmp.bmp", {}, 0, 0},
      {"jpeg/pillow-hopper_gray.jpg", {}, 128, 128},
      {"jpeg/pillow-hopper_gray.jpg", {"--fit", "64x32"}, 32, 32},
      {"icons-metafiles/pillow-hopper.ico", {}, 16, 16},
      {"icons-metafiles/pillow-hopper.ico", {"--fit", "100x50"}, 50, 50},
      {"icons-metafiles/pillow-drawing.wmf", {}, 0, 0},
      {"icons-metafiles/pillow-drawing.emf", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string out = Path("out.bmp");
    std::vector<std::string> args = {"render", fixtures + "/" + c.file, out};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ZedaRun run = RunZeda(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const BitmapHeader header = ReadBitmapHeader(ReadFile(out));
    EXPECT_TRUE(header.valid);
    EXPECT_EQ(header.bitsPerPixel, 24);
    EXPECT_GT(header.width, 0);
    EXPECT_GT(header.height, 0);
    if (c.width > 0) {
      EXPECT_EQ(header.width, c.width);
      EXPECT_EQ(header.height, c.height);
    }
    // Each case writes to the same path, so a file left here could pass for the next one's output.
    std::filesystem::remove(out);
  }
}

TEST_F(PictureCommandsTest, TiffToBitmapAtFullSizeOrBounded) {
  const std::string tiff = std::string(ZEDA_FIXTURES_DIR) + "/tiff/flower-rgb-contig-08.tif";
  const std::string full = Path("full.bmp"), small = Path("small.bmp");
  ASSERT_EQ(RunZeda({"tiff2bmp", tiff, full}).exitCode, 0);
  ASSERT_EQ(RunZeda({"tiff2bmp", tiff, small, "--max", "20x20"}).exitCode, 0);
  const BitmapHeader fullHeader = ReadBitmapHeader(ReadFile(full));
  const BitmapHeader smallHeader = ReadBitmapHeader(ReadFile(small));
  EXPECT_TRUE(fullHeader.valid && smallHeader.valid);
  EXPECT_EQ(fullHeader.bitsPerPixel, 24);
  // The picture must be larger than the bound, or --max would have nothing to shrink.
  EXPECT_GT(fullHeader.width, 20);
  // The longer side lands exactly on the bound; the other follows from the proportions.
  EXPECT_EQ(std::max(smallHeader.width, smallHeader.height), 20);
}

TEST_F(PictureCommandsTest, RefusedFilesFailWithTheirName) {
  const std::string bad = std::string(ZEDA_FIXTURES_DIR) + "/bad/";
  const std::string out = Path("out.bmp");
  const std::string text = Path("notes.txt");
  std::ofstream(text) << "no picture at all";
  // Both commands refuse the same empty TIFF, each in its own words. Where the expected text ends
  // after the name and colon, the reason is left open.
  struct Case {
    std::vector<std::string> args;
    std::string expectedErr;
  } cases[] = {
      {{"render", text, out}, "zeda: " + text + ": not a picture"},
      {{"render", bad + "bmp-Bad_width.bmp", out}, "zeda: " + bad + "bmp-Bad_width.bmp: Invalid bitmap"},
      {{"render", bad + "jpeg-truncated_jpeg.jpg", out}, "zeda: " + bad + "jpeg-truncated_jpeg.jpg: "},
      {{"render", Path("missing.png"), out}, "zeda: " + Path("missing.png") + ": cannot open"},
      {{"render", bad + "tiff-go-0x0.tiff", out}, "zeda: " + bad + "tiff-go-0x0.tiff: a TIFF the converter refuses"},
      {{"tiff2bmp", bad + "tiff-go-0x0.tiff", out}, "zeda: " + bad + "tiff-go-0x0.tiff: not a TIFF file"},
      {{"tiff2bmp", text, out}, "zeda: " + text + ": not a TIFF file"},
      {{"tiff2bmp", Path("missing.tif"), out}, "zeda: " + Path("missing.tif") + ": no such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    ZedaRun run = RunZeda(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind(c.expectedErr, 0), 0u) << run.err;
    // No case may leave a file at this path, which they share, so one written by mistake would
    // fail the later cases too.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

}  // namespace
