// The media player panel: its children and their places, the bevel width, the check box, Src,
// and the panel in a stored form.

#include "MediaTestEnvironment.h"
#include "components/media/MediaBlob.h"
#include "platform/classes/FormReader.h"
#include "platform/os/Files.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/UserInput.h"
#include "tests/platform/ui/MediaClips.h"

#include <QWidget>

namespace {

// Panels are created without an owner and checked against literal rectangles, component order and
// captions, then driven by simulated clicks and property changes. The database tests add a record,
// bind the panel and follow the clip through the path in Src, the file in the temporary folder and
// the player's DeviceID. A clip that is switched off or loses its source must vanish from all the
// places a test looks at. The last test reaches the same state from form text alone.
TRect boundsOf(const TControl& control) { return control.BoundsRect(); }
// Takes a width and a height, while TRect holds edges: rect(3, 198, 262, 30) becomes {3, 198, 265,
// 228}.
TRect rect(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// One case: `change` runs on a fresh panel and the four rectangles must result. The children's
// rectangles are relative to the panel, not to its parent.
struct Layout {
  const char* what;
  std::function<void(TZedaDBMediaPlayerPanel&)> change;
  TRect panel, display, player, checkBox;
};

TEST(MediaPanel, KeepsItsChildrenInsideTheBevels) {
  // The inset is 3 for a new panel and 15 at bevel width 5. From the bottom up come the inset, the
  // 17-high check box, a gap of 2, the 30-high player and another gap of 2; the display takes the
  // rest. For the new panel that is 250 - 2 * 3 - 51 = 193, for bevel 5 it is 250 - 2 * 15 - 51 =
  // 169. Widening the panel stretches the display and the check box, but the player stays 262
  // wide.
  const Layout layouts[] = {
      {"new", [](TZedaDBMediaPlayerPanel&) {}, rect(0, 0, 268, 250), rect(3, 3, 262, 193), rect(3, 198, 262, 30),
       rect(3, 230, 262, 17)},
      {"resized", [](TZedaDBMediaPlayerPanel& p) { p.SetBounds(0, 0, 329, 385); }, rect(0, 0, 329, 385),
       rect(3, 3, 323, 328), rect(3, 333, 262, 30), rect(3, 365, 323, 17)},
      {"bevel 5", [](TZedaDBMediaPlayerPanel& p) { p.SetBevelWidth(5); }, rect(0, 0, 268, 250),
       rect(15, 15, 238, 169), rect(15, 186, 234, 30), rect(15, 218, 238, 17)},
  };
  for (const Layout& layout : layouts) {
    // A new panel for each case keeps one change from adding to the next.
    TZedaDBMediaPlayerPanel panel(nullptr);
    layout.change(panel);
    EXPECT_EQ(boundsOf(panel), layout.panel) << layout.what;
    EXPECT_EQ(boundsOf(panel.MediaDisplay()), layout.display) << layout.what;
    EXPECT_EQ(boundsOf(panel.Player()), layout.player) << layout.what;
    EXPECT_EQ(boundsOf(*panel.ShowCheckBox), layout.checkBox) << layout.what;
  }
}

TEST(MediaPanel, BuildsItsChildren) {
  TZedaDBMediaPlayerPanel panel(nullptr);
  // Stops the test here on a wrong count, since the next lines index the components by position.
  ASSERT_EQ(panel.ComponentCount(), 3);
  EXPECT_EQ(panel.Components(0), &panel.Player());
  EXPECT_EQ(panel.Components(1), &panel.MediaDisplay());
  EXPECT_EQ(panel.Components(2), panel.ShowCheckBox);
  EXPECT_EQ(panel.Player().Display(), &panel.MediaDisplay());
  EXPECT_EQ(panel.ShowCheckBox->Caption(), "&Display Multimedia");
  EXPECT_TRUE(panel.ShowCheckBox->Checked());
  EXPECT_EQ(panel.Caption(), "");
  EXPECT_EQ(panel.BevelInner(), TBevelCut::bvLowered);
  EXPECT_EQ(panel.BevelOuter(), TBevelCut::bvRaised);
  EXPECT_TRUE(panel.Player().ColoredButtons().Empty());

  // Nothing is bound here, so the path is set directly and must reach the player's FileName
  // unchanged.
  panel.SetSrc("/some/where/clip.avi");
  EXPECT_EQ(panel.Src(), "/some/where/clip.avi");
  EXPECT_EQ(panel.Player().FileName(), "/some/where/clip.avi");
}

TEST_F(MediaTest, TheCheckBoxSwitchesTheClipOffAndOn) {
  AddRecord("Clock", media::BuildMediaBlob("clock.avi", mediatest::ReadFileBytes(mediatest::MakeVideo(Path("c.avi")))));
  OpenTable();
  TZedaDBMediaPlayerPanel panel(nullptr);
  panel.SetDataSource(source_.get());
  panel.SetDataField("Media");
  panel.Widget()->show();
  // Kept as a copy, because Src is emptied by the click while the old path is still needed to look
  // for the file.
  std::string shown = panel.Src();
  ASSERT_TRUE(os::FileExists(shown));

  ui::Click(*panel.ShowCheckBox, 6, 8);  // on the box
  EXPECT_FALSE(panel.ShowCheckBox->Checked());
  EXPECT_FALSE(panel.AutoDisplay());
  EXPECT_EQ(panel.Src(), "");
  EXPECT_FALSE(os::FileExists(shown));
  EXPECT_EQ(panel.Player().DeviceID(), 0);

  ui::Click(*panel.ShowCheckBox, 6, 8);  // on the box
  EXPECT_TRUE(panel.AutoDisplay());
  // Guards the index in the next line. The name is read from the folder again, since a clip shown
  // anew may get another file name.
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(panel.Src(), TempFolder() + TempFiles()[0]);
  EXPECT_NE(panel.Player().DeviceID(), 0);

  panel.SetAutoDisplay(false);  // the property moves the check box along
  EXPECT_FALSE(panel.ShowCheckBox->Checked());
  EXPECT_TRUE(TempFiles().empty());

  // Brings a clip back, so that there is a file to lose when the data source is freed.
  panel.SetAutoDisplay(true);
  source_.reset();  // a freed data source leaves the panel unbound, and its clip goes
  EXPECT_EQ(panel.DataSource(), nullptr);
  EXPECT_EQ(panel.Src(), "");
  EXPECT_TRUE(TempFiles().empty());
}

// A form description binds the panel, not the player; the panel's children are not stored.
TEST_F(MediaTest, APanelLoadsFromAStoredForm) {
  AddRecord("Clock", media::BuildMediaBlob("clock.avi", mediatest::ReadFileBytes(mediatest::MakeVideo(Path("c.avi")))));
  source_.reset();
  table_.reset();
  database_.reset();  // the form connects on its own
  // Panel1 names DataSource1 before that object appears in the text, so the binding has to work
  // with a reference that is resolved later. The table is active and the database connected by
  // their stored properties, without a call from the test.
  std::unique_ptr<TComponent> form = CreateComponentFromText(
      "object Form1: TForm\n"
      "  object Panel1: TZedaDBMediaPlayerPanel\n"
      "    Left = 8\n    Top = 8\n    Width = 329\n    Height = 385\n"
      "    DataField = 'Media'\n    DataSource = DataSource1\n    BevelWidth = 2\n"
      "  end\n"
      "  object ZedaDatabase1: TZedaDatabase\n"
      "    Database = '" + Path("clips.mdb") + "'\n    LoginPrompt = False\n    Connected = True\n"
      "  end\n"
      "  object Table1: TZedaTable\n    Database = ZedaDatabase1\n    TableName = 'Clips'\n    Active = True\n  end\n"
      "  object DataSource1: TDataSource\n    DataSet = Table1\n  end\n"
      "end\n");
  auto& panel = dynamic_cast<TZedaDBMediaPlayerPanel&>(*form->FindComponent("Panel1"));
  EXPECT_EQ(panel.ComponentCount(), 3);
  // Bevel width 2 gives an inset of 6: 329 - 12 = 317 wide and 385 - 12 - 51 = 322 high.
  EXPECT_EQ(boundsOf(panel.MediaDisplay()), rect(6, 6, 317, 322));
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(panel.Src(), TempFolder() + TempFiles()[0]);
  // The form owns the panel, so freeing the form alone must also remove the clip's file.
  form.reset();
  EXPECT_TRUE(TempFiles().empty());
}

}  // namespace
