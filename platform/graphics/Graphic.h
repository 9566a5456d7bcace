#pragma once
// TGraphic: one picture in some file format. Every graphic knows its size in pixels, loads itself
// from the bytes of its file format, writes them back, and draws itself into a rectangle of a
// painter (scaled to the rectangle).
//
// Loading is all or nothing: a graphic that refuses its bytes (EInvalidGraphic) keeps the picture
// it held before.

#include <functional>
#include <string>

#include "platform/classes/Persistent.h"
#include "platform/classes/Published.h"
#include "platform/rtl/Streams.h"

class QPainter;
class QRect;

class TGraphic : public TPersistent {
  ZEDA_CLASS(TGraphic, TPersistent)

public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;

  // Reads from the stream's position to its end.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) const = 0;
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

  virtual void Draw(QPainter& painter, const QRect& rect) const = 0;

  // The graphic's part of a stored picture: a 32-bit byte count, then the file bytes.
  virtual void ReadData(TStream& stream);
  virtual void WriteData(TStream& stream) const;

  // Called after the graphic's pixels, size or bytes change (a picture repaints its holder).
  std::function<void()> OnChange;

protected:
  void Changed() const {
    if (OnChange) OnChange();
  }
};
