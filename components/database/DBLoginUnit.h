#pragma once
// TDbLogin: the database login dialog. It shows the database being opened and asks for the
// workgroup user name and password and the database password; both passwords show '*' for each
// typed character. Ok (the default button, Enter) ends it with mrOk, Cancel (Escape) with
// mrCancel. The layout and captions come from the form's stored description.

#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GroupBoxes.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Panels.h"

class TDbLogin : public TForm {
  ZEDA_CLASS(TDbLogin, TForm)

public:
  explicit TDbLogin(TComponent* owner) : TForm(owner) {}

  // A dialog owned by `owner`, built from its stored description (the windowing layer's classes
  // and the description are registered on first use).
  static TDbLogin* CreateFromDescription(TComponent* owner);

  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TStaticText* DatabaseName = nullptr;
  TBevel* Bevel1 = nullptr;
  TLabel* Label2 = nullptr;
  TEdit* Username = nullptr;
  TLabel* Label3 = nullptr;
  TEdit* Password = nullptr;
  TBevel* Bevel2 = nullptr;
  TLabel* Label4 = nullptr;
  TEdit* DbPassword = nullptr;
  TButton* Button1 = nullptr;
  TButton* Button2 = nullptr;

  void Button1Click(TObject* sender);
  void Button2Click(TObject* sender);

private:
  static void DeclarePublished(TPublished<TDbLogin>& p);
};
