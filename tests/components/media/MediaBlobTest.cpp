// The media layout's name rule and writing a record's clip into a folder.

#include <filesystem>
#include <fstream>
#include <functional>

#include "MediaTestEnvironment.h"
#include "components/media/MediaBlob.h"
#include "platform/db/BinaryFields.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/ui/MediaClips.h"

namespace {

using media::BuildMediaBlob;

TEST(MediaBlob, StoredNamesBecomePlainFileNames) {
  // Both kinds of slash and a drive prefix count as folder parts, so "C:x.avi" gives "x.avi", and
  // a carriage return inside a name is dropped. A name that is just "." or "..", or that ends in a
  // slash, becomes empty, while "..avi" is an ordinary name and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"clock.avi", "clock.avi"},        {"..\\..\\x.avi", "x.avi"},   {"../../x.avi", "x.avi"},
      {"/etc/x.avi", "x.avi"},           {"C:x.avi", "x.avi"},         {"dir/", ""},
      {"..", ""},                        {".", ""},                    {"a\rb.avi", "ab.avi"},
      {"..avi", "..avi"},
  };
  for (const auto& [stored, safe] : cases) EXPECT_EQ(media::SafeMediaFileName(stored), safe) << stored;
}

TEST(MediaBlob, ParsesOnlyTheMediaLayout) {
  // The clip starts with a line end of its own and finishes with a zero byte, so parsing has to
  // stop at the line end after the name and keep the rest byte for byte. The explicit length 7 (2
  // + 4 + 1) keeps that zero in the string.
  std::optional<media::MediaClip> clip = media::ParseMediaBlob(BuildMediaBlob("a.wav", std::string("\r\nRIFF\0", 7)));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->fileName, "a.wav");
  EXPECT_EQ(clip->bytes, std::string("\r\nRIFF\0", 7));
  // Without the exact mark "MP\r\n" the content is foreign and gives no clip; letter case and the
  // carriage return both count. With the mark but no line end after the name, parsing throws
  // instead.
  for (const char* foreign : {"", "MP", "MP\n", "mp\r\nx\r\n", "BM6\r\n"}) EXPECT_FALSE(media::ParseMediaBlob(foreign));
  EXPECT_THROW(media::ParseMediaBlob("MP\r\nno end"), EDatabaseError);
}

TEST_F(MediaTest, WriteMediaClipWritesUnderTheSafeStoredName) {
  std::string clip = mediatest::ReadFileBytes(mediatest::MakeTone(Path("tone.wav")));
  AddRecord("Tone", BuildMediaBlob("..\\sounds\\tone.wav", clip));
  AddRecord("Picture", "BM not media");
  AddRecord("Nameless", BuildMediaBlob("..", clip));
  OpenTable();
  std::filesystem::create_directory(Path("out"));
  // One field object serves all three records, since it reads whichever record the table stands
  // on.
  auto& field = static_cast<TBlobField&>(table_->FieldByName("Media"));
  EXPECT_EQ(media::WriteMediaClip(field, Path("out")), Path("out/tone.wav"));
  EXPECT_EQ(mediatest::ReadFileBytes(Path("out/tone.wav")), clip);
  table_->Next();
  EXPECT_EQ(media::WriteMediaClip(field, Path("out")), "");
  table_->Next();
  // The name ".." has an empty safe form, so there is nothing to call the file and the write
  // throws. The folder still holds just tone.wav.
  EXPECT_THROW(media::WriteMediaClip(field, Path("out")), EDatabaseError);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("out")), std::filesystem::directory_iterator()), 1);
}

// A name already taken in the folder is never written through or replaced: a link to a file, a
// dangling link, a link to a folder and an earlier file all stay as they were.
TEST_F(MediaTest, WriteMediaClipNeverFollowsOrReplacesWhatStandsAtTheName) {
  namespace fs = std::filesystem;
  AddRecord("Tone", BuildMediaBlob("tone.wav", "new clip"));
  OpenTable();
  auto& field = static_cast<TBlobField&>(table_->FieldByName("Media"));
  std::ofstream(Path("precious.txt")) << "precious";
  fs::create_directory(Path("aside"));
  struct Case {
    const char* what;
    std::function<void(const std::string& name)> plant;
    std::function<bool(const std::string& name)> untouched;
  };
  const Case cases[] = {
      {"a link to a file", [&](const std::string& name) { fs::create_symlink(Path("precious.txt"), name); },
       [&](const std::string&) { return mediatest::ReadFileBytes(Path("precious.txt")) == "precious"; }},
      {"a dangling link", [&](const std::string& name) { fs::create_symlink(Path("absent.wav"), name); },
       [&](const std::string&) { return !fs::exists(Path("absent.wav")); }},
      {"a link to a folder", [&](const std::string& name) { fs::create_directory_symlink(Path("aside"), name); },
       [&](const std::string&) { return fs::is_empty(Path("aside")); }},
      {"an earlier file", [&](const std::string& name) { std::ofstream(name) << "earlier"; },
       [&](const std::string& name) { return mediatest::ReadFileBytes(name) == "earlier"; }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A folder for each case, out0 to out3, keeps one planted entry out of the next case's way.
    const std::string folder = Path("out" + std::to_string(n++));
    fs::create_directory(folder);
    c.plant(folder + "/tone.wav");
    EXPECT_THROW(media::WriteMediaClip(field, folder), EFCreateError) << c.what;
    // The exception alone would not show that the target was spared: a write through the dangling
    // link, for example, would leave a new absent.wav behind.
    EXPECT_TRUE(c.untouched(folder + "/tone.wav")) << c.what;
  }
}

}  // namespace
