// A dBASE folder on a stored form in a real X11 window (run under xvfb-run with
// QT_QPA_PLATFORM=xcb): the table component opens a .dbf written by Python's dbf module through
// the database component's dBASE type, the grid shows its records with their accents and memos,
// and an edit posted through the table lands in the file. The screenshot stays in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "DbaseFiles.h"
#include "components/table/Register.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "dao/isam/dbase/DbfTable.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/com/ClassRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Register.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/Register.h"
#include "tests/platform/ui/XvfbWait.h"

namespace {

// The form under test. The test never assigns the three component pointers itself; it relies on
// CreateForm to fill them from the form text before it uses them.
class TDbaseGridForm : public TForm {
  ZEDA_CLASS(TDbaseGridForm, TForm)

public:
  explicit TDbaseGridForm(TComponent* owner) : TForm(owner) {}
  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TDBGrid* DBGrid1 = nullptr;

private:
  // Each name must equal an object name in gridForm's text. DataSource1 has no field here because
  // the test reaches it only through the grid.
  static void DeclarePublished(TPublished<TDbaseGridForm>& p) {
    p.Field("ZedaDatabase1", &TDbaseGridForm::ZedaDatabase1);
    p.Field("ZedaTable1", &TDbaseGridForm::ZedaTable1);
    p.Field("DBGrid1", &TDbaseGridForm::DBGrid1);
  }
};

// Builds the form text with `folder` set between the quotes of Database. Connected and Active are
// True in the text, so the folder and its people table must exist before the form is created.
// DBGrid1 names DataSource1 before that object appears, so loading has to resolve a forward
// reference.
std::string gridForm(const std::string& folder) {
  return R"(object DbaseGridForm: TDbaseGridForm
  Left = 100
  Top = 100
  Caption = 'dBASE'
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
    DatabaseType = 'dBASE IV'
    Database = ')" + folder + R"('
    LoginPrompt = False
    Connected = True
  end
  object ZedaTable1: TZedaTable
    Database = ZedaDatabase1
    TableName = 'people'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

class DbaseWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // mkdtemp overwrites the six X characters in place, which is why the pattern is a writable
    // string.
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_dbase_window_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder_ + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder_ + "/user.reg").c_str(), 1);
    // Qt and the engine start after the environment is set, so what they read from it points into
    // the temporary folder. The registrations come before any form is created.
    ui::EnsureQt();
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterUiComponents();
    RegisterDataComponents();
    RegisterTableComponents();
    RegisterClasses<TDbaseGridForm>();
  }
  static void TearDownTestSuite() {
    com::CoUninitialize();
    std::filesystem::remove_all(folder_);
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no screenshot is tried on
    // another Qt platform.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  }
  static std::string folder_;
};

std::string DbaseWindow::folder_;

// Follows one table from file to grid and back: load the form, compare the cells, post an edit,
// then read the file without the components.
TEST_F(DbaseWindow, AGridShowsAndEditsADbaseTable) {
  const std::string data = folder_ + "/data";
  std::filesystem::create_directory(data);
  ASSERT_TRUE(RunPython(data, PeopleTableScript("db3")));
  RegisterFormResource("TDbaseGridForm", gridForm(data));
  // The form has no owner, so the unique_ptr alone deletes it.
  std::unique_ptr<TDbaseGridForm> form(CreateForm<TDbaseGridForm>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active());
  EXPECT_TRUE(form->ZedaTable1->CanModify());
  form->ShowForm();
  // The capture below takes the whole root window, so the form must be on screen first.
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  // Kept out of folder_, which TearDownTestSuite deletes.
  const std::string shot = std::string(ZEDA_ISAM_ARTEFACT_DIR) + "/dbase_grid_screenshot.png";
  EXPECT_EQ(std::system(("import -window root '" + shot + "'").c_str()), 0) << "ImageMagick's import failed";
  EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());

  const char* const headings[] = {"NAME", "BORN", "HEIGHT", "ALIVE", "NOTE"};
  // Grid row 0 holds the headings and columns count from 1, while the array counts from 0: column
  // 5 is compared with headings[4], "NOTE".
  for (int column = 1; column <= 5; ++column) EXPECT_EQ(form->DBGrid1->CellText(column, 0), headings[column - 1]) << column;
  EXPECT_EQ(form->DBGrid1->CellText(1, 1), "Zoë Brontë");
  EXPECT_EQ(form->DBGrid1->CellText(5, 1), "(Memo)");
  EXPECT_EQ(form->DBGrid1->CellText(1, 2), "Ånund");
  EXPECT_EQ(form->DBGrid1->CellText(1, 3), "Smith") << "the deleted record is no row";
  EXPECT_EQ(form->ZedaTable1->RecordCount(), 3);

  // Puts the cursor on the first record, so the edit shows in grid row 1.
  form->ZedaTable1->First();
  form->ZedaTable1->Edit();
  form->ZedaTable1->FieldByName("NAME").SetAsString("Zoë Edited");
  form->ZedaTable1->Post();
  EXPECT_EQ(form->DBGrid1->CellText(1, 1), "Zoë Edited");
  form->HideForm();
  // The form and its table component are gone before the file is opened again, so the check below
  // does not read through them.
  form.reset();

  auto table = dao::isam::dbase::DbfTable::Open(data + "/people.dbf", true);
  auto row = table->Find(1);
  // Value counts fields from 0, so NAME is 0 here although it is column 1 in the grid.
  ASSERT_TRUE(row && row->Next());
  EXPECT_EQ(std::get<std::string>(row->Value(0)), "Zoë Edited") << "the edit reached the file";
}

}  // namespace
