/*
 * Keeps the state of a visual control in plain fields and mirrors it onto one Qt widget. Setters
 * store the value, then push it on through an apply function or a virtual notification; changes of
 * bounds, alignment or visibility also ask the parent to realign unless it is loading. Subclass
 * constructors hand over their widget through SetWidget, which installs the event filter. From
 * there Qt events travel through ControlEvents::eventFilter to HandleEvent, mouse events on to
 * handleMouse, and into the virtual methods that fire the component's events.
 */
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>
#include <QWidget>
#include <cctype>

#include "platform/classes/Errors.h"
#include "platform/ui/ControlEvents.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"
#include "platform/ui/QtPlatform.h"

const TEnumInfo& TypeInfoOf(TAlign) {
  static const TEnumInfo info("TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"});
  return info;
}

const TEnumInfo& TypeInfoOf(TAlignment) {
  static const TEnumInfo info("TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"});
  return info;
}

void TControl::DeclarePublished(TPublished<TControl>& p) {
  p.Property("Left", &TControl::Left, &TControl::SetLeft);
  p.Property("Top", &TControl::Top, &TControl::SetTop);
  p.Property("Width", &TControl::Width, &TControl::SetWidth);
  p.Property("Height", &TControl::Height, &TControl::SetHeight);
  p.Property("Align", &TControl::Align, &TControl::SetAlign).Default(TAlign::alNone);
  p.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled).Default(true);
  p.Property("Hint", &TControl::Hint, &TControl::SetHint);
  p.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint).Default(true);
  p.Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint).Default(false);
  p.Property("Visible", &TControl::Visible, &TControl::SetVisible).Default(true);
  p.Property("OnClick", &TControl::OnClick);
  p.Property("OnDblClick", &TControl::OnDblClick);
  p.Property("OnMouseDown", &TControl::OnMouseDown);
  p.Property("OnMouseMove", &TControl::OnMouseMove);
  p.Property("OnMouseUp", &TControl::OnMouseUp);
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
  ui::EnsureQt();
  // Qt must be running before a subclass constructor creates its QWidget.
  font_.OnChange = [this] {
    // A direct change to the font ends following the parent; adoptParentFont raises the flag so
    // that its own copy does not.
    if (!adoptingFont_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  // Comes first because eventFilter drops events once IsDestroying is true, and some could arrive
  // while the widget is deleted. widget_ is a QPointer, so it is null if Qt has already deleted
  // the widget.
  Destroying();
  if (parent_) parent_->removeControl(this);
  delete widget_.data();
}

QWidget* TControl::Widget() const { return widget_.data(); }

QWidget* TControl::ClientWidget() const { return widget_.data(); }

void TControl::SetWidget(QWidget* widget) {
  // Set first, since the calls below work on widget_. This runs inside a subclass constructor, so
  // ColorChanged reaches only overrides of the class under construction or its bases.
  widget_ = widget;
  widget->setMouseTracking(true);
  WatchWidget(widget);
  applyFont();
  ColorChanged();
  applyGeometry();
}

void TControl::WatchWidget(QWidget* widget) {
  widget->installEventFilter(new ui::ControlEvents(*this, widget));
  widget->setMouseTracking(true);
}

// ---- Containment ------------------------------------------------------------------------------

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Checked before anything changes: if A holds B, A.SetParent(B) walks from B up to A and throws.
  for (const TControl* up = parent; up; up = up->parent_) {
    if (up == this) throw EInvalidOperation("A control cannot contain itself");
  }
  if (parent_) parent_->removeControl(this);
  parent_ = parent;
  widget_->setParent(parent ? parent->Widget() : nullptr);
  if (parent_) {
    parent_->insertControl(this);
    if (parentFont_) adoptParentFont();
    if (parentColor_) adoptParentColor();
  }
  applyGeometry();
  // QWidget::setParent hides the widget, so visibility has to be applied again.
  applyVisibility();
  if (parent_ && !parent_->IsLoading()) parent_->Realign();
}

TCustomForm* TControl::ParentForm() const {
  for (const TControl* control = this; control; control = control->parent_) {
    if (auto* form = dynamic_cast<TCustomForm*>(const_cast<TControl*>(control))) return form;
  }
  return nullptr;
}

TComponent* TControl::GetParentComponent() const { return parent_; }

void TControl::SetParentComponent(TComponent* parent) {
  auto* windowed = dynamic_cast<TWinControl*>(parent);
  if (parent && !windowed) {
    throw EComponentError(Name() + " cannot be placed inside " + parent->Name() + ", which is not a windowed control");
  }
  SetParent(windowed);
}

void TControl::FinishLoading() {
  TComponent::FinishLoading();
  applyGeometry();
}

// ---- Geometry ---------------------------------------------------------------------------------

void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  // Compared after clamping, so a width of -5 on a control of width 0 changes nothing. Stopping
  // here also keeps unchanged bounds from starting another Realign.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  left_ = left, top_ = top, width_ = width, height_ = height;
  applyGeometry();
  BoundsChanged();
  if (parent_ && !parent_->IsLoading()) parent_->Realign();
}

void TControl::applyGeometry() {
  if (!widget_) return;
  if (parent_) {
    widget_->setGeometry(left_, top_, width_, height_);
  } else {
    // Without a parent the widget is a window of its own; only its size is set, and left_ and top_
    // stay stored.
    widget_->resize(width_, height_);
  }
}

TPoint TControl::ClientToScreen(TPoint point) const {
  QPoint global = ClientWidget()->mapToGlobal(QPoint(point.x, point.y));
  return {global.x(), global.y()};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  QPoint local = ClientWidget()->mapFromGlobal(QPoint(point.x, point.y));
  return {local.x(), local.y()};
}

void TControl::SetAlign(TAlign value) {
  if (value == align_) return;
  align_ = value;
  if (parent_ && !parent_->IsLoading()) parent_->Realign();
}

// ---- Text, colour, font -----------------------------------------------------------------------

void TControl::SetCaption(const std::string& value) {
  // Asks the virtual Caption rather than text_, which goes stale when the user edits the widget's
  // text. If text_ is "a" and a combo box now shows "b", setting "a" still takes effect.
  if (value == Caption()) return;
  text_ = value;
  TextChanged();
  Invalidate();
}

void TControl::SetColor(TColor value) {
  // Cleared even when the colour is the same, so that an explicit colour counts as stored.
  parentColor_ = false;
  if (value == color_) return;
  color_ = value;
  ColorChanged();
}

void TControl::SetParentColor(bool value) {
  parentColor_ = value;
  if (value && parent_) adoptParentColor();
}

void TControl::adoptParentColor() {
  if (parent_->color_ == color_) return;
  // Written directly, because SetColor would turn parentColor_ off.
  color_ = parent_->color_;
  ColorChanged();
}

void TControl::SetParentFont(bool value) {
  parentFont_ = value;
  if (value && parent_) adoptParentFont();
}

void TControl::adoptParentFont() {
  adoptingFont_ = true;
  font_.Assign(parent_->font_);
  adoptingFont_ = false;
}

TColor TControl::TextColor() const { return enabled_ ? font_.Color() : clGrayText; }

void TControl::applyFont() {
  if (widget_) widget_->setFont(ui::ToQFont(font_));
}

void TControl::FontChanged() {
  applyFont();
  ColorChanged();
}

void TControl::ColorChanged() {
  if (!widget_) return;
  QPalette palette = widget_->palette();
  QColor text = ui::ToQColor(TextColor());
  // Which role holds the text colour depends on the kind of widget, so all three are set.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) palette.setColor(role, text);
  palette.setColor(QPalette::Window, ui::ToQColor(color_));
  widget_->setPalette(palette);
  Invalidate();
}

// ---- State ------------------------------------------------------------------------------------

void TControl::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  applyVisibility();
  if (parent_ && !parent_->IsLoading()) parent_->Realign();
}

void TControl::applyVisibility() {
  // A widget without a parent would open as a separate window. visible_ is kept, and SetParent
  // applies it later.
  if (widget_ && parent_) widget_->setVisible(visible_);
}

bool TControl::Showing() const { return widget_ && widget_->isVisible(); }

void TControl::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  EnabledChanged();
}

void TControl::EnabledChanged() {
  if (widget_) widget_->setEnabled(enabled_);
  ColorChanged();
}

void TControl::SetHint(const std::string& value) {
  hint_ = value;
  applyHint();
}

void TControl::SetShowHint(bool value) {
  showHint_ = value;
  parentShowHint_ = false;
  applyHint();
}

void TControl::applyHint() {
  // An empty tool tip shows nothing. Both setters pass through here, so Hint and ShowHint can be
  // set in either order.
  if (widget_) widget_->setToolTip(showHint_ ? QString::fromStdString(hint_) : QString());
}

void TControl::Invalidate() {
  if (widget_) ClientWidget()->update();
}

void TControl::Repaint() {
  if (widget_) ClientWidget()->repaint();
}

void TControl::BringToFront() {
  if (widget_) widget_->raise();
}

// ---- Mouse ------------------------------------------------------------------------------------

void TControl::Click() { OnClick(this); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) { OnMouseDown(this, button, shift, x, y); }

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) { OnMouseUp(this, button, shift, x, y); }

void TControl::MouseMove(TShiftState shift, int x, int y) { OnMouseMove(this, shift, x, y); }

void TControl::LeftButtonDoubleClick(TMouseMessage& message) {
  DblClick();
  MouseDown(TMouseButton::mbLeft, message.shift, message.x, message.y);
}

void TControl::RightButtonUp(TMouseMessage& message) { MouseUp(TMouseButton::mbRight, message.shift, message.x, message.y); }

namespace {

TMouseButton buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    // Also reached for moves, where Qt reports no button, and for extra buttons. handleMouse tests
    // for Qt::LeftButton itself, so these cannot start a click.
    default:
      return TMouseButton::mbLeft;
  }
}

}  // namespace

bool TControl::handleMouse(QObject* target, QMouseEvent& event) {
  QWidget* client = ClientWidget();
  QPoint position = event.position().toPoint();
  // An event on an enclosing widget is converted to client coordinates: if the client widget
  // starts at (2, 2), then (10, 12) becomes (8, 10).
  if (target != client) position = client->mapFrom(static_cast<QWidget*>(target), position);
  TMouseMessage message{position.x(), position.y(), ui::ShiftStateOf(event)};
  TMouseButton button = buttonOf(event.button());
  bool left = event.button() == Qt::LeftButton;
  ui::Guarded(this, [&] {
    switch (event.type()) {
      case QEvent::MouseButtonPress:
        if (left) leftPressed_ = true;
        MouseDown(button, message.shift, message.x, message.y);
        break;
      case QEvent::MouseButtonDblClick:
        // leftPressed_ stays unset here. Qt sends press, release, double-click, release, so a
        // double-click fires Click only once, after the first release.
        if (left) {
          LeftButtonDoubleClick(message);
        } else {
          MouseDown(button, message.shift, message.x, message.y);
        }
        break;
      case QEvent::MouseButtonRelease: {
        // Decided before MouseUp runs, as its handler may resize the control. The press must have
        // begun here and the release lie inside: in a client area 100 wide, x = 99 counts and x =
        // 100 does not.
        bool click = left && leftPressed_ && ClicksOnRelease() && ClientRect().Contains({message.x, message.y});
        if (left) leftPressed_ = false;
        if (button == TMouseButton::mbRight) {
          RightButtonUp(message);
        } else {
          MouseUp(button, message.shift, message.x, message.y);
        }
        if (click) Click();
        break;
      }
      default:
        MouseMove(message.shift, message.x, message.y);
        break;
    }
  });
  // Controls that draw themselves take their mouse events whole, so that a click does not go on
  // to the parent as well; Qt's own widgets need them for their pressed looks and clicks.
  return PaintsItself();
}

bool TControl::HandleEvent(QObject* target, QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return handleMouse(target, static_cast<QMouseEvent&>(event));
    case QEvent::Wheel: {
      auto& wheel = static_cast<QWheelEvent&>(event);
      // Qt reports 120 per notch of a usual wheel: 240 gives 2, -120 gives -1. A smaller step such
      // as 60 gives 0 and is left to Qt.
      int notches = wheel.angleDelta().y() / 120;
      if (notches == 0) return false;
      ui::Guarded(this, [&] { MouseWheel(notches, ui::ShiftStateOf(wheel)); });
      return PaintsItself();
    }
    case QEvent::Paint:
      // Returning false lets the widget draw itself; true after Paint keeps its own paintEvent
      // from running.
      if (target != ClientWidget() || !PaintsItself()) return false;
      {
        QPainter painter(ClientWidget());
        ui::Guarded(this, [&] { Paint(painter); });
      }
      return true;
    default:
      return false;
  }
}

bool ui::ControlEvents::eventFilter(QObject* watched, QEvent* event) {
  // HandleEvent is virtual, and during destruction the subclass parts it relies on may already be
  // gone.
  if (control_.IsDestroying()) return false;
  return control_.HandleEvent(watched, *event);
}

// ---- Graphic and custom controls --------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {
  auto* widget = new QWidget;
  widget->setFocusPolicy(Qt::NoFocus);
  SetWidget(widget);
}

TCustomControl::TCustomControl(TComponent* owner, QWidget* widget) : TWinControl(owner) {
  if (!widget) {
    widget = new QWidget;
    // Only the plain widget made here is denied the focus; one passed in keeps its own policy.
    widget->setFocusPolicy(Qt::NoFocus);
  }
  SetWidget(widget);
}

// ---- Accelerators -----------------------------------------------------------------------------

bool ui::IsAccelerator(char character, const std::string& caption) {
  // A doubled "&&" is a literal ampersand and is skipped whole. In "A&&B&Close" the pair at 1 and
  // 2 is passed over, and the '&' at 4 makes 'C' the accelerator. The first single '&' decides,
  // and one at the very end of the caption is ignored.
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    // The casts matter because toupper is undefined for negative values, which a plain char
    // outside ASCII can have.
    return std::toupper(static_cast<unsigned char>(caption[i + 1])) == std::toupper(static_cast<unsigned char>(character));
  }
  return false;
}
