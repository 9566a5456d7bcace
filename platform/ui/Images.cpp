#include "platform/ui/Images.h"

#include <QPainter>
#include <algorithm>

void TImage::DeclarePublished(TPublished<TImage>& p) {
  p.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  p.Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  p.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

void TImage::changed() {
  if (autoSize_ && !image_.isNull()) SetBounds(Left(), Top(), image_.width(), image_.height());
  Invalidate();
}

void TImage::SetImage(const QImage& image) {
  image_ = image;
  changed();
}

void TImage::SetCenter(bool value) {
  center_ = value;
  changed();
}

void TImage::SetStretch(bool value) {
  stretch_ = value;
  changed();
}

void TImage::SetProportional(bool value) {
  proportional_ = value;
  changed();
}

void TImage::SetAutoSize(bool value) {
  autoSize_ = value;
  changed();
}

void TImage::SetTransparent(bool value) {
  transparent_ = value;
  changed();
}

TRect TImage::DestRect() const {
  if (image_.isNull()) return {};
  int width = image_.width();
  int height = image_.height();
  if (stretch_) {
    width = Width();
    height = Height();
    if (proportional_) {
      double scale = std::min(double(Width()) / image_.width(), double(Height()) / image_.height());
      width = static_cast<int>(image_.width() * scale);
      height = static_cast<int>(image_.height() * scale);
    }
  }
  int left = center_ ? (Width() - width) / 2 : 0;
  int top = center_ ? (Height() - height) / 2 : 0;
  return {left, top, left + width, top + height};
}

void TImage::Paint(QPainter& painter) {
  TRect dest = DestRect();
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  QImage shown = transparent_ || !image_.hasAlphaChannel() ? image_ : image_.convertToFormat(QImage::Format_RGB32);
  painter.drawImage(QRect(dest.left, dest.top, dest.Width(), dest.Height()), shown);
}
