#include "components/picture/PictureConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string_view>

#include "components/picture/TIFtoBMP.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/QtImageReader.h"
#include "platform/os/Files.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Deletes its file when it goes out of scope, so no path out of a conversion leaves one behind.
class TemporaryFile {
public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) os::DeleteFile(path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& Path() const { return path_; }

private:
  std::string path_;
};

// The platform call is given this many characters for the temporary folder.
constexpr size_t kTempPathBufferSize = 900;

void replaceByBitmap(TMemoryStream& buffer, const TBitmap& bitmap) {
  buffer.Clear();
  bitmap.SaveToStream(buffer);
}

// A white 24-bit bitmap of the size given with `graphic` drawn at its top-left corner.
void drawOntoBitmap(TMemoryStream& buffer, const TGraphic& graphic, int width, int height) {
  TBitmap bitmap;
  bitmap.SetPixelFormat(TPixelFormat::pf24bit);
  bitmap.SetSize(width, height);
  bitmap.Canvas().Draw(0, 0, graphic);
  replaceByBitmap(buffer, bitmap);
}

// The frame size from the first start-of-frame marker, walking the segments of the header;
// an empty size when the bytes end first.
QSize jpegFrameSize(std::string_view bytes) {
  const auto byteAt = [&](size_t offset) { return static_cast<uint8_t>(bytes[offset]); };
  size_t offset = 2;
  while (offset + 9 < bytes.size()) {
    if (byteAt(offset) != 0xFF) return {};
    const uint8_t marker = byteAt(offset + 1);
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame)
      return QSize(byteAt(offset + 7) << 8 | byteAt(offset + 8), byteAt(offset + 5) << 8 | byteAt(offset + 6));
    offset += 2 + (byteAt(offset + 2) << 8 | byteAt(offset + 3));
  }
  return {};
}

// The largest reduction of libjpeg whose picture still covers the size it will be fitted to.
int jpegDenominator(std::string_view bytes, const TConversionBounds& bounds) {
  if (!bounds.WillBeFitted) return 1;
  const QSize full = jpegFrameSize(bytes);
  if (full.isEmpty()) return 1;
  const QSize fitted = FittedSize(full.width(), full.height(), bounds.MaxWidth, bounds.MaxHeight);
  for (int denominator : {8, 4, 2}) {
    const auto reduced = [denominator](int size) { return (size + denominator - 1) / denominator; };
    if (reduced(full.width()) >= fitted.width() && reduced(full.height()) >= fitted.height()) return denominator;
  }
  return 1;
}

void convertJpeg(TMemoryStream& buffer, const TConversionBounds& bounds) {
  const std::string bytes = buffer.Bytes();
  TBitmap bitmap;
  bitmap.SetImage(DecodeJpeg(bytes, jpegDenominator(bytes, bounds)).image);
  replaceByBitmap(buffer, bitmap);
}

void convertIcon(TMemoryStream& buffer, const TConversionBounds&) {
  TIcon icon;
  buffer.SetPosition(0);
  icon.LoadFromStream(buffer);
  drawOntoBitmap(buffer, icon, icon.Width(), icon.Height());
}

// PNG and GIF through Qt's readers, drawn on white like icons, so transparent parts show white.
void convertQtImage(TMemoryStream& buffer, QImage (*decode)(std::string_view)) {
  TBitmap picture;
  picture.SetImage(decode(buffer.Bytes()));
  drawOntoBitmap(buffer, picture, picture.Width(), picture.Height());
}

void convertPng(TMemoryStream& buffer, const TConversionBounds&) { convertQtImage(buffer, DecodePng); }
void convertGif(TMemoryStream& buffer, const TConversionBounds&) { convertQtImage(buffer, DecodeGif); }

// Enhanced metafiles get a bitmap 4.2 per cent larger than their reported size, as the control
// has always shown them; placeable ones their own size.
void convertMetafile(TMemoryStream& buffer, const TConversionBounds&) {
  TMetafile metafile;
  buffer.SetPosition(0);
  metafile.LoadFromStream(buffer);
  const double scale = metafile.Enhanced() ? 1.042 : 1.0;
  const auto scaled = [scale](int size) { return static_cast<int>(std::nearbyint(scale * size)); };
  drawOntoBitmap(buffer, metafile, scaled(metafile.Width()), scaled(metafile.Height()));
}

// The converter works on files: the TIFF goes to a temporary file and comes back as a bitmap
// file. When no temporary file can be made or the converter refuses, the buffer keeps the TIFF.
void convertTiff(TMemoryStream& buffer, const TConversionBounds& bounds) {
  const std::string folder = os::GetTempPathA(kTempPathBufferSize);
  if (folder.empty()) return;
  std::unique_ptr<TFileStream> file;
  try {
    file = os::CreatePrefixedTempFile(folder, "tif");
  } catch (const EFCreateError&) {
    return;
  }
  const TemporaryFile tiff(file->FileName());
  if (tiff.Path().size() >= kTiffPathBufferSize) return;
  buffer.SaveToStream(*file);
  file.reset();
  char path[kTiffPathBufferSize] = {};
  std::memcpy(path, tiff.Path().c_str(), tiff.Path().size());
  if (!ConvertTiffFile(path, bounds.MaxWidth, bounds.MaxHeight)) return;
  const TemporaryFile bitmap(path);
  buffer.LoadFromFile(bitmap.Path());
}

using Converter = std::function<void(TMemoryStream&, const TConversionBounds&)>;

const std::map<TPictureKind, Converter>& converters() {
  static const std::map<TPictureKind, Converter> table{
      {TPictureKind::pkBitmap, [](TMemoryStream&, const TConversionBounds&) {}},
      {TPictureKind::pkJpeg, convertJpeg},
      {TPictureKind::pkTiff, convertTiff},
      {TPictureKind::pkIcon, convertIcon},
      {TPictureKind::pkWmf, convertMetafile},
      {TPictureKind::pkEmf, convertMetafile},
      {TPictureKind::pkPng, convertPng},
      {TPictureKind::pkGif, convertGif},
  };
  return table;
}

}  // namespace

TPictureKind ConvertPictureToBitmap(std::string& bytes, TMemoryStream& buffer, TAccessHeader& header,
                                    const TConversionBounds& bounds) {
  const TPictureKind kind = DetectPictureKind(bytes, header);
  buffer.Clear();
  const auto converter = converters().find(kind);
  if (converter == converters().end()) {
    bytes.clear();
    return kind;
  }
  buffer.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  converter->second(buffer, bounds);
  bytes = buffer.Bytes();
  buffer.SetPosition(0);
  return kind;
}

std::string StoredPictureAsBitmap(std::string stored) {
  TMemoryStream buffer;
  TAccessHeader header;
  ConvertPictureToBitmap(stored, buffer, header, TConversionBounds{});
  return stored;
}

QSize FittedSize(int width, int height, int maxWidth, int maxHeight) {
  if (width <= maxWidth && height <= maxHeight) return QSize(width, height);
  // A control of no size still gets a picture of at least one pixel each way.
  const double factor = std::max(double(width) / std::max(maxWidth, 1), double(height) / std::max(maxHeight, 1));
  const auto fitted = [factor](int size) { return std::max(1, static_cast<int>(std::nearbyint(size / factor))); };
  return QSize(fitted(width), fitted(height));
}

std::string FitBitmapToBounds(const std::string& bitmapFile, int width, int height) {
  TBitmap picture;
  TMemoryStream source(bitmapFile);
  picture.LoadFromStream(source);
  if (picture.Width() <= width && picture.Height() <= height) return bitmapFile;
  const QSize fitted = FittedSize(picture.Width(), picture.Height(), width, height);
  TBitmap result;
  result.SetPixelFormat(TPixelFormat::pf24bit);
  result.SetSize(fitted.width(), fitted.height());
  result.Canvas().StretchDraw(QRect(0, 0, result.Width(), result.Height()), picture);
  TMemoryStream target;
  result.SaveToStream(target);
  return target.Bytes();
}
