/*
 * Stores the login dialog's layout as form text and turns it into a working form. The first
 * creation registers the UI classes, the dialog class and the text; later ones go straight to
 * building the form. The names in the text meet the C++ members through the published declarations
 * at the end, so text, fields and handlers have to change together. Once the dialog runs, either
 * button only sets the modal result, and the typed values stay in the edit fields for the caller
 * to read.
 */
#include "components/database/DBLoginUnit.h"

#include <mutex>

#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/ui/Register.h"

namespace {

// Object names and OnClick values here are spelled exactly as in DeclarePublished. TabOrder leads
// from user name through password and database password to Ok and Cancel (0 to 4), whatever the
// order of the objects in the text.
const char* const kDbLoginDescription = R"(object DbLogin: TDbLogin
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
      Caption = 'Cancel'
      Cancel = True
      TabOrder = 4
      OnClick = Button2Click
    end
  end
end
)";

// If a registration throws, call_once leaves the flag unset, so the next creation tries all three
// steps again. Concurrent first callers wait until the registration has finished.
void registerDescription() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterUiComponents();
    RegisterClasses<TDbLogin>();
    RegisterFormResource("TDbLogin", kDbLoginDescription);
  });
}

}  // namespace

TDbLogin* TDbLogin::CreateFromDescription(TComponent* owner) {
  // Must come before CreateForm, which needs the class and its description to be registered.
  registerDescription();
  return CreateForm<TDbLogin>(owner);
}

void TDbLogin::Button1Click(TObject*) { SetModalResult(mrOk); }

void TDbLogin::Button2Click(TObject*) { SetModalResult(mrCancel); }

// Each string pairs a name from the form text with the member that stands for it. A control or
// handler added to the text needs its line here as well as its declaration in the class.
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
