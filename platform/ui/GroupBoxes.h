#pragma once
// TGroupBox and TRadioGroup, on QGroupBox.
//
// A group box frames the controls inside it under its caption; their positions are relative to
// its top-left corner. Its accelerator gives the focus to the first control inside it.
//
// A radio group shows one radio button per line of Items, in Columns columns (filled top to
// bottom, then left to right); ItemIndex is the checked one (-1: none). A click on a button, or
// its accelerator, checks it, sets ItemIndex and fires OnClick; so does setting ItemIndex.

#include <vector>

#include "platform/rtl/Strings.h"
#include "platform/ui/Controls.h"

class QGroupBox;
class QRadioButton;

class TGroupBox : public TWinControl {
  ZEDA_CLASS(TGroupBox, TWinControl)

public:
  explicit TGroupBox(TComponent* owner);
  TRect AlignRect() const override;

protected:
  void TextChanged() override;
  bool Accelerate(char character) override;
  QGroupBox* groupBox() const;

private:
  static void DeclarePublished(TPublished<TGroupBox>& p);
};

class TRadioGroup : public TGroupBox {
  ZEDA_CLASS(TRadioGroup, TGroupBox)

public:
  explicit TRadioGroup(TComponent* owner);
  ~TRadioGroup() override;

  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  void SetItems(const TStrings& items) { items_.Assign(items); }
  int ItemIndex() const { return itemIndex_; }
  // -1 unchecks all; EListError outside -1 .. Items().Count() - 1.
  void SetItemIndex(int value);
  int Columns() const { return columns_; }
  void SetColumns(int value);  // 1 .. 16

  void FinishLoading() override;

protected:
  void BoundsChanged() override { arrangeButtons(); }
  void FontChanged() override;
  bool Accelerate(char character) override;

private:
  static void DeclarePublished(TPublished<TRadioGroup>& p);
  void rebuildButtons();
  void arrangeButtons();
  void updateFocusProxy();
  void buttonClicked(int index);

  TStringList items_;
  std::vector<QRadioButton*> buttons_;
  int itemIndex_ = -1;
  int columns_ = 1;
};
