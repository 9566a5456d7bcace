#include "components/picture/PictureBlob.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/graphics/GraphicsErrors.h"
#include "platform/graphics/OlePresentation.h"

namespace {

uint16_t readU16(std::string_view bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) | static_cast<uint8_t>(bytes[offset + 1]) << 8);
}

uint32_t readU32(std::string_view bytes, size_t offset) {
  return static_cast<uint32_t>(readU16(bytes, offset)) | static_cast<uint32_t>(readU16(bytes, offset + 2)) << 16;
}

void appendU32(std::string& bytes, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(value >> shift & 0xFF));
}

bool startsWith(std::string_view bytes, std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; }

// The `length` - 1 characters of a zero-terminated name at `offset`; empty when it lies outside.
std::string headerName(std::string_view bytes, size_t offset, size_t length) {
  if (length == 0 || offset + length > bytes.size()) return {};
  return std::string(bytes.substr(offset, length - 1));
}

TOleHeader readOleHeader(std::string_view bytes) {
  TOleHeader ole;
  ole.Signature = readU16(bytes, 0);
  ole.HeaderSize = readU16(bytes, 2);
  ole.ObjectType = readU32(bytes, 4);
  ole.ObjectNameLength = readU16(bytes, 8);
  ole.ClassNameLength = readU16(bytes, 10);
  ole.ObjectNameOffset = readU16(bytes, 12);
  ole.ClassNameOffset = readU16(bytes, 14);
  ole.ObjectSize[0] = static_cast<int16_t>(readU16(bytes, 16));
  ole.ObjectSize[1] = static_cast<int16_t>(readU16(bytes, 18));
  return ole;
}

constexpr std::string_view kAccessSignature("\x15\x1C", 2);
constexpr std::string_view kBdeSignature("\x01\x00\x00\x01", 4);
constexpr size_t kOleFixedSize = 20;
// The server class name follows the OLE 1 version, format and name length words.
constexpr size_t kServerNameOffset = 12;
// From the server name's end: its zero, the topic and item name lengths and the native size.
constexpr size_t kAfterServerName = 1 + 4 + 4 + 4;

// The Access header the control writes, up to the native data size (offsets 0 to 73).
const std::string& accessHeaderPrefix() {
  static const std::string prefix = [] {
    std::string bytes("\x15\x1C\x2F\x00\x02\x00\x00\x00\x0D\x00\x0E\x00\x14\x00\x21\x00\xFF\xFF\xFF\xFF", 20);
    bytes.append("Bitmap Image", 13);
    bytes.append("Paint.Picture", 14);
    appendU32(bytes, 0x0501);
    appendU32(bytes, 2);
    appendU32(bytes, 7);
    bytes.append("PBrush", 7);
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    return bytes;
  }();
  return prefix;
}

const std::string& accessTrailer() {
  static const std::string trailer = [] {
    std::string bytes;
    appendU32(bytes, 0x0501);
    appendU32(bytes, 0);
    bytes.append("\x82\xAD\x05\xFE", 4);
    return bytes;
  }();
  return trailer;
}

// Where a classification test looks: the first ten bytes as they were before any header was
// removed, or the bytes after the removal.
enum class Looks { AtLeadingBytes, AtUnwrappedBytes };

struct Signature {
  Looks where;
  std::string_view prefix;
  TPictureKind kind;
};

// First match wins. The enhanced metafile test is completed by isEnhancedMetafile: its header
// record's size varies from file to file. A metafile without the placeable header begins with
// its own header: type 1 or 2, nine words, version 1.0 or 3.0.
constexpr std::array<Signature, 14> kSignatures{{
    {Looks::AtUnwrappedBytes, std::string_view("BM", 2), TPictureKind::pkBitmap},
    {Looks::AtLeadingBytes, std::string_view("GIF87a", 6), TPictureKind::pkGif},
    {Looks::AtLeadingBytes, std::string_view("GIF89a", 6), TPictureKind::pkGif},
    {Looks::AtLeadingBytes, std::string_view("\x89PNG\r\n\x1A\n", 8), TPictureKind::pkPng},
    {Looks::AtLeadingBytes, std::string_view("\xFF\xD8", 2), TPictureKind::pkJpeg},
    {Looks::AtLeadingBytes, std::string_view("II", 2), TPictureKind::pkTiff},
    {Looks::AtUnwrappedBytes, std::string_view("MM", 2), TPictureKind::pkTiff},
    {Looks::AtLeadingBytes, std::string_view("\x00\x00\x01\x00", 4), TPictureKind::pkIcon},
    {Looks::AtLeadingBytes, std::string_view("\xD7\xCD\xC6\x9A", 4), TPictureKind::pkWmf},
    {Looks::AtLeadingBytes, std::string_view("\x01\x00\x00\x00", 4), TPictureKind::pkEmf},
    {Looks::AtUnwrappedBytes, std::string_view("\x01\x00\x09\x00\x00\x03", 6), TPictureKind::pkWmf},
    {Looks::AtUnwrappedBytes, std::string_view("\x02\x00\x09\x00\x00\x03", 6), TPictureKind::pkWmf},
    {Looks::AtUnwrappedBytes, std::string_view("\x01\x00\x09\x00\x00\x01", 6), TPictureKind::pkWmf},
    {Looks::AtUnwrappedBytes, std::string_view("\x02\x00\x09\x00\x00\x01", 6), TPictureKind::pkWmf},
}};

// An enhanced metafile begins with its header record (type 1) whose " EMF" signature sits at
// offset 40, whatever the record's length.
bool isEnhancedMetafile(std::string_view bytes) { return bytes.size() >= 44 && bytes.substr(40, 4) == " EMF"; }

TPictureKind classify(std::string_view leading, std::string_view unwrapped) {
  for (const Signature& signature : kSignatures) {
    const std::string_view looked = signature.where == Looks::AtLeadingBytes ? leading : unwrapped;
    if (!startsWith(looked, signature.prefix)) continue;
    if (signature.kind == TPictureKind::pkEmf && !isEnhancedMetafile(unwrapped)) continue;
    return signature.kind;
  }
  return TPictureKind::pkNone;
}

// The length a bitmap file gives itself: its file header's size, or, when that is smaller than
// what its header and pixels take (or missing), the end of its pixels; never more than is there.
size_t bitmapFileLength(std::string_view bytes) {
  constexpr size_t kFileHeader = 14;
  if (bytes.size() < kFileHeader + 16) return bytes.size();
  const uint32_t declared = readU32(bytes, 2), pixelsAt = readU32(bytes, 10), headerSize = readU32(bytes, 14);
  uint64_t pixelBytes = 0;
  if (headerSize == 12) {
    const uint64_t stride = (uint64_t{readU16(bytes, 18)} * readU16(bytes, 24) + 31) / 32 * 4;
    pixelBytes = stride * readU16(bytes, 20);
  } else if (headerSize >= 40 && bytes.size() >= kFileHeader + 40) {
    const int32_t height = static_cast<int32_t>(readU32(bytes, 22));
    const uint32_t compression = readU32(bytes, 30);
    const uint64_t stride = (uint64_t{readU32(bytes, 18)} * readU16(bytes, 28) + 31) / 32 * 4;
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    pixelBytes = uncompressed ? stride * static_cast<uint64_t>(std::abs(int64_t{height})) : readU32(bytes, 34);
  }
  const uint64_t pixelsEnd = pixelBytes == 0 ? 0 : uint64_t{pixelsAt} + pixelBytes;
  const uint64_t own = std::max<uint64_t>(declared >= kFileHeader ? declared : 0, pixelsEnd);
  return own == 0 ? bytes.size() : static_cast<size_t>(std::min<uint64_t>(own, bytes.size()));
}

bool isPaintbrushServer(const TAccessHeader& header) { return header.ServerName == "PBrush"; }

// The presentation of the OLE object whose Access header is `stored`'s first bytes; the object
// stream starts after the header's names (at its header size).
std::string presentationOf(std::string_view stored) {
  if (stored.size() < kOleFixedSize) return {};
  const size_t objectAt = readU16(stored, 2);
  if (objectAt < kOleFixedSize || objectAt >= stored.size()) return {};
  try {
    return ReadOlePresentation(stored.substr(objectAt)).bytes;
  } catch (const EInvalidGraphic&) {
    return {};
  }
}

}  // namespace

std::string PictureExtension(TPictureKind kind) {
  static const std::array<const char*, 9> extensions{"", "bmp", "gif", "jpg", "tif", "ico", "wmf", "emf", "png"};
  const auto index = static_cast<size_t>(kind);
  return index < extensions.size() ? extensions[index] : "";
}

void StripAccessHeader(std::string& bytes, TAccessHeader& header) {
  header = {};
  const std::string_view view(bytes);
  const auto damaged = [&] {
    header = {};
    bytes.clear();
  };
  if (view.size() < kOleFixedSize) return damaged();
  header.Ole = readOleHeader(view);
  const size_t serverName = size_t{header.Ole.HeaderSize} + kServerNameOffset;
  const size_t serverEnd = serverName < view.size() ? view.find('\0', serverName) : std::string_view::npos;
  if (serverEnd == std::string_view::npos) return damaged();
  const size_t headerLength = serverEnd + kAfterServerName;
  if (headerLength > view.size()) return damaged();

  header.Bytes = bytes.substr(0, headerLength);
  header.ObjectName = headerName(view, header.Ole.ObjectNameOffset, header.Ole.ObjectNameLength);
  header.ClassName = headerName(view, header.Ole.ClassNameOffset, header.Ole.ClassNameLength);
  header.ServerName = bytes.substr(serverName, serverEnd - serverName);
  header.NativeSize = static_cast<int32_t>(readU32(view, headerLength - 4));

  const size_t available = view.size() - headerLength;
  const size_t keep = header.NativeSize < 0 ? available : std::min(available, static_cast<size_t>(header.NativeSize));
  bytes = bytes.substr(headerLength, keep);
}

TPictureKind DetectPictureKind(std::string& bytes, TAccessHeader& header) {
  header = {};
  const std::string leading = bytes.substr(0, 10);
  const bool accessObject = startsWith(leading, kAccessSignature);
  const bool bdeBitmap = startsWith(leading, kBdeSignature) && leading.find("BM") == 8;
  std::string stored;
  if (accessObject) {
    stored = bytes;
    StripAccessHeader(bytes, header);
  }
  if (bdeBitmap) bytes.erase(0, 8);
  TPictureKind kind = classify(leading, bytes);
  if (kind == TPictureKind::pkBitmap && (accessObject || bdeBitmap)) bytes.resize(bitmapFileLength(bytes));
  if (kind == TPictureKind::pkNone && accessObject && !isPaintbrushServer(header)) {
    bytes = presentationOf(stored);
    kind = classify(std::string_view(bytes).substr(0, 10), bytes);
  }
  return kind;
}

std::string WrapInAccessHeader(const std::string& bitmap) {
  std::string wrapped = accessHeaderPrefix();
  appendU32(wrapped, static_cast<uint32_t>(bitmap.size()));
  wrapped += bitmap;
  wrapped += accessTrailer();
  return wrapped;
}

std::string WrapInBdeHeader(const std::string& bitmap) {
  std::string wrapped(kBdeSignature);
  appendU32(wrapped, static_cast<uint32_t>(bitmap.size()));
  return wrapped + bitmap;
}

TUnwrappedPicture UnwrapStoredPicture(std::string stored) {
  TAccessHeader header;
  TUnwrappedPicture picture;
  picture.Kind = DetectPictureKind(stored, header);
  picture.Bytes = std::move(stored);
  picture.Extension = PictureExtension(picture.Kind);
  return picture;
}
