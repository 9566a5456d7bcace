// Real Access files on stored forms in a real X11 window (run under xvfb-run with
// QT_QPA_PLATFORM=xcb): the records of one in a grid, and the OLE picture of another in the picture
// control. Both files are Jet 4 ones, so the database component's own header test must pick the 3.6
// engine. The screenshots stay in the build folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <cstdlib>
#include <filesystem>

#include "JetFileWithPicture.h"
#include "components/picture/Register.h"
#include "components/picture/ZedaDBImage.h"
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
#include "tests/platform/ui/XvfbWait.h"

namespace {

// CreateForm builds this form from the text registered under its class name, and the fields
// declared below receive the objects of the same names. A name changed here must be changed in
// gridForm too. DataSource1 has no field because the tests never touch it.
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

std::string gridForm(const std::string& path, const std::string& table) {
  // Connected and Active are stored as True, so loading the form opens the database and the table;
  // the tests never open them themselves. The grid names DataSource1, which comes later in the
  // text, so references have to be resolved after the objects exist. The path and table name are
  // pasted between single quotes unchanged, so neither may contain one.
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
    TableName = ')" + table + R"('
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

class TJetPictureForm : public TForm {
  ZEDA_CLASS(TJetPictureForm, TForm)

public:
  explicit TJetPictureForm(TComponent* owner) : TForm(owner) {}
  TZedaDatabase* ZedaDatabase1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;
  TZedaDBImage* ZedaDBImage1 = nullptr;

private:
  static void DeclarePublished(TPublished<TJetPictureForm>& p) {
    p.Field("ZedaDatabase1", &TJetPictureForm::ZedaDatabase1);
    p.Field("ZedaTable1", &TJetPictureForm::ZedaTable1);
    p.Field("ZedaDBImage1", &TJetPictureForm::ZedaDBImage1);
  }
};

std::string pictureForm(const std::string& path) {
  // The table test and its field col1 must be the ones WriteJetFileWithPicture puts in the file.
  // The control is larger than the 64 by 48 picture, so the test also shows that StretchWithAspect
  // does not enlarge it.
  return R"(object JetPictureForm: TJetPictureForm
  Left = 100
  Top = 100
  Caption = 'Picture'
  ClientHeight = 200
  ClientWidth = 200
  object ZedaDBImage1: TZedaDBImage
    Left = 8
    Top = 8
    Width = 177
    Height = 177
    AutoDisplay = True
    StretchWithAspect = True
    DataField = 'col1'
    DataSource = DataSource1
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
    TableName = 'test'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

// One application, engine and class registry for the whole run.
class JetFileWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_jet_window_XXXXXX";
    folder_ = ::mkdtemp(pattern.data());
    ::setenv("HOME", folder_.c_str(), 1);
    ::setenv("ZEDA_REGISTRY_MACHINE", (folder_ + "/machine.reg").c_str(), 1);
    ::setenv("ZEDA_REGISTRY_USER", (folder_ + "/user.reg").c_str(), 1);
    ui::EnsureQt();
    com::CoInitialize();
    dao::RegisterEngine();
    RegisterUiComponents();
    RegisterDataComponents();
    RegisterTableComponents();
    RegisterPictureComponents();
    RegisterClasses<TJetGridForm, TJetPictureForm>();
  }
  static void TearDownTestSuite() {
    com::CoUninitialize();
    std::filesystem::remove_all(folder_);
  }
  void SetUp() override {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  }
  static std::string Screenshot(const std::string& name) {
    const std::string file = std::string(ZEDA_JETFILE_ARTEFACT_DIR) + "/" + name;
    EXPECT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
    return file;
  }
  static std::string folder_;
};

std::string JetFileWindow::folder_;

TEST_F(JetFileWindow, AGridShowsTheRecordsOfARealFile) {
  RegisterFormResource("TJetGridForm", gridForm(ZEDA_FIXTURES_DIR "/mdb/jackcess-testUnicodeCompV2003.mdb", "Table"));
  std::unique_ptr<TJetGridForm> form(CreateForm<TJetGridForm>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active());
  EXPECT_EQ(form->ZedaDatabase1->Version(), "3.6");
  EXPECT_TRUE(form->ZedaTable1->CanModify()) << "a Jet 4 table whose indexes this engine keeps";
  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  EXPECT_FALSE(QImage(QString::fromStdString(Screenshot("jetfile_grid_screenshot.png"))).isNull());
  EXPECT_EQ(form->DBGrid1->CellText(1, 1), "1");
  EXPECT_EQ(form->DBGrid1->CellText(2, 1), "only ascii chars");
  EXPECT_EQ(form->DBGrid1->CellText(2, 2), "ääkkösiä");
  EXPECT_EQ(form->DBGrid1->CellText(2, 3), "Мир");
  form->HideForm();
}

// An ACE table with attachment, multi-valued and version-history columns: the table opens and the
// grid shows the other columns; the complex ones have no field type in the table component, so
// they get no grid column.
TEST_F(JetFileWindow, AGridShowsATableWithComplexColumns) {
  RegisterFormResource("TJetGridForm", gridForm(ZEDA_FIXTURES_DIR "/mdb/jackcess-complexDataTestV2007.accdb", "Table1"));
  std::unique_ptr<TJetGridForm> form(CreateForm<TJetGridForm>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active());
  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  EXPECT_FALSE(QImage(QString::fromStdString(Screenshot("jetfile_complex_grid_screenshot.png"))).isNull());
  const char* const headings[] = {"id", "memo-data", "append-memo-data", ""};
  for (int column = 1; column <= 4; ++column) EXPECT_EQ(form->DBGrid1->CellText(column, 0), headings[column - 1]) << column;
  EXPECT_EQ(form->DBGrid1->CellText(1, 2), "row2");
  EXPECT_EQ(form->DBGrid1->CellText(2, 2), "(Memo)");
  EXPECT_EQ(form->ZedaTable1->RecordCount(), 4);
  form->HideForm();
}

// A bitmap in the Access OLE wrapper, stored in an OLE field of a real file along a chain of pages:
// the screen under the control shows the bitmap's own pixels, unscaled and centred.
TEST_F(JetFileWindow, ThePictureControlShowsAnOlePictureOfARealFile) {
  const std::string path = folder_ + "/picture.mdb";
  constexpr int kWidth = 64, kHeight = 48;
  jetfiletest::WriteJetFileWithPicture(path, WrapInAccessHeader(jetfiletest::QuarteredBitmap(kWidth, kHeight)));
  RegisterFormResource("TJetPictureForm", pictureForm(path));
  std::unique_ptr<TJetPictureForm> form(CreateForm<TJetPictureForm>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active());
  EXPECT_EQ(form->ZedaDatabase1->Version(), "3.6");
  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  Screenshot("jetfile_picture_screenshot.png");
  TZedaDBImage& image = *form->ZedaDBImage1;
  EXPECT_EQ(image.PictureKind(), TPictureKind::pkBitmap);
  const TRect dest = image.DestRect();
  ASSERT_EQ(dest.Width(), kWidth);
  ASSERT_EQ(dest.Height(), kHeight);
  EXPECT_EQ(dest.left, (image.Width() - dest.Width()) / 2);
  EXPECT_EQ(dest.top, (image.Height() - dest.Height()) / 2);
  const TPoint corner = image.ClientToScreen({dest.left, dest.top});
  const QImage shown = QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(corner.x, corner.y, dest.Width(), dest.Height());
  int wrong = 0;
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x)
      wrong += (shown.pixel(x, y) & 0xFFFFFF) != jetfiletest::QuarteredBitmapPixel(x, y, kWidth, kHeight);
  EXPECT_EQ(wrong, 0) << "pixels that differ from the stored bitmap";
  form->HideForm();
}

}  // namespace
