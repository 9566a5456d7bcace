/*
 * Draws on an image that the canvas refers to but does not own, so the image must outlive it.
 * Shapes, text and graphics go through one helper that sets up a painter from the current pen and
 * brush, runs the drawing step and then reports the change. Single pixels are set directly and
 * report for themselves. The pen position is the state that links one line or text call to the
 * next.
 */
#include "platform/graphics/Canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include "platform/graphics/Graphic.h"

namespace {

QFont toQFont(const TCanvasFont& font) {
  QFont f(QString::fromStdString(font.Name));
  // Qt requires a pixel size above zero.
  f.setPixelSize(std::max(1, font.PixelHeight));
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  f.setUnderline(font.Underline);
  f.setStrikeOut(font.StrikeOut);
  return f;
}

// A rectangle shrunk so that an outline of pen width 1 falls inside it.
QRect outlineRect(const QRect& rect) { return rect.adjusted(0, 0, -1, -1); }

}  // namespace

// On an empty image nothing is drawn and OnChange is not called. The inner block ends the painter
// before OnChange runs, so the listener finds the image with no painter active on it.
void TCanvas::paint(const std::function<void(QPainter&)>& draw, bool withPen, bool withBrush) {
  if (image_.isNull()) return;
  {
    QPainter painter(&image_);
    if (withPen && pen_.Style != Qt::NoPen) {
      // Qt takes width 0 as a cosmetic pen, so at least 1 is used.
      QPen pen(pen_.Color, std::max(1, pen_.Width), pen_.Style);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(pen);
    } else {
      painter.setPen(Qt::NoPen);
    }
    painter.setBrush(withBrush ? QBrush(brush_.Color, brush_.Style) : QBrush(Qt::NoBrush));
    draw(painter);
  }
  if (OnChange) OnChange();
}

QColor TCanvas::Pixel(int x, int y) const {
  if (!image_.valid(x, y)) return {};
  return image_.pixelColor(x, y);
}

void TCanvas::SetPixel(int x, int y, const QColor& color) {
  if (!image_.valid(x, y)) return;
  image_.setPixelColor(x, y, color);
  if (OnChange) OnChange();
}

// From (0, 0) to (3, 0) a thin pen changes pixels 0 to 2, because the colour at the end is saved
// and put back. A pen wider than 1 keeps its end, and the pen position moves even if nothing was
// drawn.
void TCanvas::LineTo(int x, int y) {
  const QPoint from = penPos_, to{x, y};
  // A line leaves its end point to the next segment, so a polyline draws each corner once.
  const bool keepEnd = pen_.Width <= 1 && from != to && image_.valid(to);
  const QRgb end = keepEnd ? image_.pixel(to) : 0;
  paint([&](QPainter& p) { p.drawLine(from, to); }, true, false);
  if (keepEnd) image_.setPixel(to, end);
  penPos_ = to;
}

void TCanvas::FillRect(const QRect& rect) {
  paint([&](QPainter& p) { p.fillRect(rect, p.brush()); }, false, true);
}

void TCanvas::Rectangle(const QRect& rect) {
  paint([&](QPainter& p) {
    // Without an outline drawRect fills exactly the rectangle. With a 1-pixel pen it reaches one
    // pixel further right and down, so a 10 x 10 rectangle is passed as 9 x 9.
    if (pen_.Style == Qt::NoPen) p.drawRect(rect);
    else p.drawRect(outlineRect(rect));
  }, true, true);
}

void TCanvas::Ellipse(const QRect& rect) {
  paint([&](QPainter& p) { p.drawEllipse(outlineRect(rect)); }, true, true);
}

void TCanvas::Polygon(const std::vector<QPoint>& points) {
  paint([&](QPainter& p) { p.drawPolygon(points.data(), static_cast<int>(points.size())); }, true, true);
}

void TCanvas::Polyline(const std::vector<QPoint>& points) {
  paint([&](QPainter& p) { p.drawPolyline(points.data(), static_cast<int>(points.size())); }, true, false);
}

// The painter starts with no pen or brush because text takes its colour from the font. The brush
// only fills the cell behind it, as a solid colour whatever its pattern.
void TCanvas::TextOut(int x, int y, const std::string& text) {
  paint([&](QPainter& p) {
    const QFont font = toQFont(font_);
    p.setFont(font);
    p.setPen(font_.Color);
    const QString q = QString::fromStdString(text);
    const QFontMetrics metrics(font);
    if (brush_.Style != Qt::NoBrush)
      p.fillRect(QRect(x, y, metrics.horizontalAdvance(q), metrics.height()), brush_.Color);
    // Qt places text by its baseline, so the ascent is added to the cell's top.
    p.drawText(x, y + metrics.ascent(), q);
  }, false, false);
  penPos_ = {x + TextWidth(text), y};
}

int TCanvas::TextWidth(const std::string& text) const {
  return QFontMetrics(toQFont(font_)).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight(const std::string&) const { return QFontMetrics(toQFont(font_)).height(); }

void TCanvas::Draw(int x, int y, const TGraphic& graphic) {
  StretchDraw(QRect(x, y, graphic.Width(), graphic.Height()), graphic);
}

void TCanvas::StretchDraw(const QRect& rect, const TGraphic& graphic) {
  // Returns before paint, so an empty graphic or rectangle does not trigger OnChange.
  if (graphic.Empty() || rect.isEmpty()) return;
  paint([&](QPainter& p) {
    // Smoothing is used only when the size changes; at its own size the graphic is not blurred.
    p.setRenderHint(QPainter::SmoothPixmapTransform, rect.size() != QSize(graphic.Width(), graphic.Height()));
    graphic.Draw(p, rect);
  }, false, false);
}
