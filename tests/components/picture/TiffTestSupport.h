#pragma once
// Test support for the TIFF converter: a builder of small TIFF files, a reader of the bitmaps it
// writes, and a fixture that gives every test its own temporary folder and checks that each
// conversion leaves nothing behind in it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/os/MessageBox.h"

namespace tifftest {

// Builds a TIFF file: data blocks first, then the one directory.
class TiffBuilder {
public:
  // `magic` replaces the two byte-order bytes when given ("MI", "IM").
  explicit TiffBuilder(bool bigEndian = false, std::string magic = {});

  // Appends bytes to the file and returns their offset.
  uint32_t Add(const std::string& bytes);
  // A directory entry; a SHORT with count 1 is stored left-justified, anything else as 32 bits.
  TiffBuilder& Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value);
  TiffBuilder& Short(uint16_t tag, uint16_t value) { return Entry(tag, 3, 1, value); }
  TiffBuilder& Long(uint16_t tag, uint32_t value) { return Entry(tag, 4, 1, value); }
  // Up to two values in the entry itself, more in a data block.
  TiffBuilder& Shorts(uint16_t tag, const std::vector<uint16_t>& values);
  TiffBuilder& Longs(uint16_t tag, const std::vector<uint32_t>& values);
  TiffBuilder& Remove(uint16_t tag);
  // Adds the strips as data blocks (in the given order) with StripOffsets, StripByteCounts and
  // RowsPerStrip.
  TiffBuilder& Strips(const std::vector<std::string>& strips, uint32_t rowsPerStrip);

  std::string Bytes() const;

  std::string U16(uint16_t value) const;
  std::string U32(uint32_t value) const;

private:
  bool big_;
  std::string magic_;
  std::string body_;
  std::map<uint16_t, std::string> entries_;  // by tag: type, count and value field (10 bytes)
};

// A picture of one strip: ImageWidth, ImageLength, BitsPerSample (one value per sample),
// SamplesPerPixel, Photometric, uncompressed rows.
TiffBuilder Picture(uint32_t width, uint32_t height, uint16_t photometric, const std::vector<uint16_t>& bits,
                    const std::string& rows, bool bigEndian = false);

// LZW codes of 9 bits, most significant bit first, as the bytes of a strip.
std::string LzwCodes(const std::vector<int>& codes);

struct Bitmap {
  std::string bytes;  // the whole file
  uint32_t Field(size_t offset, int size) const;
  int32_t Width() const { return static_cast<int32_t>(Field(18, 4)); }
  int32_t Height() const { return static_cast<int32_t>(Field(22, 4)); }
  size_t RowSize() const { return (24 * static_cast<size_t>(Width()) + 31) / 32 * 4; }
  // Blue, green, red of pixel (x, y), y = 0 being the top row.
  std::array<uint8_t, 3> Bgr(int x, int y) const;
};

// Every test runs with TMPDIR pointing at a folder of its own, and a message box capture.
class ConverterTest : public ::testing::Test {
protected:
  ConverterTest();
  ~ConverterTest() override;

  // Writes `bytes` to a file outside the temporary folder and returns its path.
  std::string WriteInput(const std::string& bytes, const std::string& name = "input.tif");
  // Runs the converter. On success reads and deletes the bitmap; either way checks that the path
  // buffer answers the result and that the temporary folder is empty afterwards.
  bool Convert(const std::string& tiffPath, int32_t maxWidth, int32_t maxHeight, Bitmap* bitmap = nullptr);
  bool ConvertBytes(const std::string& bytes, int32_t maxWidth, int32_t maxHeight, Bitmap* bitmap = nullptr) {
    return Convert(WriteInput(bytes), maxWidth, maxHeight, bitmap);
  }
  // A path beside the inputs, outside the temporary folder.
  std::string InputPath(const std::string& name) const { return root_ + name; }
  std::vector<std::string> TempFolderFiles() const;
  const std::string& TempFolder() const { return tempFolder_; }

  os::MessageBoxCapture boxes_;

private:
  std::string root_;
  std::string tempFolder_;
  std::string oldTmpdir_;
  bool hadTmpdir_ = false;
};

std::string FixturePath(const std::string& relative);

}  // namespace tifftest
