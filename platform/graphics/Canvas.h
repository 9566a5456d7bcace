#pragma once
// TCanvas: drawing on a picture's pixels with the current pen, brush and font.
//
// Rectangles are QRects given by their top-left corner and size; a shape drawn in a rectangle
// covers exactly its pixels, the pen's line included, as the class library's canvas does with
// its right and bottom edges left out. Each call paints at once with a QPainter on the image,
// without antialiasing, so pixels can be counted.

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <string>
#include <vector>

class TGraphic;
class QPainter;

struct TPen {
  QColor Color = Qt::black;
  int Width = 1;
  Qt::PenStyle Style = Qt::SolidLine;  // Qt::NoPen draws no outline
};

struct TBrush {
  QColor Color = Qt::white;
  Qt::BrushStyle Style = Qt::SolidPattern;  // Qt::NoBrush leaves shapes unfilled
};

struct TCanvasFont {
  std::string Name = "DejaVu Sans";
  int PixelHeight = 13;  // cell height in pixels
  QColor Color = Qt::black;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
};

class TCanvas {
public:
  explicit TCanvas(QImage& image) : image_(image) {}

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TCanvasFont& Font() { return font_; }
  QPoint PenPos() const { return penPos_; }

  QColor Pixel(int x, int y) const;  // invalid colour outside the picture
  void SetPixel(int x, int y, const QColor& color);

  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  void LineTo(int x, int y);  // the end point itself is not drawn
  void FillRect(const QRect& rect);  // brush only
  void Rectangle(const QRect& rect);
  void Ellipse(const QRect& rect);
  void Polygon(const std::vector<QPoint>& points);
  void Polyline(const std::vector<QPoint>& points);
  void TextOut(int x, int y, const std::string& text);  // (x, y) is the top-left of the text cell
  int TextWidth(const std::string& text) const;
  int TextHeight(const std::string& text) const;

  // The graphic at its own size with its top-left corner at (x, y), or scaled into the rectangle.
  void Draw(int x, int y, const TGraphic& graphic);
  void StretchDraw(const QRect& rect, const TGraphic& graphic);

  // Called after each drawing call that reached the pixels.
  std::function<void()> OnChange;

private:
  void paint(const std::function<void(QPainter&)>& draw, bool withPen, bool withBrush);

  QImage& image_;
  TPen pen_;
  TBrush brush_;
  TCanvasFont font_;
  QPoint penPos_;
};
