#include "components/picture/PictureConversion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "components/picture/TIFtoBMP.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Icon.h"
#include "platform/graphics/JPEGImage.h"
#include "platform/graphics/Metafile.h"
#include "platform/os/Files.h"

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

void convertJpeg(TMemoryStream& buffer, int, int) {
  TJPEGImage jpeg;
  buffer.SetPosition(0);
  jpeg.LoadFromStream(buffer);
  TBitmap bitmap;
  bitmap.Assign(jpeg);
  replaceByBitmap(buffer, bitmap);
}

void convertIcon(TMemoryStream& buffer, int, int) {
  TIcon icon;
  buffer.SetPosition(0);
  icon.LoadFromStream(buffer);
  drawOntoBitmap(buffer, icon, icon.Width(), icon.Height());
}

// Enhanced metafiles get a bitmap 4.2 per cent larger than their reported size, as the control
// has always shown them; placeable ones their own size.
void convertMetafile(TMemoryStream& buffer, int, int) {
  TMetafile metafile;
  buffer.SetPosition(0);
  metafile.LoadFromStream(buffer);
  const double scale = metafile.Enhanced() ? 1.042 : 1.0;
  const auto scaled = [scale](int size) { return static_cast<int>(std::nearbyint(scale * size)); };
  drawOntoBitmap(buffer, metafile, scaled(metafile.Width()), scaled(metafile.Height()));
}

// The converter works on files: the TIFF goes to a temporary file and comes back as a bitmap
// file. When no temporary file can be made or the converter refuses, the buffer keeps the TIFF.
void convertTiff(TMemoryStream& buffer, int maxWidth, int maxHeight) {
  const std::string folder = os::GetTempPathA(kTempPathBufferSize);
  if (folder.empty()) return;
  const TemporaryFile tiff(os::GetTempFileNameA(folder, "tif"));
  if (tiff.Path().empty() || tiff.Path().size() >= kTiffPathBufferSize) return;
  buffer.SaveToFile(tiff.Path());
  char path[kTiffPathBufferSize] = {};
  std::memcpy(path, tiff.Path().c_str(), tiff.Path().size());
  if (!ConvertTiffFile(path, maxWidth, maxHeight)) return;
  const TemporaryFile bitmap(path);
  buffer.LoadFromFile(bitmap.Path());
}

using Converter = std::function<void(TMemoryStream&, int, int)>;

const std::map<TPictureKind, Converter>& converters() {
  static const std::map<TPictureKind, Converter> table{
      {TPictureKind::pkBitmap, [](TMemoryStream&, int, int) {}},
      {TPictureKind::pkJpeg, convertJpeg},
      {TPictureKind::pkTiff, convertTiff},
      {TPictureKind::pkIcon, convertIcon},
      {TPictureKind::pkWmf, convertMetafile},
      {TPictureKind::pkEmf, convertMetafile},
  };
  return table;
}

}  // namespace

TPictureKind ConvertPictureToBitmap(std::string& bytes, TMemoryStream& buffer, TAccessHeader& header, int maxWidth,
                                    int maxHeight) {
  const TPictureKind kind = DetectPictureKind(bytes, header);
  buffer.Clear();
  const auto converter = converters().find(kind);
  if (converter == converters().end()) {
    bytes.clear();
    return kind;
  }
  buffer.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
  converter->second(buffer, maxWidth, maxHeight);
  bytes = buffer.Bytes();
  buffer.SetPosition(0);
  return kind;
}

std::string StoredPictureAsBitmap(std::string stored) {
  TMemoryStream buffer;
  TAccessHeader header;
  ConvertPictureToBitmap(stored, buffer, header, kFullSizeBound, kFullSizeBound);
  return stored;
}

std::string FitBitmapToBounds(const std::string& bitmapFile, int width, int height) {
  TBitmap picture;
  TMemoryStream source(bitmapFile);
  picture.LoadFromStream(source);
  const int w = picture.Width();
  const int h = picture.Height();
  if (w <= width && h <= height) return bitmapFile;
  // A control of no size still gets a picture of at least one pixel each way.
  const double factor = std::max(double(w) / std::max(width, 1), double(h) / std::max(height, 1));
  const auto fitted = [factor](int size) { return std::max(1, static_cast<int>(std::nearbyint(size / factor))); };
  TBitmap result;
  result.SetPixelFormat(TPixelFormat::pf24bit);
  result.SetSize(fitted(w), fitted(h));
  result.Canvas().StretchDraw(QRect(0, 0, result.Width(), result.Height()), picture);
  TMemoryStream target;
  result.SaveToStream(target);
  return target.Bytes();
}
