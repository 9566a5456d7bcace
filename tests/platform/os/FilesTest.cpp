/*
 * Exercises the os file functions against real files in throwaway folders: splitting and
 * converting paths, making temporary names, creating new files, deleting, and the tick count.
 * ScopedFolder, defined here, gives a test its own folder and removes it on destruction, so tests
 * share no files. The new-file tests plant something under the name that will be tried first, let
 * the creation pass on to another name, and then check both the new file and the planted one.
 */
#include "platform/os/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "ScopedEnv.h"
#include "platform/rtl/Exceptions.h"

// mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string and not a
// literal. Path() ends in a slash, which lets tests append a file name directly.
ScopedFolder::ScopedFolder() {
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
  // Whichever separator comes last ends the folder, and the folder keeps it. A dot counts as an
  // extension only after that separator, so the one in dir.v2 gives none.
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
  // A run of trailing separators goes as a whole, not just the last one.
  EXPECT_EQ(os::ExcludeTrailingPathDelimiter("/tmp//"), "/tmp");
}

TEST(TempFiles, FolderFollowsTmpdirAndFitsTheBuffer) {
  ScopedFolder folder;
  // The variable is set without its trailing slash, so the next check also shows that GetTempPathA
  // adds one.
  ScopedEnv tmp("TMPDIR", folder.Path().substr(0, folder.Path().size() - 1));
  EXPECT_EQ(os::GetTempPathA(900), folder.Path());
  // The size counts the terminating zero: a path of n characters needs n + 1, and a size of n
  // yields an empty string instead of a cut path.
  EXPECT_EQ(os::GetTempPathA(folder.Path().size()), "");  // no room for the terminating zero
  // Nested over the first ScopedEnv. Destruction runs in reverse order, so this one puts the
  // folder back and the outer one then restores the original value.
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
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // fourth character of "~pre" is dropped.
    EXPECT_EQ(name.rfind(folder.Path() + "~pr", 0), 0u) << name;  // three characters of the prefix
    EXPECT_EQ(os::ExtractFileExt(name), ".tmp");
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 200u);
  std::string fixed = os::GetTempFileNameA(folder.Path(), "tif", 0x1A2B);
  // A nonzero number is written into the name in upper-case hexadecimal.
  EXPECT_EQ(fixed, folder.Path() + "tif1A2B.tmp");
  EXPECT_FALSE(os::FileExists(fixed));  // a given number creates nothing
  EXPECT_EQ(os::GetTempFileNameA("/nonexistent/folder/", "tif"), "");
}

// What another user may have put under a name before the file is made: each is passed over and
// left exactly as it was, whatever it points at.
struct Planted {
  const char* what;
  std::function<void(const std::string& name, const std::string& aside)> plant;
  // True when the name and what it points at (`aside`) are as planted.
  std::function<bool(const std::string& name, const std::string& aside)> untouched;
};

// A file that cannot be opened reads as an empty string, so an expected empty content does not by
// itself prove that the file exists.
std::string contentOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller goes on.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Compares the link's stored target without following it, so dangling links work too. The
// error_code overloads turn a missing name into false instead of an exception.
bool linksTo(const std::string& name, const std::string& target) {
  std::error_code error;
  return std::filesystem::is_symlink(name, error) && std::filesystem::read_symlink(name, error) == target;
}

const std::vector<Planted>& plantedThings() {
  namespace fs = std::filesystem;
  static const std::vector<Planted> things{
      {"a link to a file",
       [](const std::string& name, const std::string& aside) {
         writeText(aside, "precious");
         fs::create_symlink(aside, name);
       },
       [](const std::string& name, const std::string& aside) {
         return linksTo(name, aside) && contentOf(aside) == "precious";
       }},
      {"a dangling link", [](const std::string& name, const std::string& aside) { fs::create_symlink(aside, name); },
       [](const std::string& name, const std::string& aside) { return linksTo(name, aside) && !fs::exists(aside); }},
      {"a link to a folder",
       [](const std::string& name, const std::string& aside) {
         fs::create_directory(aside);
         fs::create_directory_symlink(aside, name);
       },
       [](const std::string& name, const std::string& aside) { return linksTo(name, aside) && fs::is_empty(aside); }},
      {"a file", [](const std::string& name, const std::string&) { writeText(name, "earlier"); },
       [](const std::string& name, const std::string&) {
         // Reading follows links, so the content alone would not notice the file having been
         // replaced by a link.
         return !fs::is_symlink(name) && contentOf(name) == "earlier";
       }},
      {"a folder", [](const std::string& name, const std::string&) { fs::create_directory(name); },
       [](const std::string& name, const std::string&) { return !fs::is_symlink(name) && fs::is_empty(name); }},
  };
  return things;
}

// lstat looks at the name itself: a link to a regular file is not a plain file here, as it would
// be with stat.
bool isPlainFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(NewFiles, ANameWhereAnythingStandsIsPassedOverAndLeftAsItWas) {
  ScopedFolder folder;
  int n = 0;
  for (const Planted& thing : plantedThings()) {
    const std::string planted = folder.Path() + "planted" + std::to_string(n);
    const std::string aside = folder.Path() + "aside" + std::to_string(n);
    // The number advances only in this last name, so the three names of a round share it and the
    // next round starts with unused ones.
    const std::string free = folder.Path() + "free" + std::to_string(n++);
    thing.plant(planted, aside);
    // Two attempts are allowed: number 0 gives the occupied name and the next one the free name,
    // so success requires exactly one step past the planted thing.
    std::unique_ptr<TFileStream> file =
        os::CreateNewFile([&](uint32_t attempt) { return attempt == 0 ? planted : free; }, 2);
    ASSERT_TRUE(file) << thing.what;
    EXPECT_EQ(file->FileName(), free) << thing.what;
    file->WriteString("new bytes");
    file->SetPosition(0);
    EXPECT_EQ(file->ReadString(100), "new bytes") << thing.what;  // open for reading and writing
    // Closes the stream before the files are examined by name.
    file.reset();
    EXPECT_TRUE(isPlainFile(free)) << thing.what;
    EXPECT_TRUE(thing.untouched(planted, aside)) << thing.what;
  }
}

TEST(NewFiles, FailuresNameTheFileAndTheReason) {
  ScopedFolder folder;
  const std::string taken = folder.Path() + "taken";
  writeText(taken, "");
  struct Case {
    const char* what;
    os::NameOfAttempt nameOf;
    const char* reason;
  };
  // These callbacks ignore the attempt number, so retrying cannot help. The 300-character name
  // exceeds the 255 bytes that common file systems allow for one name.
  const Case cases[] = {
      {"every name taken", [&](uint32_t) { return taken; }, "Every name tried is taken"},
      {"no such folder", [&](uint32_t) { return folder.Path() + "missing/file"; }, "No such file or directory"},
      {"a name too long", [&](uint32_t) { return folder.Path() + std::string(300, 'n'); }, "File name too long"},
  };
  for (const Case& c : cases) {
    try {
      os::CreateNewFile(c.nameOf, 5);
      // Reached only when nothing was thrown. It records a failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EFCreateError& error) {
      const std::string message = error.what();
      // As the callbacks return the same name for any number, nameOf(0) is the name that failed.
      EXPECT_NE(message.find(c.nameOf(0)), std::string::npos) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
  EXPECT_EQ(contentOf(taken), "");
}

// The first name of a temporary file may be predictable (a tick count, a small number); when it
// is taken, the retry's name is not.
TEST(NewFiles, TemporaryFilesRetryUnderUnpredictableNamesForThisUserOnly) {
  ScopedFolder folder;
  const auto clipName = [&](uint32_t number) { return folder.Path() + std::to_string(number) + "_clock.avi"; };
  // The first name is a dangling link. Creating a file through it would make "elsewhere", which
  // the check below rules out.
  std::filesystem::create_symlink(folder.Path() + "elsewhere", clipName(1234));
  std::unique_ptr<TFileStream> clip = os::CreateTempFile(clipName, 1234);
  EXPECT_NE(clip->FileName(), clipName(1234));
  EXPECT_TRUE(std::regex_match(os::ExtractFileName(clip->FileName()), std::regex("[0-9]+_clock\\.avi")));
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "elsewhere"));

  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    std::unique_ptr<TFileStream> bitmap = os::CreatePrefixedTempFile(folder.Path(), "~pre", ".bmp");
    const std::string name = os::ExtractFileName(bitmap->FileName());
    // The name keeps three characters of the prefix, then one to four hexadecimal digits, and the
    // requested extension follows .tmp instead of replacing it.
    EXPECT_TRUE(std::regex_match(name, std::regex("~pr[0-9A-F]{1,4}\\.tmp\\.bmp"))) << name;
    names.insert(name);
    struct stat info {};
    ASSERT_EQ(::lstat(bitmap->FileName().c_str(), &info), 0);
    // The mask 077 covers the group's and others' permissions: mode 0600 leaves 0, while 0644
    // would leave 044 and fail.
    EXPECT_EQ(info.st_mode & 077, 0u) << name;
  }
  EXPECT_EQ(names.size(), 50u);
}

TEST(Files, ExistenceAndDeletion) {
  ScopedFolder folder;
  std::string name = os::GetTempFileNameA(folder.Path(), "del");
  std::string windowsStyle = name;
  // The same file spelled with backslashes; the file functions have to convert the path before
  // they reach the system.
  std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
  EXPECT_TRUE(os::FileExists(windowsStyle));
  EXPECT_FALSE(os::FileExists(folder.Path()));  // a folder is not a file
  EXPECT_TRUE(os::DirectoryExists(folder.Path()));
  EXPECT_TRUE(os::DeleteFile(windowsStyle));
  EXPECT_FALSE(os::FileExists(name));
  // Deleting a name that is already gone reports false and does not throw.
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
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x00000004 is 20.
  // The lower bound leaves room for a coarse clock under the 20 ms sleep.
  EXPECT_GE(static_cast<uint32_t>(b - a), 15u);
  // Catches a wrong unit as well: a count in microseconds would advance by at least 20000.
  EXPECT_LT(static_cast<uint32_t>(b - a), 5000u);
}

}  // namespace
