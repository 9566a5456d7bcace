#pragma once
// TMetafile: a Windows metafile (WMF, with its 22-byte placeable header or without it, as the
// clipboard and OLE presentations keep it) or an enhanced metafile (EMF), played back by our own
// record players onto a QPainter.
//
// Sizes are those the class library reports, in screen pixels at 96 dots an inch: a placeable
// file's bounding box scaled by its units an inch, an enhanced file's frame (hundredths of a
// millimetre) converted at 2540 hundredths an inch. A WMF without the placeable header takes its
// bounds from its records: the first window origin and extent they set, or, when they set none,
// the extent of what they draw, one logical unit a pixel. Drawing maps the whole picture onto the
// rectangle: those bounds (or the window the records set), or the frame.
//
// Loading checks the header and plays the records once onto nothing, so a file whose records do
// not fit it is refused (EInvalidGraphic) at load and the metafile keeps what it held. Saving
// writes the file's bytes back unchanged.

#include <QRect>
#include <string>

#include "platform/graphics/Graphic.h"

class TMetafile : public TGraphic {
  ZEDA_CLASS(TMetafile, TGraphic)

public:
  bool Empty() const override { return data_.empty(); }
  int Width() const override { return width_; }
  int Height() const override { return height_; }
  bool Enhanced() const { return enhanced_; }

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Draw(QPainter& painter, const QRect& rect) const override;
  void Assign(const TPersistent& source) override;

private:
  std::string data_;
  bool enhanced_ = false;
  int width_ = 0;
  int height_ = 0;
};
