/*
 * Decodes the first image of an icon or cursor file into ARGB pixels and keeps the file's bytes
 * beside them for saving. DecodeIconFile checks the directory, then picks the PNG or the bitmap
 * path by the entry's first bytes. The bitmap path corrects the header's height, has DecodeDib
 * read the colours, and then sets transparency from alpha bytes or mask. Bad input throws from the
 * helpers, so TIcon changes its fields only once decoding has succeeded.
 */
#include "platform/graphics/Icon.h"

#include <QPainter>
#include <string>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

constexpr size_t kDirectorySize = 6;
constexpr size_t kEntrySize = 16;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

[[noreturn]] void refuse(const std::string& why) { throw EInvalidGraphic("Invalid icon: " + why); }

// Little-endian number of up to four bytes, built from the last byte down: 28 00 00 00 gives 40.
// The range is not checked here, so callers test the length first.
uint32_t le(std::string_view bytes, size_t at, int count) {
  uint32_t v = 0;
  for (int i = count - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

// PNG stores its numbers with the high byte first, unlike the icon directory and bitmap headers.
uint32_t be32(std::string_view bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
  return v;
}

QImage decodePng(std::string_view png) {
  // IHDR's width and height sit at bytes 16 to 23: checked before Qt allocates anything.
  if (png.size() < 24) refuse("the PNG image is truncated");
  // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass the limit.
  if (uint64_t{be32(png, 16)} * be32(png, 20) > uint64_t{kMaxBitmapPixels}) refuse("the image is too large");
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG");
  if (image.isNull()) refuse("the PNG image cannot be read");
  return image.convertToFormat(QImage::Format_ARGB32);
}

// Alpha from the fourth byte of each 32-bit pixel; false when all of them are 0.
bool applyAlphaBytes(std::string_view dib, const DecodedBitmap& decoded, QImage& image) {
  // Rows of 32-bit pixels are multiples of four bytes already, so they need no padding.
  const size_t stride = size_t(image.width()) * 4;
  bool any = false;
  // This pass only looks, and stops at the first alpha byte that is not 0. When it finds none the
  // image is still untouched and the caller can apply the mask.
  for (int row = 0; row < image.height() && !any; ++row)
    for (int x = 0; x < image.width() && !any; ++x) any = dib[decoded.pixelsAt + row * stride + 4 * x + 3] != 0;
  if (!any) return false;
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(image.height() - 1 - row));
    for (int x = 0; x < image.width(); ++x)
      line[x] = (line[x] & 0x00FFFFFF) | uint32_t(uint8_t(dib[decoded.pixelsAt + row * stride + 4 * x + 3])) << 24;
  }
  return true;
}

void applyAndMask(std::string_view dib, size_t at, QImage& image) {
  // One bit a pixel, padded to four bytes: a width of 48 gives (48 + 31) / 32 = 2 groups, or 8
  // bytes a row.
  const size_t stride = (size_t(image.width()) + 31) / 32 * 4;
  // The first test must come first, as it keeps the unsigned subtraction in the second from
  // wrapping.
  if (at > dib.size() || stride * image.height() > dib.size() - at) refuse("the transparency mask is truncated");
  for (int row = 0; row < image.height(); ++row) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(image.height() - 1 - row));
    const auto* bits = reinterpret_cast<const uint8_t*>(dib.data() + at + row * stride);
    // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 shifted right by 5.
    for (int x = 0; x < image.width(); ++x)
      if (bits[x / 8] >> (7 - x % 8) & 1) line[x] = 0;
  }
}

QImage decodeDibImage(std::string_view entry) {
  if (entry.size() < 40) refuse("the image header is truncated");
  if (le(entry, 0, 4) != 40) refuse("the image header is not an info header");
  if (le(entry, 16, 4) != 0) refuse("icon images cannot be compressed");
  const auto doubled = static_cast<int32_t>(le(entry, 8, 4));
  // Negative heights, which mark top-down bitmaps, are refused too; the row flips for alpha and
  // mask rely on bottom-up order.
  if (doubled <= 0 || doubled % 2) refuse("the image height must be twice the icon's height");
  // The header counts the mask rows too; the colour pixels are the upper half.
  std::string dib(entry);
  const uint32_t half = static_cast<uint32_t>(doubled / 2);
  // Writes the halved height back in little-endian order, so 64 becomes 32, stored as 20 00 00 00.
  // With the old height DecodeDib would count the mask as colour rows.
  for (int i = 0; i < 4; ++i) dib[8 + i] = static_cast<char>(half >> 8 * i);
  DecodedBitmap decoded = DecodeDib(dib);
  QImage image = decoded.image.convertToFormat(QImage::Format_ARGB32);
  // The mask follows the colour pixels directly, hence pixelsEnd. It is not read at all when a
  // 32-bit image has real alpha.
  if (decoded.bitsPerPixel != 32 || !applyAlphaBytes(dib, decoded, image)) applyAndMask(dib, decoded.pixelsEnd, image);
  return image;
}

}  // namespace

QImage DecodeIconFile(std::string_view bytes, int* imageCount) {
  if (bytes.size() < kDirectorySize) refuse("the file is truncated");
  const uint32_t type = le(bytes, 2, 2), count = le(bytes, 4, 2);
  if (le(bytes, 0, 2) != 0 || (type != 1 && type != 2)) refuse("the file is not an icon or cursor");
  if (count == 0) refuse("the file holds no image");
  if (bytes.size() < kDirectorySize + count * kEntrySize) refuse("the directory is truncated");
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = kDirectorySize + i * kEntrySize;
    const uint32_t size = le(bytes, entry + 8, 4), offset = le(bytes, entry + 12, 4);
    // Testing the offset first keeps the subtraction from wrapping. Every entry must fit, though
    // only the first is decoded.
    if (size == 0 || offset > bytes.size() || size > bytes.size() - offset) refuse("an image lies outside the file");
  }
  if (imageCount) *imageCount = static_cast<int>(count);
  const std::string_view first = bytes.substr(le(bytes, kDirectorySize + 12, 4), le(bytes, kDirectorySize + 8, 4));
  // substr shortens itself to what is there, so an entry under eight bytes fails the comparison
  // and goes to the bitmap path, which refuses it.
  return first.substr(0, kPngSignature.size()) == kPngSignature ? decodePng(first) : decodeDibImage(first);
}

void TIcon::LoadFromStream(TStream& stream) {
  std::string data = stream.ReadString(stream.Size() - stream.Position());
  // A local count is needed because DecodeIconFile sets it before decoding the image, which can
  // still throw.
  int count = 0;
  image_ = DecodeIconFile(data, &count);
  imageCount_ = count;
  data_ = std::move(data);
  Changed();
}

void TIcon::SaveToStream(TStream& stream) const { stream.WriteString(data_); }

void TIcon::Draw(QPainter& painter, const QRect& rect) const { painter.drawImage(rect, image_); }

void TIcon::Assign(const TPersistent& source) {
  if (const auto* icon = dynamic_cast<const TIcon*>(&source)) {
    data_ = icon->data_;
    image_ = icon->image_;
    imageCount_ = icon->imageCount_;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}
