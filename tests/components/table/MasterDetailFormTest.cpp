// A stored form with an orders grid and an order-lines grid linked as master and detail, shown in a
// real X11 window (run under xvfb-run with QT_QPA_PLATFORM=xcb) on 3,000 orders with three lines
// each: moving in the orders grid shows the lines of the order moved to. The screenshots stay in
// the build folder.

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
#include "platform/db/Field.h"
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

// Publishes the two tables and two grids that the test reads. The database and the data sources
// appear in the form text without members here, as they are needed only for the wiring inside the
// form.
class TOrdersForm : public TForm {
  ZEDA_CLASS(TOrdersForm, TForm)

public:
  explicit TOrdersForm(TComponent* owner) : TForm(owner) {}
  TZedaTable* Orders = nullptr;
  TZedaTable* Lines = nullptr;
  TDBGrid* OrdersGrid = nullptr;
  TDBGrid* LinesGrid = nullptr;

private:
  static void DeclarePublished(TPublished<TOrdersForm>& p) {
    p.Field("Orders", &TOrdersForm::Orders);
    p.Field("Lines", &TOrdersForm::Lines);
    p.Field("OrdersGrid", &TOrdersForm::OrdersGrid);
    p.Field("LinesGrid", &TOrdersForm::LinesGrid);
  }
};

// Only Lines has Active = True; Orders is left closed on purpose, so that loading the form shows
// the detail opening its master through OrdersSource. In 'OrderID -> ID' the detail's field stands
// on the left and the master's on the right. The path goes between single quotes and must not
// contain one.
std::string ordersForm(const std::string& path) {
  return R"(object OrdersForm: TOrdersForm
  Left = 100
  Top = 100
  Caption = 'Orders'
  ClientHeight = 420
  ClientWidth = 500
  object OrdersGrid: TDBGrid
    Left = 8
    Top = 8
    Width = 484
    Height = 200
    DataSource = OrdersSource
    TabOrder = 0
  end
  object LinesGrid: TDBGrid
    Left = 8
    Top = 216
    Width = 484
    Height = 196
    DataSource = LinesSource
    TabOrder = 1
  end
  object Database: TZedaDatabase
    DatabaseType = 'Access'
    Database = ')" + path + R"('
    LoginPrompt = False
    Connected = True
  end
  object Orders: TZedaTable
    Database = Database
    TableName = 'Orders'
  end
  object OrdersSource: TDataSource
    DataSet = Orders
  end
  object Lines: TZedaTable
    Database = Database
    TableName = 'Lines'
    SortedBy.Strings = (
      'Item')
    MasterSource = OrdersSource
    MasterFields.Strings = (
      'OrderID -> ID')
    Active = True
  end
  object LinesSource: TDataSource
    DataSet = Lines
  end
end
)";
}

// Creates both tables through DAO and fills them through SQLite. The second insert pairs each
// order i with j = 1, 2 and 3, so order 3 gets 'Item 3-1' to 'Item 3-3' and 3,000 orders give
// 9,000 lines. The item text carries its order number, which lets the test tell from a cell alone
// whose lines are shown. The count must be at least 1.
void createDatabase(const std::string& path, int orders) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Orders (ID LONG, Customer TEXT(40))"});
  Call(db, "Execute", {"CREATE TABLE Lines (OrderID LONG, Item TEXT(40), Quantity LONG)"});
  // The linking field is indexed, so the three lines of an order can be found without reading all
  // 9,000.
  Call(db, "Execute", {"CREATE INDEX ByOrder ON Lines (OrderID)"});
  // DAO closes the file before SQLite writes to it.
  Call(db, "Close");
  sqlite3* raw = nullptr;
  sqlite3_open(path.c_str(), &raw);
  std::string count = std::to_string(orders);
  sqlite3_exec(raw, ("INSERT INTO Orders WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     count + ") SELECT i, 'Customer ' || i FROM n").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_exec(raw, ("INSERT INTO Lines WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                     count + "), k(j) AS (VALUES (1), (2), (3)) SELECT i, 'Item ' || i || '-' || j, j FROM n, k").c_str(),
               nullptr, nullptr, nullptr);
  sqlite3_close(raw);
}

// Runs the event loop for at least the given time and then synchronizes with the X server, so that
// a picture taken by another process shows the finished paint.
void settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 50);
  QApplication::sync();
}

// Captures the root window and loads the picture back to prove it is readable. It does not wait
// for repaints, so call settle first after a change. A failed ASSERT here leaves only this helper:
// the test is marked as failed but carries on.
void screenshot(const std::string& name) {
  const std::string file = std::string(ZEDA_TABLE_ARTEFACT_DIR) + "/" + name;
  ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
  ASSERT_FALSE(QImage(QString::fromStdString(file)).isNull());
}

TEST(OrdersForm, MovingInTheOrdersGridShowsThatOrdersLines) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_orders_form_XXXXXX";
  // mkdtemp fills in the X characters within pattern itself. The environment variables that follow
  // are set before Qt and the engine start.
  const std::string folder = ::mkdtemp(pattern.data());
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "/machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", (folder + "/user.reg").c_str(), 1);
  ui::EnsureQt();
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  com::CoInitialize();
  // Registered before createDatabase asks for the engine by program ID and before the form text's
  // class names are looked up.
  dao::RegisterEngine();
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterTableComponents();
  RegisterClasses<TOrdersForm>();
  const std::string path = folder + "/orders.mdb";
  createDatabase(path, 3000);
  RegisterFormResource("TOrdersForm", ordersForm(path));
  {
    // The block ends the form's life, and with it the open tables, ahead of CoUninitialize and the
    // removal of the folder.
    std::unique_ptr<TOrdersForm> form(CreateForm<TOrdersForm>(nullptr));
    // The detail opened its closed master.
    ASSERT_TRUE(form->Orders->Active() && form->Lines->Active());
    EXPECT_EQ(form->Orders->RecordCount(), 3000);
    // Three of the 9,000 lines: the detail is already restricted to the first order.
    EXPECT_EQ(form->Lines->RecordCount(), 3);
    form->ShowForm();
    ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
    form->OrdersGrid->SetFocus();
    screenshot("orders_lines_first.png");
    // SortedBy puts the items in text order, so line j of an order sits in row j.
    EXPECT_EQ(form->LinesGrid->CellText(2, 1), "Item 1-1");
    EXPECT_EQ(form->LinesGrid->CellText(2, 3), "Item 1-3");

    // Two steps down from order 1 reach order 3.
    ui::PressKey(*form, VK_DOWN);
    ui::PressKey(*form, VK_DOWN);
    // Gives the grids time to process any pending events before their cells are compared.
    settle(300);
    EXPECT_EQ(form->Orders->FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(form->Lines->FieldByName("OrderID").AsInteger(), 3);
    EXPECT_EQ(form->LinesGrid->CellText(2, 1), "Item 3-1");
    EXPECT_EQ(form->LinesGrid->CellText(2, 3), "Item 3-3");
    ui::PressKey(*form, VK_NEXT);
    settle(300);
    // The page size depends on the grid's height, so the order reached is read from the table.
    // Were it 11, row 2 of the lines grid would have to read "Item 11-2".
    int order = form->Orders->FieldByName("ID").AsInteger();
    EXPECT_GT(order, 3);
    EXPECT_EQ(form->LinesGrid->CellText(2, 2), "Item " + std::to_string(order) + "-2");
    screenshot("orders_lines_after_move.png");
    form->HideForm();
  }
  com::CoUninitialize();
  std::filesystem::remove_all(folder);
}

}  // namespace
