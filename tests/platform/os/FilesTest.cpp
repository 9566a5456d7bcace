/*
 * Defines the temporary folder helper and checks path splitting, temporary names, file existence
 * and deletion, program and current folders, and the tick counter. The path tests work on text
 * alone, while the file tests create real files inside a ScopedFolder, which deletes them when the
 * test ends. Paths may use either separator, and folders are returned with a trailing one.
 */
#include "platform/os/Files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "ScopedEnv.h"

ScopedFolder::ScopedFolder() {
  // mkdtemp overwrites the six X characters in place, so it needs this writable string. The slash
  // added afterwards lets tests append a file name directly.
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zeda_os_XXXXXX";
  path_ = std::string(::mkdtemp(pattern.data())) + "/";
}

ScopedFolder::~ScopedFolder() { std::filesystem::remove_all(path_); }

namespace {

TEST(Paths, BothSeparatorsWork) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* ext;
  };
  // The last separator of either kind ends the folder, and only a dot after it starts an
  // extension: "dir.v2\name" has none.
  const Case cases[] = {
      {"C:\\Zeda\\Demos\\image.mdb", "C:\\Zeda\\Demos\\", "image.mdb", ".mdb"},
      {"/home/u/db/Media.MDB", "/home/u/db/", "Media.MDB", ".MDB"},
      {"mixed\\dir/file", "mixed\\dir/", "file", ""},
      {"noext", "", "noext", ""},
      {"dir.v2\\name", "dir.v2\\", "name", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(os::ExtractFilePath(c.path), c.folder) << c.path;
    EXPECT_EQ(os::ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(os::ExtractFileExt(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(os::ChangeFileExt("a\\b.tif", ".bmp"), "a\\b.bmp");
  EXPECT_EQ(os::NativePath("a\\b/c"), "a/b/c");
  EXPECT_EQ(os::IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(os::IncludeTrailingPathDelimiter("C:\\x\\"), "C:\\x\\");
  EXPECT_EQ(os::ExcludeTrailingPathDelimiter("/tmp//"), "/tmp");
}

TEST(TempFiles, FolderFollowsTmpdirAndFitsTheBuffer) {
  ScopedFolder folder;
  // TMPDIR is set without its final slash, so the match below shows that GetTempPathA adds it.
  ScopedEnv tmp("TMPDIR", folder.Path().substr(0, folder.Path().size() - 1));
  EXPECT_EQ(os::GetTempPathA(900), folder.Path());
  EXPECT_EQ(os::GetTempPathA(folder.Path().size()), "");  // no room for the terminating zero
  ScopedEnv none("TMPDIR", "");
  EXPECT_EQ(os::GetTempPathA(), "/tmp/");
}

TEST(TempFiles, NamesAreUniqueAndTheFilesExist) {
  ScopedFolder folder;
  std::set<std::string> names;
  for (int i = 0; i < 200; ++i) {
    std::string name = os::GetTempFileNameA(folder.Path(), "~pre");
    ASSERT_FALSE(name.empty());
    EXPECT_TRUE(os::FileExists(name));
    EXPECT_EQ(name.rfind(folder.Path() + "~pr", 0), 0u) << name;  // three characters of the prefix
    EXPECT_EQ(os::ExtractFileExt(name), ".tmp");
    names.insert(name);
  }
  // A repeated name would collapse in the set and leave fewer than 200.
  EXPECT_EQ(names.size(), 200u);
  // The given number appears as upper-case hexadecimal after the prefix.
  std::string fixed = os::GetTempFileNameA(folder.Path(), "tif", 0x1A2B);
  EXPECT_EQ(fixed, folder.Path() + "tif1A2B.tmp");
  EXPECT_FALSE(os::FileExists(fixed));  // a given number creates nothing
  EXPECT_EQ(os::GetTempFileNameA("/nonexistent/folder/", "tif"), "");
}

TEST(Files, ExistenceAndDeletion) {
  ScopedFolder folder;
  std::string name = os::GetTempFileNameA(folder.Path(), "del");
  std::string windowsStyle = name;
  // The same file spelled with backslashes; FileExists and DeleteFile must both convert it to
  // reach the real one.
  std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
  EXPECT_TRUE(os::FileExists(windowsStyle));
  EXPECT_FALSE(os::FileExists(folder.Path()));  // a folder is not a file
  EXPECT_TRUE(os::DirectoryExists(folder.Path()));
  EXPECT_TRUE(os::DeleteFile(windowsStyle));
  EXPECT_FALSE(os::FileExists(name));
  EXPECT_FALSE(os::DeleteFile(name));
}

TEST(Files, ProgramAndCurrentDirectory) {
  std::string program = os::ProgramDirectory();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(program.back(), '/');
  EXPECT_TRUE(os::DirectoryExists(program));
  EXPECT_EQ(os::CurrentDirectory(), std::filesystem::current_path().string());
}

TEST(TickCount, IsMonotonicMilliseconds) {
  uint32_t a = os::GetTickCount();
  ::usleep(20000);
  uint32_t b = os::GetTickCount();
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF8 to 0x0000000C gives
  // 20. The lower bound sits under the 20 ms sleep to allow for a coarse clock, and the upper one
  // leaves room for a busy machine yet would catch microseconds, about 20000.
  EXPECT_GE(static_cast<uint32_t>(b - a), 15u);
  EXPECT_LT(static_cast<uint32_t>(b - a), 5000u);
}

}  // namespace
