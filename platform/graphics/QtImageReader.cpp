/*
 * Turns the bytes of a PNG or GIF file into a QImage in two steps: the raw bytes are checked
 * first, then Qt decodes the same bytes. DecodePng and DecodeGif each run their format's check
 * before readWithQt, so a picture of refused size never reaches Qt's decoder. No state is kept
 * between calls, and both steps report failure by throwing EInvalidGraphic.
 */
#include "platform/graphics/QtImageReader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <cstdint>
#include <string>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1A\n", 8);
constexpr int64_t kMaxSide = int64_t{1} << 20;

// Reads four bytes, highest first. Going through uint8_t keeps a signed char such as 0x89 from
// widening to a negative value. The caller must know that at + 3 lies inside the bytes.
uint32_t be32(std::string_view bytes, size_t at) {
  return uint32_t{static_cast<uint8_t>(bytes[at])} << 24 | uint32_t{static_cast<uint8_t>(bytes[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(bytes[at + 2])} << 8 | uint32_t{static_cast<uint8_t>(bytes[at + 3])};
}

// Lowest byte first, as GIF stores its numbers: 40 01 (hex) reads as 0x0140 = 320.
uint16_t le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

void checkSize(const char* format, int64_t width, int64_t height) {
  if (width <= 0 || height <= 0) throw EInvalidGraphic(std::string(format) + ": the picture has no pixels");
  // The sides are tested before the product: with both at most 2^20 it stays within 2^40, while
  // two unchecked 32-bit sides could overflow int64_t.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxBitmapPixels)
    throw EInvalidGraphic(std::string(format) + ": the picture is too large");
}

// IHDR first, then chunks that each fit the bytes, up to IEND.
void checkPngStructure(std::string_view bytes) {
  constexpr const char* kFormat = "Invalid PNG image";
  if (bytes.substr(0, 8) != kPngSignature) throw EInvalidGraphic(std::string(kFormat) + ": no PNG signature");
  // 33 bytes are the signature (8), then the chunk's length (4), type (4), data (13) and checksum
  // (4). Testing the size first makes the fixed offsets read here and below valid.
  if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR" || be32(bytes, 8) != 13)
    throw EInvalidGraphic(std::string(kFormat) + ": the header chunk is missing");
  checkSize(kFormat, be32(bytes, 16), be32(bytes, 20));
  size_t at = 8;
  while (at + 12 <= bytes.size()) {
    const uint64_t length = be32(bytes, at);
    const std::string_view type = bytes.substr(at + 4, 4);
    // The loop condition keeps this subtraction from wrapping below zero. A chunk that claims more
    // data than remains ends the walk and counts as a cut file.
    if (length > bytes.size() - at - 12) break;
    if (type == "IEND") return;
    // Length, type and checksum take 12 bytes around the data: from IHDR at 8 with 13 data bytes,
    // the next chunk is at 33.
    at += 12 + length;
  }
  throw EInvalidGraphic(std::string(kFormat) + ": the file is cut short");
}

void checkGifHeader(std::string_view bytes) {
  constexpr const char* kFormat = "Invalid GIF image";
  if (bytes.substr(0, 6) != "GIF87a" && bytes.substr(0, 6) != "GIF89a")
    throw EInvalidGraphic(std::string(kFormat) + ": no GIF signature");
  if (bytes.size() < 13) throw EInvalidGraphic(std::string(kFormat) + ": the header is cut short");
  checkSize(kFormat, le16(bytes, 6), le16(bytes, 8));
}

QImage readWithQt(std::string_view bytes, const char* format, const char* name) {
  // fromRawData shares the caller's bytes without copying them, so they must stay valid until the
  // read below is done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer device(&data);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device, format);
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    throw EInvalidGraphic(std::string(name) + ": " + reader.errorString().toStdString());
  const QImage::Format pixels = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  return image.convertToFormat(pixels);
}

}  // namespace

QImage DecodePng(std::string_view bytes) {
  checkPngStructure(bytes);
  return readWithQt(bytes, "png", "Invalid PNG image");
}

QImage DecodeGif(std::string_view bytes) {
  checkGifHeader(bytes);
  return readWithQt(bytes, "gif", "Invalid GIF image");
}
