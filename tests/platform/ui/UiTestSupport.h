#pragma once
// Forms and helpers shared by the windowing layer's tests: the login dialog and the action menu
// as their stored descriptions give them, and a people dataset in memory.

#include <string>
#include <vector>

#include "platform/db/MemoryDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GroupBoxes.h"
#include "platform/ui/Labels.h"
#include "platform/ui/Panels.h"

namespace uitest {

// Registers the layer's and the dataset framework's classes (once).
void RegisterAll();

// The database login dialog.
class TDbLogin : public TForm {
  ZEDA_CLASS(TDbLogin, TForm)

public:
  explicit TDbLogin(TComponent* owner) : TForm(owner) {}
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
  void Button1Click(TObject*) { SetModalResult(mrOk); }
  void Button2Click(TObject*) { SetModalResult(mrCancel); }

private:
  static void DeclarePublished(TPublished<TDbLogin>& p);
};
extern const char* const kDbLoginText;

// A borderless menu of panels that light up under the mouse: Panel2 chooses, Panel3 (copy) is
// usable only when SelectedAction says so, Panel5 cancels, Escape cancels.
class TMenuForm : public TForm {
  ZEDA_CLASS(TMenuForm, TForm)

public:
  explicit TMenuForm(TComponent* owner) : TForm(owner) {}
  TPanel* Panel1 = nullptr;
  TPanel* Panel2 = nullptr;
  TPanel* Panel3 = nullptr;
  TPanel* Panel4 = nullptr;
  TPanel* Panel5 = nullptr;
  int SelectedAction = -1;
  std::vector<std::string> calls;

  void Panel2Click(TObject*);
  void Panel3Click(TObject*);
  void Panel4Click(TObject*);
  void Panel5Click(TObject*) { SetModalResult(mrCancel); }
  void PanelMouseMove(TObject* sender, TShiftState, int, int);
  void FormKeyPress(TObject*, char& key);
  void FormShow(TObject*);

private:
  static void DeclarePublished(TPublished<TMenuForm>& p);
  void updateItems();
};
extern const char* const kMenuFormText;

// ID (integer), Name (string 20), City (string 12), Notes (memo), Photo (BLOB); `count` records,
// record n having ID n, Name "Name<n>", City one of "Rome", "Oslo", "Lima". Closed.
void DefinePeople(TMemoryDataSet& people, int count);

// "BeforeEdit", "AfterPost", ... for the editing and scrolling events of a dataset, in order.
struct EventLog {
  explicit EventLog(TDataSet& dataSet);
  std::vector<std::string> entries;
};

}  // namespace uitest
