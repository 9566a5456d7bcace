#pragma once
// TBitmap: a picture held as pixels, read from and written to Windows bitmap files by our own
// code (BmpReader, BmpWriter).
//
// The pixel format tells the depth of the file it was loaded from, or the one asked for.
// Saving writes 32 bits a pixel for pf32bit and 24 bits for every other format (so a bitmap made
// by SetSize and drawn on is saved with the 54-byte header of a 24-bit file). An empty bitmap
// (no pixels) saves no bytes, and loading no bytes makes it empty.

#include <QImage>
#include <memory>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/ClipboardData.h"
#include "platform/graphics/Graphic.h"

struct DecodedBitmap;

enum class TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

class TBitmap : public TGraphic {
  ZEDA_CLASS(TBitmap, TGraphic)

public:
  TBitmap();
  ~TBitmap() override;

  bool Empty() const override { return image_.isNull(); }
  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  // Resizing keeps the pixels that still fit; new pixels are white. 0 in either makes it empty.
  void SetSize(int width, int height);
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  TPixelFormat PixelFormat() const { return pixelFormat_; }
  void SetPixelFormat(TPixelFormat format) { pixelFormat_ = format; }

  TCanvas& Canvas() { return *canvas_; }
  const QImage& Image() const { return image_; }
  void SetImage(const QImage& image);

  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) const override;
  void Draw(QPainter& painter, const QRect& rect) const override;

  // The clipboard's data for the bitmap: format CF_BITMAP, a device-independent bitmap of the
  // depth the bitmap saves, no palette. Loading takes CF_BITMAP or CF_DIB data (the palette is not
  // needed: the data carries its colour table) and raises EInvalidGraphic for any other format or
  // for data the reader refuses, keeping the bitmap.
  void SaveToClipboardFormat(unsigned& format, TClipboardData& data, TPaletteHandle& palette) const;
  void LoadFromClipboardFormat(unsigned format, const TClipboardData& data, TPaletteHandle palette);

  // A bitmap copies another bitmap; any other graphic is drawn onto a bitmap of its size.
  void Assign(const TPersistent& source) override;

private:
  void load(const DecodedBitmap& decoded);
  int savedBitsPerPixel() const { return pixelFormat_ == TPixelFormat::pf32bit ? 32 : 24; }

  QImage image_;
  TPixelFormat pixelFormat_ = TPixelFormat::pfDevice;
  std::unique_ptr<TCanvas> canvas_;
};
