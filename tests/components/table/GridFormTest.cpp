// A stored form with a database, a table (Active = True), a data source and a grid, shown in a
// real X11 window (run under xvfb-run with QT_QPA_PLATFORM=xcb) on a database of 5,000 records:
// the screenshot shows the records; scrolling, typing into a cell and leaving the row change the
// database, read back through SQLite. The screenshot stays in the build folder.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <filesystem>

#include "components/database/DaoApi.h"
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
#include "platform/ui/Keys.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/Register.h"
#include "platform/ui/UserInput.h"
#include "tests/platform/ui/XvfbWait.h"

using daoapi::Call;

namespace {

// The stored form text is loaded into this class. Its three pointers start null and are bound by
// name, so each string in DeclarePublished has to match an object name in gridForm. DataSource1
// exists in the form text without a member here, because the test does not touch it.
class TGridForm : public TForm {
  ZEDA_CLASS(TGridForm, TForm)

public:
  explicit TGridForm(TComponent* owner) : TForm(owner) {}
  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TDBGrid* DBGrid1 = nullptr;

private:
  static void DeclarePublished(TPublished<TGridForm>& p) {
    p.Field("ZedaDatabase1", &TGridForm::ZedaDatabase1);
    p.Field("ZedaTable1", &TGridForm::ZedaTable1);
    p.Field("DBGrid1", &TGridForm::DBGrid1);
  }
};

// Builds the form text around the database path, which lands between single quotes and so must not
// contain one. Connected = True and Active = True mean that creating the form already opens the
// records. The grid names DataSource1 before that object is declared further down.
std::string gridForm(const std::string& path) {
  return R"(object GridForm: TGridForm
  Left = 100
  Top = 100
  Caption = 'Table1'
  ClientHeight = 300
  ClientWidth = 500
  object DBGrid1: TDBGrid
    Left = 8
    Top = 8
    Width = 484
    Height = 284
    DataSource = DataSource1
    TabOrder = 0
  end
  object ZedaDatabase1: TZedaDatabase
    DatabaseType = 'Access'
    Database = ')" + path + R"('
    LoginPrompt = False
    Connected = True
  end
  object ZedaTable1: TZedaTable
    Database = ZedaDatabase1
    TableName = 'Table1'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

// Makes the schema through DAO and the records through SQLite in the same file, so that thousands
// of rows cost one statement instead of a DAO call each. Row i gets ID i and the name 'Person i'.
// The first SELECT is unconditional, so rows must be at least 1; with 5000 the recursion stops
// after adding 5000.
void createDatabase(const std::string& path, int rows) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Table1 (ID LONG, Name TEXT(40))"});
  // DAO lets go of the file before SQLite opens it to write.
  Call(db, "Close");
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  sqlite3_exec(raw, ("INSERT INTO Table1 WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     std::to_string(rows) + ") SELECT i, 'Person ' || i FROM n").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// Reads through a connection of its own, so it sees what has been saved to the file and not what
// the table or grid still holds in memory. An ID without a row gives an empty string.
std::string storedName(const std::string& path, int id) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(raw, "SELECT Name FROM Table1 WHERE ID = ?", -1, &statement, nullptr);
  sqlite3_bind_int(statement, 1, id);
  // The text belongs to the statement, so it is copied into name before sqlite3_finalize releases
  // it.
  std::string name = sqlite3_step(statement) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)) : "";
  sqlite3_finalize(statement);
  sqlite3_close(raw);
  return name;
}

// Keeps the event loop running for at least the given time, then synchronizes with the X server.
// The import program is a separate process that reads the server's pixels, so paints still queued
// here would be absent from its picture.
void settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::sync();
}

TEST(GridForm, ShowsBrowsesAndEditsTheDatabase) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_grid_form_XXXXXX";
  // mkdtemp overwrites the six X characters in place, which is why pattern is a writable string.
  // HOME and both registry files are pointed into this folder before Qt and the engine start.
  const std::string folder = ::mkdtemp(pattern.data());
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
  ui::EnsureQt();
  // The screenshots capture the X root window, which no other Qt platform offers.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  com::CoInitialize();
  // The registrations come before anything that looks a class up by name: createDatabase asks for
  // the DAO engine by its program ID, and the form text names its component classes.
  dao::RegisterEngine();
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterTableComponents();
  RegisterClasses<TGridForm>();
  const std::string path = folder + "/grid.mdb";
  createDatabase(path, 5000);
  RegisterFormResource("TGridForm", gridForm(path));
  {
    // The inner block destroys the form, with its table and connection, before CoUninitialize runs
    // and the folder is removed.
    std::unique_ptr<TGridForm> form(CreateForm<TGridForm>(nullptr));
    ASSERT_TRUE(form->ZedaTable1->Active());
    EXPECT_EQ(form->ZedaTable1->RecordCount(), 5000);
    form->ShowForm();
    ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
    form->DBGrid1->SetFocus();

    const std::string file = std::string(ZEDA_TABLE_ARTEFACT_DIR) + "/table_grid_screenshot.png";
    ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
    QImage shot(QString::fromStdString(file));
    ASSERT_FALSE(shot.isNull());
    // Data cells count from 1 here: column 2 is Name, after ID, and row 1 is the first record.
    EXPECT_EQ(form->DBGrid1->CellText(2, 1), "Person 1");
    EXPECT_EQ(form->DBGrid1->CellText(2, 3), "Person 3");

    ui::PressKey(*form, VK_NEXT);
    ui::PressKey(*form, VK_DOWN);
    // How far a page goes depends on the rows that fit in the grid, so the position is read back
    // rather than fixed. The rows were inserted in ID order, which lets the record number serve as
    // the ID below.
    int recNo = form->ZedaTable1->RecNo();
    EXPECT_GT(recNo, 2);
    ui::PressKey(*form, VK_RIGHT);  // the Name column
    ui::PressKey(*form, VK_RIGHT);
    // Typing alone puts the table into edit state, and the typed text replaces the old name
    // instead of being added to it.
    ui::TypeText(*form, "Edited");
    EXPECT_EQ(form->ZedaTable1->State(), TDataSetState::dsEdit);
    ui::PressKey(*form, VK_DOWN);  // leaving the row posts
    EXPECT_EQ(form->ZedaTable1->State(), TDataSetState::dsBrowse);
    // Checked in the file, since the grid would show the new text even if nothing had been stored.
    EXPECT_EQ(storedName(path, recNo), "Edited");
    EXPECT_EQ(form->ZedaTable1->RecNo(), recNo + 1);
    settle(300);
    // This second picture is kept for viewing; no check depends on it.
    std::system(("import -window root '" + std::string(ZEDA_TABLE_ARTEFACT_DIR) + "/table_grid_after_edit.png'").c_str());
    form->HideForm();
  }
  com::CoUninitialize();
  std::filesystem::remove_all(folder);
}

}  // namespace
