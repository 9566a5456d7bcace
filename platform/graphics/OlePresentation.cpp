#include "platform/graphics/OlePresentation.h"

#include <QImage>
#include <cstdint>
#include <optional>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/BmpWriter.h"
#include "platform/graphics/CompoundFile.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

[[noreturn]] void refuse(const std::string& why) { throw EInvalidGraphic("Invalid OLE object: " + why); }

// Little-endian reads that move along the bytes and refuse to pass their end.
class Cursor {
public:
  explicit Cursor(std::string_view bytes) : bytes_(bytes) {}
  bool atEnd() const { return at_ >= bytes_.size(); }
  uint32_t u32() {
    const std::string_view b = take(4);
    return uint32_t{uint8_t(b[0])} | uint32_t{uint8_t(b[1])} << 8 | uint32_t{uint8_t(b[2])} << 16 |
           uint32_t{uint8_t(b[3])} << 24;
  }
  std::string_view take(uint64_t count) {
    if (count > bytes_.size() - at_) refuse("a size points past the end of the object");
    const std::string_view part = bytes_.substr(at_, static_cast<size_t>(count));
    at_ += static_cast<size_t>(count);
    return part;
  }
  // A 32-bit length (terminating zero included) and the characters.
  std::string string() {
    std::string_view text = take(u32());
    return std::string(text.substr(0, text.find('\0')));
  }

private:
  std::string_view bytes_;
  size_t at_ = 0;
};

constexpr uint32_t kLinked = 1, kEmbedded = 2, kStatic = 3, kPresentation = 5;
constexpr uint32_t kClipboardMetafile = 3, kClipboardDib = 8;
// A METAFILEPICT presentation starts with the 16-bit form of the structure: mapping mode, width,
// height and a handle word.
constexpr size_t kMetafilePictHeader = 8;
constexpr int16_t kMapIsotropic = 7, kMapAnisotropic = 8;
constexpr size_t kBitmap16Header = 10;
constexpr size_t kFileHeaderSize = 14;

std::string bitmapFile(const QImage& image) { return EncodeBitmapFile(image, image.hasAlphaChannel() ? 32 : 24); }

void appendU16(std::string& bytes, uint16_t value) {
  bytes.push_back(static_cast<char>(value & 0xFF));
  bytes.push_back(static_cast<char>(value >> 8));
}

// The metafile, given the size the presentation states (hundredths of a millimetre, as OLE keeps
// it) as a placeable header of that many screen pixels at 96 an inch, so that it shows at the
// size its container would show it, whatever units its records use. Without a usable size it
// stays without the header, and its records give the bounds.
TOlePresentation metafile(std::string_view wmf, int64_t widthHimetric, int64_t heightHimetric) {
  constexpr int64_t kHimetricAnInch = 2540, kScreenDpi = 96, kMaxSide = 32767;
  const auto pixels = [](int64_t himetric) { return (himetric * kScreenDpi + kHimetricAnInch / 2) / kHimetricAnInch; };
  const int64_t width = pixels(widthHimetric), height = pixels(heightHimetric);
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
    return {TOlePresentation::Kind::Metafile, std::string(wmf)};
  std::string placeable("\xD7\xCD\xC6\x9A\0\0", 6);
  for (int64_t value : {int64_t{0}, int64_t{0}, width, height, kScreenDpi}) appendU16(placeable, static_cast<uint16_t>(value));
  placeable.append(4, '\0');
  uint16_t checksum = 0;
  for (size_t at = 0; at < placeable.size(); at += 2)
    checksum ^= static_cast<uint16_t>(uint8_t(placeable[at]) | uint8_t(placeable[at + 1]) << 8);
  appendU16(placeable, checksum);
  return {TOlePresentation::Kind::Metafile, placeable.append(wmf)};
}

int16_t i16At(std::string_view bytes, size_t at) { return static_cast<int16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); }
// A DIB keeps its own bytes: the file header that makes it a bitmap file goes in front.
TOlePresentation dib(std::string_view bytes) {
  const DecodedBitmap decoded = DecodeDib(bytes);
  const uint32_t fileSize = static_cast<uint32_t>(kFileHeaderSize + decoded.pixelsEnd);
  const uint32_t pixelsAt = static_cast<uint32_t>(kFileHeaderSize + decoded.pixelsAt);
  std::string file("BM", 2);
  for (uint32_t value : {fileSize, 0u, pixelsAt})
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<char>(value >> shift & 0xFF));
  file.append(bytes.substr(0, decoded.pixelsEnd));
  return {TOlePresentation::Kind::Bitmap, std::move(file)};
}

// A device-dependent bitmap: type, width, height, bytes a row, planes, bits a pixel, then rows
// from the top. Monochrome ones (0 black, 1 white) and those of 24 or 32 bits are read.
TOlePresentation deviceBitmap(std::string_view bytes) {
  Cursor c(bytes);
  const std::string_view header = c.take(kBitmap16Header);
  const auto word = [&](size_t at) { return static_cast<int>(uint8_t(header[at]) | uint8_t(header[at + 1]) << 8); };
  const int width = word(2), height = word(4), rowBytes = word(6), planes = uint8_t(header[8]), bits = uint8_t(header[9]);
  if (planes != 1 || (bits != 1 && bits != 24 && bits != 32)) refuse("a device bitmap of a depth we do not read");
  if (width <= 0 || height <= 0 || int64_t{width} * bits > int64_t{rowBytes} * 8) refuse("a device bitmap's size is wrong");
  if (int64_t{width} * height > kMaxBitmapPixels) refuse("a device bitmap is too large");
  const std::string_view pixels = c.take(uint64_t(rowBytes) * height);
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint8_t*>(pixels.data()) + size_t(y) * rowBytes;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      if (bits == 1) {
        out[x] = (row[x / 8] >> (7 - x % 8) & 1) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      } else {
        const uint8_t* p = row + size_t(x) * (bits / 8);
        out[x] = qRgb(p[2], p[1], p[0]);
      }
    }
  }
  return {TOlePresentation::Kind::Bitmap, bitmapFile(image)};
}

// The presentation object's class name, then the picture's extent and its data.
TOlePresentation standardPresentation(Cursor& c, const std::string& className) {
  c.u32();  // width
  c.u32();  // height
  const std::string_view data = c.take(c.u32());
  if (className == "METAFILEPICT") {
    if (data.size() < kMetafilePictHeader) refuse("the metafile presentation is too short");
    // Its extent counts in hundredths of a millimetre in the two mapping modes that scale.
    const int16_t mapping = i16At(data, 0);
    const bool scaled = mapping == kMapIsotropic || mapping == kMapAnisotropic;
    return metafile(data.substr(kMetafilePictHeader), scaled ? i16At(data, 2) : 0, scaled ? i16At(data, 4) : 0);
  }
  if (className == "DIB") return dib(data);
  if (className == "BITMAP") return deviceBitmap(data);
  return {};
}

// What follows the native data: a version, a format (0 when there is no presentation) and the
// presentation's class name.
TOlePresentation presentationObject(Cursor& c) {
  if (c.atEnd()) return {};
  c.u32();  // version
  const uint32_t format = c.u32();
  if (format != kPresentation && format != kStatic) return {};
  return standardPresentation(c, c.string());
}

// The presentation stream of an OLE 2 object: a clipboard format, a target device, aspect,
// index, advise flags, a reserved word, the extent, then the data.
TOlePresentation presentationStream(std::string_view stream) {
  Cursor c(stream);
  const uint32_t marker = c.u32();
  if (marker != 0xFFFFFFFF && marker != 0xFFFFFFFE) return {};  // absent, or a registered format's name
  const uint32_t format = c.u32();
  const uint32_t targetDeviceSize = c.u32();
  if (targetDeviceSize < 4) refuse("the presentation's target device size is wrong");
  c.take(targetDeviceSize - 4);
  for (int word = 0; word < 4; ++word) c.u32();  // aspect, index, advise flags, reserved
  const uint32_t width = c.u32(), height = c.u32();  // hundredths of a millimetre
  const std::string_view data = c.take(c.u32());
  if (format == kClipboardMetafile) return metafile(data, width, height);
  if (format == kClipboardDib) return dib(data);
  return {};
}

// The first presentation stream of the compound file that gives a picture.
TOlePresentation compoundFilePresentation(std::string_view native) {
  const TCompoundFile file(native);
  for (const std::string& name : file.StreamNames()) {
    if (!name.starts_with("\x02OlePres")) continue;
    TOlePresentation presentation = presentationStream(*file.ReadStream(name));
    if (presentation.kind != TOlePresentation::Kind::None) return presentation;
  }
  return {};
}

}  // namespace

TOlePresentation ReadOlePresentation(std::string_view stream) {
  Cursor c(stream);
  c.u32();  // version
  const uint32_t format = c.u32();
  if (format == kStatic) return standardPresentation(c, c.string());
  if (format != kEmbedded && format != kLinked) refuse("neither an embedded, a linked nor a static object");
  c.string();  // class name
  c.string();  // topic
  c.string();  // item
  std::string_view native;
  if (format == kEmbedded) {
    native = c.take(c.u32());
  } else {
    c.string();  // network name
    c.u32();     // reserved
    c.u32();     // link update option
  }
  TOlePresentation presentation = presentationObject(c);
  if (presentation.kind == TOlePresentation::Kind::None && TCompoundFile::HasSignature(native))
    presentation = compoundFilePresentation(native);
  return presentation;
}
