#pragma once
// TIcon: a Windows icon (or cursor) file. The file may hold several images; the icon shows the
// first one of its directory, as the class library does. An image is either a device-independent
// bitmap (its header gives twice the height: the colour pixels, then a 1-bit AND mask where set
// bits are transparent) or a PNG file. 32-bit bitmap images carry alpha in their fourth byte;
// when every alpha byte is 0 the AND mask gives the transparency instead.
//
// Loading checks the directory and every entry against the file, and decodes the first image:
// a truncated, oversized or inconsistent file raises EInvalidGraphic and changes nothing.
// Saving writes the file's bytes back unchanged.

#include <QImage>
#include <string>

#include "platform/graphics/Graphic.h"

class TIcon : public TGraphic {
  ZEDA_CLASS(TIcon, TGraphic)

public:
  bool Empty() const override { return image_.isNull(); }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  int ImageCount() const { return imageCount_; }
  // The first image, with alpha (Format_ARGB32).
  const QImage& Image() const { return image_; }

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Draw(QPainter& painter, const QRect& rect) const override;
  void Assign(const TPersistent& source) override;

private:
  std::string data_;
  QImage image_;
  int imageCount_ = 0;
};

// The first image of an icon or cursor file.
QImage DecodeIconFile(std::string_view bytes, int* imageCount = nullptr);
