// zeda media: the clips of a media field written under their stored names, never outside the folder.

#include <algorithm>
#include <filesystem>

#include "ToolTestEnvironment.h"
#include "components/media/MediaBlob.h"
#include "platform/com/Dispatch.h"

namespace {

// Fills a media field with clips, foreign bytes and a Null, runs the media command and checks the
// files it writes and the records it reports. The rows go in through the engine's recordset, so
// blobs and Nulls can be stored as they are. Records are counted from 1 in the order of the rows,
// and the messages refer to them by that number.
class MediaCommandTest : public ToolTest {
protected:
  // Clips (ID, Media) with one row for each stored value, in order.
  std::string MakeClipsDatabase(const std::vector<Variant>& stored) {
    const std::string db = MakeDatabase("clips.mdb", {"CREATE TABLE Clips (ID LONG, Media LONGBINARY)"});
    Variant opened = OpenDatabase(db);
    Variant recordset = com::Call(opened, "OpenRecordset", {"Clips", 2});
    for (size_t i = 0; i < stored.size(); ++i) {
      // AddNew begins a blank record, the two Puts fill it and Update stores it; without Update
      // the values would be lost.
      com::Call(recordset, "AddNew");
      const Variant fields = com::Get(recordset, "Fields");
      com::Put(com::Get(fields, "Item", {"ID"}), "Value", Variant(static_cast<int32_t>(i + 1)));
      com::Put(com::Get(fields, "Item", {"Media"}), "Value", stored[i]);
      com::Call(recordset, "Update");
    }
    // Recordset and database are closed before the path is handed on, as the tool opens the same
    // file next.
    com::Call(recordset, "Close");
    com::Call(opened, "Close");
    return db;
  }
  static Variant clip(const std::string& name, const std::string& bytes) {
    return Variant::FromBytes(media::BuildMediaBlob(name, bytes));
  }
};

TEST_F(MediaCommandTest, WritesEachClipUnderItsStoredNameInsideTheFolder) {
  // The five records are a plain name, a relative path, bytes that are no clip, a Null and a drive
  // path. Only the last part of a stored path is used, so the fifth record asks for clock.avi
  // again and gets clock-2.avi.
  const std::string db = MakeClipsDatabase({clip("clock.avi", "AVI bytes"), clip("..\\..\\tone.wav", "WAV bytes"),
                                            Variant::FromBytes("BM not media"), Variant::Null(),
                                            clip("C:\\clips\\clock.avi", "second clock")});
  const std::string out = Path("out/");
  ZedaRun run = RunZeda({"media", db, "Clips", "Media", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(out + "clock.avi"), "AVI bytes");
  EXPECT_EQ(ReadFile(out + "tone.wav"), "WAV bytes");
  EXPECT_EQ(ReadFile(out + "clock-2.avi"), "second clock");
  // Paths are printed in record order, and the two records without a clip appear only on stderr.
  EXPECT_EQ(run.out, out + "clock.avi\n" + out + "tone.wav\n" + out + "clock-2.avi\n");
  EXPECT_NE(run.err.find("record 3: no media clip"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("record 4: no media clip"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("3 clips written, 2 records without media"), std::string::npos) << run.err;
  // The stored "..\\..\\" led nowhere: the only clip files anywhere are the three in the folder.
  std::vector<std::string> clips;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".wav" || extension == ".avi") clips.push_back(entry.path().string());
  }
  // A directory iterator gives no fixed order. Sorted, clock-2.avi comes before clock.avi because
  // the hyphen is lower than the dot.
  std::sort(clips.begin(), clips.end());
  EXPECT_EQ(clips, (std::vector<std::string>{out + "clock-2.avi", out + "clock.avi", out + "tone.wav"}));
}

// Names already taken in the folder, by links another user planted or by an earlier run's file,
// are passed over like names written before in this run: nothing is written through a link and
// nothing is replaced.
TEST_F(MediaCommandTest, NamesTakenInTheFolderArePassedOverNeverFollowedOrReplaced) {
  const std::vector<std::string> names{"file.avi", "dangling.avi", "folder.avi", "earlier.avi"};
  std::vector<Variant> clips;
  for (const std::string& name : names) clips.push_back(clip(name, "clip of " + name));
  const std::string db = MakeClipsDatabase(clips);
  const std::string out = Path("out/");
  PlantInOutputFolder(out, names);
  ZedaRun run = RunZeda({"media", db, "Clips", "Media", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, out + "file-2.avi\n" + out + "dangling-2.avi\n" + out + "folder-2.avi\n" + out + "earlier-2.avi\n");
  for (const std::string& name : names) {
    const std::string written = out + name.substr(0, name.size() - 4) + "-2.avi";
    EXPECT_FALSE(std::filesystem::is_symlink(written)) << written;
    EXPECT_EQ(ReadFile(written), "clip of " + name);
  }
  ExpectPlantedUntouched(out, names);
}

// A record whose clip cannot be written (a name line without its end, a stored name longer than
// a file name may be) is reported with its reason and skipped; the records after it are written.
TEST_F(MediaCommandTest, ABadRecordIsSkippedWithItsReasonAndTheRestAreWritten) {
  const std::string longName = std::string(300, 'n') + ".avi";
  const std::string db = MakeClipsDatabase({clip("first.avi", "one"), Variant::FromBytes("MP\r\nunended.avi"),
                                            clip(longName, "long"), clip("last.avi", "two")});
  const std::string out = Path("out/");
  ZedaRun run = RunZeda({"media", db, "Clips", "Media", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, out + "first.avi\n" + out + "last.avi\n");
  EXPECT_EQ(ReadFile(out + "first.avi"), "one");
  EXPECT_EQ(ReadFile(out + "last.avi"), "two");
  EXPECT_NE(run.err.find("record 2: The media field has no end to its file name line\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("record 3: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("File name too long"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("2 clips written, 2 records without media"), std::string::npos) << run.err;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 2);
}

TEST_F(MediaCommandTest, AMissingTableOrFieldIsTheEnginesError) {
  const std::string db = MakeClipsDatabase({clip("a.wav", "x")});
  ZedaRun noTable = RunZeda({"media", db, "Nothing", "Media", Path("out")});
  EXPECT_EQ(noTable.exitCode, 1);
  EXPECT_NE(noTable.err.find("3078"), std::string::npos) << noTable.err;
  // The table exists this time, so the error is the one for an unknown field, 3265, and not 3078.
  ZedaRun noField = RunZeda({"media", db, "Clips", "Nothing", Path("out")});
  EXPECT_EQ(noField.exitCode, 1);
  EXPECT_NE(noField.err.find("3265"), std::string::npos) << noField.err;
}

}  // namespace
