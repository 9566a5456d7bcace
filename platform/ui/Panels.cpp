/*
 * Draws panels and bevels out of filled rectangles and keeps a panel's layout in step with its
 * painting. TPanel::AlignRect and TPanel::Paint each add up the same border, bevel and spacing
 * widths, so a change to one needs the same change in the other. Setters store their value and ask
 * for a repaint; those that can alter the frame's thickness go through frameChanged, which also
 * lays out the aligned controls again.
 */
#include "platform/ui/Panels.h"

#include <QPainter>
#include <algorithm>

const TEnumInfo& TypeInfoOf(TBevelCut) {
  // The argument only selects the overload; its value is not used. The names follow the order of
  // the enumerators, as in the three tables below.
  static const TEnumInfo info("TBevelCut", {"bvNone", "bvLowered", "bvRaised", "bvSpace"});
  return info;
}

const TEnumInfo& TypeInfoOf(TBorderStyle) {
  static const TEnumInfo info("TBorderStyle", {"bsNone", "bsSingle"});
  return info;
}

const TEnumInfo& TypeInfoOf(TBevelShape) {
  static const TEnumInfo info("TBevelShape",
                              {"bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"});
  return info;
}

const TEnumInfo& TypeInfoOf(TBevelStyle) {
  static const TEnumInfo info("TBevelStyle", {"bsLowered", "bsRaised"});
  return info;
}

void ui::DrawFrame3D(QPainter& painter, QRect rect, TColor topLeft, TColor bottomRight, int width) {
  QColor light = ToQColor(topLeft);
  QColor dark = ToQColor(bottomRight);
  // Each turn draws one ring and shrinks the rectangle by a pixel on every side, stopping early
  // when nothing is left. A 3 by 3 rectangle with width 2 gets its outer ring and then its single
  // middle pixel. The dark edges are painted last, so the top-right and bottom-left corner pixels
  // are dark.
  for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), light);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), light);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), dark);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), dark);
    rect.adjust(1, 1, -1, -1);
  }
}

namespace {

// The colours of a bevel's top-left and bottom-right edges; bvSpace is drawn in the panel's own
// colour.
std::pair<TColor, TColor> bevelColors(TBevelCut cut, TColor face) {
  // The default case serves bvSpace, which takes up room but stays invisible against the panel.
  // bvNone would land here too, but Paint skips it beforehand.
  switch (cut) {
    case TBevelCut::bvLowered:
      return {clBtnShadow, clBtnHighlight};
    case TBevelCut::bvRaised:
      return {clBtnHighlight, clBtnShadow};
    default:
      return {face, face};
  }
}

}  // namespace

// ---- TPanel -----------------------------------------------------------------------------------

void TPanel::DeclarePublished(TPublished<TPanel>& p) {
  // The defaults of these first six properties repeat the field initialisers in the class; change
  // both together.
  p.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment).Default(TAlignment::taCenter);
  p.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner).Default(TBevelCut::bvNone);
  p.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter).Default(TBevelCut::bvRaised);
  p.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth).Default(1);
  p.Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle).Default(TBorderStyle::bsNone);
  p.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth).Default(0);
  ui::PublishCaption(p);
  ui::PublishColor(p, false);
  ui::PublishFont(p);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
  InitColor(clBtnFace, false);
  ColorChanged();
  SetBounds(0, 0, 185, 41);
}

TRect TPanel::AlignRect() const {
  // Adds up everything Paint draws around the caption. A single border, BorderWidth 5 and both
  // bevels at width 2 give 1 + 5 + 2 + 2 = 10 pixels on each side.
  int inset = borderWidth_ + (borderStyle_ == TBorderStyle::bsSingle ? 1 : 0);
  if (bevelOuter_ != TBevelCut::bvNone) inset += bevelWidth_;
  if (bevelInner_ != TBevelCut::bvNone) inset += bevelWidth_;
  TRect rect = ClientRect();
  // A panel smaller than its frame gives an empty rectangle instead of an inverted one: with a
  // client width of 12 and an inset of 10, right would be 2 and is raised to 10.
  return {rect.left + inset, rect.top + inset, std::max(rect.left + inset, rect.right - inset),
          std::max(rect.top + inset, rect.bottom - inset)};
}

void TPanel::Paint(QPainter& painter) {
  QRect rect(0, 0, Width(), Height());
  painter.fillRect(rect, ui::ToQColor(Color()));
  if (borderStyle_ == TBorderStyle::bsSingle) {
    ui::DrawFrame3D(painter, rect, clWindowFrame, clWindowFrame, 1);
    // DrawFrame3D works on its own copy of the rectangle, so each layer has to shrink it here
    // before the next is drawn.
    rect.adjust(1, 1, -1, -1);
  }
  if (bevelOuter_ != TBevelCut::bvNone) {
    auto [light, dark] = bevelColors(bevelOuter_, Color());
    ui::DrawFrame3D(painter, rect, light, dark, bevelWidth_);
    rect.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  }
  rect.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  if (bevelInner_ != TBevelCut::bvNone) {
    auto [light, dark] = bevelColors(bevelInner_, Color());
    ui::DrawFrame3D(painter, rect, light, dark, bevelWidth_);
    rect.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
  }
  // Indexed by the ordinal of the alignment, so left, right, centre must stay in the order of
  // TAlignment.
  static constexpr int kHorizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  painter.setFont(ui::ToQFont(Font()));
  painter.setPen(ui::ToQColor(TextColor()));
  painter.drawText(rect, kHorizontal[static_cast<int>(alignment_)] | Qt::AlignVCenter | Qt::TextSingleLine |
                             Qt::TextShowMnemonic,
                   QString::fromStdString(Caption()));
}

void TPanel::frameChanged() {
  // The frame's thickness decides AlignRect, so the aligned controls need new places as well as
  // the panel a repaint.
  Realign();
  Invalidate();
}

void TPanel::SetAlignment(TAlignment value) {
  alignment_ = value;
  // Only the caption moves, and AlignRect does not depend on it, so a repaint is enough.
  Invalidate();
}

void TPanel::SetBevelInner(TBevelCut value) {
  bevelInner_ = value;
  frameChanged();
}

void TPanel::SetBevelOuter(TBevelCut value) {
  bevelOuter_ = value;
  frameChanged();
}

void TPanel::SetBevelWidth(int value) {
  // Zero and negative widths become 1; a bevel is removed with bvNone, not with its width.
  bevelWidth_ = std::max(1, value);
  frameChanged();
}

void TPanel::SetBorderWidth(int value) {
  borderWidth_ = std::max(0, value);
  frameChanged();
}

void TPanel::SetBorderStyle(TBorderStyle value) {
  borderStyle_ = value;
  frameChanged();
}

// ---- TBevel -----------------------------------------------------------------------------------

void TBevel::DeclarePublished(TPublished<TBevel>& p) {
  p.Property("Shape", &TBevel::Shape, &TBevel::SetShape).Default(TBevelShape::bsBox);
  p.Property("Style", &TBevel::Style, &TBevel::SetStyle).Default(TBevelStyle::bsLowered);
}

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(TBevelShape value) {
  shape_ = value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
  style_ = value;
  Invalidate();
}

void TBevel::Paint(QPainter& painter) {
  // A lowered bevel has its shadow at the top left and its highlight at the bottom right, a raised
  // one the reverse. In the line shapes, the first colour is the upper or left line of the pair.
  TColor first = style_ == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
  TColor second = style_ == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
  int w = Width();
  int h = Height();
  auto line = [&](int x, int y, int width, int height, TColor color) {
    painter.fillRect(QRect(x, y, width, height), ui::ToQColor(color));
  };
  switch (shape_) {
    case TBevelShape::bsBox:
      ui::DrawFrame3D(painter, QRect(0, 0, w, h), first, second, 1);
      break;
    case TBevelShape::bsFrame:
      // Two single-coloured rectangles, one pixel apart, make a grooved or ridged outline. At 50
      // by 50 this one spans pixels 1 to 49 and the next 0 to 48; the next is drawn later, so its
      // colour wins where they cross.
      ui::DrawFrame3D(painter, QRect(1, 1, w - 1, h - 1), second, second, 1);
      ui::DrawFrame3D(painter, QRect(0, 0, w - 1, h - 1), first, first, 1);
      break;
    case TBevelShape::bsTopLine:
      line(0, 0, w, 1, first);
      line(0, 1, w, 1, second);
      break;
    case TBevelShape::bsBottomLine:
      // The pair fills the last two rows: at height 50, rows 48 and 49. The right line does the
      // same with the last two columns.
      line(0, h - 2, w, 1, first);
      line(0, h - 1, w, 1, second);
      break;
    case TBevelShape::bsLeftLine:
      line(0, 0, 1, h, first);
      line(1, 0, 1, h, second);
      break;
    case TBevelShape::bsRightLine:
      line(w - 2, 0, 1, h, first);
      line(w - 1, 0, 1, h, second);
      break;
    // Takes up its place in the layout but paints nothing.
    case TBevelShape::bsSpacer:
      break;
  }
}
