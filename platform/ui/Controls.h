#pragma once
// TControl and TWinControl: visual components backed by Qt widgets.
//
// Every control owns one Qt widget, created by its constructor (so no display is needed: the
// layer brings up a headless platform when there is none, see QtPlatform.h). Nesting in a stored
// description is visual containment: the enclosing control becomes the Parent, and the child's
// widget becomes a child widget of the parent's. Ownership stays with the owner (the form); a
// parent that is deleted deletes the controls it contains first, so a widget is never deleted by
// Qt behind its control's back.
//
// Geometry is in pixels relative to the parent's client area (Left, Top, Width, Height); Align
// places a control along an edge of its parent or over the rest of its client area, in the order
// top, bottom, left, right, client (aligned controls of one kind in the order of their position).
//
// Colours and fonts follow the parent while ParentColor / ParentFont are on; setting Color or
// changing Font turns them off.
//
// Events reach the components from Qt through an event filter. Every call into component code
// that starts in the Qt event loop is guarded: an exception goes to the application's exception
// handler and never unwinds through Qt.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/ui/Colors.h"
#include "platform/ui/Font.h"
#include "platform/ui/Keys.h"

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QPainter;
class QWidget;
class TWinControl;
class TCustomForm;

namespace ui {
class ControlEvents;
// True when `caption` has `character` (ignoring case) as its accelerator: after a single '&'.
bool IsAccelerator(char character, const std::string& caption);
}

struct TPoint {
  int x = 0;
  int y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Contains(TPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const TRect&) const = default;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
const TEnumInfo& TypeInfoOf(TAlign);

enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
const TEnumInfo& TypeInfoOf(TAlignment);

// The result of a modal form: the ModalResult of the button that closed it, mrCancel when it was
// closed otherwise.
using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;
inline constexpr TModalResult mrAbort = 3;
inline constexpr TModalResult mrRetry = 4;
inline constexpr TModalResult mrIgnore = 5;
inline constexpr TModalResult mrYes = 6;
inline constexpr TModalResult mrNo = 7;
inline constexpr TModalResult mrAll = 8;
inline constexpr TModalResult mrNoToAll = 9;
inline constexpr TModalResult mrYesToAll = 10;

using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
using TKeyEvent = TEvent<TObject*, uint16_t&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, char&>;

// A mouse message as a control's message handlers receive it: the position in the control's
// client coordinates and the shift state at the time.
struct TMouseMessage {
  int x = 0;
  int y = 0;
  TShiftState shift;
};

class TControl : public TComponent {
  ZEDA_CLASS(TControl, TComponent)

public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // The Qt widget behind the control; valid for the control's whole life.
  QWidget* Widget() const;

  // ---- Containment ----------------------------------------------------------------------
  TWinControl* Parent() const { return parent_; }
  // Moves the control into `parent` (null takes it out); the widget follows.
  virtual void SetParent(TWinControl* parent);
  // The form the control lies on (itself for a form), or null.
  TCustomForm* ParentForm() const;

  // ---- Geometry -------------------------------------------------------------------------
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int value) { SetBounds(value, top_, width_, height_); }
  void SetTop(int value) { SetBounds(left_, value, width_, height_); }
  void SetWidth(int value) { SetBounds(left_, top_, value, height_); }
  void SetHeight(int value) { SetBounds(left_, top_, width_, value); }
  // Negative sizes count as 0.
  virtual void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return {left_, top_, left_ + width_, top_ + height_}; }
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int value) { SetWidth(value); }
  virtual void SetClientHeight(int value) { SetHeight(value); }
  TRect ClientRect() const { return {0, 0, ClientWidth(), ClientHeight()}; }
  // Between the control's client coordinates and the screen's.
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  TAlign Align() const { return align_; }
  void SetAlign(TAlign value);

  // ---- Text, colour, font ---------------------------------------------------------------
  // Caption and Text are one value, as in the class library; '&' marks an accelerator.
  virtual std::string Caption() const { return text_; }
  void SetCaption(const std::string& value);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& value) { SetCaption(value); }
  TColor Color() const { return color_; }
  void SetColor(TColor value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool value);
  // Stored in descriptions only when not taken from the parent.
  bool IsColorStored() const { return !parentColor_; }
  bool IsFontStored() const { return !parentFont_; }
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  void SetFont(const TFont& value) { font_.Assign(value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool value);

  // ---- State ----------------------------------------------------------------------------
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool value);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so are all its parents up to a shown form.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& value);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool value) { parentShowHint_ = value; }
  // Repaints the control at the next opportunity (Invalidate) or at once (Repaint).
  void Invalidate();
  void Repaint();
  void BringToFront();

  // Fires OnClick (and whatever the control does on a click), as a user's click would.
  virtual void Click();

  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;

  // ---- Component model ------------------------------------------------------------------
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // A control nests only in a windowed control (EComponentError otherwise).
  void SetParentComponent(TComponent* parent) override;
  void FinishLoading() override;

protected:
  // Subclass constructors create the widget and hand it over once, before anything else.
  void SetWidget(QWidget* widget);
  // Also routes the events of an inner widget (a scroll area's viewport, an in-place editor)
  // through the control; its mouse positions are taken relative to ClientWidget().
  void WatchWidget(QWidget* widget);
  // The widget whose coordinates are the control's client coordinates.
  virtual QWidget* ClientWidget() const;

  virtual void DblClick() { OnDblClick(this); }
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseWheel(int /*notches*/, TShiftState) {}
  // Mouse messages that a control can handle before the base class does, or instead of it.
  // The defaults run the base behaviour: a left double-click fires OnDblClick and OnMouseDown
  // (with ssDouble); a right-button release fires OnMouseUp.
  virtual void LeftButtonDoubleClick(TMouseMessage& message);
  virtual void RightButtonUp(TMouseMessage& message);
  // Whether a left press and release on the control fires Click. Controls whose Qt widget
  // reports clicks itself (buttons, check boxes) say no and call Click from that report.
  virtual bool ClicksOnRelease() const { return true; }

  // Controls that draw themselves say so and paint in Paint.
  virtual bool PaintsItself() const { return false; }
  virtual void Paint(QPainter&) {}

  // Notifications after a change; the defaults bring the widget up to date.
  virtual void TextChanged() {}
  virtual void FontChanged();
  virtual void ColorChanged();
  virtual void BoundsChanged() {}
  virtual void EnabledChanged();
  // The colour a control paints its text in (Font.Color unless it is greyed out).
  TColor TextColor() const;
  // The accelerator `character` was pressed on the control's form: a control whose caption has
  // it ('&' + character) acts (a button clicks, a label focuses its FocusControl) and returns
  // true; the default does nothing.
  virtual bool Accelerate(char /*character*/) { return false; }
  // For forms, whose visibility is showing and hiding a window, and whose position the user
  // may change by moving the window.
  void StoreVisible(bool value) { visible_ = value; }
  void StorePosition(int left, int top) { left_ = left, top_ = top; }

  // For subclasses whose defaults differ from the base's, in their constructors.
  void InitColor(TColor color, bool parentColor) { color_ = color, parentColor_ = parentColor; }

  // Routes one Qt event; true when it was consumed. Subclasses extend it for their own events.
  virtual bool HandleEvent(QObject* target, QEvent& event);

private:
  friend class TWinControl;
  friend class TCustomForm;
  friend class ui::ControlEvents;
  static void DeclarePublished(TPublished<TControl>& p);

  void applyGeometry();
  void applyVisibility();
  void applyHint();
  void applyFont();
  void adoptParentFont();
  void adoptParentColor();
  bool handleMouse(QObject* target, QMouseEvent& event);

  QPointer<QWidget> widget_;
  TWinControl* parent_ = nullptr;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  TAlign align_ = TAlign::alNone;
  std::string text_;
  TColor color_ = clBtnFace;
  bool parentColor_ = true;
  TFont font_;
  bool parentFont_ = true;
  bool adoptingFont_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  std::string hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  bool leftPressed_ = false;
};

// A control that cannot take the focus and draws itself (labels, bevels, images).
class TGraphicControl : public TControl {
  ZEDA_CLASS(TGraphicControl, TControl)

public:
  explicit TGraphicControl(TComponent* owner);

protected:
  bool PaintsItself() const override { return true; }
};

// A control that can hold other controls and take the keyboard focus.
//
// Keys. A key pressed while the control has the focus goes, in this order, to the form's
// OnKeyDown when the form has KeyPreview, to the control's OnKeyDown, to the form as a dialog key
// (Tab moves the focus, Enter clicks the default button, Escape the cancel button) unless the
// control wants that key itself, to the form as an accelerator (Alt+letter, or a plain letter on
// a control that takes no text), then as a character to the form's OnKeyPress (KeyPreview) and
// the control's OnKeyPress, and last to the Qt widget. A handler that sets the key to 0 stops it.
// Characters outside ASCII go straight to the widget.
class TWinControl : public TControl {
  ZEDA_CLASS(TWinControl, TControl)

public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int index) const;  // EListError outside 0 .. ControlCount() - 1
  // Lays the aligned controls out again (after a size change, or from a program).
  void Realign();
  // The part of the client area that aligned controls share (inside borders and bevels).
  virtual TRect AlignRect() const { return ClientRect(); }

  // ---- Focus ----------------------------------------------------------------------------
  // The position among the parent's windowed controls in the order Tab visits them.
  int TabOrder() const;
  void SetTabOrder(int value);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool value);
  // Visible and enabled, and so are its parents.
  bool CanFocus() const;
  // Gives the control the keyboard focus; EInvalidOperation when it cannot take it.
  void SetFocus();
  bool Focused() const;
  // The visible, enabled windowed controls inside this one with TabStop on, in tab order.
  std::vector<TWinControl*> TabList() const;
  // Moves the focus from `current` to the next (or previous) focusable control inside this one,
  // wrapping around; false when there is none.
  bool SelectNext(TWinControl* current, bool forward);

  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

  void GetChildren(const ChildProc& proc, TComponent* root) override;
  void FinishLoading() override;

protected:
  virtual void KeyDown(uint16_t& key, TShiftState shift) { OnKeyDown(this, key, shift); }
  virtual void KeyUp(uint16_t& key, TShiftState shift) { OnKeyUp(this, key, shift); }
  virtual void KeyPress(char& key) { OnKeyPress(this, key); }
  // Keys the control handles itself that would otherwise be dialog keys (Tab, Enter, Escape,
  // arrows).
  virtual bool WantsKey(uint16_t /*key*/, TShiftState) const { return false; }
  // Whether plain characters typed on the control are its input (else they may be accelerators).
  virtual bool WantsCharacters() const { return false; }
  virtual void DoEnter() { OnEnter(this); }
  virtual void DoExit() { OnExit(this); }

  void FontChanged() override;
  void ColorChanged() override;
  void EnabledChanged() override;
  bool HandleEvent(QObject* target, QEvent& event) override;
  // Routes a key event through the steps above; the target widget gets what is left.
  void ProcessKey(QObject* target, QKeyEvent& event);

private:
  friend class TControl;
  friend class TCustomForm;
  static void DeclarePublished(TPublished<TWinControl>& p);

  void insertControl(TControl* control);
  void removeControl(TControl* control);
  void sortTabList();
  bool keyDownSteps(uint16_t& key, TShiftState shift);
  bool characterSteps(char& character, TShiftState shift);
  void focusChanged(bool in);

  std::vector<TControl*> controls_;
  std::vector<TWinControl*> tabList_;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  bool realigning_ = false;
};

// A windowed control that draws itself (panels, grids).
class TCustomControl : public TWinControl {
  ZEDA_CLASS(TCustomControl, TWinControl)

public:
  explicit TCustomControl(TComponent* owner) : TCustomControl(owner, nullptr) {}

protected:
  // `widget` is the control's widget (a plain QWidget when null).
  TCustomControl(TComponent* owner, QWidget* widget);

protected:
  bool PaintsItself() const override { return true; }
};

// Raised for operations the control's state does not allow (focusing a hidden control).
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

namespace ui {

// The properties that many controls publish, for their DeclarePublished: Caption; Color and
// ParentColor; Font and ParentFont. `parentColor` is the class's default for ParentColor.
template <typename T>
void PublishCaption(TPublished<T>& p) {
  p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
}

template <typename T>
void PublishColor(TPublished<T>& p, bool parentColor) {
  p.Property("Color", &TControl::Color, &TControl::SetColor).Idents(ColorIdents()).Stored(&TControl::IsColorStored);
  p.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(parentColor);
}

template <typename T>
void PublishFont(TPublished<T>& p) {
  p.Property("Font", [](T& control) -> TFont& { return control.Font(); }, &TControl::SetFont)
      .Stored(&TControl::IsFontStored);
  p.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(true);
}

}  // namespace ui
