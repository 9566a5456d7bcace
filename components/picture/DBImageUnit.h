#pragma once
// TDBImageDialog: the picture control's action menu, a borderless form of seven item panels
// that light up under the mouse. The form only reports the chosen item; the control acts on it.
//
// SelectedAction carries, on entry, whether a picture is shown (-2: copying is possible, -1:
// not); when an item is chosen, its action code (TDBImageAction). The copy item is grey and
// ignores clicks without a shown picture, the paste item without an image on the clipboard;
// clicking either then leaves the menu open. Escape and the Cancel item close it choosing nothing.

#include "platform/ui/Forms.h"
#include "platform/ui/Panels.h"

enum TDBImageAction : int {
  daSwitchAutoDisplay = 0,
  daCopyToClipboard = 1,
  daPasteFromClipboard = 2,
  daSaveToFile = 3,
  daSaveAsBitmap = 4,
  daLoadFromFile = 5,
};

// SelectedAction on entry.
inline constexpr int kPictureShown = -2;
inline constexpr int kNoPictureShown = -1;

class TDBImageDialog : public TForm {
  ZEDA_CLASS(TDBImageDialog, TForm)

public:
  explicit TDBImageDialog(TComponent* owner) : TForm(owner) {}

  // A menu owned by `owner`, built from its stored description (registered on first use).
  static TDBImageDialog* CreateFromDescription(TComponent* owner);

  // Shows the menu modally with `code` as SelectedAction; true with the chosen action in `code`
  // when an item was chosen, false when the menu was dismissed.
  bool ExecuteMenu(int& code);

  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel4 = nullptr;
  TPanel* Panel5 = nullptr;
  TPanel* Panel6 = nullptr;
  TPanel* Panel7 = nullptr;
  TPanel* Panel8 = nullptr;
  int SelectedAction = kNoPictureShown;

  void Panel5Click(TObject* sender);
  void Panel4Click(TObject* sender);
  void Panel3Click(TObject* sender);
  void Panel2Click(TObject* sender);
  void Panel2MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel3MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel4MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel5MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void FormKeyPress(TObject* sender, char& key);
  void Panel6MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel7MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel8MouseMove(TObject* sender, TShiftState shift, int x, int y);
  void Panel6Click(TObject* sender);
  void Panel7Click(TObject* sender);
  void Panel8Click(TObject* sender);
  void FormShow(TObject* sender);

private:
  static void DeclarePublished(TPublished<TDBImageDialog>& p);
  void choose(int action);
  void highlight(TPanel* hovered);
  void updateCopyItem();
  void updatePasteItem();
  // The enabled colour of an item's text: on the highlight, the highlight's text colour.
  static TColor enabledTextColor(const TPanel& item);
};
