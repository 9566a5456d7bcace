#include "components/picture/TIFtoBMP.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "components/picture/CmykInkTable.h"
#include "components/picture/CompressedRows.h"
#include "components/picture/Deflate_TIFF.h"
#include "components/picture/JPEG_TIFF.h"
#include "components/picture/LZW_TIFF.h"
#include "components/picture/Stretch.h"
#include "components/picture/TIFF_RLE.h"
#include "platform/os/Files.h"
#include "platform/rtl/Streams.h"

namespace tiffconv {

// --- colour routines ---------------------------------------------------------------------------

namespace {

// Round(from + (next - from) * fraction / 15) on integers; the exact quotient is never a half.
int Interpolate(size_t at, size_t next, int fraction) {
  int from = kCmykInkTable[at];
  if (fraction == 0) return from;  // also keeps level 17 (value 255) from reading past the table
  int weighted = 15 * from + (kCmykInkTable[next] - from) * fraction;
  // Doubling both parts turns the rounding into plain integer division: from 100, next 90 and
  // fraction 5 make weighted 1450, and (2900 + 15) / 30 gives 97 for the exact 96.67.
  return (2 * weighted + 15) / 30;
}

// Round(value * keep / 255); never a half either.
uint8_t Darken(int value, int keep) { return static_cast<uint8_t>((2 * value * keep + 255) / 510); }

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

void CmykToBgr(uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black, uint8_t* bgr) {
  // The quotient picks the grid level, 0 to 17, and the remainder the place between two levels:
  // cyan 100 gives level 6 and fraction 10.
  size_t entry = InkEntry(cyan / 15, magenta / 15, yellow / 15);
  // An entry holds red, green and blue in that order. The neighbour is found by adding the offset
  // of a single step, so InkEntry must stay a plain linear offset with nothing added.
  int red = Interpolate(entry, entry + InkEntry(1, 0, 0), cyan % 15);
  int green = Interpolate(entry + 1, entry + 1 + InkEntry(0, 1, 0), magenta % 15);
  int blue = Interpolate(entry + 2, entry + 2 + InkEntry(0, 0, 1), yellow % 15);
  // Black 127 leaves keep at 128, so a channel of 200 becomes (51200 + 255) / 510 = 100; black 255
  // makes every channel 0.
  int keep = 255 - black;
  bgr[0] = Darken(blue, keep);
  bgr[1] = Darken(green, keep);
  bgr[2] = Darken(red, keep);
}

void LabToBgr(uint8_t lightness, int8_t a, int8_t b, uint8_t* bgr) {
  int l = lightness;
  // Negation widens to int first, so an a of -128 yields 128 without overflow. Lightness 200 with
  // a = -10 and b = 20 gives blue 160, green 200 and red 180.
  int redLoss = 2 * std::max(-a, 0) + 2 * std::max(-b, 0);
  bgr[0] = Clamp(l - 2 * std::max<int>(b, 0));
  bgr[1] = Clamp(l - 2 * std::max<int>(a, 0));
  bgr[2] = Clamp(l - redLoss);
}

// --- the conversion ----------------------------------------------------------------------------

namespace {

// Sizes the stack array in ReadSampleLayout; a longer list is refused, not cut short.
constexpr uint16_t kMaxBitsPerSampleValues = 20;
// The decompression steps count a picture's rows in 16 bits.
constexpr uint32_t kMaxCompressedHeight = 65535;

constexpr uint32_t kReadCompressions[] = {kNoCompression, kLzw, kJpeg, kDeflate, kPackBits, kOldDeflate};

// The JPEG pictures the converter reads: 8-bit samples, one grey component or three or four colour
// components; the JPEG library turns YCbCr into RGB.
struct JpegKind {
  uint32_t photometric;
  uint32_t bitsPerPixel;
  JpegColours colours;
};
constexpr JpegKind kJpegKinds[] = {
    {kBlackIsZero, 8, JpegColours::kGrey}, {kWhiteIsZero, 8, JpegColours::kGrey}, {kRgb, 24, JpegColours::kRgb},
    {kYCbCr, 24, JpegColours::kYCbCr},     {kSeparated, 32, JpegColours::kCmyk},
};

// A decoded 12-byte directory entry. Depending on tag and count, value is the value itself or the
// file offset of a list.
struct Entry {
  uint16_t tag, type;
  uint32_t count, value;
};

enum class Condition { kNone, kColourMap16, kColourMap256, kFourSamples, kJpeg };

// Accept takes the first row whose depth and photometric match and tests only that row's
// condition. Rows must therefore not overlap: a failed condition refuses the picture and does not
// move on to a later row.
struct Acceptance {
  uint32_t bitsPerPixel;
  bool orMore;  // bitsPerPixel is a lower bound
  uint32_t photometric;
  Condition condition;
  RowFormat format;
};

// The pictures the converter reads; every other combination is refused.
constexpr Acceptance kAccepted[] = {
    {1, false, kWhiteIsZero, Condition::kNone, RowFormat::kIndexed1},
    {1, false, kBlackIsZero, Condition::kNone, RowFormat::kIndexed1},
    {4, false, kPalette, Condition::kColourMap16, RowFormat::kIndexed4},
    {4, false, kWhiteIsZero, Condition::kNone, RowFormat::kIndexed4},
    {4, false, kBlackIsZero, Condition::kNone, RowFormat::kIndexed4},
    {8, false, kPalette, Condition::kColourMap256, RowFormat::kIndexed8},
    {8, false, kWhiteIsZero, Condition::kNone, RowFormat::kIndexed8},
    {8, false, kBlackIsZero, Condition::kNone, RowFormat::kIndexed8},
    {24, false, kRgb, Condition::kNone, RowFormat::kRgb},
    {24, false, kYCbCr, Condition::kJpeg, RowFormat::kRgb},  // the JPEG library gives RGB
    {32, false, kRgb, Condition::kFourSamples, RowFormat::kRgb},
    {33, true, kRgb, Condition::kNone, RowFormat::kRgb},
    {32, false, kSeparated, Condition::kNone, RowFormat::kCmyk},
    {33, true, kSeparated, Condition::kNone, RowFormat::kCmyk},
    {24, false, kCieLab, Condition::kNone, RowFormat::kLab},
    {32, false, kCieLab, Condition::kFourSamples, RowFormat::kLab},
    {33, true, kCieLab, Condition::kNone, RowFormat::kLab},
};

// Deletes the named file when it goes out of scope, unless released.
class TempFile {
public:
  TempFile() = default;
  // Two copies would both delete the same path.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) os::DeleteFile(path_);
  }
  // Replaces the path without deleting a file named earlier.
  void Set(std::string path) { path_ = std::move(path); }
  void Release() { path_.clear(); }

private:
  std::string path_;
};

class TiffToBitmap {
public:
  TiffToBitmap(int32_t maxWidth, int32_t maxHeight) : maxWidth_(maxWidth), maxHeight_(maxHeight) {}

  bool Run(const std::string& tiffPath, std::string& bitmapPath) {
    input_ = std::make_unique<TFileStream>(tiffPath, TFileMode::fmOpenRead);
    inputSize_ = static_cast<uint64_t>(input_->Size());
    if (!ReadHeader() || !ComputeRowBytes() || !ReadStripTables() || !PlanBlocks() || !StripsInsideFile()) return false;
    c_.scale = ScaleFactor(c_.width, c_.height, maxWidth_, maxHeight_);
    BuildScaleTables(c_);
    if (c_.keptColumns > kMaxBitmapSide || c_.keptRows > kMaxBitmapSide) return false;
    if (ReadsBlocks() && !Decompress()) return false;

    std::unique_ptr<TFileStream> out = CreateTempBitmapFile(kTiffPathBufferSize - 1);
    if (!out) return false;
    bitmap_.Set(out->FileName());
    if (!WriteBitmap(*out)) return false;
    bitmap_.Release();
    bitmapPath = out->FileName();
    return true;
  }

private:
  // --- reading the file ---

  uint16_t U16(const uint8_t* p) const { return c_.bigEndian ? p[0] << 8 | p[1] : p[1] << 8 | p[0]; }
  uint32_t U32(const uint8_t* p) const {
    // Widening the top byte first keeps the shift unsigned; as an int, a byte of 0x80 or more
    // would reach the sign bit.
    return c_.bigEndian ? uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]
                        : uint32_t{p[3]} << 24 | p[2] << 16 | p[1] << 8 | p[0];
  }

  // Only bytes inside the file are read.
  bool Read(uint64_t offset, void* buffer, uint64_t count) {
    // The end is tested by subtraction because offset + count could wrap around; the first
    // comparison keeps the difference from going below zero.
    return offset <= inputSize_ && count <= inputSize_ - offset && ReadAt(*input_, offset, buffer, count);
  }

  // --- header ---

  bool ReadHeader() {
    uint8_t head[8];
    if (!Read(0, head, sizeof head) || (head[0] != 'I' && head[0] != 'M')) return false;
    c_.bigEndian = !(head[0] == 'I' && head[1] == 'I');  // the version number is not checked
    // Tags absent from the directory keep these defaults.
    c_.tags = DirectoryValues{};
    // Bytes 4 to 7 locate the directory. ReadSampleLayout rewrites the sample size and count that
    // Store left, and Accept matches the bits per pixel computed from them.
    return ReadDirectory(U32(head + 4)) && CheckDirectory() && ReadSampleLayout() && Accept();
  }

  // Only the first directory is read; the link to a next one is not followed.
  bool ReadDirectory(uint32_t offset) {
    uint8_t countBytes[2];
    if (!Read(offset, countBytes, sizeof countBytes)) return false;
    // The count has 16 bits, so a damaged one asks for at most 65535 * 12 = 786420 bytes.
    std::vector<uint8_t> entries(size_t{U16(countBytes)} * 12);
    if (!Read(uint64_t{offset} + 2, entries.data(), entries.size())) return false;
    for (size_t at = 0; at < entries.size(); at += 12) Store(DecodeEntry(&entries[at]));
    return true;
  }

  Entry DecodeEntry(const uint8_t* p) const {
    Entry e{U16(p), U16(p + 2), U32(p + 4), U32(p + 8)};
    // A big-endian SHORT sits in the first two bytes of the value field.
    if (c_.bigEndian && e.type == 3 && e.count == 1) e.value = U16(p + 8);
    return e;
  }

  void Store(const Entry& e) {
    DirectoryValues& v = c_.tags;
    switch (e.tag) {
      case 254: v.newSubfileType = e.value; break;
      case 256: v.width = e.value, v.hasWidth = true; break;
      case 257: v.height = e.value, v.hasHeight = true; break;
      case 258: v.bitsPerSample = e.value, v.sampleCount = static_cast<uint16_t>(e.count); break;
      case 259: v.compression = e.value; break;
      case 262: v.photometric = e.value; break;
      case 266: v.fillOrder = e.value; break;
      case 273:
        v.stripOffsetsValue = e.value, v.stripCount = e.count, v.stripOffsetsType = e.type;
        v.hasStripOffsets = true;
        break;
      case 277: v.samplesPerPixel = e.value; break;
      case 278: v.rowsPerStrip = e.value; break;
      case 279: v.byteCountsValue = e.value, v.byteCountCount = e.count, v.byteCountsType = e.type; break;
      case 284: v.planarConfiguration = e.value; break;
      case 317: v.predictor = static_cast<uint16_t>(e.value); break;
      case 320: v.colorMapOffset = e.value, v.colorMapCount = static_cast<uint16_t>(e.count); break;
      case 322: v.tileWidth = e.value, v.hasTiles = true; break;
      case 323: v.tileLength = e.value, v.hasTiles = true; break;
      case 324: v.tileOffsets = {e.count, e.type, e.value}; break;
      case 325: v.tileByteCounts = {e.count, e.type, e.value}; break;
      case 347: v.jpegTables = {e.count, e.type, e.value}; break;
      default: break;
    }
  }

  bool CheckDirectory() {
    const DirectoryValues& v = c_.tags;
    const bool located = v.hasTiles ? v.tileOffsets.count > 0 : v.hasStripOffsets;
    if (!v.hasWidth || !v.hasHeight || !located || v.width == 0 || v.height == 0) return false;
    if (v.newSubfileType > 1 || v.planarConfiguration > 1 || (v.fillOrder != 1 && v.fillOrder != 2)) return false;
    if (!std::count(std::begin(kReadCompressions), std::end(kReadCompressions), v.compression)) return false;
    c_.width = v.width;
    c_.height = v.height;
    // FillOrder concerns the bytes of the stored data, which a JPEG datastream does not have.
    c_.reversedBits = v.fillOrder == 2 && v.compression != kJpeg;
    return !(v.compression != kNoCompression && v.stripCount == 0 && !v.hasTiles);
  }

  // Settles the sample size and count, then the bits per pixel. Three 8-bit samples with an RGB
  // photometric give 24; the same three with a grey photometric set extraSamples to 3 and
  // sampleCount to 1, which gives 8.
  bool ReadSampleLayout() {
    DirectoryValues& v = c_.tags;
    if (v.sampleCount > 2) {  // the values are stored at the offset the value field holds
      if (v.sampleCount > kMaxBitsPerSampleValues) return false;
      uint8_t list[2 * kMaxBitsPerSampleValues];
      if (!Read(v.bitsPerSample, list, 2u * v.sampleCount)) return false;
      uint16_t first = U16(list);
      bool same = true;
      for (int i = 1; i < v.sampleCount; ++i) same = same && U16(list + 2 * i) == first;
      // Mixed sizes become 0, which is refused further down.
      v.bitsPerSample = same ? first : 0;
    } else if (v.sampleCount == 2) {  // grey with one further sample, both in the value field
      c_.extraSamples = 2;
      v.sampleCount = 1;
      // Two sizes of 8 read as 0x00080008 in either byte order, so the low half is 8.
      v.bitsPerSample &= 0xFFFF;
      if (v.bitsPerSample != 8) return false;
    }
    if (v.sampleCount > 2 && v.bitsPerSample == 8 && (v.photometric == kPalette || v.photometric == kBlackIsZero)) {
      c_.extraSamples = v.sampleCount;  // palette or grey pixels followed by further samples
      v.sampleCount = 1;
    }
    if (v.bitsPerSample == 0) return false;
    uint64_t bitsPerPixel = uint64_t{v.sampleCount} * v.bitsPerSample;
    // Several samples per pixel with under 24 bits in all are refused, for example three samples
    // with a single listed size of 8, unless a branch above has set the further samples aside.
    if (v.samplesPerPixel > 1 && bitsPerPixel < 24 && c_.extraSamples == 0) return false;
    if (bitsPerPixel > UINT32_MAX) return false;
    c_.bitsPerPixel = static_cast<uint32_t>(bitsPerPixel);
    return true;
  }

  bool Accept() {
    const DirectoryValues& v = c_.tags;
    const uint32_t bpp = c_.bitsPerPixel;
    const Acceptance* match = std::find_if(std::begin(kAccepted), std::end(kAccepted), [&](const Acceptance& a) {
      return (a.orMore ? bpp >= a.bitsPerPixel : bpp == a.bitsPerPixel) && a.photometric == v.photometric;
    });
    if (match == std::end(kAccepted) || !ConditionHolds(match->condition)) return false;
    c_.format = match->format;
    return PrepareColours() && ChooseLayout() && PredictorReadable() && (v.compression != kJpeg || JpegColoursOf());
  }

  bool ConditionHolds(Condition condition) const {
    const DirectoryValues& v = c_.tags;
    switch (condition) {
      case Condition::kColourMap16: return v.colorMapOffset != 0 && v.colorMapCount == 48;
      case Condition::kColourMap256: return v.colorMapOffset != 0 && v.colorMapCount == 768;
      case Condition::kFourSamples: return v.samplesPerPixel == 4;
      case Condition::kJpeg: return v.compression == kJpeg;
      case Condition::kNone: break;
    }
    return true;
  }

  // Fills the palette of the indexed formats: bilevel colours, grey ramps or the colour map.
  bool PrepareColours() {
    const bool whiteIsZero = c_.tags.photometric == kWhiteIsZero;
    auto setGrey = [&](int index, int grey) { std::fill_n(&c_.palette[3 * index], 3, static_cast<uint8_t>(grey)); };
    switch (c_.format) {
      case RowFormat::kIndexed1:
        setGrey(0, whiteIsZero ? 255 : 0);
        setGrey(1, whiteIsZero ? 0 : 255);
        return true;
      case RowFormat::kIndexed4:
        if (c_.tags.photometric == kPalette) return ReadColourMap(16);
        for (int v = 0; v < 16; ++v) setGrey(v, 16 * (whiteIsZero ? 15 - v : v));  // 15 gives 240
        return true;
      case RowFormat::kIndexed8:
        if (c_.tags.photometric == kPalette) return ReadColourMap(256);
        for (int v = 0; v < 256; ++v) setGrey(v, whiteIsZero ? 255 - v : v);
        return true;
      // The other formats carry their colours in the pixels and leave the palette untouched.
      default: return true;
    }
  }

  // n red values, then n green, then n blue, 16 bits each; the palette takes their high bytes.
  bool ReadColourMap(int n) {
    std::vector<uint8_t> map(6 * static_cast<size_t>(n));
    if (!Read(c_.tags.colorMapOffset, map.data(), map.size())) return false;
    for (int k = 0; k < n; ++k) {
      // Channel 0 is blue, the last block of the map: with n = 256 and k = 5 its value is number 2
      // * 256 + 5 = 517, at byte 1034.
      for (int channel = 0; channel < 3; ++channel)  // palette order: blue, green, red
        c_.palette[3 * k + channel] = static_cast<uint8_t>(U16(&map[2 * ((2 - channel) * n + k)]) >> 8);
    }
    return true;
  }

  bool ChooseLayout() {
    SampleLayout& layout = c_.layout;
    const DirectoryValues& v = c_.tags;
    switch (c_.format) {
      case RowFormat::kIndexed1:
      case RowFormat::kIndexed4: return true;
      case RowFormat::kIndexed8:  // with further samples only the first byte of each pixel counts
        // The stride comes from the samples per pixel tag while the row size comes from the listed
        // sizes; ComputeRowBytes refuses the picture if that stride reaches past the row.
        layout.pixelStride = c_.extraSamples ? v.samplesPerPixel : 1;
        return true;
      default: break;
    }
    if (c_.bitsPerPixel == 24 || c_.bitsPerPixel == 32) {
      layout.pixelStride = c_.bitsPerPixel / 8;
      return true;
    }
    // Wider pixels are spaced by the samples per pixel; 16-bit samples give their high byte.
    if (v.bitsPerSample != 8 && v.bitsPerSample != 16) return false;
    const uint32_t sampleBytes = v.bitsPerSample / 8;
    // Keeps the product on the next line from wrapping in 32 bits.
    if (v.samplesPerPixel > UINT32_MAX / sampleBytes) return false;
    layout.pixelStride = v.samplesPerPixel * sampleBytes;
    layout.sampleStride = sampleBytes;
    // The high byte comes second in little-endian files. A little-endian picture of three 16-bit
    // samples ends up with pixelStride 6, sampleStride 2 and highByte 1.
    layout.highByte = sampleBytes == 2 && !c_.bigEndian ? 1 : 0;
    return true;
  }

  // Predictor 2 (horizontal differencing) works on 8- and 16-bit samples; other predictors are
  // refused. Only the compressions that use a predictor look at it.
  bool PredictorReadable() const {
    const DirectoryValues& v = c_.tags;
    if (!UsesPredictor(v.compression) || v.predictor <= 1) return true;
    return v.predictor == 2 && (v.bitsPerSample == 8 || v.bitsPerSample == 16);
  }

  bool JpegColoursOf() {
    const DirectoryValues& v = c_.tags;
    if (v.bitsPerSample != 8 || c_.extraSamples != 0) return false;
    const JpegKind* kind = std::find_if(std::begin(kJpegKinds), std::end(kJpegKinds), [&](const JpegKind& k) {
      return k.photometric == v.photometric && k.bitsPerPixel == c_.bitsPerPixel;
    });
    if (kind == std::end(kJpegKinds)) return false;
    jpegColours_ = kind->colours;
    return ReadJpegTables();
  }

  // A tables datastream is at least a few markers long, so it never fits the entry's value field.
  bool ReadJpegTables() {
    const TableField& t = c_.tags.jpegTables;
    if (t.count <= 4) return true;
    if (t.count > inputSize_) return false;  // before allocating anything
    jpegTables_.resize(t.count);
    return Read(t.value, jpegTables_.data(), jpegTables_.size());
  }

  // Bytes of a stored row that the row converter reads.
  uint64_t BytesConverted() const {
    const SampleLayout& l = c_.layout;
    // The result is the position just past the last byte read: start of the last pixel, then its
    // last sample, then the chosen byte. Ten pixels of the 16-bit RGB layout need 9 * 6 + 2 * 2 +
    // 1 + 1 = 60 bytes, exactly a stored row.
    const uint64_t last = uint64_t{c_.width} - 1;
    switch (c_.format) {
      case RowFormat::kIndexed1: return (uint64_t{c_.width} + 7) / 8;
      case RowFormat::kIndexed4: return (uint64_t{c_.width} + 1) / 2;
      case RowFormat::kIndexed8: return last * l.pixelStride + 1;
      case RowFormat::kCmyk: return last * l.pixelStride + 3 * l.sampleStride + l.highByte + 1;
      default: return last * l.pixelStride + 2 * l.sampleStride + l.highByte + 1;
    }
  }

  // Bits of one stored pixel, further samples included.
  uint64_t StoredBitsPerPixel() const {
    return c_.extraSamples ? uint64_t{c_.extraSamples} * c_.tags.bitsPerSample : c_.bitsPerPixel;
  }

  bool ComputeRowBytes() {
    const uint64_t bits = StoredBitsPerPixel() * c_.width;
    const uint64_t rowBytes = bits / 8 + (bits % 8 != 0);
    if (rowBytes > kMaxRowBytes || BitmapRowSize(c_.width) > kMaxRowBytes) {
      ShowTooBigMessage();
      return false;
    }
    c_.rowBytes = static_cast<uint32_t>(rowBytes);
    return BytesConverted() <= rowBytes;  // a sample layout wider than the stored row is refused
  }

  // --- strips ---

  // The strip tables, or the tile tables of a tiled picture.
  bool ReadStripTables() {
    const DirectoryValues& v = c_.tags;
    const TableField offsets = v.hasTiles ? v.tileOffsets : TableField{v.stripCount, v.stripOffsetsType, v.stripOffsetsValue};
    const TableField counts =
        v.hasTiles ? v.tileByteCounts : TableField{v.byteCountCount, v.byteCountsType, v.byteCountsValue};
    if (offsets.count == 0) return false;
    return ReadTable(offsets.count, offsets.value, offsets.type, c_.stripOffsets) &&
           ReadTable(counts.count, counts.value, counts.type, c_.stripByteCounts);
  }

  // Compressed and tiled pictures are read through an intermediate file.
  bool ReadsBlocks() const { return c_.tags.compression != kNoCompression || c_.tags.hasTiles; }
  // All of them but PackBits strips, which the PackBits step counts by their decoded rows.
  bool ReadsGrid() const { return c_.tags.hasTiles || (ReadsBlocks() && c_.tags.compression != kPackBits); }

  // The grid of blocks the decompression walks: strips of RowsPerStrip rows (every row when it is
  // missing or larger than the picture), or tiles, whose rows must meet at whole bytes. The tables
  // must hold an entry for every block. A band of tiles above kMaxBandBytes is too big to process.
  // PackBits strips keep the grid's default: the PackBits step reads every strip.
  bool PlanBlocks() {
    if (!ReadsGrid()) return true;
    const DirectoryValues& v = c_.tags;
    BlockGrid& grid = c_.blocks;
    if (v.hasTiles) {
      if (v.tileWidth == 0 || v.tileLength == 0) return false;
      const uint64_t bits = StoredBitsPerPixel() * v.tileWidth;
      if (bits % 8 != 0) return false;
      const uint64_t across = (uint64_t{c_.width} + v.tileWidth - 1) / v.tileWidth;
      const uint64_t bandRows = std::min(v.tileLength, c_.height);
      if (bits / 8 > kMaxRowBytes || bandRows * across * (bits / 8) > kMaxBandBytes) {
        ShowTooBigMessage();
        return false;
      }
      grid.across = static_cast<uint32_t>(across);
      grid.rows = v.tileLength;
      grid.rowBytes = static_cast<uint32_t>(bits / 8);
    } else {
      grid.rows = v.rowsPerStrip == 0 || v.rowsPerStrip > c_.height ? c_.height : v.rowsPerStrip;
      grid.rowBytes = c_.rowBytes;
    }
    grid.down = static_cast<uint32_t>((uint64_t{c_.height} + grid.rows - 1) / grid.rows);
    const uint64_t blocks = uint64_t{grid.across} * grid.down;
    return blocks <= c_.stripOffsets.size() && blocks <= c_.stripByteCounts.size();
  }

  // One entry: the value itself. More: 32-bit entries for LONG, else 16-bit, at the value, or in
  // the value field itself when they fit its four bytes (two SHORTs).
  bool ReadTable(uint32_t count, uint32_t value, uint16_t type, std::vector<uint32_t>& table) {
    if (count < 2) {
      table.assign(1, value);
      return true;
    }
    const uint64_t entrySize = type == 4 ? 4 : 2;
    if (count * entrySize > inputSize_) return false;  // before allocating anything
    std::vector<uint8_t> raw(count * entrySize);
    if (raw.size() <= 4) {
      const uint8_t field[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
      for (size_t i = 0; i < raw.size(); ++i) raw[i] = c_.bigEndian ? field[3 - i] : field[i];
    } else if (!Read(value, raw.data(), raw.size())) {
      return false;
    }
    table.resize(count);
    for (uint32_t i = 0; i < count; ++i)
      table[i] = entrySize == 4 ? U32(&raw[4 * size_t{i}]) : U16(&raw[2 * size_t{i}]);
    return true;
  }

  bool StripsInsideFile() const {
    const size_t strips = c_.stripOffsets.size();
    if (ReadsBlocks()) {
      if (c_.height > kMaxCompressedHeight || c_.stripByteCounts.size() < strips) return false;
      // Blocks read are read whole, so together they cannot take more bytes than the file has.
      const size_t read = ReadsGrid() ? size_t{c_.blocks.across} * c_.blocks.down : strips;
      uint64_t total = 0;
      for (size_t s = 0; s < strips; ++s) {
        if (uint64_t{c_.stripOffsets[s]} + c_.stripByteCounts[s] > inputSize_) return false;
        if (s < read) total += c_.stripByteCounts[s];
      }
      return total <= inputSize_;
    }
    // Uncompressed rows follow each other within a strip, so they all take room in the file.
    if (uint64_t{c_.height} * c_.rowBytes > inputSize_) return false;
    if (strips < 2) return uint64_t{c_.stripOffsets[0]} + uint64_t{c_.height} * c_.rowBytes <= inputSize_;
    const uint64_t perStrip = c_.tags.rowsPerStrip;
    if (perStrip == 0 || (c_.height + perStrip - 1) / perStrip > strips) return false;
    for (uint64_t first = 0, s = 0; first < c_.height; first += perStrip, ++s) {
      uint64_t rows = std::min<uint64_t>(perStrip, c_.height - first);
      if (c_.stripOffsets[s] + rows * c_.rowBytes > inputSize_) return false;
    }
    return true;
  }

  // Where source row m (0 = top) starts. A single strip holds every row.
  uint64_t RowOffset(uint32_t m) const {
    if (c_.stripOffsets.size() < 2) return c_.stripOffsets[0] + uint64_t{m} * c_.rowBytes;
    const uint32_t perStrip = c_.tags.rowsPerStrip;
    // With 30 rows per strip, row 95 is row 5 of strip 3. StripsInsideFile has already ruled out a
    // zero divisor and a missing strip.
    return c_.stripOffsets[m / perStrip] + uint64_t{m % perStrip} * c_.rowBytes;
  }

  // --- decompression ---

  // Replaces the input by an intermediate file of the kept rows, read from then on as one
  // uncompressed strip in which every row is kept.
  bool Decompress() {
    std::unique_ptr<TFileStream> rows;
    bool done;
    if (!ReadsGrid()) {
      done = DecompressPackBits(c_, *input_, rows);
    } else {
      done = DecompressBlocks(c_, *input_, *MakeDecoder(), rows);
    }
    if (rows) intermediate_.Set(rows->FileName());
    if (!done) return false;
    std::fill(c_.rowKeep.begin(), c_.rowKeep.end(), 1);
    c_.height = c_.keptRows;
    c_.stripOffsets.assign(1, 0);
    c_.reversedBits = false;  // the step wrote the rows in the order they are read
    // Read back through the descriptor that made the file, never by its name again.
    input_ = std::move(rows);  // closes the TIFF file
    inputSize_ = static_cast<uint64_t>(input_->Size());
    return true;
  }

  std::unique_ptr<BlockDecoder> MakeDecoder() {
    switch (c_.tags.compression) {
      case kLzw: return MakeLzwDecoder();
      case kDeflate:
      case kOldDeflate: return MakeDeflateDecoder();
      case kJpeg: return MakeJpegDecoder(std::move(jpegTables_), jpegColours_);
      case kPackBits: return MakePackBitsDecoder();  // tiles
      default: return MakeCopyDecoder();  // uncompressed tiles
    }
  }

  // --- output ---

  static bool WriteAll(TStream& out, const uint8_t* bytes, size_t count) {
    if (out.Write(bytes, static_cast<int64_t>(count)) == static_cast<int64_t>(count)) return true;
    ShowDiskFullMessage();
    return false;
  }

  // Source rows bottom-up, as bitmap rows are stored; dropped rows are never read.
  bool WriteBitmap(TStream& out) {
    auto header = BitmapFileHeader(static_cast<uint16_t>(c_.keptColumns), static_cast<uint16_t>(c_.keptRows));
    if (!WriteAll(out, header.data(), header.size())) return false;
    std::vector<uint8_t> row(c_.rowBytes), pixels(BitmapRowSize(c_.width)), output(BitmapRowSize(c_.keptColumns));
    for (uint32_t m = c_.height; m-- > 0;) {
      if (!c_.rowKeep[m]) continue;
      if (!Read(RowOffset(m), row.data(), row.size())) return false;
      if (c_.reversedBits) ReverseBits(row.data(), row.size());
      ConvertRow(c_, row.data(), pixels.data());
      SelectColumns(c_, pixels.data(), output.data());
      if (!WriteAll(out, output.data(), output.size())) return false;
    }
    return true;
  }

  int32_t maxWidth_, maxHeight_;
  Conversion c_;
  JpegColours jpegColours_ = JpegColours::kGrey;
  std::vector<uint8_t> jpegTables_;
  // Never released, so the intermediate file goes with the converter whatever the result.
  TempFile intermediate_;
  TempFile bitmap_;
  std::unique_ptr<TStream> input_;  // declared last: closed before the files above are deleted
  uint64_t inputSize_ = 0;
};

}  // namespace
}  // namespace tiffconv

bool ConvertTiffFile(char* PathBuffer, int32_t MaxWidth, int32_t MaxHeight) {
  if (PathBuffer == nullptr) return false;
  const size_t length = strnlen(PathBuffer, kTiffPathBufferSize);
  // Copied before the buffer is emptied, because path and result share the same memory.
  std::string tiffPath(PathBuffer, length);
  PathBuffer[0] = '\0';
  // A length equal to the buffer size means that no terminating zero was found.
  if (length == 0 || length == kTiffPathBufferSize || MaxWidth < 1 || MaxHeight < 1) return false;
  std::string bitmapPath;
  try {
    // The converter is a temporary, so its streams are closed and its leftover files deleted
    // before this statement is done.
    if (!tiffconv::TiffToBitmap(MaxWidth, MaxHeight).Run(tiffPath, bitmapPath)) return false;
  } catch (const std::exception&) {  // the TIFF cannot be opened, a file cannot be made, no memory
    return false;
  }
  std::memcpy(PathBuffer, bitmapPath.c_str(), bitmapPath.size() + 1);
  return true;
}
