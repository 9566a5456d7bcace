#pragma once
// TButton and TCheckBox, on QPushButton and QCheckBox.
//
// A button's click (mouse, Space, Enter as the default button, Escape as the cancel button, its
// accelerator) first hands its ModalResult to its form, when it has one, then fires OnClick. A
// check box fires OnClick whenever its state changes, by the user or by the program, except
// while a description loads.

#include "platform/ui/Controls.h"

class QCheckBox;
class QPushButton;

class TButton : public TWinControl {
  ZEDA_CLASS(TButton, TWinControl)

public:
  explicit TButton(TComponent* owner);

  // Enter clicks the default button of a form (unless another button has the focus).
  bool Default() const { return default_; }
  void SetDefault(bool value);
  // Escape clicks the cancel button of a form.
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  // Given to the form as its ModalResult when the button is clicked (mrNone: nothing).
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult value) { modalResult_ = value; }

  void Click() override;

protected:
  bool ClicksOnRelease() const override { return false; }
  bool Accelerate(char character) override;
  void TextChanged() override;

private:
  static void DeclarePublished(TPublished<TButton>& p);
  QPushButton* button() const;

  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
const TEnumInfo& TypeInfoOf(TCheckBoxState);

enum class TLeftRight { taLeftJustify, taRightJustify };
const TEnumInfo& TypeInfoOf(TLeftRight);

class TCheckBox : public TWinControl {
  ZEDA_CLASS(TCheckBox, TWinControl)

public:
  explicit TCheckBox(TComponent* owner);

  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  void SetChecked(bool value) { SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState value);
  // Whether a click may lead to the grayed state (checked, grayed, unchecked, ...).
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool value);
  // Where the caption is: right of the box (taRightJustify, the default) or left of it.
  TLeftRight Alignment() const { return alignment_; }
  void SetAlignment(TLeftRight value);

protected:
  bool ClicksOnRelease() const override { return false; }
  bool Accelerate(char character) override;
  void TextChanged() override;

private:
  static void DeclarePublished(TPublished<TCheckBox>& p);
  QCheckBox* box() const;
  void userToggled(int qtState);

  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allowGrayed_ = false;
  TLeftRight alignment_ = TLeftRight::taRightJustify;
};
