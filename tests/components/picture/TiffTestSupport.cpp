#include "TiffTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "components/picture/TIFtoBMP.h"
#include "platform/rtl/Streams.h"

namespace tifftest {

// An explicit mark does not change the byte order of the numbers, so the two can be made to
// disagree.
TiffBuilder::TiffBuilder(bool bigEndian, std::string magic) : big_(bigEndian), magic_(std::move(magic)) {
  if (magic_.empty()) magic_ = big_ ? "MM" : "II";
}

std::string TiffBuilder::U16(uint16_t value) const {
  char b[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
  if (big_) std::swap(b[0], b[1]);
  return std::string(b, 2);
}

std::string TiffBuilder::U32(uint32_t value) const {
  return big_ ? U16(static_cast<uint16_t>(value >> 16)) + U16(static_cast<uint16_t>(value))
              : U16(static_cast<uint16_t>(value)) + U16(static_cast<uint16_t>(value >> 16));
}

// Returns the offset in the file, not in the body. With 3 bytes already stored, one zero is added
// and the result is 8 + 4 = 12.
uint32_t TiffBuilder::Add(const std::string& bytes) {
  if (body_.size() % 2) body_ += '\0';  // word-aligned, as writers do
  auto offset = static_cast<uint32_t>(8 + body_.size());
  body_ += bytes;
  return offset;
}

TiffBuilder& TiffBuilder::Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  // A single 16-bit value sits in the first two bytes of the field in both byte orders. Written
  // with U32 in big-endian order, it would land in the last two.
  std::string field = type == 3 && count == 1 ? U16(static_cast<uint16_t>(value)) + std::string(2, '\0') : U32(value);
  entries_[tag] = U16(type) + U32(count) + field;
  return *this;
}

TiffBuilder& TiffBuilder::Shorts(uint16_t tag, const std::vector<uint16_t>& values) {
  std::string packed;
  for (uint16_t v : values) packed += U16(v);
  auto count = static_cast<uint32_t>(values.size());
  if (values.size() == 1) return Entry(tag, 3, 1, values[0]);
  if (values.size() == 2) {
    // Both values in the value field, in file order.
    Entry(tag, 3, count, 0);
    // The entry holds 2 bytes of type and 4 of count, so the value field starts at 6.
    entries_[tag].replace(6, 4, packed);
    return *this;
  }
  return Entry(tag, 3, count, Add(packed));
}

TiffBuilder& TiffBuilder::Longs(uint16_t tag, const std::vector<uint32_t>& values) {
  if (values.size() == 1) return Long(tag, values[0]);
  std::string packed;
  for (uint32_t v : values) packed += U32(v);
  return Entry(tag, 4, static_cast<uint32_t>(values.size()), Add(packed));
}

TiffBuilder& TiffBuilder::Remove(uint16_t tag) {
  entries_.erase(tag);
  return *this;
}

// The counts are the sizes of the strips as given, so packed data must be passed already packed.
TiffBuilder& TiffBuilder::Strips(const std::vector<std::string>& strips, uint32_t rowsPerStrip) {
  std::vector<uint32_t> offsets, counts;
  for (const std::string& strip : strips) {
    offsets.push_back(Add(strip));
    counts.push_back(static_cast<uint32_t>(strip.size()));
  }
  return Longs(273, offsets).Longs(279, counts).Long(278, rowsPerStrip);
}

// Works on a copy of the body, so the builder can be extended and used again afterwards. The
// header points at the directory behind the padded body; the closing zero says that no further
// directory follows.
std::string TiffBuilder::Bytes() const {
  std::string body = body_;
  if (body.size() % 2) body += '\0';
  std::string out = magic_ + U16(42) + U32(static_cast<uint32_t>(8 + body.size())) + body;
  out += U16(static_cast<uint16_t>(entries_.size()));
  for (const auto& [tag, entry] : entries_) out += U16(tag) + entry;
  return out + U32(0);
}

// All rows form one strip. No compression tag is set, which in TIFF means uncompressed data.
TiffBuilder Picture(uint32_t width, uint32_t height, uint16_t photometric, const std::vector<uint16_t>& bits,
                    const std::string& rows, bool bigEndian) {
  TiffBuilder b(bigEndian);
  b.Long(256, width).Long(257, height).Shorts(258, bits).Short(262, photometric);
  b.Short(277, static_cast<uint16_t>(bits.size()));
  b.Strips({rows}, height);
  return b;
}

std::string LzwCodes(const std::vector<int>& codes) {
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (int code : codes) {
    bits = bits << 9 | code;
    for (count += 9; count >= 8; count -= 8) out += char(bits >> (count - 8));
  }
  if (count > 0) out += char(bits << (8 - count));
  return out;
}

uint32_t Bitmap::Field(size_t offset, int size) const {
  uint32_t value = 0;
  // Goes from the highest byte down, since bitmap fields are little-endian. Reading past the end
  // throws, through at().
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes.at(offset + i));
  return value;
}

// The bitmap is stored bottom row first and y counts from the top. With 2 rows of 24 bytes, pixel
// (1, 0) is at 54 + 24 + 3 = 81.
std::array<uint8_t, 3> Bitmap::Bgr(int x, int y) const {
  size_t at = 54 + static_cast<size_t>(Height() - 1 - y) * RowSize() + 3 * static_cast<size_t>(x);
  return {static_cast<uint8_t>(bytes.at(at)), static_cast<uint8_t>(bytes.at(at + 1)),
          static_cast<uint8_t>(bytes.at(at + 2))};
}

ConverterTest::ConverterTest() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_tiff_XXXXXX";
  root_ = std::string(::mkdtemp(pattern.data())) + "/";
  tempFolder_ = root_ + "tmp/";
  std::filesystem::create_directory(tempFolder_);
  if (const char* old = std::getenv("TMPDIR")) {
    hadTmpdir_ = true;
    oldTmpdir_ = old;
  }
  ::setenv("TMPDIR", tempFolder_.c_str(), 1);
}

ConverterTest::~ConverterTest() {
  // A variable that was not set before is removed again, not left empty.
  if (hadTmpdir_) ::setenv("TMPDIR", oldTmpdir_.c_str(), 1);
  else ::unsetenv("TMPDIR");
  std::filesystem::remove_all(root_);
}

// Inputs go beside the temporary folder, not into it, so they do not count as leftovers.
std::string ConverterTest::WriteInput(const std::string& bytes, const std::string& name) {
  std::string path = root_ + name;
  WriteFileBytes(path, bytes);
  return path;
}

std::vector<std::string> ConverterTest::TempFolderFiles() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(tempFolder_))
    names.push_back(entry.path().filename().string());
  return names;
}

// The buffer carries the input path in and the bitmap's path out. It starts zeroed and one byte is
// held back, so the copied path stays terminated. On failure `bitmap` is left untouched.
bool ConverterTest::Convert(const std::string& tiffPath, int32_t maxWidth, int32_t maxHeight, Bitmap* bitmap) {
  char buffer[kTiffPathBufferSize] = {};
  std::strncpy(buffer, tiffPath.c_str(), sizeof buffer - 1);
  bool ok = ConvertTiffFile(buffer, maxWidth, maxHeight);
  std::string written = buffer;
  if (ok) {
    // "~pre" gives "~pr" (three characters) plus hex digits, ".tmp", then ".bmp".
    std::string name = written.substr(tempFolder_.size());
    EXPECT_EQ(written.substr(0, tempFolder_.size()), tempFolder_);
    EXPECT_EQ(name.substr(0, 3), "~pr");
    EXPECT_EQ(name.substr(name.size() - 8), ".tmp.bmp");
    std::string bytes = ReadFileBytes(written);
    if (bitmap) bitmap->bytes = bytes;
    // The result lies in the temporary folder too, so it must be removed before the check for
    // leftovers.
    std::filesystem::remove(written);
  } else {
    EXPECT_EQ(written, "") << "the path buffer stays empty on failure";
  }
  EXPECT_TRUE(TempFolderFiles().empty()) << "a temporary file was left behind";
  return ok;
}

std::string FixturePath(const std::string& relative) { return std::string(ZEDA_FIXTURES_DIR) + "/" + relative; }

}  // namespace tifftest
