/*
 * Draws and sizes text captions for two controls, one painted on its parent and one with a window
 * of its own. Both keep their drawing options in a CaptionStyle and share the helpers below, so a
 * caption is measured and painted with the same font and flags. A change that can alter the
 * caption's size goes through adjustSize, which measures, moves the bounds and repaints; the other
 * setters only repaint. Accelerate passes the keyboard focus on to a linked control, whose removal
 * ComponentNotice watches for.
 */
#include "platform/ui/Labels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include "platform/ui/Panels.h"

const TEnumInfo& TypeInfoOf(TTextLayout) {
  // The order must stay that of the enum, as it must in qtFlags' kVertical table, which is indexed
  // by the same values.
  static const TEnumInfo info("TTextLayout", {"tlTop", "tlCenter", "tlBottom"});
  return info;
}

const TEnumInfo& TypeInfoOf(TStaticBorderStyle) {
  static const TEnumInfo info("TStaticBorderStyle", {"sbsNone", "sbsSingle", "sbsSunken"});
  return info;
}

namespace {

// Turns a style into QPainter text flags. The enum values index the two tables directly, so
// reordering an enum without its table would align captions wrongly. Without TextShowMnemonic a
// '&' is drawn as an ordinary character.
int qtFlags(const ui::CaptionStyle& style) {
  static constexpr int kHorizontal[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
  static constexpr int kVertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
  int flags = kHorizontal[static_cast<int>(style.alignment)] | kVertical[static_cast<int>(style.layout)];
  if (style.wordWrap) flags |= Qt::TextWordWrap;
  if (style.showAccelChar) flags |= Qt::TextShowMnemonic;
  return flags;
}

void drawCaption(QPainter& painter, const QRect& rect, const TControl& control, const ui::CaptionStyle& style,
                 TColor textColor) {
  painter.setFont(ui::ToQFont(control.Font()));
  painter.setPen(ui::ToQColor(textColor));
  painter.drawText(rect, qtFlags(style), QString::fromStdString(control.Caption()));
}

// The size a caption needs: its widest line and its lines' height (wrapped within `width` when
// the style wraps).
QSize captionSize(const TControl& control, const ui::CaptionStyle& style, int width) {
  QFontMetrics metrics(ui::ToQFont(control.Font()));
  QString text = QString::fromStdString(control.Caption());
  // An empty caption still gets one line's height, so an auto-sized control does not collapse to
  // nothing vertically.
  if (text.isEmpty()) return {0, metrics.height()};
  // Wrapped text is measured in the control's present width, at least 1 so that the rectangle is
  // never empty; unwrapped text gets a rectangle large enough not to limit it.
  QRect bounds = style.wordWrap ? QRect(0, 0, std::max(1, width), 100000) : QRect(0, 0, 100000, 100000);
  // The alignment flags are removed because only the size matters here: the text is measured from
  // the top-left corner instead of being moved about in the huge rectangle.
  QRect used = metrics.boundingRect(bounds, qtFlags(style) & ~(Qt::AlignHCenter | Qt::AlignRight | Qt::AlignVCenter | Qt::AlignBottom), text);
  return {used.width(), std::max(used.height(), metrics.height())};
}

// Places a control of a new size so that its alignment's edge stays where it was.
void resizeKeepingEdge(TControl& control, QSize size, TAlignment alignment) {
  int left = control.Left();
  if (alignment == TAlignment::taRightJustify) left = control.Left() + control.Width() - size.width();
  control.SetBounds(left, control.Top(), size.width(), size.height());
}

}  // namespace

// ---- TLabel -----------------------------------------------------------------------------------

void TLabel::DeclarePublished(TPublished<TLabel>& p) {
  // The defaults below repeat the initial values of the members in the header; change both
  // together.
  p.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment).Default(TAlignment::taLeftJustify);
  p.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize).Default(true);
  ui::PublishCaption(p);
  ui::PublishColor(p, true);
  p.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  ui::PublishFont(p);
  p.Property("Layout", &TLabel::Layout, &TLabel::SetLayout).Default(TTextLayout::tlTop);
  p.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar).Default(true);
  p.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
  p.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap).Default(false);
}

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 65, 17); }

// Does the sizing that adjustSize skipped while the properties were being loaded, when caption,
// font and alignment could still be incomplete.
void TLabel::FinishLoading() {
  TGraphicControl::FinishLoading();
  adjustSize();
}

// Fits the bounds to the caption. It does nothing while loading or with AutoSize off, so callers
// need not check either; those whose change also shows at an unchanged size call Invalidate
// themselves.
void TLabel::adjustSize() {
  if (!autoSize_ || IsLoading()) return;
  resizeKeepingEdge(*this, captionSize(*this, style_, Width()), style_.alignment);
  Invalidate();
}

void TLabel::FontChanged() {
  TGraphicControl::FontChanged();
  adjustSize();
}

void TLabel::Paint(QPainter& painter) {
  if (!transparent_) painter.fillRect(QRect(0, 0, Width(), Height()), ui::ToQColor(Color()));
  drawCaption(painter, QRect(0, 0, Width(), Height()), *this, style_, TextColor());
}

// Alignment moves the text within the bounds but does not change the size it needs, so a repaint
// is enough.
void TLabel::SetAlignment(TAlignment value) {
  style_.alignment = value;
  Invalidate();
}

// Switching it on fits the label at once; switching it off leaves the present size.
void TLabel::SetAutoSize(bool value) {
  autoSize_ = value;
  adjustSize();
}

void TLabel::SetLayout(TTextLayout value) {
  style_.layout = value;
  Invalidate();
}

// The size can change too: with the option on, "&File" is measured without its '&', with it off
// the '&' takes up room.
void TLabel::SetShowAccelChar(bool value) {
  style_.showAccelChar = value;
  adjustSize();
  Invalidate();
}

void TLabel::SetTransparent(bool value) {
  transparent_ = value;
  Invalidate();
}

void TLabel::SetWordWrap(bool value) {
  style_.wordWrap = value;
  adjustSize();
  Invalidate();
}

// The free notification makes ComponentNotice run when the control goes away, so focusControl_
// does not keep pointing at a destroyed control. Null unlinks the label.
void TLabel::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TLabel::ComponentNotice(TComponent* component, TOperation operation) {
  TGraphicControl::ComponentNotice(component, operation);
  // A notice about a control linked earlier does not match and changes nothing.
  if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

// Returns true only when the focus was really handed over. With no linked control, or one that
// cannot take the focus now, it returns false even if the character matches.
bool TLabel::Accelerate(char character) {
  if (!style_.showAccelChar || !ui::IsAccelerator(character, Caption())) return false;
  if (!focusControl_ || !focusControl_->CanFocus()) return false;
  focusControl_->SetFocus();
  return true;
}

// ---- TStaticText ------------------------------------------------------------------------------

void TStaticText::DeclarePublished(TPublished<TStaticText>& p) {
  p.Property("Alignment", &TStaticText::Alignment, &TStaticText::SetAlignment).Default(TAlignment::taLeftJustify);
  p.Property("AutoSize", &TStaticText::AutoSize, &TStaticText::SetAutoSize).Default(true);
  p.Property("BorderStyle", &TStaticText::BorderStyle, &TStaticText::SetBorderStyle)
      .Default(TStaticBorderStyle::sbsNone);
  ui::PublishCaption(p);
  ui::PublishColor(p, true);
  p.Property("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl);
  ui::PublishFont(p);
  p.Property("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar).Default(true);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
}

TStaticText::TStaticText(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 65, 17); }

void TStaticText::FinishLoading() {
  TCustomControl::FinishLoading();
  adjustSize();
}

// Works as in the label, but adds the frame on both sides: a 50 x 13 caption with a 1-pixel border
// makes the control 52 x 15. The style's wordWrap has no setter in this class and stays false, so
// the width passed in does not limit the text.
void TStaticText::adjustSize() {
  if (!autoSize_ || IsLoading()) return;
  QSize size = captionSize(*this, style_, Width());
  int border = 2 * borderWidth();
  resizeKeepingEdge(*this, QSize(size.width() + border, size.height() + border), style_.alignment);
  Invalidate();
}

void TStaticText::FontChanged() {
  TCustomControl::FontChanged();
  adjustSize();
}

void TStaticText::Paint(QPainter& painter) {
  QRect rect(0, 0, Width(), Height());
  painter.fillRect(rect, ui::ToQColor(Color()));
  if (borderStyle_ == TStaticBorderStyle::sbsSunken) {
    ui::DrawFrame3D(painter, rect, clBtnShadow, clBtnHighlight, 1);
  } else if (borderStyle_ == TStaticBorderStyle::sbsSingle) {
    ui::DrawFrame3D(painter, rect, clWindowFrame, clWindowFrame, 1);
  }
  // The caption is inset by the same border that adjustSize added, so an auto-sized caption has
  // exactly its measured room inside the frame.
  int border = borderWidth();
  drawCaption(painter, rect.adjusted(border, border, -border, -border), *this, style_, TextColor());
}

void TStaticText::SetAlignment(TAlignment value) {
  style_.alignment = value;
  Invalidate();
}

void TStaticText::SetAutoSize(bool value) {
  autoSize_ = value;
  adjustSize();
}

// The border's width is part of the size, so going from sbsNone to a frame grows an auto-sized
// control by 2 pixels each way.
void TStaticText::SetBorderStyle(TStaticBorderStyle value) {
  borderStyle_ = value;
  adjustSize();
  Invalidate();
}

void TStaticText::SetShowAccelChar(bool value) {
  style_.showAccelChar = value;
  adjustSize();
  Invalidate();
}

void TStaticText::SetFocusControl(TWinControl* control) {
  focusControl_ = control;
  if (control) control->FreeNotification(this);
}

void TStaticText::ComponentNotice(TComponent* component, TOperation operation) {
  TCustomControl::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == focusControl_) focusControl_ = nullptr;
}

bool TStaticText::Accelerate(char character) {
  if (!style_.showAccelChar || !ui::IsAccelerator(character, Caption())) return false;
  if (!focusControl_ || !focusControl_->CanFocus()) return false;
  focusControl_->SetFocus();
  return true;
}
