#pragma once
// The image demonstration's main window: a grid over Table1 of image.mdb beside the picture
// control showing the current record's "Image" field. Everything the window does comes from the
// components as its stored description (ZedaDBImageDemoUnit1.dfm) configures them; the form
// declares its components and no handlers.

#include "components/database/ZedaDataBase.h"
#include "components/picture/ZedaDBImage.h"
#include "components/table/ZedaTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Labels.h"

class TForm1 : public TForm {
  ZEDA_CLASS(TForm1, TForm)

public:
  explicit TForm1(TComponent* owner) : TForm(owner) {}

  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDBGrid* DBGrid1 = nullptr;
  TZedaDBImage* ZedaDBImage1 = nullptr;
  TLabel* Label1 = nullptr;

private:
  static void DeclarePublished(TPublished<TForm1>& p);
};

extern TForm1* Form1;

// The unit's start-up: the DAO engine, the classes the description holds and the description
// itself. Calling it again does nothing.
void InitializeZedaDBImageDemoUnit1();
