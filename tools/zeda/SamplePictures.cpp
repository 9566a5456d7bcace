/*
 * Assembles a complete TIFF file in a string: header, one directory, the bits per ink, then the
 * pixels. The offsets are computed before anything is written, so the parts must be appended in
 * exactly that order and at exactly those sizes. The integer helpers write the low byte first on
 * any machine, which matches the byte order the header declares.
 */
#include "tools/zeda/SamplePictures.h"

#include <cstdint>
#include <initializer_list>

namespace zedatool {

namespace {

// Low byte first: 0x0102 is written as 02 01.
void appendU16(std::string& bytes, uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

void appendU32(std::string& bytes, uint32_t value) {
  appendU16(bytes, static_cast<uint16_t>(value & 0xFFFF));
  appendU16(bytes, static_cast<uint16_t>(value >> 16));
}

// TIFF's type codes for 16-bit and 32-bit unsigned values.
constexpr uint16_t kShort = 3;
constexpr uint16_t kLong = 4;

// One directory entry, written field by field: 2 + 2 + 4 + 4 bytes make the 12 of kEntrySize.
struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint32_t value;  // a SHORT value sits in the field's first two bytes, as little-endian puts it
};

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kEntrySize = 12;
constexpr int kInks = 4;

}  // namespace

// Width and height must be positive, and width * height * 4 must fit in 32 bits, as the byte count
// is stored in that size.
std::string MakeCmykTiff(int width, int height) {
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  constexpr uint32_t kEntries = 10;
  // Two bytes for the entry count, 10 * 12 for the entries and four for the next directory's
  // offset make 126. The bits per ink therefore start at 8 + 126 = 134 and the pixels at 134 + 8 =
  // 142.
  const uint32_t directorySize = 2 + kEntries * kEntrySize + 4;
  const uint32_t bitsOffset = kHeaderSize + directorySize;
  const uint32_t pixelsOffset = bitsOffset + kInks * 2;
  const uint32_t pixelBytes = w * h * kInks;
  // TIFF wants the entries in ascending order of tag. BitsPerSample holds an offset because its
  // four SHORTs take 8 bytes, more than the 4 of the value field.
  const Entry entries[kEntries] = {
      {256, kLong, 1, w},                     // ImageWidth
      {257, kLong, 1, h},                     // ImageLength
      {258, kShort, kInks, bitsOffset},       // BitsPerSample: 8 for each ink
      {259, kShort, 1, 1},                    // Compression: none
      {262, kShort, 1, 5},                    // PhotometricInterpretation: separated (CMYK)
      {273, kLong, 1, pixelsOffset},          // StripOffsets
      {277, kShort, 1, kInks},                // SamplesPerPixel
      {278, kLong, 1, h},                     // RowsPerStrip
      {279, kLong, 1, pixelBytes},            // StripByteCounts
      {284, kShort, 1, 1},                    // PlanarConfiguration: chunky
  };
  // The explicit length keeps the zero byte, at which a plain literal would end.
  std::string bytes("II*\0", 4);
  appendU32(bytes, kHeaderSize);
  appendU16(bytes, kEntries);
  for (const Entry& entry : entries) {
    appendU16(bytes, entry.tag);
    appendU16(bytes, entry.type);
    appendU32(bytes, entry.count);
    appendU32(bytes, entry.value);
  }
  appendU32(bytes, 0);  // no further directory
  for (int ink = 0; ink < kInks; ++ink) appendU16(bytes, 8);
  for (uint32_t y = 0; y < h; ++y) {
    // Maps the row to an ink from 0 to 3: with 100 rows, row 24 gives 0, row 25 gives 1 and row 99
    // gives 3.
    const uint32_t band = y * kInks / h;
    for (uint32_t x = 0; x < w; ++x) {
      // Dividing by w - 1 lets the last column reach full ink: at width 160, x = 0 gives 0, x = 80
      // gives 128 and x = 159 gives 255. A width of 1 divides by 1 instead of zero.
      const auto amount = static_cast<char>(x * 255 / (w > 1 ? w - 1 : 1));
      // The four inks of a pixel lie side by side, as the chunky layout requires, and just the
      // band's own ink is not zero.
      for (uint32_t ink = 0; ink < kInks; ++ink) bytes.push_back(ink == band ? amount : '\0');
    }
  }
  return bytes;
}

}  // namespace zedatool
