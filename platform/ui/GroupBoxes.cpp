/*
 * Wraps a Qt group box as a framed container, and builds on it a group of radio buttons generated
 * from a list of texts. Changes to the list rebuild the buttons, while itemIndex_ holds the choice
 * and buttons_ mirrors the list position by position. A mouse click, an accelerator or a call to
 * SetItemIndex updates that index, then the focus proxy, then fires Click. While loading, the
 * index is only stored; FinishLoading applies it.
 */
#include "platform/ui/GroupBoxes.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QRadioButton>
#include <algorithm>

#include "platform/ui/Guard.h"

// ---- TGroupBox --------------------------------------------------------------------------------

void TGroupBox::DeclarePublished(TPublished<TGroupBox>& p) {
  ui::PublishCaption(p);
  ui::PublishColor(p, true);
  ui::PublishFont(p);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(false);
}

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QGroupBox;
  widget->setFocusPolicy(Qt::NoFocus);
  widget->setAutoFillBackground(true);
  SetWidget(widget);
  SetBounds(0, 0, 185, 105);
}

QGroupBox* TGroupBox::groupBox() const { return static_cast<QGroupBox*>(Widget()); }

void TGroupBox::TextChanged() { groupBox()->setTitle(QString::fromStdString(Caption())); }

// The caption's text height is kept free at the top and 2 pixels on the other sides. The max calls
// stop a tiny box from giving an inverted rectangle: with a caption height of 15 and Height 10,
// top and bottom are both 15.
TRect TGroupBox::AlignRect() const {
  int top = QFontMetrics(ui::ToQFont(Font())).height();
  return {2, top, std::max(2, Width() - 2), std::max(top, Height() - 2)};
}

bool TGroupBox::Accelerate(char character) {
  if (!ui::IsAccelerator(character, Caption())) return false;
  return SelectNext(nullptr, true);
}

// ---- TRadioGroup ------------------------------------------------------------------------------

void TRadioGroup::DeclarePublished(TPublished<TRadioGroup>& p) {
  p.Property("Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns).Default(1);
  p.Property("ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex).Default(-1);
  p.Property("Items", [](TRadioGroup& group) -> TStrings& { return group.Items(); }, &TRadioGroup::SetItems);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
}

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner) {
  SetTabStop(true);
  Widget()->setFocusPolicy(Qt::NoFocus);
  items_.OnChange = [this](TStrings&) { rebuildButtons(); };
}

// Members are destroyed in reverse order, so buttons_ goes before items_; a change reported after
// that would rebuild into a dead vector.
TRadioGroup::~TRadioGroup() { items_.OnChange = nullptr; }

void TRadioGroup::FinishLoading() {
  int index = itemIndex_;
  // Back to -1 so that SetItemIndex sees a difference and does not return early. A loaded index of
  // 0 or more therefore also fires Click.
  itemIndex_ = -1;
  TGroupBox::FinishLoading();
  SetItemIndex(std::clamp(index, -1, items_.Count() - 1));
}

void TRadioGroup::rebuildButtons() {
  for (QRadioButton* button : buttons_) delete button;
  buttons_.clear();
  for (int i = 0; i < items_.Count(); ++i) {
    auto* button = new QRadioButton(QString::fromStdString(items_.Strings(i)), Widget());
    button->setShortcut(QKeySequence());  // accelerators go through the form
    button->setAutoExclusive(true);
    button->setFont(Widget()->font());
    button->setFocusPolicy(TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    WatchWidget(button);
    // Connected to clicked, not toggled, so setChecked calls from code do not come back through
    // buttonClicked. The captured i stays right because a list change replaces all the buttons.
    QObject::connect(button, &QRadioButton::clicked, button, [this, i] { ui::Guarded(this, [this, i] { buttonClicked(i); }); });
    button->show();
    buttons_.push_back(button);
  }
  // The choice is kept by position, not by text; an index past the new end falls to -1 without a
  // Click.
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->setChecked(true);
  // Must follow the index check above, since it uses itemIndex_ to index buttons_.
  updateFocusProxy();
  arrangeButtons();
}

void TRadioGroup::updateFocusProxy() {
  // The group's focus goes to its checked button (the first when none is checked).
  Widget()->setFocusProxy(buttons_.empty() ? nullptr : buttons_[static_cast<size_t>(std::max(0, itemIndex_))]);
}

void TRadioGroup::arrangeButtons() {
  if (buttons_.empty()) return;
  int count = static_cast<int>(buttons_.size());
  // Rounds up: 7 buttons in 3 columns give (7 + 2) / 3 = 3 rows, filled 3, 3 and 1. Button 5 then
  // lands in column 1, row 2.
  int rows = (count + columns_ - 1) / columns_;
  int captionHeight = QFontMetrics(Widget()->font()).height();
  int rowHeight = std::max(1, (Height() - captionHeight - 4) / rows);
  int columnWidth = std::max(1, (Width() - 12) / columns_);
  for (int i = 0; i < count; ++i) {
    int column = i / rows;
    int row = i % rows;
    buttons_[static_cast<size_t>(i)]->setGeometry(8 + column * columnWidth, captionHeight + row * rowHeight,
                                                  columnWidth - 4, rowHeight);
  }
}

void TRadioGroup::FontChanged() {
  TGroupBox::FontChanged();
  for (QRadioButton* button : buttons_) button->setFont(Widget()->font());
  arrangeButtons();
}

void TRadioGroup::SetColumns(int value) {
  // The lower limit also keeps arrangeButtons from dividing by zero.
  columns_ = std::clamp(value, 1, 16);
  arrangeButtons();
}

void TRadioGroup::SetItemIndex(int value) {
  if (IsLoading()) {
    itemIndex_ = value;  // the items may not be read yet
    return;
  }
  if (value < -1 || value >= items_.Count()) throw EListError("List index out of bounds (" + std::to_string(value) + ")");
  if (value == itemIndex_) return;
  itemIndex_ = value;
  updateFocusProxy();
  if (value >= 0) {
    buttons_[static_cast<size_t>(value)]->setChecked(true);
  } else {
    for (QRadioButton* button : buttons_) {
      // Qt refuses to uncheck the checked button of an exclusive set, so exclusivity is lifted for
      // the moment of unchecking.
      button->setAutoExclusive(false);
      button->setChecked(false);
      button->setAutoExclusive(true);
    }
  }
  Click();
}

void TRadioGroup::buttonClicked(int index) {
  // A click on the button already chosen fires nothing. For another one Qt has already moved the
  // check mark, so only the index and focus proxy need to follow.
  if (index == itemIndex_) return;
  itemIndex_ = index;
  updateFocusProxy();
  Click();
}

// Item texts are tried before the caption, and the first match wins. The caption's accelerator
// only moves the focus, to the checked button or the first one, and leaves ItemIndex alone.
bool TRadioGroup::Accelerate(char character) {
  for (int i = 0; i < items_.Count(); ++i) {
    if (!ui::IsAccelerator(character, items_.Strings(i))) continue;
    buttons_[static_cast<size_t>(i)]->setFocus(Qt::ShortcutFocusReason);
    SetItemIndex(i);
    return true;
  }
  if (!ui::IsAccelerator(character, Caption()) || buttons_.empty()) return false;
  buttons_[static_cast<size_t>(std::max(0, itemIndex_))]->setFocus(Qt::ShortcutFocusReason);
  return true;
}
