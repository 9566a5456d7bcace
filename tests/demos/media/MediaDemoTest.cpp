// The media demonstration's window, from the program's own unit and description, on the sample
// database in a real X11 window: the panel as loaded, the first record's clip playing with its
// frame on the screen, the clip following the grid, a record without a clip, and the program's
// edge cases (no Table1, no database).

#include <QColor>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "demos/media/ZedaDBMediaPlayerDemoUnit1.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Keys.h"
#include "platform/ui/UiScript.h"
#include "platform/ui/UserInput.h"
#include "tests/demos/DemoTestSupport.h"
#include "tests/platform/ui/XvfbWait.h"

namespace {

using demotest::SaveScreenshot;
using demotest::Settle;
using demotest::SettleUntil;

class MediaDemoTest : public demotest::DemoTest {
protected:
  void SetUp() override {
    DemoTest::SetUp();
    InitializeZedaDBMediaPlayerDemoUnit1();
  }
  bool InTemporaryFolder(const std::string& path, const std::string& suffix) const {
    return path.starts_with(temp_) && path.ends_with(suffix) && std::filesystem::exists(path);
  }
};

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

TEST_F(MediaDemoTest, PlaysTheCurrentRecordsClipAndFollowsTheGrid) {
  MakeSample("media", "Media.mdb");
  ui::TUiScript script;
  std::unique_ptr<TForm1> form(CreateForm<TForm1>(nullptr));
  ASSERT_TRUE(form->ZedaTable1->Active()) << script.Report();
  EXPECT_EQ(form->Caption(), "DBMediaPlayer Demo");
  EXPECT_EQ(form->ClientWidth(), 558);
  EXPECT_EQ(form->ClientHeight(), 403);
  EXPECT_EQ(form->ZedaTable1->RecordCount(), 3);

  TZedaDBMediaPlayerPanel& panel = *form->ZedaDBMediaPlayerPanel1;
  TZedaDBMediaPlayer& player = panel.Player();
  const struct {
    const TControl& control;
    TRect bounds;
  } layout[] = {
      {panel.MediaDisplay(), {3, 3, 326, 331}},
      {player, {player.Left(), 333, player.Left() + player.Width(), 363}},
      {*panel.ShowCheckBox, {3, 365, 326, 382}},
  };
  for (const auto& [control, bounds] : layout) {
    SCOPED_TRACE(control.Name());
    EXPECT_EQ(control.Left(), bounds.left);
    EXPECT_EQ(control.Top(), bounds.top);
    EXPECT_EQ(control.Width(), bounds.Width());
    EXPECT_EQ(control.Height(), bounds.Height());
  }
  EXPECT_TRUE(panel.ShowCheckBox->Checked());

  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  form->DBGrid1->SetFocus();
  ASSERT_TRUE(SettleUntil([&] { return player.DeviceID() != 0; }, 5000)) << "the first record's clip is open";
  Settle(200);
  EXPECT_TRUE(InTemporaryFolder(player.FileName(), "_fixture.avi")) << player.FileName();
  const std::string videoFile = player.FileName();

  const int buttonWidth = player.Width() / 9;
  // The sample video is a single frame, which a busy machine's video sink may drop as late: play
  // it again (from the start, AutoRewind) until its frame has come through.
  bool framePlayed = false;
  for (int attempt = 0; attempt < 3 && !framePlayed; ++attempt) {
    ui::Click(player, buttonWidth / 2, player.Height() / 2);  // the play button
    framePlayed = SettleUntil([&] { return !player.CurrentFrame().isNull(); }, 5000);
  }
  ASSERT_TRUE(framePlayed) << "a frame was played";
  Settle(100);
  SaveScreenshot("demo_media_playing.png");
  const QImage screen = demotest::GrabControl(panel.MediaDisplay());
  const QImage frame = player.CurrentFrame();
  for (int x : {10, 60, 120, 200, 300}) {
    EXPECT_TRUE(near(screen.pixelColor(x, 40), frame.pixelColor(x, 40))) << "x " << x;
  }

  ui::PressKey(*form, VK_DOWN);
  SettleUntil([&] { return player.DeviceID() != 0 && player.FileName().ends_with(".wav"); }, 5000);
  EXPECT_EQ(form->ZedaTable1->RecNo(), 2);
  EXPECT_NE(player.DeviceID(), 0);
  EXPECT_TRUE(InTemporaryFolder(player.FileName(), "_fixture.wav")) << player.FileName();
  EXPECT_FALSE(std::filesystem::exists(videoFile)) << "the previous clip's file is deleted";

  ui::PressKey(*form, VK_DOWN);
  SettleUntil([&] { return player.DeviceID() == 0; }, 5000);
  EXPECT_EQ(form->ZedaTable1->RecNo(), 3);
  EXPECT_EQ(player.Src(), "") << "a record without a clip shows nothing";
  EXPECT_EQ(player.DeviceID(), 0);
  EXPECT_TRUE(TemporaryFiles().empty()) << "and leaves no file";
  EXPECT_TRUE(script.Finished()) << script.Report();
  form->HideForm();
}

TEST_F(MediaDemoTest, WithoutTable1TheErrorIsShownAndThePanelKeepsItsStoredClip) {
  MakeDatabaseWithoutTable1("Media.mdb");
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
  SaveScreenshot("demo_media_without_table.png");
  EXPECT_TRUE(form->Visible());
  EXPECT_EQ(form->ZedaDBMediaPlayerPanel1->Src(), "C:\\TEMP\\103968598_clock.avi");
  EXPECT_EQ(form->ZedaDBMediaPlayerPanel1->Player().DeviceID(), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
  form->HideForm();
}

TEST_F(MediaDemoTest, WithoutADatabaseTheWindowIsNeverCreated) {
  ExpectNoWindowWithoutDatabase<TForm1>("Media.mdb");
}

}  // namespace
