// Real X11 windows (run under xvfb-run with QT_QPA_PLATFORM=xcb): a form built from a stored
// description with a grid, a panel, labels and a check box is shown, the screen is photographed
// with ImageMagick's import, and the pixels must show each control where the description puts
// it. The screenshot stays in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <string>

#include "UiTestSupport.h"
#include "XvfbWait.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/QtPlatform.h"

using namespace uitest;

namespace {

class TScreenForm : public TForm {
  ZEDA_CLASS(TScreenForm, TForm)

public:
  explicit TScreenForm(TComponent* owner) : TForm(owner) {}
  TDBGrid* DBGrid1 = nullptr;
  TPanel* Panel1 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TMemoryDataSet* People = nullptr;

private:
  static void DeclarePublished(TPublished<TScreenForm>& p) {
    p.Field("DBGrid1", &TScreenForm::DBGrid1);
    p.Field("Panel1", &TScreenForm::Panel1);
    p.Field("Label1", &TScreenForm::Label1);
    p.Field("Label2", &TScreenForm::Label2);
    p.Field("CheckBox1", &TScreenForm::CheckBox1);
    p.Field("People", &TScreenForm::People);
  }
};

constexpr const char* kScreenForm = R"(object ScreenForm: TScreenForm
  Left = 134
  Top = 188
  BorderStyle = bsDialog
  Caption = 'ZedaDBImage Demo'
  ClientHeight = 214
  ClientWidth = 601
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 416
    Top = 8
    Width = 177
    Height = 177
    BevelInner = bvLowered
    BevelWidth = 1
    Color = clAqua
    TabOrder = 1
    object Label2: TLabel
      Left = 40
      Top = 80
      Width = 97
      Height = 13
      Caption = 'Inside the panel'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clRed
      Font.Height = -11
      Font.Name = 'MS Sans Serif'
      Font.Style = [fsBold]
      ParentFont = False
    end
  end
  object Label1: TLabel
    Left = 8
    Top = 192
    Width = 231
    Height = 13
    Caption = 'Right click on image to display a context menu ...'
  end
  object CheckBox1: TCheckBox
    Left = 416
    Top = 192
    Width = 177
    Height = 17
    Caption = '&Display Multimedia'
    Checked = True
    State = cbChecked
    TabOrder = 2
  end
  object DBGrid1: TDBGrid
    Left = 8
    Top = 8
    Width = 401
    Height = 177
    DataSource = DataSource1
    TabOrder = 0
    TitleFont.Charset = DEFAULT_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -11
    TitleFont.Name = 'MS Sans Serif'
    TitleFont.Style = []
  end
  object People: TMemoryDataSet
    Left = 40
    Top = 8
  end
  object DataSource1: TDataSource
    DataSet = People
    Left = 72
    Top = 8
  end
end
)";

QRgb rgb(TColor color) { return ui::ToQColor(color).rgb(); }

// True when some pixel of the rectangle (screen coordinates) is not `background`.
bool drawsOn(const QImage& shot, QRect rect, QRgb background) {
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      if (shot.pixel(x, y) != background) return true;
    }
  }
  return false;
}

class Screen : public ::testing::Test {
protected:
  void SetUp() override {
    ui::EnsureQt();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  }
};

TEST_F(Screen, ControlsAppearWhereTheDescriptionPutsThem) {
  RegisterAll();
  RegisterClasses<TScreenForm>();
  RegisterFormResource("TScreenForm", kScreenForm);
  std::unique_ptr<TScreenForm> form(CreateForm<TScreenForm>(nullptr));
  DefinePeople(*form->People, 30);
  form->People->Open();
  form->ShowForm();
  ASSERT_TRUE(WaitUntilShown(form->Widget())) << "the window was never exposed";

  const std::string file = std::string(ZEDA_UI_ARTEFACT_DIR) + "/ui_xvfb_screenshot.png";
  ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
  QImage shot(QString::fromStdString(file));
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(shot.size(), QSize(1024, 768));
  shot = shot.convertToFormat(QImage::Format_RGB32);

  // No window manager: the client area is centred on the screen, without a frame.
  QPoint origin = form->Widget()->mapToGlobal(QPoint(0, 0));
  EXPECT_EQ(origin, QPoint((1024 - 601) / 2, (768 - 214) / 2));
  auto at = [&](int x, int y) { return shot.pixel(origin.x() + x, origin.y() + y); };
  QRgb face = rgb(clBtnFace);
  EXPECT_EQ(at(3, 3), face);                   // the form between its controls
  EXPECT_EQ(at(598, 211), face);
  EXPECT_NE(shot.pixel(origin.x() - 2, origin.y() + 50), face);  // the screen outside

  // The panel: aqua inside, a raised light edge at its top-left corner, a lowered inner bevel.
  EXPECT_EQ(at(416 + 88, 8 + 20), rgb(clAqua));
  EXPECT_EQ(at(416, 8), rgb(clBtnHighlight));
  EXPECT_EQ(at(416 + 1, 8 + 1), rgb(clBtnShadow));
  EXPECT_EQ(at(416 + 176, 8 + 176), rgb(clBtnShadow));
  EXPECT_EQ(at(415, 50), face);
  EXPECT_TRUE(drawsOn(shot, QRect(origin + QPoint(416 + 40, 8 + 80), QSize(60, 13)), rgb(clAqua)));

  // The grid: titles in button face, data cells in the window colour, a text in the first row.
  QRect grid = form->DBGrid1->Widget()->geometry().translated(origin);
  EXPECT_EQ(grid, QRect(origin + QPoint(8, 8), QSize(401, 177)));
  TRect title = form->DBGrid1->CellRect(1, 0);
  TRect cell = form->DBGrid1->CellRect(2, 3);
  TPoint corner = form->DBGrid1->ClientToScreen({0, 0});
  QPoint viewport(corner.x, corner.y);
  EXPECT_TRUE(grid.contains(viewport));
  EXPECT_EQ(shot.pixel(viewport + QPoint(title.right - 2, title.top + 2)), face);
  EXPECT_EQ(shot.pixel(viewport + QPoint(cell.right - 2, cell.top + 2)), rgb(clWindow));
  EXPECT_TRUE(drawsOn(shot, QRect(viewport + QPoint(cell.left + 2, cell.top + 2), QSize(30, cell.Height() - 4)), rgb(clWindow)));
  EXPECT_EQ(at(7, 50), face);

  // The label writes dark text from its left edge, nothing left of it.
  EXPECT_TRUE(drawsOn(shot, QRect(origin + QPoint(8, 192), QSize(40, 13)), face));
  EXPECT_FALSE(drawsOn(shot, QRect(origin + QPoint(2, 192), QSize(5, 13)), face));

  // The check box draws its box and caption in its own rectangle.
  EXPECT_TRUE(drawsOn(shot, QRect(origin + QPoint(416, 192), QSize(17, 17)), face));
  EXPECT_TRUE(form->CheckBox1->Checked());
  form->HideForm();
}

}  // namespace
