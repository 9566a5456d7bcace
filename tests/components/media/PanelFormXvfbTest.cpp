// A stored form with a grid beside a media player panel on a table of short clips, shown in a real
// X11 window (run under xvfb-run with QT_QPA_PLATFORM=xcb): the play button plays the first clip
// to its end, and a screenshot taken during playback shows its frame in the display area. The
// screenshot stays in the build folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdlib>
#include <filesystem>

#include "components/database/DaoApi.h"
#include "components/media/MediaBlob.h"
#include "components/media/Register.h"
#include "components/media/ZedaDBMediaPlayer.h"
#include "components/table/ZedaTable.h"
#include "dao/Registration.h"
#include "platform/classes/FormReader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/db/Register.h"
#include "platform/ui/Forms.h"
#include "platform/ui/QtPlatform.h"
#include "platform/ui/Register.h"
#include "platform/ui/UserInput.h"
#include "tests/platform/ui/MediaClips.h"

using daoapi::Call;
using daoapi::Get;

namespace {

// Makes the database and stores both clips in the media layout. The clock is added first, so it is
// the record the form opens on and the clip the test plays.
void createClipsDatabase(const std::string& path, const std::string& folder) {
  Variant engine = com::CreateOleObject("DAO.PrivateDBEngine.36");
  Variant workspace = Call(engine, "CreateWorkspace", {"Setup", "Admin", "", 2});
  Variant db = Call(workspace, "CreateDatabase", {path, ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  Call(db, "Execute", {"CREATE TABLE Table1 (ID COUNTER, Name TEXT(50), Media LONGBINARY)"});
  Variant recordset = Call(db, "OpenRecordset", {"Table1", 2});
  // Each pair holds the name to store and the path of the file just generated. At 125 frames in 5
  // s the video runs at 25 frames a second.
  const std::pair<const char*, std::string> clips[] = {
      {"clock.avi", mediatest::MakeVideo(folder + "clock.avi", 125)},  // 5 s: playing still after a slow screenshot
      {"tone.wav", mediatest::MakeTone(folder + "tone.wav")},
  };
  for (const auto& [name, file] : clips) {
    Call(recordset, "AddNew");
    Variant fields = Get(recordset, "Fields");
    daoapi::Put(Get(fields, "Item", {"Name"}), "Value", Variant(name));
    daoapi::Put(Get(fields, "Item", {"Media"}), "Value",
                Variant::FromBytes(media::BuildMediaBlob(name, mediatest::ReadFileBytes(file))));
    Call(recordset, "Update");
  }
  Call(recordset, "Close");
  Call(db, "Close");
}

// Gives the form's text with the database path set between quotes, so the path must not contain a
// quote itself. The grid and the panel name DataSource1 before it is described, which relies on
// the reader resolving such references later. The database stands before the table, because Active
// needs a connection.
std::string mediaForm(const std::string& path) {
  return R"(object Form1: TForm
  Caption = 'Clips'
  ClientHeight = 401
  ClientWidth = 600
  object DBGrid1: TDBGrid
    Left = 8
    Top = 8
    Width = 250
    Height = 385
    DataSource = DataSource1
  end
  object Panel1: TZedaDBMediaPlayerPanel
    Left = 266
    Top = 8
    Width = 329
    Height = 385
    DataField = 'Media'
    DataSource = DataSource1
  end
  object ZedaDatabase1: TZedaDatabase
    Database = ')" + path + R"('
    LoginPrompt = False
    Connected = True
  end
  object Table1: TZedaTable
    Database = ZedaDatabase1
    TableName = 'Table1'
    Active = True
  end
  object DataSource1: TDataSource
    DataSet = Table1
  end
end
)";
}

// Compares each channel by itself: a difference of 11 passes and 12 fails, so small changes of
// colour on the way to the screen are accepted.
bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 && std::abs(a.blue() - b.blue()) < 12;
}

TEST(MediaPanelForm, PlaysAClipToItsEndWithItsFrameInTheDisplay) {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_media_form_XXXXXX";
  const std::string folder = std::string(::mkdtemp(pattern.data())) + "/";
  ::setenv("HOME", folder.c_str(), 1);
  ::setenv("ZEDA_REGISTRY_MACHINE", (folder + "machine.reg").c_str(), 1);
  ::setenv("ZEDA_REGISTRY_USER", (folder + "user.reg").c_str(), 1);
  // The environment is set before Qt, COM and the components start, so that none of them reads the
  // real user's files.
  ui::EnsureQt();
  // The screenshot is taken from the X root window, so a Qt platform that draws elsewhere would
  // leave nothing to compare.
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under xvfb-run with QT_QPA_PLATFORM=xcb";
  com::CoInitialize();
  dao::RegisterEngine();
  RegisterUiComponents();
  RegisterDataComponents();
  RegisterMediaComponents();
  createClipsDatabase(folder + "media.mdb", folder);
  {
    // The block destroys the form, and with it the database connection and the player, before COM
    // is shut down and the folder deleted.
    std::unique_ptr<TComponent> root = CreateComponentFromText(mediaForm(folder + "media.mdb"));
    auto& form = dynamic_cast<TForm&>(*root);
    auto& panel = dynamic_cast<TZedaDBMediaPlayerPanel&>(*form.FindComponent("Panel1"));
    TZedaDBMediaPlayer& player = panel.Player();
    form.ShowForm();
    // The condition is never true, so this is a fixed pause of 500 ms for the window to appear and
    // the clip to open.
    mediatest::WaitFor([] { return false; }, 500);
    ASSERT_NE(player.DeviceID(), 0) << "the first record's clip is open";
    int ended = 0;
    player.OnNotify = [&](TObject*) { ++ended; };

    // The player's width is shared by nine buttons and the click goes to the middle of the first.
    // A width of 270, for example, gives 30 for each button and a click at x 15.
    int buttonWidth = player.Width() / 9;
    ui::Click(player, buttonWidth / 2, player.Height() / 2);  // the play button
    ASSERT_EQ(player.Mode(), TMPModes::mpPlaying);
    ASSERT_TRUE(mediatest::WaitFor([&] { return !player.CurrentFrame().isNull(); }, 3000));
    mediatest::WaitFor([] { return false; }, 300);

    const std::string file = std::string(ZEDA_MEDIA_ARTEFACT_DIR) + "/media_panel_playing.png";
    ASSERT_EQ(std::system(("import -window root '" + file + "'").c_str()), 0) << "ImageMagick's import failed";
    // Checked after the capture: a clip that had ended meanwhile would make the comparison below
    // meaningless.
    EXPECT_EQ(player.Mode(), TMPModes::mpPlaying) << "the screenshot was taken during playback";
    QImage shot(QString::fromStdString(file));
    ASSERT_FALSE(shot.isNull());
    QImage frame = player.CurrentFrame();
    // The screenshot covers the whole screen, so the display's corner is needed in screen
    // coordinates. Adding the same x and y to it as are read from the frame works only while the
    // frame is drawn unscaled from that corner.
    TPoint origin = panel.MediaDisplay().ClientToScreen({0, 0});
    // The frame is fetched after the screenshot and may be a later one, so the five points in row
    // 20 must keep their colours throughout the clip.
    for (int x : {10, 40, 80, 110, 150}) {
      QColor shown = shot.pixelColor(origin.x + x, origin.y + 20);
      EXPECT_TRUE(near(shown, frame.pixelColor(x, 20))) << "x " << x << ": " << shown.name().toStdString();
    }

    // The limit is three times the clip's 5 s, which leaves room for a slow machine; a normal run
    // ends as soon as the notification arrives.
    ASSERT_TRUE(mediatest::WaitFor([&] { return ended > 0; }, 15000)) << "played to its end";
    EXPECT_EQ(player.Mode(), TMPModes::mpStopped);
    // The final position may fall short of the length by up to 50.
    EXPECT_GE(player.Position(), player.Length() - 50);
    form.HideForm();
  }
  com::CoUninitialize();
  std::filesystem::remove_all(folder);
}

}  // namespace
