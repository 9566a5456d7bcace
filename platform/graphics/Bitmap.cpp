/*
 * Keeps a picture as a QImage with a canvas for drawing on it, and converts it to and from BMP
 * files and clipboard DIBs. Decoded data enters through load, which takes over both the pixels and
 * the depth, while saving asks savedBitsPerPixel for the depth to write. Replacing the image ends
 * in Changed, which the canvas also calls through OnChange.
 */
#include "platform/graphics/Bitmap.h"

#include <QPainter>

#include "platform/graphics/BmpReader.h"
#include "platform/graphics/BmpWriter.h"
#include "platform/graphics/GraphicsErrors.h"

namespace {

TPixelFormat formatOfDepth(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1: return TPixelFormat::pf1bit;
    case 4: return TPixelFormat::pf4bit;
    case 8: return TPixelFormat::pf8bit;
    case 16: return TPixelFormat::pf16bit;
    case 24: return TPixelFormat::pf24bit;
    case 32: return TPixelFormat::pf32bit;
    default: return TPixelFormat::pfCustom;
  }
}

}  // namespace

TBitmap::TBitmap() : canvas_(std::make_unique<TCanvas>(image_)) {
  canvas_->OnChange = [this] { Changed(); };
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    image_ = QImage();
    Changed();
    return;
  }
  // Widened before multiplying, because 70000 * 70000 = 4,900,000,000 does not fit in an int.
  if (int64_t{width} * height > kMaxBitmapPixels) throw EInvalidGraphic("Bitmap too large");
  QImage resized(width, height, QImage::Format_RGB32);
  if (resized.isNull()) throw EInvalidGraphic("Bitmap too large");
  // The old picture keeps its place at the top left; a larger size adds white area and a smaller
  // one crops.
  resized.fill(Qt::white);
  if (!image_.isNull()) {
    QPainter painter(&resized);
    painter.drawImage(0, 0, image_);
  }
  image_ = resized;
  Changed();
}

void TBitmap::SetImage(const QImage& image) {
  image_ = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                   : image.convertToFormat(QImage::Format_RGB32);
  Changed();
}

void TBitmap::load(const DecodedBitmap& decoded) {
  image_ = decoded.image;
  pixelFormat_ = formatOfDepth(decoded.bitsPerPixel);
  Changed();
}

void TBitmap::LoadFromStream(TStream& stream) {
  const std::string bytes = stream.ReadString(stream.Size() - stream.Position());
  // Nothing left after the stream's position means an empty bitmap, not a decoding error.
  if (bytes.empty()) {
    image_ = QImage();
    Changed();
    return;
  }
  load(DecodeBitmapFile(bytes));
}

void TBitmap::SaveToStream(TStream& stream) const { stream.WriteString(EncodeBitmapFile(image_, savedBitsPerPixel())); }

void TBitmap::Draw(QPainter& painter, const QRect& rect) const { painter.drawImage(rect, image_); }

void TBitmap::SaveToClipboardFormat(unsigned& format, TClipboardData& data, TPaletteHandle& palette) const {
  format = CF_BITMAP;
  // The data is a DIB even though the format says CF_BITMAP; loading decodes both formats the same
  // way.
  data.dib = image_.isNull() ? std::string() : EncodeDib(image_, savedBitsPerPixel());
  palette = 0;
}

void TBitmap::LoadFromClipboardFormat(unsigned format, const TClipboardData& data, TPaletteHandle) {
  if (format != CF_BITMAP && format != CF_DIB)
    throw EInvalidGraphic("Unsupported clipboard format " + std::to_string(format));
  if (data.Null()) throw EInvalidGraphic("The clipboard holds no bitmap data");
  load(DecodeDib(data.dib));
}

void TBitmap::Assign(const TPersistent& source) {
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(&source)) {
    image_ = bitmap->image_;
    pixelFormat_ = bitmap->pixelFormat_;
    Changed();
    return;
  }
  if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) {
    // Dropping the old image first keeps SetSize from copying its pixels, so the graphic is drawn
    // on plain white.
    image_ = QImage();
    pixelFormat_ = TPixelFormat::pf24bit;
    SetSize(graphic->Width(), graphic->Height());
    canvas_->Draw(0, 0, *graphic);
    return;
  }
  TGraphic::Assign(source);
}
