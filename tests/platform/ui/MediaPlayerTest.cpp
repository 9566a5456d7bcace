// The media player control on real clips: choosing the device, failing to open, playing to the
// end with its notification, frames in the display, and the buttons.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QWidget>
#include <filesystem>
#include <memory>

#include "platform/classes/ExceptionHandler.h"
#include "platform/ui/MediaPlayer.h"
#include "platform/ui/Panels.h"
#include "platform/ui/UserInput.h"
#include "tests/platform/ui/MediaClips.h"

namespace {

using mediatest::WaitFor;

// Gives each test a folder and a player of its own, so clips with the same name do not meet.
class MediaPlayerTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_player_XXXXXX";
    // mkdtemp overwrites the six X characters in the buffer it is given, so the pattern has to be
    // a writable string.
    folder_ = std::string(::mkdtemp(pattern.data())) + "/";
    player_ = std::make_unique<TMediaPlayer>(nullptr);
  }
  void TearDown() override {
    // The player goes first, so that it no longer uses a clip when the folder is removed.
    player_.reset();
    std::filesystem::remove_all(folder_);
  }

  std::string folder_;
  std::unique_ptr<TMediaPlayer> player_;
};

TEST_F(MediaPlayerTest, OpensWithTheDeviceOfTheFileExtension) {
  struct Case {
    const char* name;
    bool video;
    TMPDeviceTypes chosen;
  };
  // The extension alone decides, in upper or lower case: tone.bin holds the same kind of WAV data
  // as tone.wav but opens as dtOther.
  const Case cases[] = {{"clip.avi", true, TMPDeviceTypes::dtAVIVideo},
                        {"CLIP.AVI", true, TMPDeviceTypes::dtAVIVideo},
                        {"tone.wav", false, TMPDeviceTypes::dtWaveAudio},
                        {"tone.bin", false, TMPDeviceTypes::dtOther}};
  for (const Case& c : cases) {
    std::string path = folder_ + c.name;
    c.video ? mediatest::MakeVideo(path) : mediatest::MakeTone(path);
    player_->SetFileName(path);
    // There is no Close between the rounds: opening again replaces the device left open by the
    // round before.
    player_->Open();
    EXPECT_NE(player_->DeviceID(), 0) << c.name;
    EXPECT_EQ(player_->OpenedDeviceType(), c.chosen) << c.name;
    EXPECT_EQ(player_->Mode(), TMPModes::mpStopped) << c.name;
    EXPECT_GT(player_->Length(), 0) << c.name;
  }
  player_->Close();
  EXPECT_EQ(player_->DeviceID(), 0);
  EXPECT_EQ(player_->Mode(), TMPModes::mpNotReady);
}

TEST_F(MediaPlayerTest, AFileThatCannotBePlayedRaisesAndLeavesTheDeviceClosed) {
  // The extension fits a video but the bytes do not, so the device is chosen normally and the
  // failure comes from the content.
  mediatest::WriteFileBytes(folder_ + "noise.avi", std::string(4000, '\x5a'));
  mediatest::MakeVideo(folder_ + "clip.avi");
  struct Case {
    std::string fileName;
    TMPDeviceTypes type;
  };
  // Four reasons to fail: no such file, unusable content, no name at all, and a good clip with a
  // device type that does not suit it.
  const Case cases[] = {{folder_ + "missing.avi", TMPDeviceTypes::dtAutoSelect},
                        {folder_ + "noise.avi", TMPDeviceTypes::dtAutoSelect},
                        {"", TMPDeviceTypes::dtAutoSelect},
                        {folder_ + "clip.avi", TMPDeviceTypes::dtCDAudio}};
  for (const Case& c : cases) {
    player_->SetFileName(folder_ + "clip.avi");
    // Undoes the type set by the round before, so that the good clip opens here in each round.
    player_->SetDeviceType(TMPDeviceTypes::dtAutoSelect);
    player_->Open();  // an open device must be closed by the failed open
    player_->SetFileName(c.fileName);
    player_->SetDeviceType(c.type);
    EXPECT_THROW(player_->Open(), EMCIDeviceError) << c.fileName;
    EXPECT_EQ(player_->DeviceID(), 0) << c.fileName;
    // Play does not open the device by itself; on a closed one it raises.
    EXPECT_THROW(player_->Play(), EMCIDeviceError);
  }
}

TEST_F(MediaPlayerTest, PlaysToTheEndNotifiesAndRewinds) {
  player_->SetFileName(mediatest::MakeTone(folder_ + "tone.wav"));
  player_->Open();
  int notified = 0;
  player_->OnNotify = [&](TObject*) { ++notified; };
  player_->Play();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  // Play returns at once and the notification comes later through the event loop, which WaitFor
  // keeps running. The limit of five seconds only matters when something fails.
  ASSERT_TRUE(WaitFor([&] { return notified > 0; }, 5000));
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);

  player_->Play();  // AutoRewind: from the start again
  EXPECT_TRUE(WaitFor([&] { return notified > 1; }, 5000));

  player_->SetAutoRewind(false);
  player_->Play();  // at the end without AutoRewind: nothing to play
  EXPECT_NE(player_->Mode(), TMPModes::mpPlaying);
}

TEST_F(MediaPlayerTest, StopPauseAndSeeksKeepThePosition) {
  // 25 frames at 25 a second make one second, long enough for the clip not to end during the Play
  // and Pause calls below.
  player_->SetFileName(mediatest::MakeVideo(folder_ + "clip.avi", 25));
  player_->Open();
  int64_t length = player_->Length();
  player_->Next();
  // Seeks are completed in the background too, so the position is polled and not compared straight
  // away.
  EXPECT_TRUE(WaitFor([&] { return player_->Position() == length; }, 2000));
  player_->Previous();
  EXPECT_TRUE(WaitFor([&] { return player_->Position() == 0; }, 2000));
  player_->Step();
  // With the step size left at its default, one Step covers a tenth of the length, and Back
  // returns by the same amount.
  EXPECT_TRUE(WaitFor([&] { return player_->Position() == length / 10; }, 2000));
  player_->Back();
  EXPECT_TRUE(WaitFor([&] { return player_->Position() == 0; }, 2000));

  player_->Play();
  player_->Pause();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPaused);
  // Pause is a switch: a second call while paused goes on playing.
  player_->Pause();
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  player_->Stop();
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  // Recording and ejecting raise although a device is open, because this one supports neither.
  EXPECT_THROW(player_->StartRecording(), EMCIDeviceError);
  EXPECT_THROW(player_->Eject(), EMCIDeviceError);
}

// Frames are painted into the display control at their own size, from its top-left corner.
TEST_F(MediaPlayerTest, ShowsTheVideoInTheDisplay) {
  TPanel display(nullptr);
  display.SetBounds(0, 0, 200, 150);
  player_->SetDisplay(&display);
  player_->SetFileName(mediatest::MakeVideo(folder_ + "clip.avi"));
  player_->Open();
  player_->Play();
  // The first frame arrives some time after Play, so the test waits for it before it compares
  // pixels.
  ASSERT_TRUE(WaitFor([&] { return !player_->CurrentFrame().isNull(); }, 5000));
  QImage frame = player_->CurrentFrame();
  EXPECT_EQ(frame.size(), QSize(160, 120));
  QImage shown = display.Widget()->grab().toImage();
  // Three points across the 160 pixels fall on different colour bars, so a shifted or scaled frame
  // would not match. The same coordinates serve both images because the frame starts at 0, 0.
  for (QPoint at : {QPoint(10, 20), QPoint(80, 20), QPoint(150, 20)}) {
    EXPECT_EQ(shown.pixelColor(at).rgb(), frame.pixelColor(at).rgb()) << at.x();
  }
  EXPECT_NE(shown.pixelColor(180, 140), frame.pixelColor(150, 20));  // outside the frame: the panel

  player_->Close();
  shown = display.Widget()->grab().toImage();
  // The frame kept from before still holds its pixels after Close; the panel must no longer show
  // them.
  EXPECT_NE(shown.pixelColor(80, 20).rgb(), frame.pixelColor(80, 20).rgb());
}

// The buttons: nine of equal width across the control; a click acts only on an open device.
TEST_F(MediaPlayerTest, ButtonsActOnTheOpenDevice) {
  // Collects errors raised by a click, which go to the application's handler and not back to the
  // test. It has to exist before the first click.
  ApplicationExceptionCapture errors;
  EXPECT_EQ(player_->Width(), 253);
  EXPECT_EQ(player_->Height(), 30);
  int buttonWidth = player_->Width() / 9;
  auto clickButton = [&](TMPBtnType button) {
    // Aims at the middle of a button, whose place follows from its enum value. The width is 253 /
    // 9 = 28, so button n is clicked at 28 * n + 14.
    ui::Click(*player_, buttonWidth * static_cast<int>(button) + buttonWidth / 2, 15);
  };
  clickButton(TMPBtnType::btPlay);  // closed: the button is greyed and does nothing
  EXPECT_TRUE(errors.Entries().empty());

  // 40 buffers of 1024 samples last about 0.93 seconds, so the tone is still playing when the next
  // clicks come.
  player_->SetFileName(mediatest::MakeTone(folder_ + "tone.wav", 40));
  player_->Open();
  clickButton(TMPBtnType::btPlay);
  EXPECT_EQ(player_->Mode(), TMPModes::mpPlaying);
  clickButton(TMPBtnType::btPause);
  EXPECT_EQ(player_->Mode(), TMPModes::mpPaused);

  player_->SetEnabledButtons(TMediaPlayer::kAllButtons - TButtonSet{TMPBtnType::btPlay});
  clickButton(TMPBtnType::btPlay);
  // Without Play among the enabled buttons the click is ignored. Had it worked, the mode would
  // have changed from paused to playing.
  EXPECT_EQ(player_->Mode(), TMPModes::mpPaused);

  player_->SetVisibleButtons({TMPBtnType::btStop, TMPBtnType::btRecord});  // two halves now
  // The visible buttons share the whole width: 253 / 4 = 63 falls on Stop, and 253 * 3 / 4 = 189
  // on Record.
  ui::Click(*player_, player_->Width() / 4, 15);
  EXPECT_EQ(player_->Mode(), TMPModes::mpStopped);
  ui::Click(*player_, player_->Width() * 3 / 4, 15);
  // One entry in all, so none of the earlier clicks raised an error.
  ASSERT_EQ(errors.Entries().size(), 1u);
  EXPECT_EQ(errors.Entries()[0].message, "The device cannot record");
}

}  // namespace
