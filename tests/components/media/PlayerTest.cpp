// The data-aware media player on real records: the temporary file of each clip, fields that hold
// no media, scrolling, AutoDisplay, unplayable clips, loading a clip for storing, read-only modes
// and stored names that try to leave the temporary folder.

#include <QThread>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>

#include "MediaTestEnvironment.h"
#include "components/media/MediaBlob.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/db/FieldDataLink.h"
#include "platform/os/Files.h"
#include "platform/os/MessageBox.h"
#include "tests/platform/ui/MediaClips.h"

namespace {

using media::BuildMediaBlob;

// Each test stores records first, then binds a real player to the table and moves through the
// records or edits them. What the player does is read from three sides: its own properties, the
// files in the temporary folder and the bytes stored in the field. The fixture makes one playable
// clip per test and keeps its bytes for comparison. The player must go before the base fixture is
// torn down, because it is bound to that fixture's data source.
class PlayerTest : public MediaTest {
protected:
  void SetUp() override {
    MediaTest::SetUp();
    // The video also stays on disk as clock.avi, where later tests load it through LoadMediaFile.
    clip_ = mediatest::ReadFileBytes(mediatest::MakeVideo(Path("clock.avi")));
    player_ = std::make_unique<TZedaDBMediaPlayer>(nullptr);
  }
  void TearDown() override {
    player_.reset();
    MediaTest::TearDown();
  }
  // Called after the records are added, so the first of them is shown as soon as the field name is
  // set. Until this call the player has no field, which the unbound case relies on.
  void Bind() {
    OpenTable();
    player_->SetDataSource(source_.get());
    player_->SetDataField("Media");
  }

  std::string clip_;
  std::unique_ptr<TZedaDBMediaPlayer> player_;
};

TEST_F(PlayerTest, WritesTheClipToATickCountFileAndOpensTheDevice) {
  AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
  Bind();
  ASSERT_EQ(TempFiles().size(), 1u);
  // The name is a decimal number, an underscore and the stored name, for example 81234_clock.avi.
  EXPECT_TRUE(std::regex_match(TempFiles()[0], std::regex("[0-9]+_clock\\.avi")));
  EXPECT_EQ(player_->Src(), TempFolder() + TempFiles()[0]);
  EXPECT_EQ(player_->FileName(), player_->Src());
  // Only the clip's own bytes reach the file; what BuildMediaBlob puts around them is taken off.
  EXPECT_EQ(mediatest::ReadFileBytes(player_->Src()), clip_);
  EXPECT_NE(player_->DeviceID(), 0);
  EXPECT_EQ(player_->OpenedDeviceType(), TMPDeviceTypes::dtAVIVideo);

  player_.reset();
  EXPECT_TRUE(TempFiles().empty());  // freed with its player
}

// From a record with a clip to one without media: the clip is closed and deleted, Src is emptied
// and FileName keeps the path of the discarded file.
TEST_F(PlayerTest, AFieldWithoutMediaClosesAndDeletesThePreviousClip) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"bitmap", "BM\x36\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"},
      {"MP without its line end", "MP clock.avi"},
      {"other bytes", std::string(300, '\x07')},
  };
  // A clip record goes before each case, giving the order Clock, empty, Clock, bitmap and so on.
  // Each case therefore starts with a clip that can be closed.
  for (const auto& [name, content] : cases) {
    AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
    AddRecord(name, content);
  }
  Bind();
  for (const auto& [name, content] : cases) {
    // Confirms that the cursor is on a clip record; the two Next calls per round depend on the
    // records coming back in the order they were added.
    ASSERT_EQ(table_->FieldByName("Name").AsString(), "Clock");
    std::string shown = player_->Src();
    ASSERT_TRUE(os::FileExists(shown)) << name;
    table_->Next();
    EXPECT_FALSE(os::FileExists(shown)) << name;
    EXPECT_EQ(player_->Src(), "") << name;
    // Src and FileName part here: only Src is emptied. Switching AutoDisplay off empties both.
    EXPECT_EQ(player_->FileName(), shown) << name;
    EXPECT_EQ(player_->DeviceID(), 0) << name;
    EXPECT_TRUE(TempFiles().empty()) << name;
    table_->Next();
  }
}

TEST_F(PlayerTest, ScrollingReplacesTheFile) {
  // Both records carry the same stored name and the same bytes, so only the number in front can
  // tell their files apart.
  AddRecord("First", BuildMediaBlob("clock.avi", clip_));
  AddRecord("Second", BuildMediaBlob("clock.avi", clip_));
  Bind();
  std::string first = player_->Src();
  QThread::msleep(3);  // the tick count moves on between two records
  table_->Next();
  std::string second = player_->Src();
  EXPECT_FALSE(os::FileExists(first));
  ASSERT_TRUE(os::FileExists(second));
  EXPECT_NE(os::ExtractFileName(first), os::ExtractFileName(second));
  EXPECT_TRUE(std::regex_match(os::ExtractFileName(second), std::regex("[0-9]+_clock\\.avi")));
  EXPECT_EQ(TempFiles().size(), 1u);
  EXPECT_NE(player_->DeviceID(), 0);
}

TEST_F(PlayerTest, AutoDisplayOffDiscardsTheClipAndOnShowsItAgain) {
  AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
  Bind();
  std::string shown = player_->Src();
  player_->SetAutoDisplay(false);
  EXPECT_FALSE(os::FileExists(shown));
  EXPECT_EQ(player_->Src(), "");
  // Unlike a move to a field without media, this clears FileName too.
  EXPECT_EQ(player_->FileName(), "");
  EXPECT_EQ(player_->DeviceID(), 0);
  table_->Refresh();  // records change while off: still nothing shown
  EXPECT_TRUE(TempFiles().empty());

  player_->SetAutoDisplay(true);
  ASSERT_EQ(TempFiles().size(), 1u);
  EXPECT_EQ(player_->Src(), TempFolder() + TempFiles()[0]);
  EXPECT_NE(player_->DeviceID(), 0);
}

TEST_F(PlayerTest, AnUnplayableClipLeavesNoFileAndNoMessage) {
  // Both captures stand before the table is opened, so a message box or an exception handed to the
  // application would be recorded from the first record on.
  os::MessageBoxCapture boxes;
  ApplicationExceptionCapture errors;
  AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
  // The bytes are wrapped like a real clip and named .avi, so the field counts as media and the
  // failure comes from playing its content, not from recognising it.
  AddRecord("Noise", BuildMediaBlob("noise.avi", std::string(5000, '\x33')));
  Bind();
  table_->Next();
  EXPECT_TRUE(TempFiles().empty());
  EXPECT_EQ(player_->Src(), "");
  EXPECT_EQ(player_->FileName(), "");
  EXPECT_EQ(player_->DeviceID(), 0);
  EXPECT_TRUE(boxes.Requests().empty());
  EXPECT_TRUE(errors.Entries().empty());
}

TEST_F(PlayerTest, ALoadedClipIsStoredByThePost) {
  AddRecord("Empty", "");
  Bind();
  mediatest::MakeTone(Path("tone.wav"));
  player_->LoadMediaFile(Path("tone.wav"));
  // Loading only puts the record into edit state and holds the clip as pending; the field is
  // written when the record is posted.
  EXPECT_EQ(table_->State(), TDataSetState::dsEdit);
  EXPECT_EQ(player_->PendingMediaName(), "tone.wav");
  EXPECT_TRUE(TempFiles().empty());  // nothing stored yet
  table_->Post();
  std::string tone = mediatest::ReadFileBytes(Path("tone.wav"));
  // Reads the records again, so that the checks see what was stored and not what the edit left in
  // memory.
  table_->Refresh();
  // The stored name is the bare file name, without the folder it was loaded from.
  EXPECT_EQ(StoredMedia(), BuildMediaBlob("tone.wav", tone));
  ASSERT_EQ(TempFiles().size(), 1u);  // and shown after the post
  EXPECT_EQ(mediatest::ReadFileBytes(player_->Src()), tone);

  // With AutoPost the load posts by itself, so the table is back in browse state without a call to
  // Post.
  player_->SetAutoPost(true);
  player_->LoadMediaFile(Path("clock.avi"));
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  table_->Refresh();
  EXPECT_EQ(StoredMedia(), BuildMediaBlob("clock.avi", clip_));
}

// Posting never writes the field while the player or its link is read-only, and loading refuses
// at once on a read-only player.
TEST_F(PlayerTest, ReadOnlyNeverWrites) {
  AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
  Bind();
  mediatest::MakeTone(Path("tone.wav"));
  const std::pair<const char*, std::function<void(bool)>> modes[] = {
      {"player", [&](bool on) { player_->SetReadOnly(on); }},
      {"link", [&](bool on) { player_->DataLink().SetReadOnly(on); }},
  };
  for (const auto& [name, setReadOnly] : modes) {
    // Loaded while writing is still allowed, because a read-only player refuses the load. The post
    // then meets a pending clip and a read-only mode together, which is the case to be tested.
    player_->LoadMediaFile(Path("tone.wav"));
    setReadOnly(true);
    table_->Post();
    table_->Refresh();
    EXPECT_EQ(StoredMedia(), BuildMediaBlob("clock.avi", clip_)) << name;
    // Writing is allowed again before the next mode, whose load would otherwise be refused.
    setReadOnly(false);
  }
  player_->SetReadOnly(true);
  try {
    player_->LoadMediaFile(Path("tone.wav"));
    // Reached only when nothing was thrown; without this line a missing refusal would pass
    // unnoticed.
    ADD_FAILURE() << "a read-only player loaded a file";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(), "Control is in Read Only mode");
  }
  // The refusal comes before the table enters edit state, so no half-begun edit is left.
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
}

TEST_F(PlayerTest, LoadingFailsCleanlyWhenUnboundOrTheFileIsMissing) {
  AddRecord("Clock", BuildMediaBlob("clock.avi", clip_));
  EXPECT_THROW(player_->LoadMediaFile(Path("clock.avi")), EDatabaseError);  // not bound
  Bind();
  EXPECT_ANY_THROW(player_->LoadMediaFile(Path("missing.avi")));
  // A file that can't be read must change nothing: the table is not in edit state and no clip is
  // pending.
  EXPECT_EQ(table_->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(player_->PendingMedia().Size(), 0);
}

// Another user of a shared temporary folder plants links under the names the player is about to
// use (the coming tick counts with the stored name): the clip still lands in a new file of its
// own, and nothing appears or changes where the links point.
TEST_F(PlayerTest, LinksPlantedUnderTheComingNamesAreNeverFollowed) {
  namespace fs = std::filesystem;
  // Tick counts covered from the moment the links are planted: far more than the move to the
  // next record takes.
  constexpr uint32_t kPlantedTicks = 30000;
  struct Case {
    const char* what;
    std::string target;
    std::function<bool()> targetUnchanged;
  };
  std::ofstream(Path("precious.txt")) << "precious";
  fs::create_directory(Path("folder"));
  const Case cases[] = {
      {"a link to a file", Path("precious.txt"),
       [&] { return mediatest::ReadFileBytes(Path("precious.txt")) == "precious"; }},
      {"a dangling link", Path("absent.avi"), [&] { return !fs::exists(Path("absent.avi")); }},
      {"a link to a folder", Path("folder"), [&] { return fs::is_empty(Path("folder")); }},
  };
  AddRecord("First", BuildMediaBlob("first.avi", clip_));
  for (const Case& c : cases) AddRecord(c.what, BuildMediaBlob("clock.avi", clip_));
  Bind();
  for (const Case& c : cases) {
    const uint32_t now = os::GetTickCount();
    std::vector<std::string> planted;
    for (uint32_t tick = now; tick != now + kPlantedTicks; ++tick) {
      planted.push_back(TempFolder() + std::to_string(tick) + "_clock.avi");
      fs::create_symlink(c.target, planted.back());
    }
    table_->Next();
    ASSERT_EQ(table_->FieldByName("Name").AsString(), c.what);
    const std::string shown = player_->Src();
    struct stat info {};
    ASSERT_EQ(::lstat(shown.c_str(), &info), 0) << c.what << ": " << shown;
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.what;
    EXPECT_TRUE(std::regex_match(os::ExtractFileName(shown), std::regex("[0-9]+_clock\\.avi"))) << shown;
    EXPECT_EQ(mediatest::ReadFileBytes(shown), clip_) << c.what;
    EXPECT_NE(player_->DeviceID(), 0) << c.what;
    EXPECT_TRUE(c.targetUnchanged()) << c.what;
    EXPECT_EQ(std::count_if(planted.begin(), planted.end(), [](const std::string& link) { return !fs::is_symlink(link); }), 0)
        << c.what;
    for (const std::string& link : planted) fs::remove(link);
  }
}

// Names from the database never lead outside the temporary folder.
TEST_F(PlayerTest, AStoredNameStaysInTheTemporaryFolder) {
  // The names cover parent folders with either slash, absolute paths with and without a drive
  // letter, a subfolder, and a bare `..` that has no file name at all.
  const char* names[] = {"../../escape.avi", "..\\..\\escape.avi", "/etc/escape.avi", "C:\\clips\\escape.avi",
                         "sub/dir/escape.avi", ".."};
  for (const char* name : names) AddRecord(name, BuildMediaBlob(name, clip_));
  Bind();
  for (const char* name : names) {
    // Even `..` must give a shown clip: the name is made harmless, the record is not refused.
    ASSERT_NE(player_->Src(), "") << name;
    EXPECT_EQ(os::ExtractFilePath(player_->Src()), TempFolder()) << name;
    EXPECT_EQ(mediatest::ReadFileBytes(player_->Src()), clip_) << name;
    EXPECT_EQ(TempFiles().size(), 1u) << name;
    table_->Next();
  }
  // Looks in the test's folder and its parent, where a name that was followed could have put the
  // file.
  EXPECT_FALSE(std::filesystem::exists(Path("escape.avi")));
  EXPECT_FALSE(std::filesystem::exists(folder_ + "../escape.avi"));
}

}  // namespace
