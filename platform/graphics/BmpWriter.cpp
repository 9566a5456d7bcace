/*
 * Builds a bitmap in a string by appending its fields and rows in file order. The file form is the
 * device-independent form with 14 bytes in front, so both share the same header and pixel code.
 * The row length is computed in one place, which keeps the declared image size and the padding in
 * step.
 */
#include "platform/graphics/BmpWriter.h"

#include <cstdint>

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Writes the low byte first by shifting, so the result does not depend on the machine's byte
// order.
void put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}

void put32(std::string& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

uint32_t strideOf(const QImage& image, int bitsPerPixel) {
  return (static_cast<uint32_t>(image.width()) * bitsPerPixel + 31) / 32 * 4;
}

void appendInfoHeader(std::string& out, const QImage& image, int bitsPerPixel) {
  put32(out, kInfoHeaderSize);
  put32(out, static_cast<uint32_t>(image.width()));
  // A positive height declares bottom-up rows, so it must agree with the row order in
  // appendPixels.
  put32(out, static_cast<uint32_t>(image.height()));
  put16(out, 1);
  put16(out, static_cast<uint32_t>(bitsPerPixel));
  put32(out, 0);  // uncompressed
  put32(out, strideOf(image, bitsPerPixel) * static_cast<uint32_t>(image.height()));
  for (int i = 0; i < 4; ++i) put32(out, 0);  // resolutions and colour counts
}

void appendPixels(std::string& out, const QImage& image, int bitsPerPixel) {
  // One known pixel layout lets each scan line be read as QRgb whatever format the image came in.
  const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
  // Five pixels at 24 bits fill 15 of 16 bytes, so 1 is added; at 32 bits it is 0.
  const uint32_t padding = strideOf(image, bitsPerPixel) - static_cast<uint32_t>(image.width()) * (bitsPerPixel / 8);
  for (int y = pixels.height() - 1; y >= 0; --y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
    for (int x = 0; x < pixels.width(); ++x) {
      out += static_cast<char>(qBlue(line[x]));
      out += static_cast<char>(qGreen(line[x]));
      out += static_cast<char>(qRed(line[x]));
      if (bitsPerPixel == 32) out += static_cast<char>(qAlpha(line[x]));
    }
    out.append(padding, '\0');
  }
}

}  // namespace

std::string EncodeDib(const QImage& image, int bitsPerPixel) {
  std::string out;
  if (image.isNull()) return out;
  appendInfoHeader(out, image, bitsPerPixel);
  appendPixels(out, image, bitsPerPixel);
  return out;
}

std::string EncodeBitmapFile(const QImage& image, int bitsPerPixel) {
  const std::string dib = EncodeDib(image, bitsPerPixel);
  std::string out;
  if (dib.empty()) return out;
  out.reserve(kFileHeaderSize + dib.size());
  out += "BM";
  put32(out, static_cast<uint32_t>(kFileHeaderSize + dib.size()));
  put32(out, 0);
  // The pixels start at 14 + 40 = 54, as neither masks nor a palette come between.
  put32(out, kFileHeaderSize + kInfoHeaderSize);
  return out + dib;
}
