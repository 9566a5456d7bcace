/*
 * Supplies the UI tests with two forms built from stored text, a filled people dataset and a
 * recorder of dataset events. RegisterAll ties each form class to its text and must run before a
 * form is created. The DeclarePublished methods then connect object and handler names in that text
 * to the members of the class. The menu form reports back through three things: SelectedAction
 * says what was chosen, the modal result says how it closed, and calls lists the logged handlers
 * in the order they ran.
 */
#include "UiTestSupport.h"

#include "platform/classes/ClassRegistry.h"
#include "platform/db/Register.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Register.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig (Qt's fonts) and D-Bus (Qt's session bus on X11) keep caches they never free; not
// ours to fix.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }
#endif

namespace uitest {

// The texts are filed under the class name, such as "TMenuForm", while the object inside is called
// "MenuForm"; the two must not be swapped. Test fixtures call this before every test, so it has to
// bear being repeated.
void RegisterAll() {
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterClasses<TDbLogin, TMenuForm>();
  RegisterFormResource("TDbLogin", kDbLoginText);
  RegisterFormResource("TMenuForm", kMenuFormText);
}

// Each name must match the text in kDbLoginText exactly: fields match object names, methods match
// the OnClick values. The pointers start as nullptr and are filled through these entries, so a new
// control needs a member, an entry here and an object in the text.
void TDbLogin::DeclarePublished(TPublished<TDbLogin>& p) {
  p.Field("GroupBox1", &TDbLogin::GroupBox1);
  p.Field("Label1", &TDbLogin::Label1);
  p.Field("DatabaseName", &TDbLogin::DatabaseName);
  p.Field("Bevel1", &TDbLogin::Bevel1);
  p.Field("Label2", &TDbLogin::Label2);
  p.Field("Username", &TDbLogin::Username);
  p.Field("Label3", &TDbLogin::Label3);
  p.Field("Password", &TDbLogin::Password);
  p.Field("Bevel2", &TDbLogin::Bevel2);
  p.Field("Label4", &TDbLogin::Label4);
  p.Field("DbPassword", &TDbLogin::DbPassword);
  p.Field("Button1", &TDbLogin::Button1);
  p.Field("Button2", &TDbLogin::Button2);
  p.Method("Button1Click", &TDbLogin::Button1Click);
  p.Method("Button2Click", &TDbLogin::Button2Click);
}

// The stored order is not the tab order: DatabaseName comes early but has TabOrder 5, after the
// edits (0 to 2) and the buttons (3 and 4). ActiveControl and the labels' FocusControl name
// objects that appear further down, so they can be resolved only after those have been read.
const char* const kDbLoginText = R"(object DbLogin: TDbLogin
  Left = 192
  Top = 107
  ActiveControl = Username
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Database Login'
  ClientHeight = 180
  ClientWidth = 375
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object GroupBox1: TGroupBox
    Left = 8
    Top = 1
    Width = 361
    Height = 169
    TabOrder = 0
    object Label1: TLabel
      Left = 13
      Top = 13
      Width = 100
      Height = 13
      Caption = 'Database ................:'
    end
    object DatabaseName: TStaticText
      Left = 120
      Top = 13
      Width = 229
      Height = 17
      AutoSize = False
      Caption = 'DatabaseName'
      TabOrder = 5
    end
    object Bevel1: TBevel
      Left = 2
      Top = 34
      Width = 357
      Height = 9
      Shape = bsTopLine
    end
    object Label2: TLabel
      Left = 13
      Top = 48
      Width = 98
      Height = 13
      Caption = '&User Name .............:'
      FocusControl = Username
    end
    object Username: TEdit
      Left = 118
      Top = 44
      Width = 232
      Height = 21
      TabOrder = 0
    end
    object Label3: TLabel
      Left = 13
      Top = 77
      Width = 97
      Height = 13
      Caption = '&Password ...............:'
      FocusControl = Password
    end
    object Password: TEdit
      Left = 118
      Top = 73
      Width = 232
      Height = 21
      PasswordChar = '*'
      TabOrder = 1
    end
    object Bevel2: TBevel
      Left = 2
      Top = 103
      Width = 357
      Height = 9
      Shape = bsTopLine
    end
    object Label4: TLabel
      Left = 13
      Top = 116
      Width = 98
      Height = 13
      Caption = '&Database Password:'
      FocusControl = DbPassword
    end
    object DbPassword: TEdit
      Left = 118
      Top = 112
      Width = 232
      Height = 21
      PasswordChar = '*'
      TabOrder = 2
    end
    object Button1: TButton
      Left = 197
      Top = 138
      Width = 75
      Height = 25
      Caption = 'Ok'
      Default = True
      TabOrder = 3
      OnClick = Button1Click
    end
    object Button2: TButton
      Left = 276
      Top = 138
      Width = 75
      Height = 25
      Cancel = True
      Caption = 'Cancel'
      TabOrder = 4
      OnClick = Button2Click
    end
  end
end
)";

// PanelMouseMove is declared once though four items use it; the sender tells them apart. Panel1
// has no handler in the text, so moving over it changes nothing.
void TMenuForm::DeclarePublished(TPublished<TMenuForm>& p) {
  p.Field("Panel1", &TMenuForm::Panel1);
  p.Field("Panel2", &TMenuForm::Panel2);
  p.Field("Panel3", &TMenuForm::Panel3);
  p.Field("Panel4", &TMenuForm::Panel4);
  p.Field("Panel5", &TMenuForm::Panel5);
  p.Method("Panel2Click", &TMenuForm::Panel2Click);
  p.Method("Panel3Click", &TMenuForm::Panel3Click);
  p.Method("Panel4Click", &TMenuForm::Panel4Click);
  p.Method("Panel5Click", &TMenuForm::Panel5Click);
  p.Method("PanelMouseMove", &TMenuForm::PanelMouseMove);
  p.Method("FormKeyPress", &TMenuForm::FormKeyPress);
  p.Method("FormShow", &TMenuForm::FormShow);
}

// Needs no check, as this item is usable in every state. The choice is stored before the modal
// result, so whoever gets mrOk from ShowModal finds it in SelectedAction.
void TMenuForm::Panel2Click(TObject*) {
  calls.push_back("Panel2Click");
  SelectedAction = 0;
  SetModalResult(mrOk);
}

void TMenuForm::Panel3Click(TObject*) {
  calls.push_back("Panel3Click");
  // SelectedAction is input as well as output: -1 on entry refuses the copy, while -2 lets it
  // through and is then overwritten with 1. Returning without a modal result keeps the menu open.
  if (SelectedAction == -1) return;
  SelectedAction = 1;
  SetModalResult(mrOk);
}

void TMenuForm::Panel4Click(TObject*) {
  calls.push_back("Panel4Click");
  // Either bitmap format is enough. The clipboard is asked again at the click, so a change made
  // since the menu opened counts.
  if (!Clipboard().HasFormat(CF_BITMAP) && !Clipboard().HasFormat(CF_DIB)) return;
  SelectedAction = 2;
  SetModalResult(mrOk);
}

// Sets the text colour of the two items that can be unusable. Grey wins over the highlight;
// otherwise the text follows the item's present background, so backgrounds must be set before this
// runs. For example, Panel4 under the mouse with an empty clipboard gets clGray on
// clActiveCaption, and with a bitmap clCaptionText.
void TMenuForm::updateItems() {
  auto rule = [](TPanel* item, bool usable) {
    item->Font().SetColor(!usable ? clGray : item->Color() == clBtnFace ? clWindowText : clCaptionText);
  };
  rule(Panel3, SelectedAction == -2);
  rule(Panel4, Clipboard().HasFormat(CF_BITMAP));
}

// Recolours all four items on each move instead of remembering which was lit, so the previous one
// goes dark by itself. The text colours set in the loop ignore usability, and updateItems has to
// come last to correct Panel3 and Panel4.
void TMenuForm::PanelMouseMove(TObject* sender, TShiftState, int, int) {
  for (TPanel* item : {Panel2, Panel3, Panel4, Panel5}) {
    item->SetColor(item == sender ? clActiveCaption : clBtnFace);
    item->Font().SetColor(item == sender ? clCaptionText : clWindowText);
  }
  updateItems();
}

void TMenuForm::FormKeyPress(TObject*, char& key) {
  // The character is logged as its number, which keeps unprintable keys readable: Escape becomes
  // "FormKeyPress 27".
  calls.push_back("FormKeyPress " + std::to_string(int(key)));
  if (key == 27) SetModalResult(mrCancel);
}

// SelectedAction and the clipboard may change between two showings of the same form, so usability
// is worked out each time, before any mouse move.
void TMenuForm::FormShow(TObject*) {
  calls.push_back("FormShow");
  updateItems();
}

// Panel5 is stored first yet has the largest Top, 67, so the layout must order alTop panels by
// position and not by creation. The four items of 22 fill 88 of the 90 pixels, leaving one at the
// top and one at the bottom.
const char* const kMenuFormText = R"(object MenuForm: TMenuForm
  Left = 0
  Top = 0
  BorderIcons = [biSystemMenu]
  BorderStyle = bsNone
  Caption = 'Select an action:'
  ClientHeight = 90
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
    Height = 90
    Align = alClient
    TabOrder = 0
    object Panel5: TPanel
      Left = 1
      Top = 67
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      BevelOuter = bvNone
      Caption = '   Cancel'
      TabOrder = 3
      OnClick = Panel5Click
      OnMouseMove = PanelMouseMove
    end
    object Panel2: TPanel
      Left = 1
      Top = 1
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      BevelOuter = bvNone
      Caption = '   Switch Auto Display On/Off'
      TabOrder = 0
      OnClick = Panel2Click
      OnMouseMove = PanelMouseMove
    end
    object Panel3: TPanel
      Left = 1
      Top = 23
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      BevelOuter = bvNone
      Caption = '   Copy to Clipboard'
      TabOrder = 1
      OnClick = Panel3Click
      OnMouseMove = PanelMouseMove
    end
    object Panel4: TPanel
      Left = 1
      Top = 45
      Width = 153
      Height = 22
      Align = alTop
      Alignment = taLeftJustify
      BevelOuter = bvNone
      Caption = '   Paste from Clipboard'
      TabOrder = 2
      OnClick = Panel4Click
      OnMouseMove = PanelMouseMove
    end
  end
end
)";

// The fields are defined before the records because AddRecord takes its values by position.
void DefinePeople(TMemoryDataSet& people, int count) {
  people.FieldDefs().Add("ID", TFieldType::ftInteger);
  people.FieldDefs().Add("Name", TFieldType::ftString, 20);
  people.FieldDefs().Add("City", TFieldType::ftString, 12);
  people.FieldDefs().Add("Notes", TFieldType::ftMemo);
  people.FieldDefs().Add("Photo", TFieldType::ftBlob);
  const char* cities[] = {"Rome", "Oslo", "Lima"};
  // The remainder picks the city, so ID 1 gets Oslo, 2 gets Lima and 3 gets Rome. Only three
  // values are given, leaving Notes and Photo without one. A count of zero defines the fields and
  // adds no record.
  for (int id = 1; id <= count; ++id) people.AddRecord({id, "Name" + std::to_string(id), cities[id % 3]});
}

// The handlers keep a pointer to this object, so it must stay in place and outlive any event the
// dataset still fires; a copy would not receive entries.
EventLog::EventLog(TDataSet& dataSet) {
  auto hook = [this](TDataSetNotifyEvent& event, const char* name) {
    // Keeping the bare name pointer is enough because the names passed below are string literals,
    // which last for the whole program.
    event = [this, name](TDataSet*) { entries.push_back(name); };
  };
  hook(dataSet.BeforeInsert, "BeforeInsert");
  hook(dataSet.AfterInsert, "AfterInsert");
  hook(dataSet.BeforeEdit, "BeforeEdit");
  hook(dataSet.AfterEdit, "AfterEdit");
  hook(dataSet.BeforePost, "BeforePost");
  hook(dataSet.AfterPost, "AfterPost");
  hook(dataSet.BeforeCancel, "BeforeCancel");
  hook(dataSet.AfterCancel, "AfterCancel");
  hook(dataSet.BeforeDelete, "BeforeDelete");
  hook(dataSet.AfterDelete, "AfterDelete");
  // Scrolling goes into the same list as editing, so a test can see where a move of the record
  // falls between the other events.
  hook(dataSet.BeforeScroll, "BeforeScroll");
  hook(dataSet.AfterScroll, "AfterScroll");
}

}  // namespace uitest
