/*
 * Runs one set of expectations against memory and file streams, then tests what is particular to
 * each. A string parameter picks the stream kind, and the tests work through the TStream base, so
 * both must agree on seeking, short reads, truncation and gaps. Files go to the test temporary
 * directory and are unlinked afterwards.
 */
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "platform/rtl/Exceptions.h"

namespace {

// The process id keeps test runs that share the directory from using the same file.
std::string tempPath(const char* name) {
  return std::string(::testing::TempDir()) + "zeda_streams_" + std::to_string(::getpid()) + "_" + name;
}

// The same contract holds for both kinds of stream.
class StreamContract : public ::testing::TestWithParam<const char*> {
protected:
  std::unique_ptr<TStream> make() {
    if (std::string(GetParam()) == "memory") return std::make_unique<TMemoryStream>();
    path_ = tempPath("contract");
    return std::make_unique<TFileStream>(path_, TFileMode::fmCreate);
  }
  // The path stays empty for memory streams, so there is nothing to unlink. The stream was local
  // to the test body and is already destroyed here.
  void TearDown() override {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  std::string path_;
};

TEST_P(StreamContract, SeeksFromTheThreeOriginsAndTruncates) {
  auto s = make();
  s->WriteString("0123456789");
  EXPECT_EQ(s->Size(), 10);
  EXPECT_EQ(s->Seek(2, TSeekOrigin::soBeginning), 2);
  EXPECT_EQ(s->Seek(3, TSeekOrigin::soCurrent), 5);
  EXPECT_EQ(s->Seek(-1, TSeekOrigin::soEnd), 9);
  EXPECT_EQ(s->ReadString(5), "9");  // a short read at the end
  s->SetPosition(4);
  s->WriteString("ab");
  // Writing at 4 gave 0123ab6789; cutting to 6 leaves 0123ab.
  s->SetSize(6);  // truncate after the write
  EXPECT_EQ(s->Size(), 6);
  EXPECT_EQ(s->Position(), 6);
  s->SetPosition(0);
  EXPECT_EQ(s->ReadString(100), "0123ab");
  char buffer[4];
  s->SetPosition(4);
  // Only 2 bytes remain after position 4. ReadBuffer needs all 4 and raises, whereas ReadString
  // returns what there is.
  EXPECT_THROW(s->ReadBuffer(buffer, 4), EReadError);
  s->Seek(8, TSeekOrigin::soBeginning);  // past the end: the write fills the gap with zeros
  s->WriteString("z");
  s->SetPosition(0);
  // The explicit length 9 is needed because a C string would stop at the first of the two zero
  // bytes.
  EXPECT_EQ(s->ReadString(100), std::string("0123ab\0\0z", 9));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamContract, ::testing::Values("memory", "file"),
                         [](const auto& info) { return std::string(info.param); });

TEST(MemoryStream, CopyAndFileRoundTrip) {
  TMemoryStream source(std::string("hello world"));
  TMemoryStream target;
  source.SetPosition(6);
  target.CopyFrom(source, 5);
  EXPECT_EQ(target.Bytes(), "world");
  // The source now stands at its end, so a count of 0 has to rewind it first; the copy is appended
  // after world.
  target.CopyFrom(source, 0);  // 0: the whole source
  EXPECT_EQ(target.Bytes(), "worldhello world");
  EXPECT_THROW(target.Seek(-1, TSeekOrigin::soBeginning), EStreamError);

  std::string path = tempPath("roundtrip");
  target.SaveToFile(path);
  TMemoryStream loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.Bytes(), "worldhello world");
  ::unlink(path.c_str());
}

TEST(FileStream, MissingFilesAndFoldersGiveClearErrors) {
  EXPECT_THROW(TFileStream("/nonexistent/dir/x", TFileMode::fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream("/nonexistent/dir/x", TFileMode::fmCreate), EFCreateError);
  // The path exists but is a folder, which POSIX open() accepts for reading, so a successful open
  // is not proof enough.
  EXPECT_THROW(TFileStream("/tmp", TFileMode::fmOpenRead), EFOpenError);
  try {
    TFileStream("/nonexistent/x.mdb", TFileMode::fmOpenRead);
  } catch (const EFOpenError& e) {
    EXPECT_NE(e.Message().find("/nonexistent/x.mdb"), std::string::npos);
  }
}

}  // namespace
