// The media layout's name rule and writing a record's clip into a folder.

#include <filesystem>

#include "MediaTestEnvironment.h"
#include "components/media/MediaBlob.h"
#include "platform/db/BinaryFields.h"
#include "tests/platform/ui/MediaClips.h"

namespace {

using media::BuildMediaBlob;

// Both kinds of slash and the drive colon end a folder part, and control characters are dropped.
// An empty result means that no usable name is left; only exactly "." and ".." count as such, so
// "..avi" stays a file name.
TEST(MediaBlob, StoredNamesBecomePlainFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"clock.avi", "clock.avi"},        {"..\\..\\x.avi", "x.avi"},   {"../../x.avi", "x.avi"},
      {"/etc/x.avi", "x.avi"},           {"C:x.avi", "x.avi"},         {"dir/", ""},
      {"..", ""},                        {".", ""},                    {"a\rb.avi", "ab.avi"},
      {"..avi", "..avi"},
  };
  for (const auto& [stored, safe] : cases) EXPECT_EQ(media::SafeMediaFileName(stored), safe) << stored;
}

TEST(MediaBlob, ParsesOnlyTheMediaLayout) {
  // The length 7 keeps the final zero byte, which a plain literal would lose. The clip itself
  // starts with a line end, so the parser must stop the name at the first one and leave the rest
  // untouched.
  std::optional<media::MediaClip> clip = media::ParseMediaBlob(BuildMediaBlob("a.wav", std::string("\r\nRIFF\0", 7)));
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->fileName, "a.wav");
  EXPECT_EQ(clip->bytes, std::string("\r\nRIFF\0", 7));
  // Content without the exact "MP" line gives no clip, but once that line matches, a name without
  // an end is an error.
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
  // The field object follows the table's current record, so one reference serves all three
  // records.
  auto& field = static_cast<TBlobField&>(table_->FieldByName("Media"));
  EXPECT_EQ(media::WriteMediaClip(field, Path("out")), Path("out/tone.wav"));
  EXPECT_EQ(mediatest::ReadFileBytes(Path("out/tone.wav")), clip);
  table_->Next();
  EXPECT_EQ(media::WriteMediaClip(field, Path("out")), "");
  table_->Next();
  EXPECT_THROW(media::WriteMediaClip(field, Path("out")), EDatabaseError);
  // One file in total shows that neither the foreign content nor the rejected name left anything
  // behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Path("out")), std::filesystem::directory_iterator()), 1);
}

}  // namespace
