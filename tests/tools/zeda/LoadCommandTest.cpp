// zeda load: a file's bytes stored into a field of the records a condition selects, plain, behind
// the picture control's two headers or in the media layout, read back by zeda pictures and media.

#include <filesystem>
#include <fstream>

#include "ToolTestEnvironment.h"
#include "components/picture/PictureBlob.h"
#include "platform/com/Dispatch.h"

namespace {

class LoadCommandTest : public ToolTest {
protected:
  // [My Pics] (ID, Name, [The Photo] long binary, Note text) with records 1 to `rows`, named
  // "r1", "r2", ..., without pictures.
  std::string MakePicturesDatabase(int rows) {
    std::vector<std::string> statements = {
        "CREATE TABLE [My Pics] (ID LONG, Name TEXT(20), [The Photo] LONGBINARY, Note TEXT(20))"};
    for (int id = 1; id <= rows; ++id)
      statements.push_back("INSERT INTO [My Pics] (ID, Name) VALUES (" + std::to_string(id) + ", 'r" + std::to_string(id) + "')");
    return MakeDatabase("pics.mdb", statements);
  }
  // The stored value of each record in ID order: its bytes, or "(Null)".
  std::vector<std::string> StoredValues(const std::string& db) {
    Variant opened = OpenDatabase(db);
    Variant recordset = com::Call(opened, "OpenRecordset", {"SELECT [The Photo] FROM [My Pics] ORDER BY ID", 4});
    std::vector<std::string> values;
    for (; !com::Get(recordset, "EOF").AsBoolean(); com::Call(recordset, "MoveNext")) {
      const Variant value = com::Get(com::Get(com::Get(recordset, "Fields"), "Item", {0}), "Value");
      values.push_back(value.IsNull() ? "(Null)" : value.AsBytes());
    }
    com::Call(recordset, "Close");
    com::Call(opened, "Close");
    return values;
  }
  std::string WriteInput(const std::string& name, const std::string& bytes) {
    const std::string path = Path("in/" + name);
    std::filesystem::create_directories(Path("in"));
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string fixture(const std::string& name) { return ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/" + name); }
};

std::string littleEndian32(uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// Each layout into its own record; the stored bytes are as laid out, and zeda pictures and zeda
// media give back the file that went in.
TEST_F(LoadCommandTest, EachLayoutIsStoredAndReadsBackAsTheFile) {
  const std::string bitmap = fixture("bmp/small-bmp.bmp");
  const std::string jpeg = fixture("jpeg/libjpegturbo-testorig.jpg");
  const std::string clip = std::string("RIFF\0\0\0\0WAVE\r\n", 14) + "clip bytes";
  struct Case {
    const char* option;  // empty: plain
    const char* fileName;
    std::string file;
    std::string stored;
  };
  const Case cases[] = {
      {"", "plain.bmp", bitmap, bitmap},
      {"--access", "wrapped.bmp", bitmap, WrapInAccessHeader(bitmap)},
      {"--bde", "bde.bmp", bitmap, std::string("\x01\x00\x00\x01", 4) + littleEndian32(bitmap.size()) + bitmap},
      {"", "photo.jpg", jpeg, jpeg},
      {"--media", "tone.wav", clip, "MP\r\ntone.wav\r\n" + clip},
  };
  const std::string db = MakePicturesDatabase(6);
  std::vector<std::string> expected;
  int id = 1;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"load", db, "my pics", "the photo", WriteInput(c.fileName, c.file), "--where",
                                     "ID = " + std::to_string(id++)};
    if (*c.option) args.push_back(c.option);
    ZedaRun run = RunZeda(args);
    EXPECT_EQ(run.exitCode, 0) << c.fileName << ": " << run.err;
    EXPECT_EQ(run.out, "1 record changed\n") << c.fileName;
    expected.push_back(c.stored);
  }
  expected.push_back("(Null)");
  EXPECT_EQ(StoredValues(db), expected);
  // The Access header is the one the picture control writes: 90 bytes around the bitmap.
  EXPECT_EQ(expected[1].size(), bitmap.size() + 90);
  EXPECT_EQ(expected[1].substr(0, 2), "\x15\x1C");

  const std::string pictures = Path("pictures/");
  ZedaRun read = RunZeda({"pictures", db, "My Pics", "The Photo", pictures, "--key", "ID"});
  ASSERT_EQ(read.exitCode, 0) << read.err;
  for (const char* name : {"1.bmp", "2.bmp", "3.bmp"}) EXPECT_EQ(ReadFile(pictures + name), bitmap) << name;
  EXPECT_EQ(ReadFile(pictures + "4.jpg"), jpeg);
  const std::string clips = Path("clips/");
  ZedaRun media = RunZeda({"media", db, "My Pics", "The Photo", clips});
  ASSERT_EQ(media.exitCode, 0) << media.err;
  EXPECT_EQ(media.out, clips + "tone.wav\n");
  EXPECT_EQ(ReadFile(clips + "tone.wav"), clip);
}

// The bytes are a bound parameter: quotes, SQL text and NUL bytes are stored as they are, into
// every record the condition selects, and a shorter file replaces a longer value whole.
TEST_F(LoadCommandTest, TheBytesAreBoundAndReplaceTheWholeValueOfEverySelectedRecord) {
  const std::string db = MakePicturesDatabase(3);
  const std::string awkward = std::string("x'); DELETE FROM [My Pics]; --\"\0]\r\n", 35) + std::string(100000, '\xFF');
  ZedaRun first = RunZeda({"load", db, "My Pics", "The Photo", WriteInput("long.bin", awkward), "--where", "Name <> 'r2'"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, "2 records changed\n");
  EXPECT_EQ(StoredValues(db), (std::vector<std::string>{awkward, "(Null)", awkward}));

  ZedaRun second = RunZeda({"load", db, "My Pics", "The Photo", WriteInput("short.bin", "ab"), "--where", "True"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(second.out, "3 records changed\n");
  EXPECT_EQ(StoredValues(db), (std::vector<std::string>{"ab", "ab", "ab"}));
}

// Every refusal says why, with its exit code, and changes nothing.
TEST_F(LoadCommandTest, RefusalsSayWhyAndChangeNothing) {
  const std::string db = MakePicturesDatabase(2);
  const std::string bitmap = WriteInput("small.bmp", fixture("bmp/small-bmp.bmp"));
  const std::string jpeg = WriteInput("photo.jpg", fixture("jpeg/libjpegturbo-testorig.jpg"));
  const std::string text = WriteInput("notes.txt", "just some text");
  const std::string wrapped = WriteInput("wrapped.bmp", WrapInBdeHeader(fixture("bmp/small-bmp.bmp")));
  const std::string broken = WriteInput("broken.bmp", fixture("bmp/small-bmp.bmp").substr(0, 20));
  struct Case {
    std::vector<std::string> args;  // after "load DB"
    int exitCode;
    const char* message;
  };
  const Case cases[] = {
      {{"My Pics", "The Photo", bitmap, "--where", "ID = 99"}, 1, "My Pics: no record matches the condition; nothing was changed"},
      {{"My Pics", "The Photo", jpeg, "--where", "ID = 1", "--access"}, 1, "a jpg picture, not a bitmap; --access wraps a bitmap file only"},
      {{"My Pics", "The Photo", text, "--where", "ID = 1", "--bde"}, 1, "notes.txt: not a picture; --bde wraps"},
      {{"My Pics", "The Photo", wrapped, "--where", "ID = 1", "--access"}, 1, "already behind the Access or BDE header"},
      {{"My Pics", "The Photo", broken, "--where", "ID = 1", "--bde"}, 1, "broken.bmp: not a readable bitmap"},
      {{"My Pics", "Name", bitmap, "--where", "ID = 1"}, 1, "Name: a Text field; a file goes into a Long Binary"},
      {{"Nothing", "The Photo", bitmap, "--where", "ID = 1"}, 1, "error 3078"},
      {{"My Pics", "Nothing", bitmap, "--where", "ID = 1"}, 1, "error 3265"},
      {{"My Pics", "The Photo", Path("in/missing.bmp"), "--where", "ID = 1"}, 1, "missing.bmp: not a file that can be loaded"},
      {{"My Pics", "The Photo", Path("in"), "--where", "ID = 1"}, 1, "not a file that can be loaded"},
      {{"My Pics", "The Photo", bitmap, "--where", "ID = 1)"}, 1, "error 3144"},
      {{"My Pics", "The Photo", bitmap, "--where", "ID = 1; DELETE FROM [My Pics]"}, 1, "error 3142"},
      {{"My Pics", "The Photo", bitmap, "--where", "ID = [Which]"}, 1, "error 3061"},
      {{"My Pics", "The Photo", bitmap}, 2, "--where CONDITION is required"},
      {{"My Pics", "The Photo", bitmap, "--where", " "}, 2, "--where CONDITION is required"},
      {{"My Pics", "The Photo", bitmap, "--where", "ID = 1", "--access", "--media"}, 2, "exclude each other"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"load", db};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ZedaRun run = RunZeda(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.message << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << c.message;
  }
  EXPECT_EQ(StoredValues(db), (std::vector<std::string>{"(Null)", "(Null)"}));
}

}  // namespace
