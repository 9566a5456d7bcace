/*
 * Wraps a QLineEdit so that the widget holds the live text and the read-only state, while the
 * other settings are kept in fields. A caption set by the program reaches the widget through
 * TextChanged, and Caption reads the widget back, so typed text is included. Both kinds of change
 * come out as Qt's textChanged signal, which raises OnChange. The accessors use the widget without
 * a check, so it must exist before they run.
 */
#include "platform/ui/Edits.h"

#include <QLineEdit>
#include <QPalette>
#include <cctype>

#include "platform/classes/Errors.h"
#include "platform/ui/Guard.h"

const TEnumInfo& TypeInfoOf(TEditCharCase) {
  static const TEnumInfo info("TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"});
  return info;
}

void TEdit::DeclarePublished(TPublished<TEdit>& p) {
  p.Property("AutoSelect", &TEdit::AutoSelect, &TEdit::SetAutoSelect).Default(true);
  p.Property("AutoSize", &TEdit::AutoSize, &TEdit::SetAutoSize).Default(true);
  p.Property("CharCase", &TEdit::CharCase, &TEdit::SetCharCase).Default(TEditCharCase::ecNormal);
  ui::PublishColor(p, false);
  ui::PublishFont(p);
  p.Property("MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength).Default(0);
  p.Property("PasswordChar", &TEdit::PasswordChar, &TEdit::SetPasswordChar);
  p.Property("ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly).Default(false);
  p.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
  p.Property("Text", &TControl::Caption, &TControl::SetCaption);
  p.Property("OnChange", &TEdit::OnChange);
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
  auto* widget = new QLineEdit;
  InitColor(clWindow, false);
  SetWidget(widget);
  SetTabStop(true);
  SetBounds(0, 0, 121, 21);
  // Qt emits textChanged only when the text differs, so setting the same text again does not raise
  // OnChange.
  QObject::connect(widget, &QLineEdit::textChanged, widget, [this] { ui::Guarded(this, [this] { OnChange(this); }); });
}

QLineEdit* TEdit::edit() const { return static_cast<QLineEdit*>(Widget()); }

std::string TEdit::Caption() const { return edit()->text().toStdString(); }

// The qualified call fetches the stored caption; the override here would return the widget's old
// text.
void TEdit::TextChanged() { edit()->setText(QString::fromStdString(TWinControl::Caption())); }

void TEdit::ColorChanged() {
  TWinControl::ColorChanged();
  QPalette palette = edit()->palette();
  palette.setColor(QPalette::Base, ui::ToQColor(Color()));
  edit()->setPalette(palette);
}

bool TEdit::ReadOnly() const { return edit()->isReadOnly(); }

void TEdit::SetReadOnly(bool value) { edit()->setReadOnly(value); }

void TEdit::SetMaxLength(int value) {
  maxLength_ = std::max(0, value);
  // QLineEdit has no value for "no limit", so 0 becomes its default of 32767; -5 is stored as 0
  // and treated likewise.
  edit()->setMaxLength(maxLength_ == 0 ? 32767 : maxLength_);
}

void TEdit::SetPasswordChar(const std::string& value) {
  // Checked before anything is changed, so a refused value leaves the old one in force.
  if (value.size() > 1) throw EPropertyError("PasswordChar takes one character, not '" + value + "'");
  passwordChar_ = value;
  if (value.empty()) {
    edit()->setEchoMode(QLineEdit::Normal);
    edit()->setStyleSheet({});
    return;
  }
  edit()->setEchoMode(QLineEdit::Password);
  // The style sheet wants the character's code: '*' gives 42. The unsigned cast keeps it from
  // going negative.
  edit()->setStyleSheet(QString("QLineEdit { lineedit-password-character: %1; }").arg(int(static_cast<unsigned char>(value[0]))));
}

void TEdit::SetCharCase(TEditCharCase value) {
  charCase_ = value;
  // Returning to ecNormal leaves the text as it was last converted.
  if (value == TEditCharCase::ecNormal) return;
  QString text = edit()->text();
  edit()->setText(value == TEditCharCase::ecUpperCase ? text.toUpper() : text.toLower());
}

void TEdit::KeyPress(char& key) {
  TWinControl::KeyPress(key);
  // Read after the inherited call, so a key replaced there is the one converted.
  unsigned char c = static_cast<unsigned char>(key);
  if (charCase_ == TEditCharCase::ecUpperCase) key = static_cast<char>(std::toupper(c));
  if (charCase_ == TEditCharCase::ecLowerCase) key = static_cast<char>(std::tolower(c));
}

void TEdit::SelectAll() { edit()->selectAll(); }

void TEdit::DoEnter() {
  if (autoSelect_) edit()->selectAll();
  TWinControl::DoEnter();
}
