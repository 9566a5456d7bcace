#pragma once
// TImage: a control that shows a picture (bitmap, JPEG, icon or metafile).
//
// The picture is owned by the image and is what it shows; any change to it, drawing on
// Picture().Bitmap().Canvas() included, repaints the control. The graphic is drawn at the
// top-left corner, centred when Center is on, or scaled to the control when Stretch is on
// (keeping its aspect ratio when Proportional is on too). Parts of the control the graphic does
// not cover show the parent through; a bitmap's alpha channel is honoured only when Transparent
// is on, while icons and metafiles always leave their empty parts see-through.

#include "platform/graphics/Picture.h"
#include "platform/ui/Controls.h"

class TImage : public TGraphicControl {
  ZEDA_CLASS(TImage, TGraphicControl)

public:
  explicit TImage(TComponent* owner);

  TPicture& Picture() { return picture_; }
  const TPicture& Picture() const { return picture_; }
  // Shows a copy of `value`'s graphic.
  void SetPicture(const TPicture& value) { picture_.Assign(value); }
  bool Center() const { return center_; }
  void SetCenter(bool value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool value);
  bool Proportional() const { return proportional_; }
  void SetProportional(bool value);
  // Sizes the control to the picture whenever the picture changes.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);

  // Where the picture is drawn, in client coordinates (empty without a picture).
  TRect DestRect() const;

protected:
  void Paint(QPainter& painter) override;

private:
  static void DeclarePublished(TPublished<TImage>& p);
  void changed();

  TPicture picture_;
  bool center_ = false;
  bool stretch_ = false;
  bool proportional_ = false;
  bool autoSize_ = false;
  bool transparent_ = false;
};
