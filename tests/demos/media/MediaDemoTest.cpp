// The media demonstration's window, from the program's own unit and description, on the sample
// database in a real X11 window: the panel as loaded, the first record's clip playing with its
// frame on the screen, the clip following the grid, a record without a clip, and the program's
// edge cases (no Table1, no database).

#include <QColor>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Each test builds its own sample database and window. The clip files the player writes are looked
// for under temp_, the folder of the base fixture.
class MediaDemoTest : public demotest::DemoTest {
protected:
  // The unit is initialized before a test creates its TForm1, and after the base fixture has done
  // its own setup.
  void SetUp() override {
    DemoTest::SetUp();
    InitializeZedaDBMediaPlayerDemoUnit1();
  }
  // The middle of the name is left open, so temp_ + "/123_ball.avi" matches the suffix
  // "_ball.avi". The file must also still exist: the right name alone is not enough.
  bool InTemporaryFolder(const std::string& path, const std::string& suffix) const {
    return path.starts_with(temp_) && path.ends_with(suffix) && std::filesystem::exists(path);
  }
};

// Each channel may differ by up to 11, so 100 matches 111 but not 112. Alpha is not compared.
bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

// One continuous run through the three records: a video, then a sound, then no clip. Each step
// starts from the state the previous one left, so the order of the blocks matters.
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
  // Bounds are left, top, right, bottom: {3, 3, 326, 331} means 323 wide and 328 high. The
  // player's horizontal bounds come from the player itself, so its row really checks only the top,
  // 333, and the height, 30.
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
  // The VK_DOWN presses further down are sent to the form. With the focus in the grid they move to
  // the next record.
  form->DBGrid1->SetFocus();
  ASSERT_TRUE(SettleUntil([&] { return player.DeviceID() != 0; }, 5000)) << "the first record's clip is open";
  Settle(200);
  EXPECT_TRUE(InTemporaryFolder(player.FileName(), "_ball.avi")) << player.FileName();
  // A copy, because the player's file name changes with the record and the old path is needed
  // later to see that its file is gone.
  const std::string videoFile = player.FileName();
  // The sample clip lasts a few seconds and carries a picture and a sound track.
  std::ifstream clipFile(videoFile, std::ios::binary);
  const std::string clip((std::istreambuf_iterator<char>(clipFile)), std::istreambuf_iterator<char>());
  // An AVI file names the type of each stream in its header, "vids" for video and "auds" for
  // audio, so searching the raw bytes is enough.
  EXPECT_NE(clip.find("vids"), std::string::npos) << "a video stream";
  EXPECT_NE(clip.find("auds"), std::string::npos) << "a sound stream";
  EXPECT_GE(player.Length(), 2000);
  EXPECT_LE(player.Length(), 10000);

  // Playing shows one frame after another (the ball moves), each within the display area.
  const int buttonWidth = player.Width() / 9;
  // The player is treated as nine equal buttons and clicked in the middle of one. At a width of
  // 270 each is 30 wide, so play is hit at x = 15 and pause, the second, at x = 45.
  ui::Click(player, buttonWidth / 2, player.Height() / 2);  // the play button
  ASSERT_TRUE(SettleUntil([&] { return !player.CurrentFrame().isNull(); }, 5000)) << "a frame was played";
  const QImage first = player.CurrentFrame();
  EXPECT_TRUE(SettleUntil([&] { return player.CurrentFrame() != first; }, 5000)) << "the picture moves";
  const QImage moving = player.CurrentFrame();
  EXPECT_LE(moving.width(), panel.MediaDisplay().Width());
  EXPECT_LE(moving.height(), panel.MediaDisplay().Height());
  ui::Click(player, buttonWidth * 3 / 2, player.Height() / 2);  // the pause button
  // The clip must stand still before the screen is compared, or the frame could change between the
  // grab and the reading of CurrentFrame.
  ASSERT_TRUE(SettleUntil([&] { return player.Mode() == TMPModes::mpPaused; }, 5000));
  // Compares a grid of points 25 pixels apart, 130 of them for a 320 x 240 frame, at the same
  // coordinates in both pictures. That holds only while the frame is drawn unscaled at the
  // display's top left corner. Both pictures are taken anew on each call, so a late repaint is
  // picked up by polling.
  const auto screenShowsTheFrame = [&] {
    const QImage screen = demotest::GrabControl(panel.MediaDisplay());
    const QImage frame = player.CurrentFrame();
    for (int x = 5; x < frame.width(); x += 25)
      for (int y = 5; y < frame.height(); y += 25)
        if (!near(screen.pixelColor(x, y), frame.pixelColor(x, y))) return false;
    return true;
  };
  EXPECT_TRUE(SettleUntil(screenShowsTheFrame, 3000)) << "the paused frame is on the screen";
  SaveScreenshot("demo_media_playing.png");

  ui::PressKey(*form, VK_DOWN);
  // The device number alone would not do, since the first clip may still be open when polling
  // starts. The result is not checked here because the expectations below report what went wrong.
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
  // Folders the sound client makes once the clip's tone has played (PulseAudio's "pulse-XXXX",
  // a runtime folder when XDG_RUNTIME_DIR is unset) are not the player's: its clips are files.
  std::vector<std::string> left = TemporaryFiles();
  std::erase_if(left, [&](const std::string& name) { return std::filesystem::is_directory(temp_ + "/" + name); });
  EXPECT_TRUE(left.empty()) << "and leaves no file, but left " << (left.empty() ? "" : left.front());
  EXPECT_TRUE(script.Finished()) << script.Report();
  form->HideForm();
}

TEST_F(MediaDemoTest, WithoutTable1TheErrorIsShownAndThePanelKeepsItsStoredClip) {
  MakeDatabaseWithoutTable1("Media.mdb");
  ui::TUiScript script;
  // The answer is queued before the form is created, because the error box appears during
  // creation.
  script.MessageBox(os::IDOK);
  std::unique_ptr<TForm1> form(CreateForm<TForm1>(nullptr));
  ASSERT_TRUE(script.Finished()) << script.Report();
  // Fatal on purpose, as the next check reads the first log entry.
  ASSERT_EQ(script.Log().size(), 1u);
  EXPECT_NE(script.Log()[0].text.find("Table1"), std::string::npos) << script.Log()[0].text;
  EXPECT_FALSE(form->ZedaTable1->Active());

  form->ShowForm();
  ASSERT_TRUE(uitest::WaitUntilShown(form->Widget())) << "the window was never exposed";
  // Gives a clip time to open, so that the zero device number and the empty folder below mean
  // something.
  Settle(300);
  SaveScreenshot("demo_media_without_table.png");
  EXPECT_TRUE(form->Visible());
  // With no open table no record replaces the source stored in the form, and that stored path
  // opens no device.
  EXPECT_EQ(form->ZedaDBMediaPlayerPanel1->Src(), "C:\\TEMP\\103968598_clock.avi");
  EXPECT_EQ(form->ZedaDBMediaPlayerPanel1->Player().DeviceID(), 0);
  EXPECT_TRUE(TemporaryFiles().empty());
  form->HideForm();
}

TEST_F(MediaDemoTest, WithoutADatabaseTheWindowIsNeverCreated) {
  ExpectNoWindowWithoutDatabase<TForm1>("Media.mdb");
}

}  // namespace
