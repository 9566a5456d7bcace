#pragma once
// TLabel and TStaticText: captions drawn by the layer, with accelerators.
//
// A '&' in the caption underlines the next character (ShowAccelChar; "&&" shows one '&'), and
// that character, typed with Alt, gives the keyboard focus to FocusControl. AutoSize fits the
// control to its caption (once the description has loaded, and after each change of caption or
// font); a right-justified label keeps its right edge. A label that is not Transparent fills its
// background with Color, which follows the parent's by default.

#include "platform/ui/Controls.h"

enum class TTextLayout { tlTop, tlCenter, tlBottom };
const TEnumInfo& TypeInfoOf(TTextLayout);

enum class TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };
const TEnumInfo& TypeInfoOf(TStaticBorderStyle);

namespace ui {

// How a caption is drawn; labels and static texts share it.
struct CaptionStyle {
  TAlignment alignment = TAlignment::taLeftJustify;
  TTextLayout layout = TTextLayout::tlTop;
  bool wordWrap = false;
  bool showAccelChar = true;
};

}  // namespace ui

class TLabel : public TGraphicControl {
  ZEDA_CLASS(TLabel, TGraphicControl)

public:
  explicit TLabel(TComponent* owner);

  TAlignment Alignment() const { return style_.alignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  // The control that takes the focus when the label's accelerator is pressed.
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  TTextLayout Layout() const { return style_.layout; }
  void SetLayout(TTextLayout value);
  bool ShowAccelChar() const { return style_.showAccelChar; }
  void SetShowAccelChar(bool value);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool value);
  bool WordWrap() const { return style_.wordWrap; }
  void SetWordWrap(bool value);

  void FinishLoading() override;

protected:
  void Paint(QPainter& painter) override;
  void TextChanged() override { adjustSize(); }
  void FontChanged() override;
  bool Accelerate(char character) override;
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TLabel>& p);
  void adjustSize();

  ui::CaptionStyle style_;
  bool autoSize_ = true;
  bool transparent_ = false;
  TWinControl* focusControl_ = nullptr;
};

class TStaticText : public TCustomControl {
  ZEDA_CLASS(TStaticText, TCustomControl)

public:
  explicit TStaticText(TComponent* owner);

  TAlignment Alignment() const { return style_.alignment; }
  void SetAlignment(TAlignment value);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value);
  TStaticBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TStaticBorderStyle value);
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* control);
  bool ShowAccelChar() const { return style_.showAccelChar; }
  void SetShowAccelChar(bool value);

  void FinishLoading() override;

protected:
  void Paint(QPainter& painter) override;
  void TextChanged() override { adjustSize(); }
  void FontChanged() override;
  bool Accelerate(char character) override;
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  static void DeclarePublished(TPublished<TStaticText>& p);
  void adjustSize();
  int borderWidth() const { return borderStyle_ == TStaticBorderStyle::sbsNone ? 0 : 1; }

  ui::CaptionStyle style_;
  bool autoSize_ = true;
  TStaticBorderStyle borderStyle_ = TStaticBorderStyle::sbsNone;
  TWinControl* focusControl_ = nullptr;
};
