#pragma once
// TJPEGImage: a JPEG picture, decoded by libjpeg-turbo.
//
// The image keeps the file's bytes (saving writes them back unchanged) and the pixels decoded at
// the current Scale: libjpeg decodes at 1/2, 1/4 or 1/8 of the full size for a fraction of the
// work, for callers that need only a small picture. Width and Height are those of the decoded
// pixels. Baseline, progressive, greyscale, YCbCr and CMYK/YCCK (Adobe's inverted inks
// included) files decode; arithmetic coding decodes when the library was built with it.
//
// Loading decodes the whole file at once: a file that is damaged, truncated, larger than
// kMaxBitmapPixels or made of more than kMaxJpegScans scans raises EInvalidGraphic and leaves the
// image as it was. The library never ends the process: its fatal errors come back as exceptions.

#include <QImage>
#include <string>

#include "platform/graphics/Graphic.h"

enum class TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };

// Progressive files with more scans than this are refused: each scan costs a pass over the
// picture, so a small file of many scans would take minutes.
inline constexpr int kMaxJpegScans = 1000;

class TJPEGImage : public TGraphic {
  ZEDA_CLASS(TJPEGImage, TGraphic)

public:
  bool Empty() const override { return data_.empty(); }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }

  TJPEGScale Scale() const { return scale_; }
  // Decodes the held file again at the new scale.
  void SetScale(TJPEGScale scale);
  bool Grayscale() const { return grayscale_; }
  bool ProgressiveEncoding() const { return progressive_; }
  const QImage& Image() const { return image_; }

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Draw(QPainter& painter, const QRect& rect) const override;
  void Assign(const TPersistent& source) override;

private:
  void decode(const std::string& data, TJPEGScale scale);

  std::string data_;
  QImage image_;
  TJPEGScale scale_ = TJPEGScale::jsFullSize;
  bool grayscale_ = false;
  bool progressive_ = false;
};

// The JPEG decoder itself, for callers that want pixels without a graphic.
struct DecodedJpeg {
  QImage image;  // Format_RGB32
  bool grayscale = false;
  bool progressive = false;
};
// `denominator` is 1, 2, 4 or 8.
DecodedJpeg DecodeJpeg(std::string_view bytes, int denominator = 1);
