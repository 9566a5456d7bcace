/*
 * Shows a picture inside a control, placed and scaled according to a few flags. The setters here
 * and the picture's own change event all end in changed(), which may resize the control and then
 * asks for a repaint. Paint takes the target rectangle from DestRect, so the flags for scaling and
 * centring matter only there.
 */
#include "platform/ui/Images.h"

#include <QPainter>
#include <algorithm>

void TImage::DeclarePublished(TPublished<TImage>& p) {
  p.Property("AutoSize", &TImage::AutoSize, &TImage::SetAutoSize).Default(false);
  p.Property("Center", &TImage::Center, &TImage::SetCenter).Default(false);
  p.Property("Picture", [](TImage& image) -> TPicture& { return image.Picture(); }, &TImage::SetPicture);
  p.Property("Proportional", &TImage::Proportional, &TImage::SetProportional).Default(false);
  p.Property("Stretch", &TImage::Stretch, &TImage::SetStretch).Default(false);
  p.Property("Transparent", &TImage::Transparent, &TImage::SetTransparent).Default(false);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnChange = [this] { changed(); };
}

void TImage::changed() {
  // An empty picture leaves the bounds as they are instead of collapsing the control to nothing.
  if (autoSize_ && picture_.Width() > 0 && picture_.Height() > 0)
    SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
  Invalidate();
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
  const int pictureWidth = picture_.Width();
  const int pictureHeight = picture_.Height();
  if (pictureWidth <= 0 || pictureHeight <= 0) return {};
  int width = pictureWidth;
  int height = pictureHeight;
  if (stretch_) {
    width = Width();
    height = Height();
    if (proportional_) {
      // The smaller ratio makes both sides fit: a 400 x 200 picture in a 100 x 100 control gets
      // 0.25, so 100 x 50. Without Stretch, Proportional has no effect.
      double scale = std::min(double(Width()) / pictureWidth, double(Height()) / pictureHeight);
      width = static_cast<int>(pictureWidth * scale);
      height = static_cast<int>(pictureHeight * scale);
    }
  }
  // Negative when the picture is wider than the control: 200 in 100 gives -50, which shows the
  // middle part.
  int left = center_ ? (Width() - width) / 2 : 0;
  int top = center_ ? (Height() - height) / 2 : 0;
  return {left, top, left + width, top + height};
}

void TImage::Paint(QPainter& painter) {
  const TRect dest = DestRect();
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  const QRect target(dest.left, dest.top, dest.Width(), dest.Height());
  const auto* bitmap = dynamic_cast<const TBitmap*>(picture_.Graphic());
  // With Transparent off, a bitmap's alpha channel is dropped by the conversion to RGB32, so it
  // covers what lies behind it. Other graphics draw themselves whatever the flag says.
  if (bitmap && !transparent_ && bitmap->Image().hasAlphaChannel()) {
    painter.drawImage(target, bitmap->Image().convertToFormat(QImage::Format_RGB32));
    return;
  }
  picture_.Graphic()->Draw(painter, target);
}
