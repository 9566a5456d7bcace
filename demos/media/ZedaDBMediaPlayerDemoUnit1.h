#pragma once
// The media demonstration's main window: a grid over Table1 of Media.mdb beside the media player
// panel that plays the clip kept in the current record's "Media" field. Everything the window does
// comes from the components as its stored description (ZedaDBMediaPlayerDemoUnit1.dfm) configures
// them; the form declares its components and no handlers.

#include "components/database/ZedaDataBase.h"
#include "components/media/ZedaDBMediaPlayer.h"
#include "components/table/ZedaTable.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"

class TForm1 : public TForm {
  ZEDA_CLASS(TForm1, TForm)

public:
  explicit TForm1(TComponent* owner) : TForm(owner) {}

  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TDataSource* DataSource1 = nullptr;
  TDBGrid* DBGrid1 = nullptr;
  TZedaDBMediaPlayerPanel* ZedaDBMediaPlayerPanel1 = nullptr;

private:
  static void DeclarePublished(TPublished<TForm1>& p);
};

extern TForm1* Form1;

// The unit's start-up: the DAO engine, the classes the description holds and the description
// itself. Calling it again does nothing.
void InitializeZedaDBMediaPlayerDemoUnit1();
