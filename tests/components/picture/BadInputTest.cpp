// Damaged and hostile TIFF files: each is refused cleanly, with nothing left behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "TiffTestSupport.h"
#include "components/picture/TIFtoBMP.h"
#include "platform/rtl/Streams.h"

namespace tifftest {
namespace {

// Builds a string from numeric byte values, so zero bytes and values above 0x7F can be listed
// without escapes or a separate length. The cast keeps the low eight bits of each number.
std::string B(std::initializer_list<int> bytes) {
  std::string out;
  for (int b : bytes) out += static_cast<char>(b);
  return out;
}

// The sound picture that many table entries start from: 4 x 4 grey, 8 bits, 16 bytes of pixels.
// Such an entry alters or removes tags, so the refusal can be traced to that change.
TiffBuilder Grey() { return Picture(4, 4, 1, {8}, std::string(16, 'x')); }

// Each string in `strips` is one run of PackBits packets. Header n from 0 to 127 copies the next n
// + 1 bytes; 129 to 255 repeats the next byte 257 - n times, so 0x81 gives 128 copies.
TiffBuilder PackBits(uint32_t width, uint32_t height, const std::vector<std::string>& strips, uint32_t rowsPerStrip) {
  TiffBuilder b;
  b.Long(256, width).Long(257, height).Short(258, 8).Short(262, 1).Short(259, 32773);
  return b.Strips(strips, rowsPerStrip);
}

// Uncompressed grey, four bytes a row, with no byte count table. `strips` need not agree with
// `height`: (4, 1, 2) stores two one-row strips for four rows. With `sameOffset` only the first
// strip's bytes are stored and every later table entry repeats its offset.
TiffBuilder SeveralStrips(uint32_t height, uint32_t rowsPerStrip, int strips, bool sameOffset = false) {
  TiffBuilder b;
  b.Long(256, 4).Long(257, height).Short(258, 8).Short(262, 1).Long(278, rowsPerStrip);
  std::vector<uint32_t> offsets;
  for (int s = 0; s < strips; ++s)
    offsets.push_back(sameOffset && s > 0 ? offsets[0] : b.Add(std::string(4 * rowsPerStrip, 'y')));
  return b.Longs(273, offsets);
}

// The strip moved so that its last row would end one byte past the end of the file.
std::string RowsPastTheEnd() {
  // The pixels take 16 bytes, so an offset of size - 15 leaves 15 of them inside the file. This
  // holds only while setting tag 273 again leaves the file size as it was.
  TiffBuilder b = Grey();
  auto size = static_cast<uint32_t>(b.Bytes().size());
  return b.Long(273, size - 15).Bytes();
}

// One row of the table. `what` is printed when the file is wrongly accepted; the bounds are
// spelled out only where 177 x 177 does not suit the case.
struct Hostile {
  const char* what;
  std::string tiff;
  int32_t maxWidth = 177;
  int32_t maxHeight = 177;
};

std::vector<Hostile> HostileFiles() {
  // Parentheses are needed here: braces would make a list of the two values 21 and 8.
  std::vector<uint16_t> many(21, 8);
  // One value short of the 768 (3 x 256) that an 8-bit palette needs.
  std::vector<uint16_t> colourMap(767, 0);
  // Cut by six bytes in the table below. A directory ends with a four-byte link after its 12-byte
  // entries, so if it lies last in the file the cut takes the link and two bytes of the only
  // entry.
  std::string noBytes = TiffBuilder().Long(256, 1).Bytes();
  // Strings holding zero bytes are given with their length, or they would stop at the first zero.
  // The bytes A0 86 01 00 are the little-endian offset 100000, far beyond an eight-byte file. Both
  // pictures of 70000 rows raise the bounds to 100000, above their height. 0x80 is the PackBits
  // no-op, so the strip of 200001 such bytes decodes to nothing.
  return {
      {"no ImageWidth", Grey().Remove(256).Bytes()},
      {"no ImageLength", Grey().Remove(257).Bytes()},
      {"no StripOffsets", Grey().Remove(273).Bytes()},
      {"width 0", Grey().Long(256, 0).Bytes()},
      {"height 0", Grey().Long(257, 0).Bytes()},
      {"second page", Grey().Long(254, 2).Bytes()},
      {"grey rows labelled JPEG", Grey().Short(259, 7).Bytes()},
      {"separate planes", Grey().Short(284, 2).Bytes()},
      {"LZW without strips", Grey().Short(259, 5).Entry(273, 4, 0, 0).Bytes()},
      {"no strips", Grey().Entry(273, 4, 0, 8).Bytes()},
      {"strip past the end", Grey().Long(273, 100000).Bytes()},
      {"last row past the end of the file", RowsPastTheEnd()},
      {"strip table past the end", Grey().Entry(273, 4, 2, 100000).Long(278, 2).Bytes()},
      {"strip table of 4 billion entries", Grey().Entry(273, 4, 0xFFFFFFFF, 8).Long(278, 1).Bytes()},
      {"byte count table past the end", Grey().Entry(279, 4, 3, 100000).Bytes()},
      {"RowsPerStrip 0 with several strips", SeveralStrips(4, 2, 2).Long(278, 0).Bytes()},
      {"fewer strips than rows need", SeveralStrips(4, 1, 2).Bytes()},
      {"strips sharing their bytes", SeveralStrips(1000, 250, 4, true).Bytes()},
      {"21 bits-per-sample values", Picture(1, 1, 2, many, std::string(21, 'z')).Bytes()},
      {"bits per sample differ", Picture(1, 1, 2, {8, 8, 1}, "abc").Bytes()},
      {"two samples of 4 bits", Picture(2, 1, 1, {4, 4}, "ab").Bytes()},
      {"bits per sample 0", Picture(1, 1, 1, {0}, "a").Bytes()},
      {"grey with three samples per pixel", Grey().Short(277, 3).Bytes()},
      {"palette without a colour map", Picture(2, 1, 3, {8}, "ab").Bytes()},
      {"colour map of 767 values", Picture(2, 1, 3, {8}, "ab").Shorts(320, colourMap).Bytes()},
      {"colour map past the end", Picture(2, 1, 3, {8}, "ab").Entry(320, 3, 768, 100000).Bytes()},
      {"1-bit palette", Picture(8, 1, 3, {1}, "a").Shorts(320, {0, 0, 0, 0, 0, 0}).Bytes()},
      {"16-bit grey", Picture(1, 1, 1, {16}, "ab").Bytes()},
      {"12-bit samples", Picture(2, 1, 2, {12, 12, 12}, "abcdefghi").Bytes()},
      {"samples per pixel wider than the row", Picture(4, 1, 1, {8, 8, 8}, std::string(12, 'q')).Short(277, 4).Bytes()},
      {"bitmap of 70000 rows", Picture(1, 70000, 1, {1}, std::string(70000, '\x80')).Bytes(), 100000, 100000},
      {"PackBits picture of 70000 rows", PackBits(1, 70000, {B({0x81, 0})}, 70000).Bytes(), 100000, 100000},
      {"literal packet past its strip", PackBits(2, 1, {B({0x02, 0x41, 0x42})}, 1).Bytes()},
      {"repeat packet without its byte", PackBits(1, 1, {B({0x00, 0x41, 0xFF})}, 1).Bytes()},
      {"strip decoding beyond the row buffer",
       PackBits(1000, 300, {[] {
                  std::string s;
                  // 1600 packets of 128 bytes decode to 204800 bytes from only 3200 stored, which
                  // is 204 full rows of 1000 and part of another.
                  for (int i = 0; i < 1600; ++i) s += B({0x81, 0x00});
                  return s;
                }()},
                300)
           .Bytes()},
      {"strip too big for the input buffer", PackBits(1, 1, {std::string(200001, '\x80')}, 1).Bytes()},
      {"fewer rows than the picture", PackBits(2, 4, {B({0x03, 1, 2, 3, 4})}, 4).Bytes()},
      {"PackBits without byte counts", PackBits(1, 1, {B({0x00, 0x41})}, 1).Remove(279).Bytes()},
      {"fewer byte counts than strips", PackBits(1, 2, {B({0x00, 0x41}), B({0x00, 0x42})}, 1).Long(279, 2).Bytes()},
      {"directory past the end", std::string("II*\0", 4) + B({0xA0, 0x86, 0x01, 0x00})},
      {"directory cut short", noBytes.substr(0, noBytes.size() - 6)},
      {"seven bytes", std::string("II*\0\x08\0\0", 7)},
      {"not a TIFF", "XX" + Grey().Bytes().substr(2)},
      {"zero bounds", Grey().Bytes(), 0, 177},
      {"negative bounds", Grey().Bytes(), 177, -1},
  };
}

TEST_F(ConverterTest, HostileFilesAreRefused) {
  // Also shows that the unaltered picture converts; otherwise the refusals below would prove
  // nothing.
  ASSERT_TRUE(ConvertBytes(Grey().Bytes(), 177, 177));  // nothing of this one carries over
  for (const Hostile& h : HostileFiles()) EXPECT_FALSE(ConvertBytes(h.tiff, h.maxWidth, h.maxHeight)) << h.what;
  // Checked once for the whole table, so a failure here does not tell which file raised a message
  // box.
  EXPECT_TRUE(boxes_.Requests().empty());
}

// Two of the damaged files have a sound first directory: the loop of one is in the link to the
// next directory, which is never followed, and the other stores its one pixel at offset 0. They
// give their bitmaps; every other file is refused.
TEST_F(ConverterTest, DamagedFixturesAreRefusedOrGiveTheirFirstPicture) {
  const std::map<std::string, std::pair<int, int>> readable = {
      {"tiff-ifd_loop_to_self.tif", {20, 20}},
      {"tiff-small-no-strips.tif", {1, 1}},
  };
  // Guards against an empty folder, with which the loop would pass without testing anything.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FixturePath("bad"))) {
    ++files;
    std::string name = entry.path().filename().string();
    // Both expected sizes fit within the smaller bound, so the same result is due at either one.
    for (int32_t bound : {177, 100000}) {
      Bitmap bmp;
      bool ok = Convert(entry.path().string(), bound, bound, &bmp);
      auto found = readable.find(name);
      EXPECT_EQ(ok, found != readable.end()) << name;
      // The second condition keeps `found->second` from being read at `end()` when an unlisted
      // file converts.
      if (ok && found != readable.end()) {
        EXPECT_EQ(std::make_pair(bmp.Width(), bmp.Height()), found->second) << name;
        // 54 is the 14-byte file header plus the 40-byte info header; the rows follow directly,
        // with no colour table.
        EXPECT_EQ(bmp.bytes.size(), 54 + bmp.RowSize() * static_cast<size_t>(bmp.Height())) << name;
      }
    }
  }
  EXPECT_GT(files, 0);
}

// Another user of a shared temporary folder plants links under every name the converter can
// give its bitmap and its intermediate file ("~pr", four hex digits at most, ".tmp.bmp"): each
// name is passed over, never followed, so the conversion is refused and nothing appears or
// changes where the links point.
TEST_F(ConverterTest, LinksPlantedUnderEveryTemporaryNameAreNeverFollowed) {
  namespace fs = std::filesystem;
  const std::string precious = WriteInput("precious", "precious.txt");
  // Never created by the test, so its appearance would mean that a link had been written through.
  const std::string absent = TempFolder() + "../absent.bmp";
  const std::string aside = TempFolder() + "../aside";
  fs::create_directory(aside);
  struct Case {
    const char* what;
    std::string target;
    std::function<bool()> targetUnchanged;
  };
  // The lambdas refer to the paths above by reference, so they are valid only within this test.
  const Case cases[] = {
      {"a link to a file", precious, [&] { return ReadFileBytes(precious) == "precious"; }},
      {"a dangling link", absent, [&] { return !fs::exists(absent); }},
      {"a link to a folder", aside, [&] { return fs::is_empty(aside); }},
  };
  const std::pair<const char*, std::string> pictures[] = {
      {"uncompressed", WriteInput(Grey().Bytes())},
      {"PackBits, through the intermediate file", WriteInput(PackBits(1, 1, {B({0x00, 0x41})}, 1).Bytes(), "packed.tif")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> planted;
    // The counter is wider than 16 bits because a uint16_t could never exceed 0xFFFF and the loop
    // would not end. `%X` does not pad: the names run from "~pr1.tmp.bmp" to "~prFFFF.tmp.bmp".
    for (uint32_t number = 1; number <= 0xFFFF; ++number) {
      char name[32];
      std::snprintf(name, sizeof name, "~pr%X.tmp.bmp", number);
      planted.push_back(TempFolder() + name);
      fs::create_symlink(c.target, planted.back());
    }
    for (const auto& [picture, path] : pictures) {
      // Filled afresh for each call, since the converter overwrites the path it is given. Copying
      // one byte less than the size keeps the final zero.
      char buffer[kTiffPathBufferSize] = {};
      std::strncpy(buffer, path.c_str(), sizeof buffer - 1);
      EXPECT_FALSE(ConvertTiffFile(buffer, 177, 177)) << c.what << ", " << picture;
      EXPECT_STREQ(buffer, "") << c.what << ", " << picture;
      EXPECT_TRUE(c.targetUnchanged()) << c.what << ", " << picture;
    }
    // `is_symlink` looks at the link itself, so this also works for the dangling ones and notices
    // a link that was deleted or replaced by a file.
    EXPECT_EQ(std::count_if(planted.begin(), planted.end(), [](const std::string& link) { return !fs::is_symlink(link); }), 0)
        << c.what;
    // `remove` deletes the link and not its target. The names must be free again before the next
    // case, as `create_symlink` throws on an existing one; anything still in the folder afterwards
    // was left by the converter.
    for (const std::string& link : planted) fs::remove(link);
    EXPECT_TRUE(TempFolderFiles().empty()) << c.what;
  }
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(ConverterTest, MissingFileAndOverlongPath) {
  EXPECT_FALSE(Convert(TempFolder() + "../no-such.tif", 177, 177));
  char buffer[1001];
  std::fill(std::begin(buffer), std::end(buffer), 'a');  // no terminating zero within the buffer
  // The search for the end of the path has to stop within the buffer, and a refusal still has to
  // leave an empty string in it.
  EXPECT_FALSE(ConvertTiffFile(buffer, 177, 177));
  EXPECT_EQ(buffer[0], '\0');
}

}  // namespace
}  // namespace tifftest
