/*
 * Holds a JPEG file's bytes and the pixels decoded from them at one scale. Loading and rescaling
 * both go through decode, while Assign copies the finished pixels without decoding again.
 */
#include "platform/graphics/JPEGImage.h"

#include <QPainter>

namespace {

int denominatorOf(TJPEGScale scale) {
  // Indexed by the enum's value, so the order must match TJPEGScale: jsQuarter is 2 and gives 4.
  static constexpr int kDenominators[] = {1, 2, 4, 8};
  return kDenominators[static_cast<int>(scale)];
}

}  // namespace

void TJPEGImage::decode(const std::string& data, TJPEGScale scale) {
  // Throws before any field changes. SetScale passes data_ itself, so the assignment below may be
  // to itself, which std::string allows.
  DecodedJpeg decoded = DecodeJpeg(data, denominatorOf(scale));
  data_ = data;
  scale_ = scale;
  image_ = std::move(decoded.image);
  grayscale_ = decoded.grayscale;
  progressive_ = decoded.progressive;
  Changed();
}

void TJPEGImage::SetScale(TJPEGScale scale) {
  // With no file held the scale is only remembered, and the next load decodes with it.
  if (data_.empty()) scale_ = scale;
  else if (scale != scale_) decode(data_, scale);
}

void TJPEGImage::LoadFromStream(TStream& stream) { decode(stream.ReadString(stream.Size() - stream.Position()), scale_); }

void TJPEGImage::SaveToStream(TStream& stream) const { stream.WriteString(data_); }

void TJPEGImage::Draw(QPainter& painter, const QRect& rect) const { painter.drawImage(rect, image_); }

void TJPEGImage::Assign(const TPersistent& source) {
  if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&source)) {
    data_ = jpeg->data_;
    image_ = jpeg->image_;
    scale_ = jpeg->scale_;
    grayscale_ = jpeg->grayscale_;
    progressive_ = jpeg->progressive_;
    Changed();
    return;
  }
  TGraphic::Assign(source);
}
