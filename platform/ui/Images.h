#pragma once
// TImage: a control that shows a pixel image.
//
// The image is a QImage (the picture classes build on it). It is drawn at the top-left corner,
// centred when Center is on, or scaled to the control when Stretch is on (keeping its aspect
// ratio when Proportional is on too). Parts of the control the image does not cover show the
// parent through, as do the image's transparent pixels.

#include <QImage>

#include "platform/ui/Controls.h"

class TImage : public TGraphicControl {
  ZEDA_CLASS(TImage, TGraphicControl)

public:
  explicit TImage(TComponent* owner);

  const QImage& Image() const { return image_; }
  // Shows `image` (a null image shows nothing).
  void SetImage(const QImage& image);
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  // Sizes the control to the image whenever the image changes.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

  // Where the image is drawn, in client coordinates (empty without an image).
  TRect DestRect() const;

protected:
  void Paint(QPainter& painter) override;

private:
  static void DeclarePublished(TPublished<TImage>& p);
  void changed();

  QImage image_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool autoSize_ = false;
  bool transparent_ = false;
};
