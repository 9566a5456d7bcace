#pragma once
// TComboBox, on QComboBox.
//
// Style csDropDown is an edit box with a list (any text may be typed), csDropDownList a list the
// user can only choose from, csSimple an edit box whose list is always open (shown here as
// csDropDown). Items are the list's lines, ItemIndex the chosen one (-1: none). OnChange fires
// when the user chooses an item or edits the text; programs' changes fire nothing.

#include "platform/rtl/Strings.h"
#include "platform/ui/Controls.h"

class QComboBox;

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
const TEnumInfo& TypeInfoOf(TComboBoxStyle);

class TComboBox : public TWinControl {
  ZEDA_CLASS(TComboBox, TWinControl)

public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;

  std::string Caption() const override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle value);
  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  void SetItems(const TStrings& items) { items_.Assign(items); }
  int ItemIndex() const;
  // -1 clears the choice; EListError outside -1 .. Items().Count() - 1.
  void SetItemIndex(int value);
  // Keeps Items sorted.
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool value) { items_.SetSorted(value); }
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int value);
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int value);
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int value) { itemHeight_ = value; }

  void FinishLoading() override;

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

protected:
  void TextChanged() override;
  void ColorChanged() override;
  bool WantsCharacters() const override { return style_ != TComboBoxStyle::csDropDownList; }

private:
  static void DeclarePublished(TPublished<TComboBox>& p);
  QComboBox* combo() const;
  void rebuildItems();
  bool editable() const { return style_ != TComboBoxStyle::csDropDownList; }

  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  TStringList items_;
  int dropDownCount_ = 8;
  int maxLength_ = 0;
  int itemHeight_ = 13;
  int pendingIndex_ = -1;
};
