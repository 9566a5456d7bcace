#include "components/picture/Stretch.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "components/picture/TIFtoBMP.h"
#include "platform/os/Files.h"
#include "platform/os/MessageBox.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"

namespace tiffconv {

// The scale factor must come out exactly as with the x87 extended type: pictures at the edge of a
// whole number of output pixels (1000 x 500 into 177 x 177 gives 176 columns, not 177) depend
// on the last bits of the quotients.
static_assert(std::numeric_limits<long double>::digits == 64, "needs the 80-bit extended type");

uint64_t BitmapRowSize(uint64_t width) { return (24 * width + 31) / 32 * 4; }

long double ToReal48(long double value) {
  if (value == 0 || !std::isfinite(value)) return value;
  int exponent = 0;
  long double significand = std::frexp(value, &exponent);  // 0.5 <= |significand| < 1
  // 40 bits of significand before the point; the 24 bits after it are exact in the extended type,
  // so adding a half and truncating rounds halves away from zero.
  long double scaled = std::ldexp(std::fabs(significand), 40);
  long double rounded = std::floor(scaled + 0.5L);
  return std::copysign(std::ldexp(rounded, exponent - 40), value);
}

long double ScaleFactor(uint32_t width, uint32_t height, int32_t maxWidth, int32_t maxHeight) {
  long double sx = ToReal48(static_cast<long double>(width) / maxWidth);
  long double sy = ToReal48(static_cast<long double>(height) / maxHeight);
  long double s = sx > sy ? sx : sy;
  if (s <= 0) return 1;
  long double f = ToReal48(1.0L / s);
  return f > 1 ? 1 : f;
}

namespace {

uint32_t BuildKeepTable(long double scale, uint32_t count, std::vector<uint8_t>& keep) {
  keep.assign(count, 0);
  uint32_t kept = 0;
  uint64_t previous = 0;
  for (uint64_t k = 1; k <= count; ++k) {
    auto v = static_cast<uint64_t>(scale * static_cast<long double>(k));  // truncates
    if (v != previous) {
      keep[k - 1] = 1;
      ++kept;
      previous = v;
    }
  }
  if (kept == 0 && count > 0) {
    keep[0] = 1;
    kept = 1;
  }
  return kept;
}

// --- row converters: stored row -> blue, green, red pixels ------------------------------------

// The converters copy what they need into locals: their byte writes could alias the conversion
// state, which would otherwise be reloaded for every pixel.

void ConvertIndexed1(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  const uint8_t* palette = c.palette.data();
  for (uint32_t i = 0, width = c.width; i < width; ++i, pixels += 3)
    std::memcpy(pixels, palette + 3 * ((row[i >> 3] >> (7 - (i & 7))) & 1), 3);
}

void ConvertIndexed4(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  const uint8_t* palette = c.palette.data();
  for (uint32_t i = 0, width = c.width; i < width; ++i, pixels += 3) {
    uint8_t byte = row[i >> 1];
    std::memcpy(pixels, palette + 3 * (i & 1 ? byte & 0x0F : byte >> 4), 3);
  }
}

void ConvertIndexed8(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  const uint8_t* palette = c.palette.data();
  const size_t stride = c.layout.pixelStride;
  for (uint32_t i = 0, width = c.width; i < width; ++i, row += stride, pixels += 3)
    std::memcpy(pixels, palette + 3 * size_t{*row}, 3);
}

// Walks the pixels of a stored row: Sample(s) is the most significant byte of sample s.
class PixelCursor {
public:
  PixelCursor(const Conversion& c, const uint8_t* row)
      : at_(row + c.layout.highByte), pixelStride_(c.layout.pixelStride), sampleStride_(c.layout.sampleStride) {}
  uint8_t Sample(uint32_t s) const { return at_[s * sampleStride_]; }
  void Next() { at_ += pixelStride_; }

private:
  const uint8_t* at_;
  size_t pixelStride_;
  size_t sampleStride_;
};

// The common case, 24-bit RGB, in a loop the compiler can vectorise.
void SwapRgb24(const uint8_t* __restrict row, uint8_t* __restrict pixels, uint32_t width) {
  for (size_t i = 0; i < 3 * size_t{width}; i += 3) {
    pixels[i] = row[i + 2];
    pixels[i + 1] = row[i + 1];
    pixels[i + 2] = row[i];
  }
}

void ConvertRgb(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  if (c.layout.pixelStride == 3 && c.layout.sampleStride == 1) return SwapRgb24(row, pixels, c.width);
  PixelCursor pixel(c, row);
  for (uint32_t i = 0, width = c.width; i < width; ++i, pixel.Next(), pixels += 3) {
    pixels[0] = pixel.Sample(2);
    pixels[1] = pixel.Sample(1);
    pixels[2] = pixel.Sample(0);
  }
}

void ConvertCmyk(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  PixelCursor pixel(c, row);
  for (uint32_t i = 0, width = c.width; i < width; ++i, pixel.Next(), pixels += 3)
    CmykToBgr(pixel.Sample(0), pixel.Sample(1), pixel.Sample(2), pixel.Sample(3), pixels);
}

void ConvertLab(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  PixelCursor pixel(c, row);
  for (uint32_t i = 0, width = c.width; i < width; ++i, pixel.Next(), pixels += 3)
    LabToBgr(pixel.Sample(0), static_cast<int8_t>(pixel.Sample(1)), static_cast<int8_t>(pixel.Sample(2)), pixels);
}

using RowConverter = void (*)(const Conversion&, const uint8_t*, uint8_t*);

// Indexed by RowFormat.
constexpr RowConverter kRowConverters[] = {ConvertIndexed1, ConvertIndexed4, ConvertIndexed8,
                                           ConvertRgb,      ConvertCmyk,     ConvertLab};

void PutLE(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void BuildScaleTables(Conversion& c) {
  c.keptRows = BuildKeepTable(c.scale, c.height, c.rowKeep);
  c.keptColumns = BuildKeepTable(c.scale, c.width, c.columnKeep);
}

void ConvertRow(const Conversion& c, const uint8_t* row, uint8_t* pixels) {
  kRowConverters[static_cast<int>(c.format)](c, row, pixels);
}

void SelectColumns(const Conversion& c, const uint8_t* pixels, uint8_t* out) {
  if (c.scale == 1) {
    std::memcpy(out, pixels, BitmapRowSize(c.keptColumns));
    return;
  }
  for (uint32_t column = 0; column < c.width; ++column, pixels += 3) {
    if (!c.columnKeep[column]) continue;
    std::memcpy(out, pixels, 3);
    out += 3;
  }
}

std::array<uint8_t, 54> BitmapFileHeader(uint16_t width, uint16_t height) {
  std::array<uint8_t, 54> h{};
  uint64_t fileSize = BitmapRowSize(width) * height + 54;
  h[0] = 'B';
  h[1] = 'M';
  PutLE(&h[2], static_cast<uint32_t>(fileSize), 4);
  PutLE(&h[10], 54, 4);  // offset of the pixel rows
  PutLE(&h[14], 40, 4);  // information header size
  PutLE(&h[18], width, 4);
  PutLE(&h[22], height, 4);  // positive: bottom-up rows
  PutLE(&h[26], 1, 2);       // planes
  PutLE(&h[28], 24, 2);      // bits per pixel
  PutLE(&h[38], 3778, 4);    // pixels per metre (96 dpi), both ways
  PutLE(&h[42], 3778, 4);
  return h;
}

std::unique_ptr<TFileStream> CreateTempBitmapFile(size_t maxLength) {
  const std::string folder = os::GetTempPathA(999);
  // "~pr", four hex digits at most, ".tmp.bmp".
  if (folder.empty() || folder.size() + 15 > maxLength) return nullptr;
  try {
    return os::CreatePrefixedTempFile(folder, "~pre", ".bmp");
  } catch (const EFCreateError&) {
    return nullptr;
  }
}

KeptRowWriter::KeptRowWriter(TStream& file, size_t rowBytes, size_t bufferSize)
    : file_(file), rowBytes_(rowBytes), buffer_(bufferSize) {}

bool KeptRowWriter::Append(const uint8_t* row) {
  if (length_ + rowBytes_ >= buffer_.size() && !Flush()) return false;
  std::memcpy(buffer_.data() + length_, row, rowBytes_);
  length_ += rowBytes_;
  return true;
}

bool KeptRowWriter::Flush() {
  auto wanted = static_cast<int64_t>(length_);
  length_ = 0;
  if (file_.Write(buffer_.data(), wanted) == wanted) return true;
  ShowDiskFullMessage();
  return false;
}

void ReverseBits(uint8_t* bytes, size_t count) {
  static const std::array<uint8_t, 256> reversed = [] {
    std::array<uint8_t, 256> table{};
    for (int value = 0; value < 256; ++value)
      for (int bit = 0; bit < 8; ++bit) table[value] |= ((value >> bit) & 1) << (7 - bit);
    return table;
  }();
  for (size_t i = 0; i < count; ++i) bytes[i] = reversed[bytes[i]];
}

bool ReadAt(TStream& stream, uint64_t offset, void* buffer, size_t count) {
  if (offset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return false;
  stream.Seek(static_cast<int64_t>(offset), TSeekOrigin::soBeginning);
  return stream.Read(buffer, static_cast<int64_t>(count)) == static_cast<int64_t>(count);
}

void ShowTooBigMessage() { os::MessageBox(kTooBigMessage, {}, os::MB_OK); }

void ShowDiskFullMessage() { os::MessageBox(kDiskFullMessage, {}, os::MB_OK); }

}  // namespace tiffconv
