/*
 * Draws shapes, lines, text and a scaled picture on small bitmaps through their canvas and checks
 * the result by reading pixels back. Brush, pen and font settings stay on the canvas between
 * calls, so a colour has to be set before the drawing that uses it. Pixels left untouched are
 * expected to be white.
 */
#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"

namespace {

// Counts the pixels of one colour inside a rectangle of the bitmap.
int countColor(TBitmap& bitmap, const QColor& color, const QRect& area) {
  int count = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) count += bitmap.Canvas().Pixel(x, y) == color;
  return count;
}

TEST(Canvas, ShapesCoverExactlyTheirRectangle) {
  TBitmap bitmap;
  bitmap.SetSize(20, 20);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Color = Qt::red;
  // The rectangle covers x 2 to 6 and y 3 to 6, 5 * 4 = 20 pixels, so (6, 6) is its last pixel and
  // (7, 6) lies just outside.
  canvas.FillRect(QRect(2, 3, 5, 4));
  EXPECT_EQ(countColor(bitmap, Qt::red, QRect(0, 0, 20, 20)), 20);
  EXPECT_EQ(canvas.Pixel(6, 6), QColor(Qt::red));
  EXPECT_EQ(canvas.Pixel(7, 6), QColor(Qt::white));

  canvas.Brush().Color = Qt::green;
  canvas.Pen().Color = Qt::blue;
  canvas.Rectangle(QRect(10, 10, 6, 5));
  // The border lies inside the 6 x 5 rectangle: 18 blue pixels around a 4 x 3 green interior.
  EXPECT_EQ(countColor(bitmap, Qt::blue, QRect(0, 0, 20, 20)), 2 * 6 + 2 * 3);
  EXPECT_EQ(countColor(bitmap, Qt::green, QRect(0, 0, 20, 20)), 4 * 3);
  EXPECT_EQ(canvas.Pixel(15, 14), QColor(Qt::blue));
  EXPECT_EQ(canvas.Pixel(16, 14), QColor(Qt::white));
}

TEST(Canvas, LinesLeaveTheirEndPoint) {
  TBitmap bitmap;
  bitmap.SetSize(10, 3);
  TCanvas& canvas = bitmap.Canvas();
  canvas.MoveTo(1, 1);
  canvas.LineTo(6, 1);
  // Only x 1 to 5 is painted; the pen still moves to 6, so a following line would start there.
  EXPECT_EQ(countColor(bitmap, Qt::black, QRect(0, 0, 10, 3)), 5);
  EXPECT_EQ(canvas.Pixel(6, 1), QColor(Qt::white));
  EXPECT_EQ(canvas.PenPos(), QPoint(6, 1));
}

TEST(Canvas, TextIsDrawnInTheFontColourWithinItsCell) {
  TBitmap bitmap;
  bitmap.SetSize(80, 30);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush().Style = Qt::NoBrush;
  canvas.Font().Color = Qt::black;
  canvas.Font().PixelHeight = 16;
  canvas.TextOut(4, 4, "Hello");
  const int width = canvas.TextWidth("Hello"), height = canvas.TextHeight("Hello");
  EXPECT_GT(width, 20);
  EXPECT_GE(height, 16);
  int inked = 0, outside = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 80; ++x) {
      // Only clearly dark pixels count, so faint smoothed edges do not.
      const bool dark = canvas.Pixel(x, y).lightness() < 128;
      const bool inCell = QRect(4, 4, width, height).contains(x, y);
      (inCell ? inked : outside) += dark;
    }
  EXPECT_GT(inked, 20);
  EXPECT_EQ(outside, 0);
}

// A 400 x 100 picture stretched into a 177 x 44 bitmap keeps its left and right halves.
TEST(Canvas, StretchDrawScalesIntoTheRectangle) {
  TBitmap source;
  source.SetSize(400, 100);
  source.Canvas().Brush().Color = Qt::red;
  source.Canvas().FillRect(QRect(0, 0, 200, 100));
  source.Canvas().Brush().Color = Qt::blue;
  source.Canvas().FillRect(QRect(200, 0, 200, 100));
  TBitmap target;
  target.SetSize(177, 44);
  // The colours meet at 177 / 2 = 88.5, so x 10 and 166 are well clear of any blending there.
  target.Canvas().StretchDraw(QRect(0, 0, 177, 44), source);
  EXPECT_EQ(target.Canvas().Pixel(10, 20), QColor(Qt::red));
  EXPECT_EQ(target.Canvas().Pixel(166, 20), QColor(Qt::blue));
  EXPECT_EQ(target.Canvas().Pixel(176, 43), QColor(Qt::blue));
}

}  // namespace
