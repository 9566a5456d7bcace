// The image demonstration's window, from the program's own unit and description, on the sample
// database in a real X11 window: the records in the grid, each record's picture as the grid moves,
// the action menu on a right click, and the program's edge cases (no Table1, no database).

#include <QPainter>
#include <filesystem>
#include <memory>

#include "demos/image/ZedaDBImageDemoUnit1.h"
#include "platform/db/Field.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"
#include "tests/demos/DemoTestSupport.h"
#include "tests/platform/ui/XvfbWait.h"

namespace {

using demotest::GrabControl;
using demotest::IsPlain;
using demotest::SaveScreenshot;
using demotest::Settle;
using demotest::SettleUntil;

constexpr int kSampleRecords = 13;

class ImageDemoTest : public demotest::DemoTest {
protected:
  void SetUp() override {
    DemoTest::SetUp();
    InitializeZedaDBImageDemoUnit1();
  }
};

// The screen under the control shows exactly the control's bitmap where it is drawn.
bool showsItsBitmap(const QImage& crop, TZedaDBImage& image) {
  const TRect dest = image.DestRect();
  const QRect drawn = QRect(dest.left, dest.top, dest.Width(), dest.Height()) & crop.rect();
  const QImage bitmap = image.Picture().Bitmap().Image().convertToFormat(QImage::Format_RGB32);
  return !drawn.isEmpty() && crop.copy(drawn) == bitmap.copy(drawn.translated(-dest.left, -dest.top));
}

void saveStrip(const std::vector<QImage>& crops, const std::string& file) {
  QImage strip(static_cast<int>(crops.size()) * 181, 181, QImage::Format_RGB32);
  strip.fill(QColor(90, 90, 90));
  QPainter painter(&strip);
  for (size_t i = 0; i < crops.size(); ++i) painter.drawImage(static_cast<int>(i) * 181 + 2, 2, crops[i]);
  painter.end();
  strip.save(QString::fromStdString(demotest::ArtefactDir() + "/" + file));
}

TEST_F(ImageDemoTest, GridAndPictureFollowTheRecordsAndARightClickOpensTheMenu) {
  MakeSample("image", "image.mdb");
  ui::TUiScript script;
  std::unique_ptr<TForm1> form(CreateForm<TForm1>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active()) << script.Report();
  EXPECT_EQ(form->Caption(), "ZedaDBImage Demo");
  EXPECT_EQ(form->ClientWidth(), 601);
  EXPECT_EQ(form->ClientHeight(), 214);
  EXPECT_EQ(form->ZedaDatabase1->Database(), programDir_ + "image.mdb") << "found by the smart open";
  EXPECT_EQ(form->ZedaTable1->RecordCount(), kSampleRecords);

  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  form->DBGrid1->SetFocus();
  Settle(500);
  SaveScreenshot("demo_image_window.png");
  TZedaDBImage& image = *form->ZedaDBImage1;
  std::vector<QImage> crops;
  std::string previousName;
  for (int record = 1; record <= kSampleRecords; ++record) {
    const std::string name = form->ZedaTable1->FieldByName("Name").AsString();
    SCOPED_TRACE("record " + std::to_string(record) + ": " + form->ZedaTable1->FieldByName("Kind").AsString());
    ASSERT_EQ(form->ZedaTable1->RecNo(), record);
    const bool showsNothing = record == kSampleRecords;  // the empty record
    // The screen catches up with the control when the machine is busy; wait for it, bounded.
    QImage crop;
    EXPECT_TRUE(SettleUntil(
        [&] {
          crop = GrabControl(image);
          return showsNothing ? IsPlain(crop) : showsItsBitmap(crop, image);
        },
        3000));
    EXPECT_EQ(IsPlain(crop), showsNothing);
    crops.push_back(crop);
    if (record > 1 && !showsNothing && name != previousName) {  // the two gopher TIFFs look the same
      EXPECT_NE(crops.back(), crops[crops.size() - 2]) << "the picture changed";
    }
    previousName = name;
    ui::PressKey(*form, VK_DOWN);
    Settle(60);
  }
  saveStrip(crops, "demo_image_records.png");

  form->ZedaTable1->First();
  Settle(100);
  bool menuShown = false;
  script.Form("DBImageDialog", [&](TCustomForm& menu) {
    Settle(200);
    SaveScreenshot("demo_image_menu.png");
    menuShown = menu.Visible();
    ui::PressKey(menu, VK_ESCAPE);
  });
  ui::RightClick(image, 60, 60);
  Settle(100);
  EXPECT_TRUE(script.Finished()) << script.Report();
  EXPECT_TRUE(menuShown);
  form->HideForm();
}

// The control is never bound, so no record's picture replaces the design-time picture of the
// description (177 x 177); the grid has no rows.
TEST_F(ImageDemoTest, WithoutTable1TheErrorIsShownAndTheWindowOpensWithoutRecords) {
  MakeDatabaseWithoutTable1("image.mdb");
  ui::TUiScript script;
  script.MessageBox(os::IDOK);
  std::unique_ptr<TForm1> form(CreateForm<TForm1>(nullptr));
  ASSERT_TRUE(script.Finished()) << script.Report();
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_NE(script.Log()[0].text.find("Table1"), std::string::npos) << script.Log()[0].text;
  EXPECT_FALSE(form->ZedaTable1->Active());

  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  Settle(300);
  SaveScreenshot("demo_image_without_table.png");
  EXPECT_TRUE(form->Visible());
  TZedaDBImage& image = *form->ZedaDBImage1;
  EXPECT_EQ(image.Picture().Bitmap().Width(), 177);
  EXPECT_EQ(image.Picture().Bitmap().Height(), 177);
  EXPECT_TRUE(SettleUntil([&] { return showsItsBitmap(GrabControl(image), image); }, 3000)) << "the design-time picture";
  form->HideForm();
}

TEST_F(ImageDemoTest, WithoutADatabaseTheWindowIsNeverCreated) {
  ExpectNoWindowWithoutDatabase<TForm1>("image.mdb");
}

}  // namespace
