// A real Access file in a grid: a stored form with a database, a table, a data source and a grid,
// shown in a real X11 window (run under xvfb-run with QT_QPA_PLATFORM=xcb). The file is a Jet 4
// one, so the database component's own header test must pick the 3.6 engine. The screenshot
// stays in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Register.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/Register.h"

namespace {

class TJetGridForm : public TForm {
  ZEDA_CLASS(TJetGridForm, TForm)

public:
  explicit TJetGridForm(TComponent* owner) : TForm(owner) {}
  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TDBGrid* DBGrid1 = nullptr;

private:
  static void DeclarePublished(TPublished<TJetGridForm>& p) {
    p.Field("ZedaDatabase1", &TJetGridForm::ZedaDatabase1);
    p.Field("ZedaTable1", &TJetGridForm::ZedaTable1);
    p.Field("DBGrid1", &TJetGridForm::DBGrid1);
  }
};

std::string gridForm(const std::string& path) {
  return R"(object JetGridForm: TJetGridForm
  Left = 100
  Top = 100
  Caption = 'Table'
  ClientHeight = 300
  ClientWidth = 600
  object DBGrid1: TDBGrid
    Left = 8
    Top = 8
    Width = 584
    Height = 284
    DataSource = DataSource1
    TabOrder = 0
  end
  object ZedaDatabase1: TZedaDatabase
    DatabaseType = 'Access'
    Database = ')" + path + R"('
    MdbVersionAutoDetect = True
    LoginPrompt = False
    Connected = True
  end
  object ZedaTable1: TZedaTable
    Database = ZedaDatabase1
    TableName = 'Table'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

void settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::sync();
}

TEST(JetFileGrid, ShowsTheRecordsOfARealFile) {
  std::string folder = std::filesystem::temp_directory_path().string() + "/zeda_jet_grid_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
  ui::EnsureQt();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterTableComponents();
  RegisterClasses<TJetGridForm>();
  RegisterFormResource("TJetGridForm", gridForm(ZEDA_FIXTURES_DIR "/mdb/jackcess-testUnicodeCompV2003.mdb"));
  {
    std::unique_ptr<TJetGridForm> form(CreateForm<TJetGridForm>(nullptr));
    ASSERT_TRUE(form->ZedaTable1->Active());
    EXPECT_EQ(form->ZedaDatabase1->Version(), "3.6");
    EXPECT_FALSE(form->ZedaTable1->CanModify());
    form->ShowForm();
    settle(800);
    const std::string file = std::string(ZEDA_JETFILE_ARTEFACT_DIR) + "/jetfile_grid_screenshot.png";
    ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
    EXPECT_FALSE(QImage(QString::fromStdString(file)).isNull());
    EXPECT_EQ(form->DBGrid1->CellText(1, 1), "1");
    EXPECT_EQ(form->DBGrid1->CellText(2, 1), "only ascii chars");
    EXPECT_EQ(form->DBGrid1->CellText(2, 2), "ääkkösiä");
    EXPECT_EQ(form->DBGrid1->CellText(2, 3), "Мир");
    form->HideForm();
  }
  com::CoUninitialize();
  std::filesystem::remove_all(folder);
}

}  // namespace
