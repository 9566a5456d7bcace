/*
 * Keeps a QComboBox in step with a separate list of lines, items_, and turns the user's choices
 * and typing into OnChange. A change to items_ calls rebuildItems, which refills the widget, while
 * the text lives in the widget and Caption reads it back from there. An index set during loading
 * waits in pendingIndex_ until FinishLoading.
 */
#include "platform/ui/ComboBoxes.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <algorithm>

#include "platform/ui/Guard.h"

const TEnumInfo& TypeInfoOf(TComboBoxStyle) {
  static const TEnumInfo info("TComboBoxStyle",
                              {"csDropDown", "csSimple", "csDropDownList", "csOwnerDrawFixed", "csOwnerDrawVariable"});
  return info;
}

void TComboBox::DeclarePublished(TPublished<TComboBox>& p) {
  p.Property("Style", &TComboBox::Style, &TComboBox::SetStyle).Default(TComboBoxStyle::csDropDown);
  ui::PublishColor(p, false);
  p.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount).Default(8);
  ui::PublishFont(p);
  p.Property("ItemHeight", &TComboBox::ItemHeight, &TComboBox::SetItemHeight);
  p.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex).Default(-1);
  p.Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength).Default(0);
  p.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted).Default(false);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
  p.Property("Text", &TControl::Caption, &TControl::SetCaption);
  p.Property("OnChange", &TComboBox::OnChange);
  p.Property("OnDropDown", &TComboBox::OnDropDown);
  p.Property("Items", [](TComboBox& box) -> TStrings& { return box.Items(); }, &TComboBox::SetItems);
}

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QComboBox;
  // Must precede SetWidget, which calls ColorChanged and so copies the colour to the palette.
  InitColor(clWindow, false);
  SetWidget(widget);
  SetTabStop(true);
  SetBounds(0, 0, 145, 21);
  SetStyle(TComboBoxStyle::csDropDown);
  items_.OnChange = [this](TStrings&) { rebuildItems(); };
  QObject::connect(widget, &QComboBox::activated, widget, [this] { ui::Guarded(this, [this] { OnChange(this); }); });
}

// The handler holds this pointer, so it is cut off before items_ itself is destroyed.
TComboBox::~TComboBox() { items_.OnChange = nullptr; }

QComboBox* TComboBox::combo() const { return static_cast<QComboBox*>(Widget()); }

void TComboBox::SetStyle(TComboBoxStyle value) {
  style_ = value;
  QSignalBlocker quiet(combo());
  combo()->setEditable(editable());
  if (QLineEdit* line = combo()->lineEdit()) {
    line->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
    QObject::connect(line, &QLineEdit::textEdited, line, [this] { ui::Guarded(this, [this] { OnChange(this); }); });
  }
  ColorChanged();
}

void TComboBox::rebuildItems() {
  QSignalBlocker quiet(combo());
  QString text = combo()->currentText();
  combo()->clear();
  for (int i = 0; i < items_.Count(); ++i) combo()->addItem(QString::fromStdString(items_.Strings(i)));
  // Qt selects the first line added to an empty combo, so the choice is cleared again; an editable
  // box then gets its typed text back.
  combo()->setCurrentIndex(-1);
  if (editable()) combo()->setEditText(text);
}

std::string TComboBox::Caption() const { return combo()->currentText().toStdString(); }

void TComboBox::TextChanged() {
  QSignalBlocker quiet(combo());
  QString text = QString::fromStdString(TWinControl::Caption());
  // MatchFixedString ignores case. With an item "Red" and the text "red" the index becomes 0 and
  // the box would show "Red", so setEditText comes second to keep the caller's spelling.
  int index = combo()->findText(text, Qt::MatchFixedString);
  if (editable()) {
    combo()->setCurrentIndex(index);
    combo()->setEditText(text);
  } else {
    combo()->setCurrentIndex(index);
  }
}

int TComboBox::ItemIndex() const { return IsLoading() ? pendingIndex_ : combo()->currentIndex(); }

void TComboBox::SetItemIndex(int value) {
  if (IsLoading()) {
    pendingIndex_ = value;  // the items may not be read yet
    return;
  }
  if (value < -1 || value >= items_.Count()) throw EListError("List index out of bounds (" + std::to_string(value) + ")");
  QSignalBlocker quiet(combo());
  combo()->setCurrentIndex(value);
  // With the index already -1, setCurrentIndex changes nothing and typed text would stay, so it is
  // emptied separately.
  if (value < 0 && editable()) combo()->setEditText({});
}

void TComboBox::FinishLoading() {
  TWinControl::FinishLoading();
  // An index past the end is cut to the last line: 5 with three items becomes 2, and with no items
  // -1.
  if (pendingIndex_ >= 0) SetItemIndex(std::min(pendingIndex_, items_.Count() - 1));
}

void TComboBox::SetDropDownCount(int value) {
  dropDownCount_ = std::max(1, value);
  combo()->setMaxVisibleItems(dropDownCount_);
}

void TComboBox::SetMaxLength(int value) {
  maxLength_ = std::max(0, value);
  // 0 means no limit, written as 32767, the line edit's own default. A drop-down list has no line
  // edit, so the value waits in maxLength_ for SetStyle.
  if (QLineEdit* line = combo()->lineEdit()) line->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

void TComboBox::ColorChanged() {
  TWinControl::ColorChanged();
  QPalette palette = combo()->palette();
  palette.setColor(QPalette::Base, ui::ToQColor(Color()));
  combo()->setPalette(palette);
}
