#pragma once
// The state of one TIFF conversion and the steps that turn stored rows into bitmap rows: the
// scale factor and the keep tables, the row converters, column selection, the bitmap file header,
// temporary bitmap files and the converter's messages.
//
// Scaling is nearest-neighbour by whole rows and columns: a source row or column is either kept
// or dropped, pixels are never blended, and the result is never enlarged.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFileStream;
class TStream;

namespace tiffconv {

// Longest stored row and longest bitmap row a conversion accepts (both in bytes).
inline constexpr uint64_t kMaxRowBytes = 63000;
// Bitmap sides are written as 16-bit values.
inline constexpr uint32_t kMaxBitmapSide = 65535;

inline constexpr char kTooBigMessage[] = "File too big to process";
inline constexpr char kDiskFullMessage[] = "Cannot write to disk! Temp drive may be full?!";

enum Compression : uint32_t {
  kNoCompression = 1,
  kLzw = 5,
  kJpeg = 7,
  kDeflate = 8,
  kPackBits = 32773,
  kOldDeflate = 32946,
};
enum Photometric : uint32_t {
  kWhiteIsZero = 0,
  kBlackIsZero = 1,
  kRgb = 2,
  kPalette = 3,
  kSeparated = 5,
  kYCbCr = 6,
  kCieLab = 8,
};

// Where the offsets or byte counts of a picture's blocks are: the entry's count, type and value.
struct TableField {
  uint32_t count = 0;
  uint16_t type = 4;
  uint32_t value = 0;
};

// Values of the first image file directory, each with the value it has when the directory does
// not give it.
struct DirectoryValues {
  uint32_t newSubfileType = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerSample = 1;
  uint16_t sampleCount = 1;  // count of the BitsPerSample values
  uint32_t compression = kNoCompression;
  uint32_t photometric = kWhiteIsZero;
  uint32_t stripOffsetsValue = 0;
  uint32_t stripCount = 0;
  uint16_t stripOffsetsType = 4;
  uint32_t samplesPerPixel = 1;
  uint32_t rowsPerStrip = 0;
  uint32_t byteCountsValue = 0;
  uint32_t byteCountCount = 1;
  uint16_t byteCountsType = 4;
  uint32_t planarConfiguration = 1;
  uint32_t fillOrder = 1;  // FillOrder (266): 2 stores the bits of every byte in reverse order
  uint16_t predictor = 0;
  uint32_t colorMapOffset = 0;
  uint16_t colorMapCount = 0;
  // Tiles: TileWidth (322), TileLength (323), TileOffsets (324), TileByteCounts (325).
  uint32_t tileWidth = 0;
  uint32_t tileLength = 0;
  TableField tileOffsets;
  TableField tileByteCounts;
  TableField jpegTables;  // JPEGTables (347): count and offset of a datastream of tables
  // A picture without these cannot be located, so it is refused.
  bool hasWidth = false;
  bool hasHeight = false;
  bool hasStripOffsets = false;
  bool hasTiles = false;  // TileWidth or TileLength given: the picture is read by tiles
};

// How a decompressed picture's rows are cut into blocks: strips (one block across) or tiles
// side by side. Block b * across + t holds rows [b * rows, (b + 1) * rows) of the columns of
// its tile; each of its rows has rowBytes bytes (a tile's row: whole bytes).
struct BlockGrid {
  uint32_t across = 1;
  uint32_t down = 1;
  uint32_t rows = 0;
  uint32_t rowBytes = 0;
};

// How a stored row becomes pixels: indexed formats look each 1-, 4- or 8-bit value up in the
// palette; the others read 8-bit samples (or the high byte of 16-bit samples).
enum class RowFormat { kIndexed1, kIndexed4, kIndexed8, kRgb, kCmyk, kLab };

// Sample s of pixel i starts at byte i * pixelStride + s * sampleStride of the stored row;
// highByte is the offset of its most significant byte (1 for little-endian 16-bit samples).
struct SampleLayout {
  uint32_t pixelStride = 1;
  uint32_t sampleStride = 1;
  uint32_t highByte = 0;
};

// Everything one conversion knows; conversions share nothing.
struct Conversion {
  DirectoryValues tags;
  bool bigEndian = false;
  uint16_t extraSamples = 0;  // samples stored per pixel when only the first one is used
  uint32_t bitsPerPixel = 0;
  uint32_t rowBytes = 0;  // bytes of one stored row
  uint32_t width = 0;
  uint32_t height = 0;  // rows to read: the picture's, or the kept rows once decompressed
  RowFormat format = RowFormat::kIndexed8;
  SampleLayout layout;
  // Blue, green, red per entry, for the indexed formats: bilevel pictures use entries 0 and 1
  // (the colours of 0-bits and 1-bits), grey and palette pictures 16 or 256 entries.
  std::array<uint8_t, 256 * 3> palette{};
  long double scale = 1;  // f: never above 1, held at 6-byte real precision
  std::vector<uint8_t> columnKeep;  // 1 = source column kept
  std::vector<uint8_t> rowKeep;     // 1 = source row kept
  uint32_t keptColumns = 0;
  uint32_t keptRows = 0;
  std::vector<uint32_t> stripOffsets;  // of the strips, or of the tiles of a tiled picture
  std::vector<uint32_t> stripByteCounts;
  BlockGrid blocks;  // compressed and tiled pictures
  // The bytes read from the input come with their bits reversed (FillOrder 2) and are turned back
  // as they are read: rows, or compressed strips before they are decoded.
  bool reversedBits = false;
};

// Bytes of one 24-bit bitmap row of `width` pixels: 3 per pixel, padded to a multiple of 4.
uint64_t BitmapRowSize(uint64_t width);

// `value` rounded to the 40-bit significand of a 6-byte real, halves away from zero.
long double ToReal48(long double value);
// f = 1 / max(width / maxWidth, height / maxHeight), each quotient formed in extended precision
// and held as a 6-byte real, and at most 1. The bounds must be positive.
long double ScaleFactor(uint32_t width, uint32_t height, int32_t maxWidth, int32_t maxHeight);

// Fills the keep tables and counts from `scale`, `width` and `height`: the row (column) k - 1 is
// kept where Trunc(f * k) steps to a new whole number, so f * width columns remain. When no row
// (column) would be kept, the first one is, so the bitmap always has pixels.
void BuildScaleTables(Conversion& conversion);

// Stored row (rowBytes) -> `width` pixels of blue, green, red.
void ConvertRow(const Conversion& conversion, const uint8_t* row, uint8_t* pixels);
// Full-width pixel row -> the kept columns, packed; the padding of `out` is left as it is.
void SelectColumns(const Conversion& conversion, const uint8_t* pixels, uint8_t* out);

// The 54 bytes of file header and information header of a bottom-up 24-bit bitmap.
std::array<uint8_t, 54> BitmapFileHeader(uint16_t width, uint16_t height);

// A new file for a bitmap or an intermediate file in the temporary folder, open for reading and
// writing: a temporary file name with the prefix "~pre" plus ".bmp" ("~pr", up to four hex digits,
// ".tmp.bmp"), made new by the os layer, so a name at which anything stands, a planted link
// included, is passed over and never opened. Null when the folder cannot take a file or the name
// could exceed `maxLength` characters.
std::unique_ptr<TFileStream> CreateTempBitmapFile(size_t maxLength);

// Kept rows on their way to an intermediate file, gathered in a buffer of `bufferSize` bytes and
// written whenever the next row would not fit below that size (so the first write happens only
// when a row would reach it).
class KeptRowWriter {
public:
  KeptRowWriter(TStream& file, size_t rowBytes, size_t bufferSize);
  // False after a short write, which shows the disk message.
  bool Append(const uint8_t* row);
  bool Flush();

private:
  TStream& file_;
  size_t rowBytes_;
  std::vector<uint8_t> buffer_;
  size_t length_ = 0;
};

// Reverses the order of the bits in each of the bytes.
void ReverseBits(uint8_t* bytes, size_t count);

// Reads `count` bytes at `offset`; false when fewer were there.
bool ReadAt(TStream& stream, uint64_t offset, void* buffer, size_t count);

void ShowTooBigMessage();
void ShowDiskFullMessage();

}  // namespace tiffconv
