/*
 * Runs a form as a top-level Qt window: its frame, placement, showing and hiding, modal loop,
 * closing and dialog keys. Showing goes through showWindow and hiding through hideWindow, which
 * keep the stored Visible flag and the widget together and raise the events in a fixed order.
 * Closing asks allowsClose first, either from Close or, for a modal form, from runModalLoop once a
 * modal result is set. While a description is loading, border and visibility setters only store
 * their values, and FinishLoading applies them.
 */
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/UiScript.h"

const TEnumInfo& TypeInfoOf(TFormBorderStyle) {
  static const TEnumInfo info("TFormBorderStyle",
                              {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"});
  return info;
}

const TEnumInfo& TypeInfoOf(TBorderIcon) {
  static const TEnumInfo info("TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
  return info;
}

const TEnumInfo& TypeInfoOf(TPosition) {
  static const TEnumInfo info("TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                            "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                                            "poOwnerFormCenter"});
  return info;
}

void TCustomForm::DeclarePublished(TPublished<TCustomForm>& p) {
  p.Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  p.Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons)
      .Default({TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize});
  p.Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle)
      .Default(TFormBorderStyle::bsSizeable);
  p.Property("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Property("ClientHeight", &TControl::ClientHeight, &TControl::SetClientHeight);
  p.Property("ClientWidth", &TControl::ClientWidth, &TControl::SetClientWidth);
  p.Property("Color", &TControl::Color, &TControl::SetColor).Idents(ColorIdents()).Default(clBtnFace);
  p.Property("Font", [](TCustomForm& form) -> TFont& { return form.Font(); }, &TControl::SetFont);
  p.Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview).Default(false);
  p.Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder).Default(false);
  p.Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition).Default(TPosition::poDesigned);
  p.Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled).Default(true);
  p.Property("Visible", &TControl::Visible, &TCustomForm::SetVisible).Default(false);
  p.Property("OnActivate", &TCustomForm::OnActivate);
  p.Property("OnClose", &TCustomForm::OnClose);
  p.Property("OnCloseQuery", &TCustomForm::OnCloseQuery);
  p.Property("OnCreate", &TCustomForm::OnCreate);
  p.Property("OnDeactivate", &TCustomForm::OnDeactivate);
  p.Property("OnDestroy", &TCustomForm::OnDestroy);
  p.Property("OnHide", &TCustomForm::OnHide);
  p.Property("OnResize", &TCustomForm::OnResize);
  p.Property("OnShow", &TCustomForm::OnShow);
  p.Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch);
  p.Property("TextHeight", &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
}

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QWidget(nullptr, Qt::Window);
  widget->setAutoFillBackground(true);
  widget->setFocusPolicy(Qt::NoFocus);
  // Closing only hides the window; the form object decides when it is deleted.
  widget->setAttribute(Qt::WA_DeleteOnClose, false);
  InitColor(clBtnFace, false);
  SetParentFont(false);
  StoreVisible(false);
  SetWidget(widget);
  SetBounds(0, 0, 320, 240);
  applyWindowKind();
}

TCustomForm::~TCustomForm() {
  Destroying();
  ui::Guarded(this, [this] { OnDestroy(this); });
  // Also ends the program when the main form is deleted directly, without passing through Close.
  if (Application->MainForm() == this) Application->Terminate();
}

void TCustomForm::LoadDescription() {
  if (!InitInheritedComponent(*this)) throw EResNotFound("Resource " + ClassName() + " not found");
}

void TCustomForm::DoCreate() {
  ui::Guarded(this, [this] { OnCreate(this); });
}

void TCustomForm::GetChildren(const ChildProc& proc, TComponent* root) {
  TWinControl::GetChildren(proc, root);
  // The component version is added only when this form is the root of the walk; inside another
  // root's walk the form reports just what TWinControl does.
  if (root == this) TComponent::GetChildren(proc, root);
}

void TCustomForm::FinishLoading() {
  TWinControl::FinishLoading();
  // The border setters skipped this while loading, so it is done once here with the final values.
  applyWindowKind();
  // A description that stores Visible = True shows its form once it has loaded.
  if (Visible()) {
    StoreVisible(false);
    showWindow();
  }
}

void TCustomForm::ComponentNotice(TComponent* component, TOperation operation) {
  TWinControl::ComponentNotice(component, operation);
  // Clears the pointer before it can dangle, since focusFirst and DialogKey follow it.
  // SetActiveControl asks for this notice through FreeNotification.
  if (operation == TOperation::opRemove && component == activeControl_) activeControl_ = nullptr;
}

// ---- The window -------------------------------------------------------------------------------

namespace {

// The Qt window kind and buttons of each border style; `fixed` sizes cannot be changed by the
// user.
struct BorderRule {
  TFormBorderStyle style;
  Qt::WindowFlags flags;
  bool fixed;
  bool minMax;  // whether BorderIcons' minimise and maximise apply
};

const BorderRule kBorderRules[] = {
    {TFormBorderStyle::bsNone, Qt::Window | Qt::FramelessWindowHint, true, false},
    {TFormBorderStyle::bsSingle, Qt::Window | Qt::WindowTitleHint, true, true},
    {TFormBorderStyle::bsSizeable, Qt::Window | Qt::WindowTitleHint, false, true},
    {TFormBorderStyle::bsDialog, Qt::Dialog | Qt::WindowTitleHint, true, false},
    {TFormBorderStyle::bsToolWindow, Qt::Tool | Qt::WindowTitleHint, true, false},
    {TFormBorderStyle::bsSizeToolWin, Qt::Tool | Qt::WindowTitleHint, false, false},
};

const BorderRule& borderRule(TFormBorderStyle style) {
  for (const BorderRule& rule : kBorderRules) {
    if (rule.style == style) return rule;
  }
  // Row 2 is bsSizeable, so the order of the table matters here.
  return kBorderRules[2];
}

}  // namespace

void TCustomForm::applyWindowKind() {
  QWidget* widget = Widget();
  const BorderRule& rule = borderRule(borderStyle_);
  // CustomizeWindowHint turns off Qt's default title bar hints, so the window gets just the
  // buttons listed here.
  Qt::WindowFlags flags = rule.flags | Qt::CustomizeWindowHint;
  // Minimise and maximise depend on the system menu: without biSystemMenu neither appears. With
  // the default icons, bsSizeable gets close, minimise and maximise, while bsDialog gets only
  // close, because its minMax is false.
  if (borderIcons_.Contains(TBorderIcon::biSystemMenu) && borderStyle_ != TFormBorderStyle::bsNone) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (rule.minMax && borderIcons_.Contains(TBorderIcon::biMinimize)) flags |= Qt::WindowMinimizeButtonHint;
    if (rule.minMax && borderIcons_.Contains(TBorderIcon::biMaximize)) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (borderIcons_.Contains(TBorderIcon::biHelp)) flags |= Qt::WindowContextHelpButtonHint;
  // Setting the flags hides the window, so it is done only for a real change.
  if (widget->windowFlags() != flags) {
    bool shown = widget->isVisible();
    widget->setWindowFlags(flags);  // hides the window
    // Shown through the widget and not showWindow, so OnShow and OnActivate do not run again.
    if (shown) widget->show();
  }
  if (rule.fixed) {
    widget->setFixedSize(Width(), Height());
  } else {
    // Lifts the limits a fixed style left behind; after a change from bsSingle to bsSizeable the
    // user could not resize the window otherwise.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  borderStyle_ = value;
  if (!IsLoading()) applyWindowKind();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  borderIcons_ = value;
  if (!IsLoading()) applyWindowKind();
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  QWidget* widget = Widget();
  // The fixed size must move first, or the resize below would be held to the old one.
  if (borderRule(borderStyle_).fixed) widget->setFixedSize(Width(), Height());
  widget->resize(Width(), Height());
  widget->move(Left(), Top());
  Realign();
}

void TCustomForm::TextChanged() { Widget()->setWindowTitle(QString::fromStdString(Caption())); }

void TCustomForm::ColorChanged() {
  TWinControl::ColorChanged();
  Widget()->setBackgroundRole(QPalette::Window);
}

void TCustomForm::applyPlacement() {
  // All four centring positions use the primary screen; the remaining ones keep the stored
  // position.
  bool centred = position_ == TPosition::poScreenCenter || position_ == TPosition::poDesktopCenter ||
                 position_ == TPosition::poMainFormCenter || position_ == TPosition::poOwnerFormCenter;
  if (!centred) return;
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The window with its frame is centred; the frame is known once the window is shown.
  QRect area = screen->geometry();
  QSize outer = Widget()->frameGeometry().size();
  // On a screen 1920 wide starting at 0, a window 328 wide with its frame gets left = (1920 - 328)
  // / 2 = 796. Width and Height are passed on unchanged, so only the position moves.
  SetBounds(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2,
            Width(), Height());
}

// ---- Showing ----------------------------------------------------------------------------------

void TCustomForm::SetVisible(bool value) {
  // FinishLoading shows the form later if the stored value is true.
  if (IsLoading()) {
    StoreVisible(value);
    return;
  }
  if (value) {
    showWindow();
  } else {
    hideWindow();
  }
}

void TCustomForm::showWindow() {
  // A second call while the window is up raises no further OnShow or OnActivate.
  if (Widget()->isVisible()) return;
  // Set before OnShow, so a handler already sees the form as visible.
  StoreVisible(true);
  OnShow(this);
  // Placed once before showing, so the window does not first appear elsewhere, and again
  // afterwards, when the size of the frame is known.
  applyPlacement();
  Widget()->show();
  applyPlacement();
  Widget()->activateWindow();
  focusFirst();
  OnActivate(this);
}

void TCustomForm::hideWindow() {
  // Cleared even when the widget is already hidden, so the flag cannot stay true; OnHide runs only
  // for a window that was on screen.
  StoreVisible(false);
  if (!Widget()->isVisible()) return;
  OnHide(this);
  Widget()->hide();
}

void TCustomForm::focusFirst() {
  if (activeControl_ && activeControl_->CanFocus()) {
    activeControl_->SetFocus();
  } else if (!SelectNext(nullptr, true)) {
    // With no control to take the focus, the window itself takes it.
    Widget()->setFocus(Qt::ActiveWindowFocusReason);
  }
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control && control->ParentForm() != this) {
    throw EInvalidOperation("Invalid ActiveControl: " + control->Name() + " does not lie on " + Name());
  }
  // A null control is allowed and clears the choice.
  activeControl_ = control;
  if (control) control->FreeNotification(this);
  // On a hidden form the control is only remembered; focusFirst focuses it when the window is
  // shown.
  if (control && Widget()->isVisible() && control->CanFocus()) control->SetFocus();
}

TModalResult TCustomForm::ShowModal() {
  if (modal_ || Widget()->isVisible()) throw EInvalidOperation("Cannot make a visible window modal");
  ui::TUiScript* script = ui::ActiveScript();
  // With neither a display nor a script nobody could set a modal result, and the loop would never
  // end.
  if (!script && ui::HeadlessPlatform()) {
    throw EInvalidOperation("Cannot show " + Name() + " modally: there is no display and no test script to answer it");
  }
  modal_ = true;
  // Reset before showing, so a result set by an OnShow handler is kept and one from an earlier run
  // is not.
  modalResult_ = mrNone;
  // Qt applies a new modality only to a hidden window, so it is set before showing and taken back
  // after hiding.
  Widget()->setWindowModality(Qt::ApplicationModal);
  try {
    showWindow();
    // Scheduled before the loop starts, because runModalLoop does not return until the form may
    // close.
    if (script) script->ScheduleModalForm(*this);
    runModalLoop(script);
  } catch (...) {
    // Puts the form back as it was before the call, so it can be shown again, and passes the
    // exception on.
    modal_ = false;
    hideWindow();
    Widget()->setWindowModality(Qt::NonModal);
    throw;
  }
  modal_ = false;
  hideWindow();
  Widget()->setWindowModality(Qt::NonModal);
  return modalResult_;
}

void TCustomForm::runModalLoop(ui::TUiScript* script) {
  QEventLoop loop;
  modalLoop_ = &loop;
  for (;;) {
    // A result that is already set, for example by an OnShow handler, skips the wait and goes
    // straight to the close check.
    if (modalResult_ == mrNone) loop.exec(QEventLoop::DialogExec);
    TCloseAction action = TCloseAction::caHide;
    // The action matters only as a veto: caFree ends the loop just as caHide does, and the form is
    // not deleted, so the caller can still read its controls.
    if (allowsClose(action)) break;
    if (script) {
      // A script has said all it will say; waiting on would wait for ever.
      script->ReportProblem(Name() + " refused to close");
      break;
    }
    // The close was refused, so the result is dropped and the form waits for another. If mrCancel
    // is vetoed in OnCloseQuery, the next pass runs the loop again.
    modalResult_ = mrNone;
  }
  modalLoop_ = nullptr;
}

void TCustomForm::SetModalResult(TModalResult value) {
  modalResult_ = value;
  // Setting mrNone does not end the loop. Quitting only wakes runModalLoop, which may still refuse
  // to close.
  if (modal_ && value != mrNone && modalLoop_) modalLoop_->quit();
}

bool TCustomForm::CloseQuery() {
  // Without a handler the form may close.
  bool canClose = true;
  OnCloseQuery(this, canClose);
  return canClose;
}

// OnClose runs only after OnCloseQuery has agreed, and can still refuse by setting caNone.
bool TCustomForm::allowsClose(TCloseAction& action) {
  if (!CloseQuery()) return false;
  OnClose(this, action);
  return action != TCloseAction::caNone;
}

void TCustomForm::Close() {
  if (modal_) {
    // The modal loop asks allowsClose itself; asking here too would run the close handlers twice.
    SetModalResult(mrCancel);
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (!allowsClose(action)) return;
  hideWindow();
  if (action == TCloseAction::caFree) {
    // Deleted once the event that closed it is over; the widget is the timer's context, so a
    // form deleted meanwhile cancels it.
    QTimer::singleShot(0, Widget(), [this] { delete this; });
  }
  if (Application->MainForm() == this) Application->Terminate();
}

bool TCustomForm::HandleEvent(QObject* target, QEvent& event) {
  if (target != Widget()) return TWinControl::HandleEvent(target, event);
  switch (event.type()) {
    case QEvent::Close:
      // Keeps Qt from closing the window on its own; Close decides, and may refuse.
      event.ignore();
      ui::Guarded(this, [this] { Close(); });
      return true;
    case QEvent::Resize: {
      QSize size = static_cast<QResizeEvent&>(event).size();
      // SetBounds updates the stored size before resizing the widget, so its own resize events
      // match and stop here. Only a size that came from outside, such as the user dragging the
      // frame, is stored, realigned and reported through OnResize.
      if (size.width() != Width() || size.height() != Height()) {
        ui::Guarded(this, [&] {
          SetBounds(Left(), Top(), size.width(), size.height());
          OnResize(this);
        });
      }
      return false;
    }
    case QEvent::Move:
      // Only records the position; SetBounds would move the window again in reply to its own move.
      StorePosition(Widget()->x(), Widget()->y());
      return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      TWinControl::HandleEvent(target, event);
      // Mouse events on the form's own widget count as handled whatever the inherited call
      // returns.
      return true;
    default:
      return TWinControl::HandleEvent(target, event);
  }
}

// ---- Dialog keys and accelerators -------------------------------------------------------------

namespace {

// Calls `visit` for every control on `parent`, depth first in the order they were added, until
// it returns true.
template <typename F>
bool anyControl(const TWinControl& parent, F&& visit) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* control = parent.Controls(i);
    if (visit(*control)) return true;
    if (auto* windowed = dynamic_cast<TWinControl*>(control); windowed && anyControl(*windowed, visit)) return true;
  }
  return false;
}

// Checks the whole chain of parents, the form included, so an enabled button on a hidden or
// disabled panel does not count.
bool usable(const TControl& control) {
  for (const TControl* c = &control; c; c = c->Parent()) {
    if (!c->Visible() || !c->Enabled()) return false;
  }
  return true;
}

}  // namespace

bool TCustomForm::DialogKey(uint16_t key, TShiftState shift) {
  if (key == VK_TAB) {
    // Ctrl+Tab is not taken as a dialog key; Shift+Tab moves backwards.
    if (shift.Contains(TShiftStateItem::ssCtrl)) return false;
    return SelectNext(activeControl_, !shift.Contains(TShiftStateItem::ssShift));
  }
  if (key == VK_RETURN) {
    // A focused button takes Enter ahead of the default button. Focused is checked as well,
    // because the active control may be merely remembered and not hold the focus.
    if (auto* focused = dynamic_cast<TButton*>(activeControl_); focused && focused->Focused()) {
      focused->Click();
      return true;
    }
  }
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  // Enter goes to the first usable button marked Default and Escape to the first marked Cancel, in
  // the order of the controls. With no such button the result is false and the key stays
  // unhandled.
  return anyControl(*this, [&](TControl& control) {
    auto* button = dynamic_cast<TButton*>(&control);
    if (!button || !usable(*button)) return false;
    if (!(key == VK_RETURN ? button->Default() : button->Cancel())) return false;
    button->Click();
    return true;
  });
}

bool TCustomForm::DialogChar(char character) {
  // The first usable control that accepts the character ends the search, so of two controls with
  // the same accelerator the earlier one wins.
  return anyControl(*this, [&](TControl& control) {
    return usable(control) && control.Accelerate(character);
  });
}
