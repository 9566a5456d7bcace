#pragma once
// TPanel and TBevel: drawn frames with raised and lowered bevels.
//
// A panel draws, from the outside in: a single border (BorderStyle bsSingle), the outer bevel
// (BevelOuter, BevelWidth pixels), BorderWidth pixels of its colour, the inner bevel
// (BevelInner), and its caption on one line, centred vertically and aligned by Alignment.
// Controls aligned inside a panel share what lies within all of that. Raised bevels are light
// at the top left and dark at the bottom right (clBtnHighlight, clBtnShadow); lowered ones the
// other way round.

#include "platform/ui/Controls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
const TEnumInfo& TypeInfoOf(TBevelCut);

enum class TBorderStyle { bsNone, bsSingle };
const TEnumInfo& TypeInfoOf(TBorderStyle);

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
const TEnumInfo& TypeInfoOf(TBevelShape);

enum class TBevelStyle { bsLowered, bsRaised };
const TEnumInfo& TypeInfoOf(TBevelStyle);

class TPanel : public TCustomControl {
  ZEDA_CLASS(TPanel, TCustomControl)

public:
  explicit TPanel(TComponent* owner);

  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment value);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut value);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int value);  // at least 1
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int value);  // at least 0
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle value);

  TRect AlignRect() const override;

protected:
  void Paint(QPainter& painter) override;

private:
  static void DeclarePublished(TPublished<TPanel>& p);
  void frameChanged();

  TAlignment alignment_ = TAlignment::taCenter;
  TBevelCut bevelInner_ = TBevelCut::bvNone;
  TBevelCut bevelOuter_ = TBevelCut::bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  TBorderStyle borderStyle_ = TBorderStyle::bsNone;
};

class TBevel : public TGraphicControl {
  ZEDA_CLASS(TBevel, TGraphicControl)

public:
  explicit TBevel(TComponent* owner);

  TBevelShape Shape() const { return shape_; }
  void SetShape(TBevelShape value);
  TBevelStyle Style() const { return style_; }
  void SetStyle(TBevelStyle value);

protected:
  void Paint(QPainter& painter) override;

private:
  static void DeclarePublished(TPublished<TBevel>& p);

  TBevelShape shape_ = TBevelShape::bsBox;
  TBevelStyle style_ = TBevelStyle::bsLowered;
};

namespace ui {

// Draws `width` nested frames inside `rect`: top and left edges in `topLeft`, bottom and right in
// `bottomRight`; `rect` is the outer rectangle (QRect with inclusive right/bottom as Qt has it).
void DrawFrame3D(QPainter& painter, QRect rect, TColor topLeft, TColor bottomRight, int width);

}  // namespace ui
