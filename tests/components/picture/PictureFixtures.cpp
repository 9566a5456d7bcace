/*
 * Supplies the picture tests with bytes, either read whole from disk or made in memory. The bitmap
 * is painted on a canvas and saved to a stream, while the metafile is written value by value as
 * little-endian 32-bit words.
 */
#include "PictureFixtures.h"

#include <QColor>
#include <QRect>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "platform/graphics/Bitmap.h"

namespace picturetest {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Fixture(const std::string& relativePath) {
  return ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/" + relativePath);
}

std::string BitmapFile(int width, int height, unsigned rgb, unsigned cornerRgb) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().Brush().Color = QColor::fromRgb(rgb);
  bitmap.Canvas().FillRect(QRect(0, 0, width, height));
  bitmap.Canvas().SetPixel(0, 0, QColor::fromRgb(cornerRgb));
  TMemoryStream bytes;
  bitmap.SaveToStream(bytes);
  return bytes.Bytes();
}

namespace {

void put32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
}

}  // namespace

std::string EmptyEnhancedMetafile(int width, int height) {
  // The frame is in hundredths of a millimetre; round up so the pixel size comes out whole.
  const auto hundredths = [](int pixels) { return static_cast<uint32_t>((pixels * 2540 + 95) / 96); };
  std::string bytes;
  // These 22 values of 4 bytes make the 88-byte header, which announces 108 bytes in 2 records.
  // The bounds include their last pixel, hence width - 1 and height - 1.
  for (uint32_t value : {1u, 88u, 0u, 0u, uint32_t(width - 1), uint32_t(height - 1), 0u, 0u, hundredths(width),
                         hundredths(height), 0x464D4520u, 0x10000u, 108u, 2u, 0u, 0u, 0u, 0u, 1024u, 768u, 320u, 240u})
    put32(bytes, value);
  for (uint32_t value : {14u, 20u, 0u, 16u, 20u}) put32(bytes, value);
  return bytes;
}

}  // namespace picturetest
