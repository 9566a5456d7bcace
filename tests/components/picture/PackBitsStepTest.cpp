// The PackBits step on its own: what lands in the intermediate file.

#include <gtest/gtest.h>

#include "TiffTestSupport.h"
#include "components/picture/TIFF_RLE.h"
#include "platform/os/Files.h"
#include "platform/rtl/Streams.h"

namespace tifftest {
namespace {

// Rows of `rowBytes` bytes, row r filled with (r * 7 + column) mod 256, stored as literal packets
// of up to 128 bytes, `rowsPerStrip` rows to a strip.
struct PackedPicture {
  tiffconv::Conversion conversion;
  TMemoryStream file;
  std::vector<std::string> rows;

  PackedPicture(uint32_t rowBytes, uint32_t height, uint32_t rowsPerStrip) {
    conversion.rowBytes = rowBytes;
    conversion.width = rowBytes;
    conversion.height = height;
    conversion.rowKeep.assign(height, 1);
    std::string strip;
    for (uint32_t r = 0; r < height; ++r) {
      std::string row;
      for (uint32_t x = 0; x < rowBytes; ++x) row += static_cast<char>((r * 7 + x) % 256);
      rows.push_back(row);
      for (size_t at = 0; at < row.size(); at += 128) {
        std::string part = row.substr(at, 128);
        strip += static_cast<char>(part.size() - 1) + part;
      }
      if ((r + 1) % rowsPerStrip == 0 || r + 1 == height) {
        conversion.stripOffsets.push_back(static_cast<uint32_t>(file.Position()));
        conversion.stripByteCounts.push_back(static_cast<uint32_t>(strip.size()));
        file.WriteString(strip);
        strip.clear();
      }
    }
  }

  std::string Expected() const {
    std::string out;
    for (uint32_t r = 0; r < rows.size(); ++r)
      if (conversion.rowKeep[r]) out += rows[r];
    return out;
  }
};

TEST_F(ConverterTest, PackBitsStepWritesTheKeptRowsInOrder) {
  struct Case {
    const char* what;
    uint32_t rowBytes, height, rowsPerStrip;
    int keepEvery;
  };
  const Case cases[] = {
      {"three strips, every second row", 10, 12, 4, 2},
      // 100 rows of 1000 bytes take 100800 compressed bytes: one strip per batch, and the
      // 300000 bytes of rows go out in more than one block.
      {"strips in batches of one", 1000, 300, 100, 1},
  };
  for (const Case& c : cases) {
    PackedPicture picture(c.rowBytes, c.height, c.rowsPerStrip);
    for (uint32_t r = 0; r < c.height; ++r) picture.conversion.rowKeep[r] = (r + 1) % c.keepEvery == 0;
    std::unique_ptr<TFileStream> intermediate;
    ASSERT_TRUE(tiffconv::DecompressPackBits(picture.conversion, picture.file, intermediate)) << c.what;
    const std::string path = intermediate->FileName();
    intermediate.reset();
    std::string written = ReadFileBytes(path);
    os::DeleteFile(path);
    EXPECT_EQ(written.size(), c.rowBytes * c.height / c.keepEvery) << c.what;
    EXPECT_TRUE(written == picture.Expected()) << c.what;
  }
  EXPECT_TRUE(TempFolderFiles().empty());
}

}  // namespace
}  // namespace tifftest
