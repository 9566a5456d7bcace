// Every picture of the shared fixtures, stored in a table (bitmaps also Access-wrapped and
// BDE-headed), shown by the control on a stored form in a real X11 window (run under xvfb-run
// with QT_QPA_PLATFORM=xcb). For each record the screen under the control is read back and must
// be the control's bitmap, drawn centred; pictures of known kinds must show, hostile
// files must show nothing. The screen crops are put together into contact sheets (PNG) in the
// build folder, one tile per record with the file's name under it.

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <filesystem>

#include "PictureTestEnvironment.h"
#include "components/picture/PictureBlob.h"
#include "components/picture/PictureConversion.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/FormResources.h"
#include "platform/ui/DBGrid.h"
#include "tests/platform/ui/XvfbWait.h"

namespace picturetest {
namespace {

class TPictureForm : public TForm {
  ZEDA_CLASS(TPictureForm, TForm)

public:
  explicit TPictureForm(TComponent* owner) : TForm(owner) {}
  TZedaDBImage* ZedaDBImage1 = nullptr;
  TZedaTable* ZedaTable1 = nullptr;

private:
  static void DeclarePublished(TPublished<TPictureForm>& p) {
    p.Field("ZedaDBImage1", &TPictureForm::ZedaDBImage1);
    p.Field("ZedaTable1", &TPictureForm::ZedaTable1);
  }
};

std::string pictureForm(const std::string& path) {
  return R"(object PictureForm: TPictureForm
  Left = 0
  Top = 0
  Caption = 'Pictures'
  ClientHeight = 200
  ClientWidth = 520
  object ZedaDBImage1: TZedaDBImage
    Left = 8
    Top = 8
    Width = 177
    Height = 177
    AddAccessHeader = True
    AddBDEHeader = False
    AutoDisplay = True
    AutoPost = False
    ContextMenu = True
    StretchWithAspect = True
    DataField = 'Pic'
    DataSource = DataSource1
    ReadOnly = False
  end
  object DBGrid1: TDBGrid
    Left = 196
    Top = 8
    Width = 316
    Height = 184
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
    TableName = 'Pics'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = ZedaTable1
  end
end
)";
}

enum class Expect { Shows, ShowsIfConverted, Nothing, Anything };

struct Record {
  std::string name;
  std::string bytes;
  Expect expect;
};

std::string fixturesDir() { return std::string(ZEDA_FIXTURES_DIR) + "/"; }

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixturesDir() + folder))
    if (entry.is_regular_file()) names.push_back(folder + "/" + entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Good bitmaps are stored plain, Access-wrapped and BDE-headed; questionable ones (bmpsuite's q
// folder) may or may not show; TIFF shows when the converter accepts it; a cursor is no icon.
std::vector<Record> records() {
  std::vector<Record> list;
  for (const char* folder : {"bmp", "bmp/bmpsuite/g"}) {
    for (const std::string& name : filesIn(folder)) {
      const std::string bytes = Fixture(name);
      list.push_back({name, bytes, Expect::Shows});
      list.push_back({name + " (Access)", WrapInAccessHeader(bytes), Expect::Shows});
      list.push_back({name + " (BDE)", WrapInBdeHeader(bytes), Expect::Shows});
    }
  }
  for (const std::string& name : filesIn("bmp/bmpsuite/q")) list.push_back({name, Fixture(name), Expect::Anything});
  for (const std::string& name : filesIn("bmp/bmpsuite/b")) list.push_back({name, Fixture(name), Expect::Nothing});
  for (const std::string& name : filesIn("jpeg")) list.push_back({name, Fixture(name), Expect::Shows});
  for (const std::string& name : filesIn("tiff")) list.push_back({name, Fixture(name), Expect::ShowsIfConverted});
  for (const char* folder : {"png", "gif", "wmf"})
    for (const std::string& name : filesIn(folder)) list.push_back({name, Fixture(name), Expect::Shows});
  // Access OLE objects of other servers show their presentation; the package has none.
  for (const std::string& name : filesIn("ole")) {
    if (!name.ends_with(".bin")) continue;
    const bool presented = name.find("no-presentation") == std::string::npos;
    list.push_back({name, Fixture(name), presented ? Expect::Shows : Expect::Nothing});
  }
  for (const std::string& name : filesIn("icons-metafiles")) {
    const bool cursor = name.ends_with(".cur");
    list.push_back({name, Fixture(name), cursor ? Expect::Nothing : Expect::Shows});
  }
  // Two hostile TIFFs hold a picture the converter reads: one whose next directory points back at
  // itself (only the first is read) and a 1 x 1 one without strip tables. They may show.
  // One hostile GIF (an LZW code out of range on a 3 x 23850 screen) is a picture Qt's reader
  // reads: it may show.
  for (const std::string& name : filesIn("bad")) {
    const bool readable = name.ends_with("ifd_loop_to_self.tif") || name.ends_with("small-no-strips.tif");
    const bool qtReads = name.ends_with("gif-lzw-code-out-of-range.gif");
    list.push_back({name, Fixture(name), qtReads ? Expect::Anything : readable ? Expect::ShowsIfConverted : Expect::Nothing});
  }
  return list;
}

void settle(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::sync();
}

// The screen under the control must be its bitmap where it is drawn (the control shows its
// parent through elsewhere, as an image control does): true when it is, or, with nothing shown,
// when the screen is one plain colour.
bool screenShowsTheControlsBitmap(const QImage& crop, TZedaDBImage& image) {
  const TRect dest = image.DestRect();
  if (dest.Width() <= 0) {
    const QRgb plain = crop.pixel(0, 0);
    for (int y = 0; y < crop.height(); ++y)
      for (int x = 0; x < crop.width(); ++x)
        if (crop.pixel(x, y) != plain) return false;
    return true;
  }
  const QRect visible = QRect(dest.left, dest.top, dest.Width(), dest.Height()) & crop.rect();
  const QImage bitmap = image.Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
  return crop.copy(visible) == bitmap.copy(visible.translated(-dest.left, -dest.top));
}

class ContactSheet {
public:
  static constexpr int kColumns = 8;
  static constexpr int kTile = 177;
  static constexpr int kLabel = 28;

  void Add(const QImage& crop, const std::string& name) {
    tiles_.push_back({crop, name});
  }
  void Save(const std::string& path) const {
    const int rows = (static_cast<int>(tiles_.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * (kTile + 6), rows * (kTile + kLabel + 6), QImage::Format_RGB32);
    sheet.fill(QColor(90, 90, 90));
    QPainter painter(&sheet);
    QFont font("DejaVu Sans");
    font.setPixelSize(10);
    painter.setFont(font);
    for (size_t i = 0; i < tiles_.size(); ++i) {
      const int x = static_cast<int>(i % kColumns) * (kTile + 6) + 3;
      const int y = static_cast<int>(i / kColumns) * (kTile + kLabel + 6) + 3;
      painter.drawImage(x, y, tiles_[i].first);
      painter.setPen(Qt::white);
      painter.drawText(QRect(x, y + kTile, kTile, kLabel), Qt::TextWrapAnywhere, QString::fromStdString(tiles_[i].second));
    }
    painter.end();
    sheet.save(QString::fromStdString(path));
  }
  bool Empty() const { return tiles_.empty(); }

private:
  std::vector<std::pair<QImage, std::string>> tiles_;
};

TEST_F(PictureTest, EveryFixtureShowsInARealWindowAndHostileFilesShowNothing) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  RegisterClasses<TPictureForm>();
  const std::vector<Record> list = records();
  for (size_t i = 0; i < list.size(); ++i) AddRow(static_cast<int>(i + 1), list[i].bytes, list[i].name);
  RegisterFormResource("TPictureForm", pictureForm(Path("pics.mdb")));
  std::unique_ptr<TPictureForm> form(CreateForm<TPictureForm>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active());
  ASSERT_EQ(form->ZedaTable1->RecordCount(), static_cast<int>(list.size()));
  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  TZedaDBImage& image = *form->ZedaDBImage1;
  const std::string artefacts = ZEDA_PICTURE_ARTEFACT_DIR;
  ContactSheet good, hostile;
  int shownCount = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const Record& record = list[i];
    form->ZedaTable1->SetRecNo(static_cast<int>(i + 1));
    settle(30);
    const TPoint corner = image.ClientToScreen({0, 0});
    const QImage crop = QGuiApplication::primaryScreen()
                            ->grabWindow(0)
                            .toImage()
                            .copy(corner.x, corner.y, image.Width(), image.Height())
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(crop.isNull());
    const bool shows = !image.Picture().Bitmap().Empty();
    shownCount += shows;
    EXPECT_TRUE(screenShowsTheControlsBitmap(crop, image)) << record.name;
    bool mustShow = record.expect == Expect::Shows;
    if (record.expect == Expect::ShowsIfConverted) mustShow = StoredPictureAsBitmap(record.bytes).rfind("BM", 0) == 0;
    if (mustShow) {
      EXPECT_TRUE(shows) << record.name;
    }
    if (record.expect == Expect::Nothing) {
      EXPECT_FALSE(shows) << record.name;
    }
    (record.expect == Expect::Nothing ? hostile : good).Add(crop, record.name + (shows ? "" : " [nothing]"));
  }
  std::printf("%d of %zu records show a picture\n", shownCount, list.size());
  good.Save(artefacts + "/picture_fixtures.png");
  hostile.Save(artefacts + "/picture_hostile.png");
  form->ZedaTable1->SetRecNo(1);
  settle(300);
  std::system(("import -window root '" + artefacts + "/picture_form.png'").c_str());
  form->HideForm();
}

}  // namespace
}  // namespace picturetest
