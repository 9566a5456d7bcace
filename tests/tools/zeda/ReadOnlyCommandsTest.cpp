// The commands that only read (tables, schema, export, pictures, media) open the database
// read-only: they add and change no file beside a database they could write, and they read one
// in a folder that the user running them may not write.

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "FolderListing.h"
#include "ToolTestEnvironment.h"

namespace {

namespace fs = std::filesystem;

// The database gets a folder of its own, so a listing of that folder shows whatever is left beside
// the database, while the tool's output goes elsewhere under folder_.
class ReadOnlyCommandsTest : public ToolTest {
protected:
  // Makes the folder first, since the database is created inside it. Data stays Null in both rows,
  // so pictures and media have no value to write out.
  std::string MakeShelf() {
    fs::create_directory(Path("shelf"));
    return MakeDatabase("shelf/shelf.mdb", {"CREATE TABLE Items (ID LONG, Name TEXT(20), Data LONGBINARY)",
                                            "INSERT INTO Items (ID, Name) VALUES (1, 'Lamp')",
                                            "INSERT INTO Items (ID, Name) VALUES (2, 'Desk')"});
  }
};

TEST_F(ReadOnlyCommandsTest, ReadingCommandsLeaveTheDatabaseFolderAsItWas) {
  const std::string db = MakeShelf();
  const std::set<std::string> before = FolderListing(Path("shelf"));
  const std::string bytes = ReadFile(db);
  const std::vector<std::vector<std::string>> commands = {
      {"tables", db},
      {"schema", db},
      {"export", db, "Items"},
      {"pictures", db, "Items", "Data", Path("pictures")},
      {"media", db, "Items", "Data", Path("media")},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.front());
    ZedaRun run = RunZeda(command);
    EXPECT_NE(run.exitCode, 2) << run.err;  // not a usage error: records without a value may be reported
    EXPECT_EQ(run.err.find("3051"), std::string::npos) << run.err;
    EXPECT_EQ(FolderListing(Path("shelf")), before);
    EXPECT_EQ(ReadFile(db), bytes);
  }
  // The loop accepts any exit code but 2; export has two rows to give, so here it must succeed
  // outright.
  EXPECT_EQ(RunZeda({"export", db, "Items"}).exitCode, 0);
}

TEST_F(ReadOnlyCommandsTest, TablesReadsAReadOnlyFolderAsAnotherUser) {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() != 0 || !nobody)
    GTEST_SKIP() << "needs root and the user nobody, to run the tool as a user the permission bits bind";
  const std::string db = MakeShelf();
  // The tool's HOME and runtime directory must belong to the user it runs as, because the ones
  // from SetUp are root's.
  const std::string home = Path("nobody");
  fs::create_directory(home);
  ASSERT_EQ(::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const fs::perms readAndEnter = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  // mkdtemp makes the folder with mode 0700, which would stop nobody before the shelf; 0755 lets
  // other users pass through.
  fs::permissions(folder_, readAndEnter | fs::perms::owner_write);
  // Mode 0555: nobody can list the shelf and read the database but cannot create a file there.
  fs::permissions(Path("shelf"), readAndEnter);
  const std::set<std::string> before = FolderListing(Path("shelf"));
  // setpriv drops root's user, group and supplementary groups, then env replaces the two
  // directories and starts the tool; the other variables from SetUp are still inherited.
  ZedaRun run = RunProgram("/usr/bin/setpriv", {"--reuid=nobody", "--regid=" + std::to_string(nobody->pw_gid),
                                                "--clear-groups", "/usr/bin/env", "HOME=" + home,
                                                "XDG_RUNTIME_DIR=" + home, ZEDA_TOOL_PATH, "tables", db});
  fs::permissions(Path("shelf"), fs::perms::all);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Items\n");
  EXPECT_EQ(FolderListing(Path("shelf")), before);
}

}  // namespace
