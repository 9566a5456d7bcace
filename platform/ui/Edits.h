#pragma once
// TEdit: a one-line text box on QLineEdit.
//
// Text is what the box holds (the user's typing included); OnChange fires after every change of
// it, by the user or the program. PasswordChar, when set, shows that character for each typed
// one. Colour clWindow by default; Color paints the box's background.

#include "platform/ui/Controls.h"

class QLineEdit;

enum class TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
const TEnumInfo& TypeInfoOf(TEditCharCase);

class TEdit : public TWinControl {
  ZEDA_CLASS(TEdit, TWinControl)

public:
  explicit TEdit(TComponent* owner);

  std::string Caption() const override;
  // Select all of the text when the box gets the focus by Tab or an accelerator.
  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool value) { autoSelect_ = value; }
  // Accepted and kept; the height stays as stored.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool value) { autoSize_ = value; }
  bool ReadOnly() const;
  void SetReadOnly(bool value);
  // 0 for no limit.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  // Empty, or the one character shown in place of each typed one.
  std::string PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(const std::string& value);  // EPropertyError for more than one character
  TEditCharCase CharCase() const { return charCase_; }
  void SetCharCase(TEditCharCase value);
  void SelectAll();

  TNotifyEvent OnChange;

protected:
  void TextChanged() override;
  void ColorChanged() override;
  bool WantsCharacters() const override { return true; }
  void DoEnter() override;
  void KeyPress(char& key) override;

private:
  static void DeclarePublished(TPublished<TEdit>& p);
  QLineEdit* edit() const;

  bool autoSelect_ = true;
  bool autoSize_ = true;
  int maxLength_ = 0;
  std::string passwordChar_;
  TEditCharCase charCase_ = TEditCharCase::ecNormal;
};
