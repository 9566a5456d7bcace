// LZW, Deflate and JPEG pictures and tiled pictures: copies of the fixtures made by libtiff's
// tiffcp in every compression and layout, against libtiff's own decode of each copy; small
// streams whose decoded bytes are known; and a table of damaged ones.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <spawn.h>
#include <tiffio.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

#include "LibtiffReference.h"
#include "TiffTestSupport.h"
#include "platform/rtl/Streams.h"

extern char** environ;

namespace tifftest {
namespace {

class CompressionTest : public LibtiffComparisonTest {
protected:
  // Runs tiffcp with `options` on the fixture; the copy lands beside the inputs.
  std::string Tiffcp(const std::string& fixture, const std::vector<std::string>& options, const std::string& name) {
    std::string out = InputPath(name);
    std::vector<std::string> args = {"tiffcp"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(FixturePath("tiff/" + fixture));
    args.push_back(out);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = -1;
    EXPECT_EQ(::posix_spawnp(&pid, "tiffcp", nullptr, nullptr, argv.data(), environ), 0);
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "tiffcp failed for " << name;
    return out;
  }
};

struct CopyCase {
  const char* fixture;
  std::vector<std::string> options;
};

// Each kind of picture the converter reads, in the compressions and layouts tiffcp writes.
const CopyCase kCopies[] = {
    {"flower-rgb-contig-08.tif", {"-c", "lzw"}},
    {"flower-rgb-contig-08.tif", {"-c", "lzw:2"}},
    {"flower-rgb-contig-08.tif", {"-c", "lzw", "-r", "5"}},
    {"flower-rgb-contig-08.tif", {"-c", "zip"}},
    {"flower-rgb-contig-08.tif", {"-c", "zip:2", "-r", "4"}},
    {"flower-rgb-contig-08.tif", {"-c", "jpeg", "-r", "16"}},
    {"flower-rgb-contig-08.tif", {"-c", "jpeg:r", "-r", "8"}},
    {"flower-rgb-contig-08.tif", {"-t", "-w", "16", "-l", "16"}},
    {"flower-rgb-contig-08.tif", {"-c", "lzw:2", "-t", "-w", "32", "-l", "16"}},
    {"flower-rgb-contig-08.tif", {"-c", "zip", "-t", "-w", "16", "-l", "32"}},
    {"flower-rgb-contig-08.tif", {"-c", "jpeg", "-t", "-w", "16", "-l", "16"}},
    {"flower-rgb-contig-08.tif", {"-c", "jpeg", "-r", "16", "-f", "lsb2msb"}},
    {"flower-rgb-contig-08.tif", {"-c", "lzw:2", "-f", "lsb2msb"}},
    {"flower-rgb-contig-08.tif", {"-c", "zip", "-t", "-w", "16", "-l", "16", "-f", "lsb2msb"}},
    {"libtiff-minisblack-1c-8b.tiff", {"-c", "zip:2", "-r", "7"}},
    {"libtiff-minisblack-1c-8b.tiff", {"-c", "jpeg", "-r", "24"}},
    {"libtiff-minisblack-1c-8b.tiff", {"-c", "jpeg", "-t", "-w", "32", "-l", "48"}},
    {"flower-minisblack-04.tif", {"-c", "lzw", "-t", "-w", "16", "-l", "16"}},
    {"flower-minisblack-04.tif", {"-c", "packbits", "-t", "-w", "16", "-l", "16"}},
    {"flower-rgb-contig-08.tif", {"-c", "packbits", "-t", "-w", "32", "-l", "16"}},
    {"flower-palette-04.tif", {"-c", "lzw"}},
    {"flower-palette-08.tif", {"-c", "zip:2"}},
    {"libtiff-miniswhite-1c-1b.tiff", {"-c", "lzw", "-t", "-w", "16", "-l", "16"}},
    {"libtiff-miniswhite-1c-1b.tiff", {"-c", "zip", "-r", "10"}},
    {"libtiff-rgb-3c-16b.tiff", {"-c", "lzw:2"}},
    {"libtiff-rgb-3c-16b.tiff", {"-c", "zip:2", "-t", "-w", "16", "-l", "16"}},
    {"flower-separated-contig-08.tif", {"-c", "zip:2"}},
    {"flower-separated-contig-08.tif", {"-c", "jpeg", "-r", "8"}},
    {"go-no_compress.tiff", {"-c", "lzw:2"}},
    {"pillow-lab.tif", {"-c", "zip"}},
};

std::string Describe(const CopyCase& c) {
  std::string text = c.fixture;
  for (const std::string& o : c.options) text += " " + o;
  return text;
}

TEST_F(CompressionTest, TiffcpCopiesMatchLibtiffsDecodeAtEveryBound) {
  int n = 0;
  for (const CopyCase& c : kCopies) {
    const std::string what = Describe(c);
    ExpectConvertsAsLibtiffDecodes(Tiffcp(c.fixture, c.options, "copy" + std::to_string(n++) + ".tif"),
                                   {100000, 177, 30}, what);
  }
  EXPECT_TRUE(boxes_.Requests().empty());
}

// The entry of `tag` in the first directory of a little-endian file gets a new SHORT value.
void SetShort(std::string& tiff, uint16_t tag, uint16_t value) {
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
  size_t directory = u16(4) | size_t{u16(6)} << 16;
  for (size_t e = 0, n = u16(directory); e < n; ++e) {
    size_t at = directory + 2 + 12 * e;
    if (u16(at) != tag) continue;
    tiff[at + 8] = char(value & 0xFF);
    tiff[at + 9] = char(value >> 8);
    return;
  }
  ADD_FAILURE() << "no tag " << tag;
}

// libtiff writes Deflate as code 8; the older code 32946 names the same stream.
TEST_F(CompressionTest, OldDeflateCodeReadsAsDeflate) {
  const std::string copy = Tiffcp("flower-rgb-contig-08.tif", {"-c", "zip:2"}, "zip.tif");
  Reference ref;
  ASSERT_TRUE(DecodeWithLibtiff(copy, ref));
  std::string bytes = ReadFileBytes(copy);
  SetShort(bytes, 259, 32946);
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(bytes, 100000, 100000, &bmp));
  ExpectBitmapMatches(bmp.bytes, ref, 100000, "code 32946");
}

// Bytes 0, 7, 14, ... modulo 256: data that does not compress much.
std::string Ramp(size_t size) {
  std::string out;
  for (size_t i = 0; i < size; ++i) out += char(7 * i);
  return out;
}

std::string Zlib(const std::string& raw) {
  uLongf size = compressBound(raw.size());
  std::string out(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9),
            Z_OK);
  out.resize(size);
  return out;
}

// A 16 x 16 grey JPEG datastream, a diagonal ramp.
std::string GreyJpeg() {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = 1;
  info.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&info);
  jpeg_start_compress(&info, TRUE);
  for (int y = 0; y < 16; ++y) {
    unsigned char row[16];
    for (int x = 0; x < 16; ++x) row[x] = static_cast<unsigned char>(8 * (x + y));
    JSAMPROW rows[] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// The grey values libjpeg itself decodes from the datastream.
std::vector<uint8_t> DecodeJpeg(const std::string& bytes) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&info, TRUE);
  jpeg_start_decompress(&info);
  std::vector<uint8_t> pixels(info.output_width * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[] = {&pixels[info.output_scanline * info.output_width]};
    jpeg_read_scanlines(&info, rows, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

TiffBuilder Compressed(uint32_t width, uint32_t height, uint16_t compression, const std::vector<std::string>& strips,
                       uint32_t rowsPerStrip, uint16_t photometric = 1) {
  TiffBuilder b;
  b.Long(256, width).Long(257, height).Short(258, 8).Short(262, photometric).Short(259, compression);
  b.Strips(strips, rowsPerStrip);
  return b;
}

std::vector<int> Blues(const Bitmap& bmp) {
  std::vector<int> values;
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) values.push_back(bmp.Bgr(x, y)[0]);
  return values;
}

// An RGB picture of `width` x `height` written by libtiff in Deflate with the predictor, in strips
// of `rowsPerStrip` rows: a gradient with a pattern.
std::string WriteDeflatePicture(const std::string& path, uint32_t width, uint32_t height, uint32_t rowsPerStrip) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  std::vector<uint8_t> row(3 * size_t{width});
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      row[3 * x] = uint8_t(x);
      row[3 * x + 1] = uint8_t(y * 3);
      row[3 * x + 2] = uint8_t((x * y) >> 4);
    }
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  return path;
}

// Strips that decode to more than libdeflate is given whole (4 MiB) are streamed through zlib
// row by row; small strips are inflated whole. Both against libtiff.
TEST_F(CompressionTest, LargeAndSmallDeflateStripsMatchLibtiff) {
  for (uint32_t rowsPerStrip : {1000u, 16u}) {
    ExpectConvertsAsLibtiffDecodes(WriteDeflatePicture(InputPath("large.tif"), 2000, 1000, rowsPerStrip),
                                   {100000, 177}, "strips of " + std::to_string(rowsPerStrip) + " rows");
  }
}

// PackBits strips are counted by their decoded rows, whatever RowsPerStrip says: one strip of
// four rows with RowsPerStrip 1.
TEST_F(CompressionTest, PackBitsStripsIgnoreRowsPerStrip) {
  Bitmap bmp;
  const std::string strip = std::string("\x07", 1) + "\x01\x02\x03\x04\x05\x06\x07\x08";
  ASSERT_TRUE(ConvertBytes(Compressed(2, 4, 32773, {strip}, 1).Bytes(), 177, 177, &bmp));
  EXPECT_EQ(Blues(bmp), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Strings made of the entry being defined (KwKwK) and strings that run from one row into the
// next, in 2 x 3 grey pictures: 1 2 | 1 2 | 1 2 (1) from codes 1, 2, 258 = "1 2", 260 = "1 2 1".
TEST_F(CompressionTest, LzwStringsRunAcrossRowsAndMayNameTheEntryBeingMade) {
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Compressed(2, 3, 5, {LzwCodes({256, 1, 2, 258, 260, 257})}, 3).Bytes(), 177, 177, &bmp));
  EXPECT_EQ(Blues(bmp), (std::vector<int>{1, 2, 1, 2, 1, 2}));
  // A clear in the middle starts the table again: 258 is "3 4" afterwards.
  ASSERT_TRUE(ConvertBytes(Compressed(2, 3, 5, {LzwCodes({256, 1, 2, 256, 3, 4, 258, 257})}, 3).Bytes(), 177, 177, &bmp));
  EXPECT_EQ(Blues(bmp), (std::vector<int>{1, 2, 3, 4, 3, 4}));
}

// The predictor adds each byte to the one a pixel before, row by row, also across strips.
TEST_F(CompressionTest, HorizontalPredictorRestartsEveryRow) {
  const std::string raw = std::string("\x0A\x01\x01\x14\x02\x02", 6);  // two rows of three
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Compressed(3, 2, 8, {Zlib(raw.substr(0, 3)), Zlib(raw.substr(3))}, 1).Short(317, 2).Bytes(),
                           177, 177, &bmp));
  EXPECT_EQ(Blues(bmp), (std::vector<int>{10, 11, 12, 20, 22, 24}));
}

// Only the rows the picture needs are inflated: a strip of 64 MB of zeros (64 KB stored) for a
// 16 x 16 picture converts as fast as any other.
TEST_F(CompressionTest, DeflateStripIsInflatedOnlyAsFarAsItsRows) {
  const std::string bomb = Zlib(std::string(64 << 20, '\0'));
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Compressed(16, 16, 8, {bomb}, 16).Bytes(), 177, 177, &bmp));
  EXPECT_EQ(Blues(bmp), std::vector<int>(256, 0));
}

// A JPEG strip comes out as libjpeg decodes it; one strip of 16 rows serves a picture of 12.
TEST_F(CompressionTest, JpegStripMatchesLibjpegsDecode) {
  const std::string jpeg = GreyJpeg();
  const std::vector<uint8_t> expected = DecodeJpeg(jpeg);
  Bitmap bmp;
  ASSERT_TRUE(ConvertBytes(Compressed(16, 12, 7, {jpeg}, 16).Bytes(), 177, 177, &bmp));
  ASSERT_EQ(bmp.Height(), 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(bmp.Bgr(x, y)[0], expected[16 * y + x]) << x << "," << y;
}

// Tiles 16 wide and 16 long, `count` of them, each the 256 bytes of `tile`.
TiffBuilder Tiled(uint32_t width, uint32_t height, uint32_t count, const std::string& tile, uint16_t bits = 8) {
  TiffBuilder b;
  b.Long(256, width).Long(257, height).Short(258, bits).Short(262, 1).Short(322, 16).Short(323, 16);
  std::vector<uint32_t> offsets, counts;
  for (uint32_t i = 0; i < count; ++i) {
    offsets.push_back(b.Add(tile));
    counts.push_back(static_cast<uint32_t>(tile.size()));
  }
  b.Longs(324, offsets).Longs(325, counts);
  return b;
}

// A row of `count` tiles whose table entries all name the same bytes.
std::string SharedTiles(uint32_t count, const std::string& tile) {
  TiffBuilder b = Tiled(16 * count, 16, 1, tile);
  const uint32_t at = b.Add(tile);
  b.Longs(324, std::vector<uint32_t>(count, at)).Longs(325, std::vector<uint32_t>(count, uint32_t(tile.size())));
  return b.Bytes();
}

struct Damaged {
  const char* what;
  std::string tiff;
  bool tooBig = false;  // shows "File too big to process"
};

std::vector<Damaged> DamagedFiles() {
  const std::string jpeg = GreyJpeg();
  const std::string tile(256, '\x10');
  std::string repeats;  // 15 PackBits packets of 16 bytes each: 240 of a tile's 256
  for (int i = 0; i < 15; ++i) repeats += "\xF1\x10";
  std::string wideTile(16 * 16, 'w');
  return {
      {"old-style LZW, least significant bit first", Compressed(2, 1, 5, {std::string("\x00\x03\x04\x10\x10", 5)}, 1).Bytes()},
      {"LZW code past the table", Compressed(2, 2, 5, {LzwCodes({256, 1, 300, 257})}, 2).Bytes()},
      {"LZW string code right after a clear", Compressed(2, 2, 5, {LzwCodes({256, 258, 257})}, 2).Bytes()},
      {"LZW strip that ends early", Compressed(2, 2, 5, {LzwCodes({256, 1, 2, 3})}, 2).Bytes()},
      {"LZW end code before the rows", Compressed(2, 2, 5, {LzwCodes({256, 1, 2, 257, 3, 4})}, 2).Bytes()},
      {"LZW strips that hold fewer rows than the picture", Compressed(2, 4, 5, {LzwCodes({256, 1, 2, 3, 4, 257})}, 2).Bytes()},
      {"Deflate strip that ends early", Compressed(4, 4, 8, {Zlib(std::string(10, 'x'))}, 4).Bytes()},
      {"Deflate stream cut short", Compressed(16, 16, 8, {Zlib(Ramp(256)).substr(0, 100)}, 16).Bytes()},
      {"Deflate stream without its zlib header", Compressed(4, 4, 8, {Zlib(std::string(16, 'x')).substr(2)}, 4).Bytes()},
      {"JPEG strip cut short", Compressed(16, 16, 7, {jpeg.substr(0, jpeg.size() / 2)}, 16).Bytes()},
      {"JPEG strip that is no datastream", Compressed(16, 16, 7, {std::string(256, '\x7F')}, 16).Bytes()},
      {"JPEG frame narrower than the picture", Compressed(17, 16, 7, {jpeg}, 16).Bytes()},
      {"JPEG frame shorter than its strip", Compressed(16, 20, 7, {jpeg}, 20).Bytes()},
      {"JPEG grey frame in an RGB picture",
       Compressed(16, 16, 7, {jpeg}, 16, 2).Shorts(258, {8, 8, 8}).Short(277, 3).Bytes()},
      {"JPEGTables past the end", Compressed(16, 16, 7, {jpeg}, 16).Entry(347, 7, 100, 100000).Bytes()},
      {"old-style JPEG", Compressed(16, 16, 6, {jpeg}, 16).Bytes()},
      {"YCbCr without JPEG", Compressed(2, 1, 1, {"abcdef"}, 1, 6).Shorts(258, {8, 8, 8}).Short(277, 3).Bytes()},
      {"floating-point predictor", Compressed(2, 1, 5, {LzwCodes({256, 1, 2, 257})}, 1).Short(317, 3).Bytes()},
      {"predictor on 1-bit samples", Compressed(8, 1, 5, {LzwCodes({256, 1, 257})}, 1).Short(258, 1).Short(317, 2).Bytes()},
      {"tile grid larger than the tile table", Tiled(40, 40, 4, tile).Bytes()},
      {"tiles without byte counts", Tiled(16, 16, 1, tile).Remove(325).Bytes()},
      {"tiles sharing their bytes", SharedTiles(64, tile)},
      {"tile shorter than its rows", Tiled(16, 16, 1, tile.substr(0, 100)).Bytes()},
      {"tile width 0", Tiled(16, 16, 1, tile).Short(322, 0).Bytes()},
      {"tile rows that end inside a byte", Tiled(16, 16, 1, tile, 1).Short(322, 12).Bytes()},
      {"PackBits tile that ends early", Tiled(16, 16, 1, repeats).Short(259, 32773).Bytes()},
      {"PackBits tile with a repeat packet without its byte", Tiled(16, 16, 1, repeats + '\xF1').Short(259, 32773).Bytes()},
      {"PackBits tile with a literal packet past its data", Tiled(16, 16, 1, repeats + "\x0F\x01").Short(259, 32773).Bytes()},
      {"tile of 4 billion columns", Tiled(16, 16, 1, tile).Long(322, 0xFFFFFFFF).Bytes(), true},
      {"band of tiles above 64 MB", Tiled(60000, 2000, 1, tile).Long(323, 2000).Bytes(), true},
      {"LZW picture of 4 billion columns", Compressed(2, 2, 5, {LzwCodes({256, 1})}, 2).Long(256, 0xFFFFFFFF).Bytes(), true},
      {"LZW picture of 4 billion rows", Compressed(2, 2, 5, {LzwCodes({256, 1})}, 2).Long(257, 0xFFFFFFFF).Bytes()},
  };
}

TEST_F(CompressionTest, DamagedStreamsAndGridsAreRefused) {
  for (const Damaged& d : DamagedFiles()) {
    os::MessageBoxCapture capture;
    EXPECT_FALSE(ConvertBytes(d.tiff, 177, 177)) << d.what;
    EXPECT_EQ(capture.Requests().size(), d.tooBig ? 1u : 0u) << d.what;
    if (d.tooBig && !capture.Requests().empty()) EXPECT_EQ(capture.Requests()[0].text, "File too big to process") << d.what;
    EXPECT_FALSE(ConvertBytes(d.tiff, 100000, 100000)) << d.what;
  }
}

}  // namespace
}  // namespace tifftest
