/*
 * Turns the bytes of a Windows bitmap into a 32-bit QImage. Both entry points wrap the bytes in a
 * bounds-checked reader and share one sequence: header fields, format checks, masks, palette, then
 * allocation and pixels. The order matters, because the masks and palette are found from the end
 * of what precedes them, and the later steps rely on the ranges checked earlier. The layout filled
 * on the way tells the row decoder and the run-length decoder how to turn stored values into
 * colours. An inconsistency throws out of the whole sequence, so a caller gets no half-decoded
 * picture.
 */
#include "platform/graphics/BmpReader.h"

#include <bit>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/GraphicsErrors.h"

namespace {

constexpr size_t kFileHeaderSize = 14;
// Keeps width times height within 2^40, far inside int64_t, and lets both sides be cast to int for
// QImage.
constexpr int64_t kMaxSide = int64_t{1} << 20;
// Beyond this a resolution (pixels a metre, 25400 dots an inch) is a corrupt field.
constexpr int64_t kMaxPixelsPerMetre = 1000000;

enum Compression : uint32_t { biRGB = 0, biRLE8 = 1, biRLE4 = 2, biBitFields = 3, biJPEG = 4, biPNG = 5,
                              biAlphaBitFields = 6 };

// Never returns, so a check that calls it works as a guard and the code after it may rely on the
// condition.
[[noreturn]] void refuse(const std::string& why) { throw EInvalidGraphic("Invalid bitmap: " + why); }

class ByteReader {
public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  size_t size() const { return bytes_.size(); }
  // Compares count with the bytes left instead of adding it to at, so a huge count from the file
  // cannot wrap around and pass. The first test keeps the subtraction from going below zero.
  bool has(size_t at, size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }
  void need(size_t at, size_t count) const {
    if (!has(at, count)) refuse("the file is truncated");
  }
  uint8_t u8(size_t at) const {
    need(at, 1);
    return static_cast<uint8_t>(bytes_[at]);
  }
  uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | u8(at + 1) << 8); }
  // The upper half is widened to unsigned before the shift, because a promoted int would overflow
  // for values of 0x8000 and above.
  uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
  int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
  // Does no bounds check, unlike the readers above: callers must first cover the whole range they
  // will read with need or has.
  const uint8_t* data(size_t at) const { return reinterpret_cast<const uint8_t*>(bytes_.data()) + at; }

private:
  std::string_view bytes_;
};

struct DibHeader {
  uint32_t size = 0;
  int64_t width = 0;
  int64_t height = 0;  // rows, always positive
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = biRGB;
  uint32_t sizeImage = 0;
  uint32_t colorsUsed = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
  bool hasMasks = false;
  bool core = false;  // 12-byte header: 16-bit sizes, 3-byte palette entries
  bool os2 = false;   // OS/2 2.x header: compression 3 and 4 mean other things there
};

bool knownHeaderSize(uint32_t size) {
  static constexpr uint32_t kSizes[] = {12, 16, 40, 52, 56, 64, 108, 124};
  for (uint32_t known : kSizes)
    if (size == known) return true;
  return false;
}

// Reads the fields without judging the format, which checkFormat does next. Fields that a short
// header lacks keep their defaults, so a 12- or 16-byte header means uncompressed pixels and no
// declared colour count.
DibHeader readHeaderFields(const ByteReader& in, size_t at) {
  DibHeader h;
  h.size = in.u32(at);
  if (!knownHeaderSize(h.size)) refuse("unknown header size " + std::to_string(h.size));
  in.need(at, h.size);
  h.core = h.size == 12;
  h.os2 = h.size == 16 || h.size == 64;
  // Held in 64 bits so that negating the lowest 32-bit value, -2147483648, does not overflow.
  int64_t height;
  int planes;
  if (h.core) {
    h.width = in.u16(at + 4);
    height = in.u16(at + 6);
    planes = in.u16(at + 8);
    h.bitsPerPixel = in.u16(at + 10);
  } else {
    h.width = in.i32(at + 4);
    height = in.i32(at + 8);
    planes = in.u16(at + 12);
    h.bitsPerPixel = in.u16(at + 14);
  }
  if (h.size >= 40) {
    h.compression = in.u32(at + 16);
    h.sizeImage = in.u32(at + 20);
    if (in.i32(at + 24) > kMaxPixelsPerMetre || in.i32(at + 28) > kMaxPixelsPerMetre)
      refuse("impossible resolution");
    h.colorsUsed = in.u32(at + 32);
  }
  if (h.size >= 52) {
    // A 52-byte header ends after three masks; the alpha mask exists from 56 bytes on. For a
    // 64-byte OS/2 header these bytes are not used as masks: checkFormat refuses bit fields there
    // and readMasks sets its own values.
    for (int i = 0; i < (h.size >= 56 ? 4 : 3); ++i) h.masks[i] = in.u32(at + 40 + 4 * i);
  }
  if (planes != 1) refuse("plane count must be 1");
  h.topDown = height < 0;
  h.height = height < 0 ? -height : height;
  return h;
}

// Must run before readMasks and allocate, which rely on a known bit count and a bounded size.
void checkFormat(const DibHeader& h) {
  if (h.compression == biJPEG || h.compression == biPNG) refuse("embedded JPEG and PNG pixels are not supported");
  switch (h.bitsPerPixel) {
    case 1: case 2: case 4: case 8: case 16: case 24: case 32: break;
    default: refuse("unsupported bit count " + std::to_string(h.bitsPerPixel));
  }
  const bool bitFields = h.compression == biBitFields || h.compression == biAlphaBitFields;
  const bool fits = h.compression == biRGB || (h.compression == biRLE8 && h.bitsPerPixel == 8) ||
                    (h.compression == biRLE4 && h.bitsPerPixel == 4) ||
                    (bitFields && !h.os2 && (h.bitsPerPixel == 16 || h.bitsPerPixel == 32));
  if (!fits) refuse("compression " + std::to_string(h.compression) + " does not fit the bit count");
  if (h.width <= 0 || h.height <= 0) refuse("the width and height must be positive");
  // The pixel limit is usually the tighter one: a side of 1048576 passes only if the other is at
  // most 64, as 2^20 * 64 = 2^26.
  if (h.width > kMaxSide || h.height > kMaxSide || h.width * h.height > kMaxBitmapPixels)
    refuse("the picture is too large");
  if (h.topDown && (h.compression == biRLE8 || h.compression == biRLE4))
    refuse("compressed pictures cannot be top-down");
}

// One colour channel given by a contiguous run of mask bits, scaled to 8 bits.
struct Channel {
  int shift = 0;
  int bits = 0;

  // For 0x7C00 the shift is 10 and the width 5, and 0x7C00 >> 10 = 31 equals 2^5 - 1, so the run
  // is contiguous. A mask such as 0x5000 has a gap and is refused. A zero mask leaves bits at 0,
  // which marks the channel as absent.
  static Channel fromMask(uint32_t mask) {
    Channel c;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.bits = std::popcount(mask);
    if ((mask >> c.shift) != (c.bits == 32 ? ~0u : (1u << c.bits) - 1)) refuse("a colour mask is not contiguous");
    return c;
  }
  uint8_t value(uint32_t pixel, uint8_t absent) const {
    if (bits == 0) return absent;
    // A full 32-bit mask is handled apart because shifting a 32-bit value by 32 is undefined.
    const uint32_t v = (pixel >> shift) & (bits == 32 ? ~0u : (1u << bits) - 1);
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    const uint32_t max = (1u << bits) - 1;
    // Scales with rounding so that the largest value becomes 255: for 5 bits, 31 gives 255 and 16
    // gives (4080 + 15) / 31 = 132. Channels of 8 bits or more just keep their top 8 bits.
    return static_cast<uint8_t>((v * 255 + max / 2) / max);
  }
};

struct PixelLayout {
  DibHeader header;
  std::vector<QRgb> palette;
  Channel channels[4];
  bool alpha = false;
};

// Masks live in the header from V2 on, after a 40-byte header otherwise. Returns the offset just
// past them.
size_t readMasks(const ByteReader& in, size_t headerAt, PixelLayout& layout) {
  DibHeader& h = layout.header;
  size_t end = headerAt + h.size;
  const bool bitFields = h.compression == biBitFields || h.compression == biAlphaBitFields;
  if (bitFields && h.size == 40) {
    const int count = h.compression == biAlphaBitFields ? 4 : 3;
    for (int i = 0; i < count; ++i) h.masks[i] = in.u32(end + 4 * i);
    end += 4 * count;
  }
  if (!bitFields) {
    // Without bit fields an alpha mask in the header is ignored, so the fourth byte of a 32-bit
    // pixel does not count and the picture is opaque.
    h.masks[3] = 0;
    if (h.bitsPerPixel == 16) h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
    if (h.bitsPerPixel == 32) h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF;
  }
  if (h.bitsPerPixel == 16 || h.bitsPerPixel == 32) {
    for (int i = 0; i < 4; ++i) {
      if (h.bitsPerPixel == 16 && h.masks[i] > 0xFFFF) refuse("a colour mask is wider than the pixel");
      layout.channels[i] = Channel::fromMask(h.masks[i]);
    }
    layout.alpha = h.masks[3] != 0;
  }
  return end;
}

// Returns the offset just past the palette. A core header has no colour count: its palette runs
// up to the pixels (pixelsAt), at most 2^bits entries.
size_t readPalette(const ByteReader& in, size_t at, size_t pixelsAt, PixelLayout& layout) {
  const DibHeader& h = layout.header;
  const size_t entrySize = h.core ? 3 : 4;
  const uint64_t full = h.bitsPerPixel <= 8 ? uint64_t{1} << h.bitsPerPixel : 0;
  // A count of zero means the full palette for the depth, such as 256 entries for 8 bits; above 8
  // bits it means none.
  uint64_t declared = h.colorsUsed ? h.colorsUsed : full;
  // With the palette at 26 and the pixels at 74, a core file has (74 - 26) / 3 = 16 entries. When
  // no pixel offset is known, pixelsAt is 0 and the full count stands.
  if (h.core && pixelsAt > at) declared = std::min<uint64_t>(full, (pixelsAt - at) / entrySize);
  // The first test bounds the count before it is multiplied by the entry size.
  if (declared > in.size() / entrySize || !in.has(at, declared * entrySize))
    refuse("the palette does not fit in the file");
  // Entries beyond the depth are skipped but still counted in the returned offset: 300 declared
  // for 8 bits keeps 256 and moves on by 1200 bytes.
  const size_t used = static_cast<size_t>(std::min(declared, full));
  layout.palette.reserve(used);
  for (size_t i = 0; i < used; ++i) {
    const size_t e = at + i * entrySize;
    // Entries are stored blue, green, red; a fourth byte is not read.
    layout.palette.push_back(qRgb(in.u8(e + 2), in.u8(e + 1), in.u8(e)));
  }
  return at + declared * entrySize;
}

QImage allocate(const PixelLayout& layout) {
  const DibHeader& h = layout.header;
  QImage image(static_cast<int>(h.width), static_cast<int>(h.height),
               layout.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) refuse("not enough memory for the picture");
  return image;
}

QRgb paletteColor(const PixelLayout& layout, uint32_t index) {
  // A palette may be shorter than the depth allows, so an index that fits the bits can still be
  // out of range.
  if (index >= layout.palette.size()) refuse("a colour index is outside the palette");
  return layout.palette[index];
}

// Needs a full row of readable bytes and room for width pixels in out; decodeUncompressed ensures
// both.
void decodeRow(const uint8_t* row, const PixelLayout& layout, QRgb* out) {
  const DibHeader& h = layout.header;
  const int bits = h.bitsPerPixel;
  for (int64_t x = 0; x < h.width; ++x) {
    if (bits <= 8) {
      const int64_t bit = x * bits;
      // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12, so byte 1
      // is shifted by 8 - 4 - 4 = 0 and gives its low half.
      const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
      out[x] = paletteColor(layout, index);
    } else if (bits == 24) {
      const uint8_t* p = row + 3 * x;
      out[x] = qRgb(p[2], p[1], p[0]);
    } else {
      const uint8_t* p = row + (bits / 8) * x;
      const uint32_t v = bits == 16 ? uint32_t(p[0] | p[1] << 8) : uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24;
      const Channel* c = layout.channels;
      // A missing colour channel reads as 0, but a missing alpha as 255, which makes the pixel
      // opaque.
      out[x] = qRgba(c[0].value(v, 0), c[1].value(v, 0), c[2].value(v, 0), c[3].value(v, 255));
    }
  }
}

// Returns the offset just past the pixels.
size_t decodeUncompressed(const ByteReader& in, size_t at, const PixelLayout& layout, QImage& image) {
  const DibHeader& h = layout.header;
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 = 16
  // bytes.
  const size_t stride = static_cast<size_t>((h.width * h.bitsPerPixel + 31) / 32 * 4);
  // Covers every row at once, so the loop can use raw pointers.
  if (!in.has(at, stride * static_cast<size_t>(h.height))) refuse("the file is truncated");
  for (int64_t r = 0; r < h.height; ++r) {
    const int y = static_cast<int>(h.topDown ? r : h.height - 1 - r);
    decodeRow(in.data(at + r * stride), layout, reinterpret_cast<QRgb*>(image.scanLine(y)));
  }
  return at + stride * static_cast<size_t>(h.height);
}

// Run-length pixels: pairs of (count, value), or an escape (0, code): 0 ends the row, 1 ends the
// picture, 2 moves by the next two bytes, 3..255 starts that many literal pixels padded to a
// 16-bit boundary. Pixels a run never reaches stay black.
class RleDecoder {
public:
  RleDecoder(const ByteReader& in, const PixelLayout& layout, QImage& image)
      : in_(in), layout_(layout), image_(image), fourBit_(layout.header.bitsPerPixel == 4) {}

  void decode(size_t at) {
    // A new QImage has undefined contents, and runs may skip pixels.
    image_.fill(qRgb(0, 0, 0));
    // Only the end-of-picture escape leaves the loop normally; data that stops without it fails in
    // u8 as truncated.
    for (size_t pos = at;;) {
      const uint8_t count = in_.u8(pos), code = in_.u8(pos + 1);
      pos += 2;
      if (count > 0) {
        // In 4-bit data one byte holds two alternating colours, high half first: count 5 with 0x3A
        // draws 3, 10, 3, 10, 3.
        put(count, [&](int i) { return fourBit_ ? (i % 2 ? code & 15 : code >> 4) : code; });
      } else if (code == 0) {
        x_ = 0;
        ++row_;
      } else if (code == 1) {
        return;
      } else if (code == 2) {
        x_ += in_.u8(pos);
        row_ += in_.u8(pos + 1);
        pos += 2;
        // Landing exactly on the right or top edge is allowed, since an end-of-row or
        // end-of-picture escape may follow; drawing from there is refused by put.
        if (x_ > layout_.header.width || row_ > layout_.header.height) refuse("a move leaves the picture");
      } else {
        const size_t bytes = fourBit_ ? (code + 1) / 2 : code;
        in_.need(pos, bytes);
        const uint8_t* literal = in_.data(pos);
        put(code, [&](int i) { return fourBit_ ? (i % 2 ? literal[i / 2] & 15 : literal[i / 2] >> 4) : literal[i]; });
        // Five 4-bit literals take 3 bytes, plus 1 of padding to reach an even length.
        pos += bytes + bytes % 2;
      }
    }
  }

private:
  template <typename IndexAt>
  void put(int count, IndexAt indexAt) {
    const DibHeader& h = layout_.header;
    if (row_ >= h.height || x_ + count > h.width) refuse("a run leaves the picture");
    // row_ counts from the bottom of the picture, while scan lines count from the top.
    QRgb* line = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(h.height - 1 - row_)));
    for (int i = 0; i < count; ++i) line[x_ + i] = paletteColor(layout_, indexAt(i));
    x_ += count;
  }

  const ByteReader& in_;
  const PixelLayout& layout_;
  QImage& image_;
  bool fourBit_;
  int64_t x_ = 0;
  int64_t row_ = 0;
};

// `fileOffset` is the file header's pixel offset; without one the pixels follow the palette.
DecodedBitmap decode(const ByteReader& in, size_t headerAt, std::optional<size_t> fileOffset) {
  PixelLayout layout;
  layout.header = readHeaderFields(in, headerAt);
  checkFormat(layout.header);
  const size_t masksEnd = readMasks(in, headerAt, layout);
  const size_t paletteEnd = readPalette(in, masksEnd, fileOffset.value_or(0), layout);
  const size_t pixelsAt = fileOffset.value_or(paletteEnd);
  // Only the header and masks are protected: a pixel offset inside the declared palette is
  // accepted.
  if (pixelsAt < masksEnd) refuse("the pixels start inside the header");
  if (pixelsAt > in.size()) refuse("the file is truncated");
  const DibHeader& h = layout.header;
  // Relies on the check before it, which keeps the subtraction from wrapping.
  if (h.sizeImage > in.size() - pixelsAt) refuse("the image size does not fit in the file");

  // pixelsEnd starts as the end of the data and stays so for run-length pixels; only uncompressed
  // pixels give an exact end.
  DecodedBitmap result{allocate(layout), h.bitsPerPixel, pixelsAt, in.size()};
  if (h.compression == biRLE8 || h.compression == biRLE4)
    RleDecoder(in, layout, result.image).decode(pixelsAt);
  else
    result.pixelsEnd = decodeUncompressed(in, pixelsAt, layout, result.image);
  return result;
}

}  // namespace

DecodedBitmap DecodeBitmapFile(std::string_view bytes) {
  const ByteReader in(bytes);
  if (bytes.size() < kFileHeaderSize || bytes.substr(0, 2) != "BM") refuse("the file does not start with BM");
  // The size field may be smaller than the data, which allows trailing bytes, but not larger.
  if (in.u32(2) > bytes.size()) refuse("the file is truncated");
  return decode(in, kFileHeaderSize, in.u32(10));
}

DecodedBitmap DecodeDib(std::string_view bytes) { return decode(ByteReader(bytes), 0, std::nullopt); }
