/*
 * Builds a pop-up menu from a text form description and runs it modally until an item is picked or
 * the menu is dismissed. The description names its panels and event handlers as strings, and
 * DeclarePublished ties those names to the members of the class. Mouse moves recolour the items,
 * while clicks store a code in SelectedAction and set the modal result that ends ExecuteMenu.
 * SelectedAction serves both directions, so the copy item's state can be read from it only until a
 * choice overwrites it.
 */
#include "components/picture/DBImageUnit.h"

#include <array>
#include <mutex>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Register.h"

namespace {

// The seven items are 22 pixels high and start at 1, 23, 45 and so on to 133; with a one-pixel
// edge above and below they fill the height of 156 (7 x 22 + 2). An added item needs both heights
// raised. Panel numbers do not follow the screen order: Panel5, the Cancel item, comes last.
const char* const kDBImageDialogDescription = R"(object DBImageDialog: TDBImageDialog
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsNone
  Caption = 'Select an action:'
  ClientHeight = 156
  ClientWidth = 155
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OnKeyPress = FormKeyPress
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 155
    Height = 156
    Align = alClient
    TabOrder = 0
    object Panel2: TPanel
      Left = 1
      Top = 1
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Switch Auto Display On/Off'
      TabOrder = 0
      OnClick = Panel2Click
      OnMouseMove = Panel2MouseMove
    end
    object Panel3: TPanel
      Left = 1
      Top = 23
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Copy to Clipboard'
      TabOrder = 1
      OnClick = Panel3Click
      OnMouseMove = Panel3MouseMove
    end
    object Panel4: TPanel
      Left = 1
      Top = 45
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Paste from Clipboard'
      TabOrder = 2
      OnClick = Panel4Click
      OnMouseMove = Panel4MouseMove
    end
    object Panel6: TPanel
      Left = 1
      Top = 67
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Save image to file'
      TabOrder = 3
      OnClick = Panel6Click
      OnMouseMove = Panel6MouseMove
    end
    object Panel7: TPanel
      Left = 1
      Top = 89
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Save image to BMP file'
      TabOrder = 4
      OnClick = Panel7Click
      OnMouseMove = Panel7MouseMove
    end
    object Panel8: TPanel
      Left = 1
      Top = 111
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Load image from file'
      TabOrder = 5
      OnClick = Panel8Click
      OnMouseMove = Panel8MouseMove
    end
    object Panel5: TPanel
      Left = 1
      Top = 133
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      Caption = '   Cancel'
      TabOrder = 6
      OnClick = Panel5Click
      OnMouseMove = Panel5MouseMove
    end
  end
end
)";

constexpr char kEscape = 27;

// call_once keeps the registration single even if several threads ask for a first menu together.
// Should a step throw, the flag stays unset and the next call tries again.
void registerDescription() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUiComponents();
    RegisterClasses<TDBImageDialog>();
    RegisterFormResource("TDBImageDialog", kDBImageDialogDescription);
  });
}

bool clipboardHasBitmap() { return Clipboard().HasFormat(CF_BITMAP); }

}  // namespace

// Registration comes first because the form is created from the registered class and description.
TDBImageDialog* TDBImageDialog::CreateFromDescription(TComponent* owner) {
  registerDescription();
  return CreateForm<TDBImageDialog>(owner);
}

bool TDBImageDialog::ExecuteMenu(int& code) {
  // Must be set before ShowModal, because FormShow colours the copy item from it. For example, -2
  // goes in, a click on Panel7 stores 4, and `code` comes back as 4; on dismissal `code` keeps its
  // old value.
  SelectedAction = code;
  if (ShowModal() != mrOk) return false;
  code = SelectedAction;
  return true;
}

// Both steps are needed: the result mrOk is what makes ExecuteMenu hand the stored action back to
// its caller.
void TDBImageDialog::choose(int action) {
  SelectedAction = action;
  SetModalResult(mrOk);
}

// The background tells whether the item is highlighted, so the panel's colour has to be up to date
// before this is called.
TColor TDBImageDialog::enabledTextColor(const TPanel& item) {
  return item.Color() == clBtnFace ? clWindowText : clCaptionText;
}

// Relies on SelectedAction still holding the entry state.
void TDBImageDialog::updateCopyItem() {
  Panel3->Font().SetColor(SelectedAction == kPictureShown ? enabledTextColor(*Panel3) : clGray);
}

// Asks the clipboard afresh on each call, so the item follows clipboard changes at the next mouse
// move.
void TDBImageDialog::updatePasteItem() {
  Panel4->Font().SetColor(clipboardHasBitmap() ? enabledTextColor(*Panel4) : clGray);
}

// The order matters. Backgrounds are set first because the two update calls read them, and those
// calls come last because the loop before them gives even unavailable items an enabled text
// colour. Hovering over the copy item without a picture therefore gives a highlighted background
// with grey text. Panel1 is left out, being the container of the items.
void TDBImageDialog::highlight(TPanel* hovered) {
  const std::array<TPanel*, 7> items{Panel2, Panel3, Panel4, Panel6, Panel7, Panel8, Panel5};
  for (TPanel* item : items) item->SetColor(item == hovered ? clActiveCaption : clBtnFace);
  for (TPanel* item : items) item->Font().SetColor(item == hovered ? clCaptionText : clWindowText);
  updateCopyItem();
  updatePasteItem();
}

void TDBImageDialog::Panel2Click(TObject*) { choose(daSwitchAutoDisplay); }

void TDBImageDialog::Panel3Click(TObject*) {
  // Grey text does not block clicks, so availability is tested here again.
  if (SelectedAction != kNoPictureShown) choose(daCopyToClipboard);
}

void TDBImageDialog::Panel4Click(TObject*) {
  // The clipboard can change while the menu is open, so the click checks it instead of trusting
  // the item's colour.
  if (Clipboard().HasFormat(CF_BITMAP) || Clipboard().HasFormat(CF_DIB)) choose(daPasteFromClipboard);
}

void TDBImageDialog::Panel6Click(TObject*) { choose(daSaveToFile); }
void TDBImageDialog::Panel7Click(TObject*) { choose(daSaveAsBitmap); }
void TDBImageDialog::Panel8Click(TObject*) { choose(daLoadFromFile); }
// SelectedAction keeps its entry value here, and ExecuteMenu ignores it for any result but mrOk.
void TDBImageDialog::Panel5Click(TObject*) { SetModalResult(mrCancel); }

void TDBImageDialog::FormKeyPress(TObject*, char& key) {
  if (key == kEscape) SetModalResult(mrCancel);
}

// Sets the grey states before the first mouse move; afterwards highlight keeps them current.
void TDBImageDialog::FormShow(TObject*) {
  updatePasteItem();
  updateCopyItem();
}

// Each handler passes its own panel and ignores the sender. None of them clears the highlight, so
// the last item stays lit when the mouse leaves the menu.
void TDBImageDialog::Panel2MouseMove(TObject*, TShiftState, int, int) { highlight(Panel2); }
void TDBImageDialog::Panel3MouseMove(TObject*, TShiftState, int, int) { highlight(Panel3); }
void TDBImageDialog::Panel4MouseMove(TObject*, TShiftState, int, int) { highlight(Panel4); }
void TDBImageDialog::Panel5MouseMove(TObject*, TShiftState, int, int) { highlight(Panel5); }
void TDBImageDialog::Panel6MouseMove(TObject*, TShiftState, int, int) { highlight(Panel6); }
void TDBImageDialog::Panel7MouseMove(TObject*, TShiftState, int, int) { highlight(Panel7); }
void TDBImageDialog::Panel8MouseMove(TObject*, TShiftState, int, int) { highlight(Panel8); }

// The strings must match the object and handler names in kDBImageDialogDescription exactly. The
// compiler cannot check that, so a renamed panel or handler has to be changed in both places.
void TDBImageDialog::DeclarePublished(TPublished<TDBImageDialog>& p) {
  p.Field("Panel1", &TDBImageDialog::Panel1);
  p.Field("Panel2", &TDBImageDialog::Panel2);
  p.Field("Panel3", &TDBImageDialog::Panel3);
  p.Field("Panel4", &TDBImageDialog::Panel4);
  p.Field("Panel5", &TDBImageDialog::Panel5);
  p.Field("Panel6", &TDBImageDialog::Panel6);
  p.Field("Panel7", &TDBImageDialog::Panel7);
  p.Field("Panel8", &TDBImageDialog::Panel8);
  p.Method("Panel5Click", &TDBImageDialog::Panel5Click);
  p.Method("Panel4Click", &TDBImageDialog::Panel4Click);
  p.Method("Panel3Click", &TDBImageDialog::Panel3Click);
  p.Method("Panel2Click", &TDBImageDialog::Panel2Click);
  p.Method("Panel2MouseMove", &TDBImageDialog::Panel2MouseMove);
  p.Method("Panel3MouseMove", &TDBImageDialog::Panel3MouseMove);
  p.Method("Panel4MouseMove", &TDBImageDialog::Panel4MouseMove);
  p.Method("Panel5MouseMove", &TDBImageDialog::Panel5MouseMove);
  p.Method("FormKeyPress", &TDBImageDialog::FormKeyPress);
  p.Method("Panel6MouseMove", &TDBImageDialog::Panel6MouseMove);
  p.Method("Panel7MouseMove", &TDBImageDialog::Panel7MouseMove);
  p.Method("Panel8MouseMove", &TDBImageDialog::Panel8MouseMove);
  p.Method("Panel6Click", &TDBImageDialog::Panel6Click);
  p.Method("Panel7Click", &TDBImageDialog::Panel7Click);
  p.Method("Panel8Click", &TDBImageDialog::Panel8Click);
  p.Method("FormShow", &TDBImageDialog::FormShow);
}
