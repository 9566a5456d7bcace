/*
 * Wraps QPushButton and QCheckBox as form controls and turns their signals into Click calls. User
 * input arrives through a Qt signal and accelerators through Accelerate, and both end in the same
 * Click, run under ui::Guarded when Qt is the caller. The check box keeps its own state beside
 * Qt's, and comparing the two decides whether a change is news and fires a click.
 */
#include "platform/ui/Buttons.h"

#include <QCheckBox>
#include <QKeySequence>
#include <QPushButton>

#include "platform/ui/Forms.h"
#include "platform/ui/Guard.h"

namespace {

// Qt shows '&' as an underline, as descriptions mean it, but would also turn it into a shortcut
// of its own; accelerators are the form's business (TCustomForm::DialogChar), so that one goes.
void setMnemonicText(QAbstractButton& button, const std::string& caption) {
  button.setText(QString::fromStdString(caption));
  // Must follow setText, which is where Qt derives the shortcut from the '&'.
  button.setShortcut(QKeySequence());
}

}  // namespace

// ---- TButton ----------------------------------------------------------------------------------

void TButton::DeclarePublished(TPublished<TButton>& p) {
  ui::PublishCaption(p);
  p.Property("Cancel", &TButton::Cancel, &TButton::SetCancel).Default(false);
  p.Property("Default", &TButton::Default, &TButton::SetDefault).Default(false);
  p.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult).Default(mrNone);
  ui::PublishFont(p);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

TButton::TButton(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QPushButton;
  // Qt may make an auto-default button the default one when it gets the focus. With this off, only
  // SetDefault decides.
  widget->setAutoDefault(false);
  SetWidget(widget);
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  // The widget is also the connection's context object, so the connection ends with it. Guarded
  // stands between the handler and Qt because exceptions must not travel through Qt's signal code.
  QObject::connect(widget, &QPushButton::clicked, widget, [this] { ui::Guarded(this, [this] { Click(); }); });
}

QPushButton* TButton::button() const { return static_cast<QPushButton*>(Widget()); }

void TButton::SetDefault(bool value) {
  default_ = value;
  button()->setDefault(value);
}

void TButton::TextChanged() { setMnemonicText(*button(), Caption()); }

void TButton::Click() {
  // The result goes to the form before the handlers run, so a handler can still read it or replace
  // it, for instance to keep a modal form open.
  if (TCustomForm* form = ParentForm(); form && modalResult_ != mrNone) form->SetModalResult(modalResult_);
  TWinControl::Click();
}

bool TButton::Accelerate(char character) {
  if (!ui::IsAccelerator(character, Caption())) return false;
  if (CanFocus()) SetFocus();
  Click();
  return true;
}

// ---- TCheckBox --------------------------------------------------------------------------------

const TEnumInfo& TypeInfoOf(TCheckBoxState) {
  static const TEnumInfo info("TCheckBoxState", {"cbUnchecked", "cbChecked", "cbGrayed"});
  return info;
}

const TEnumInfo& TypeInfoOf(TLeftRight) {
  static const TEnumInfo info("TLeftRight", {"taLeftJustify", "taRightJustify"});
  return info;
}

void TCheckBox::DeclarePublished(TPublished<TCheckBox>& p) {
  p.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment).Default(TLeftRight::taRightJustify);
  p.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed).Default(false);
  ui::PublishCaption(p);
  p.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked).Default(false);
  ui::PublishColor(p, true);
  ui::PublishFont(p);
  p.Property("State", &TCheckBox::State, &TCheckBox::SetState).Default(TCheckBoxState::cbUnchecked);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QCheckBox;
  // A QCheckBox lets its parent show through by default; filling the background makes the
  // control's own colour visible.
  widget->setAutoFillBackground(true);
  SetWidget(widget);
  SetTabStop(true);
  SetBounds(0, 0, 97, 17);
  QObject::connect(widget, &QCheckBox::stateChanged, widget,
                   [this](int state) { ui::Guarded(this, [this, state] { userToggled(state); }); });
}

QCheckBox* TCheckBox::box() const { return static_cast<QCheckBox*>(Widget()); }

void TCheckBox::TextChanged() { setMnemonicText(*box(), Caption()); }

// Setting the state it already has does nothing and fires no click. Otherwise state_ changes
// first, then the widget, and the click comes last, so handlers see both in agreement.
void TCheckBox::SetState(TCheckBoxState value) {
  if (value == state_) return;
  state_ = value;
  // Indexed by TCheckBoxState, so the order must follow the enumerators: cbGrayed is 2 and picks
  // PartiallyChecked.
  static constexpr Qt::CheckState kQtStates[] = {Qt::Unchecked, Qt::Checked, Qt::PartiallyChecked};
  {
    // Keeps stateChanged from reporting a change the program made; the Click below is the single
    // announcement.
    QSignalBlocker quiet(box());
    if (value == TCheckBoxState::cbGrayed) box()->setTristate(true);
    box()->setCheckState(kQtStates[static_cast<int>(value)]);
  }
  if (!IsLoading()) Click();
}

void TCheckBox::userToggled(int qtState) {
  // Qt cycles through the partial state only when tristate; map its state back.
  TCheckBoxState state = qtState == Qt::Checked ? TCheckBoxState::cbChecked
                         : qtState == Qt::PartiallyChecked ? TCheckBoxState::cbGrayed
                                                           : TCheckBoxState::cbUnchecked;
  // Stops a signal that brings no new state from firing a second click.
  if (state == state_) return;
  state_ = state;
  Click();
}

void TCheckBox::SetAllowGrayed(bool value) {
  allowGrayed_ = value;
  // A box that is grayed now stays tristate even when the value is false, since Qt needs that to
  // go on showing the partial state.
  box()->setTristate(value || state_ == TCheckBoxState::cbGrayed);
}

void TCheckBox::SetAlignment(TLeftRight value) {
  alignment_ = value;
  // Right-to-left layout puts the box on the right, which leaves the caption on its left.
  box()->setLayoutDirection(value == TLeftRight::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

bool TCheckBox::Accelerate(char character) {
  if (!ui::IsAccelerator(character, Caption()) || !CanFocus()) return false;
  SetFocus();
  // Goes through SetState, which fires the click. A grayed box counts as not checked, so the
  // accelerator checks it; it never leads to the grayed state.
  SetChecked(!Checked());
  return true;
}
