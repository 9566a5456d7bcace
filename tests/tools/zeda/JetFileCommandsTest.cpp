// The zeda commands on real Access files: listing, schema, export, SQL and pictures read them
// through the engine's read-only mirror, and copy turns one into a native database that exports
// the same rows.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "DamagedCopies.h"
#include "JetBytes.h"
#include "JetFileWithPicture.h"
#include "ToolTestEnvironment.h"
#include "components/picture/PictureBlob.h"

namespace {

// Runs the commands on Access files of several format versions. What the reading commands print is
// compared with literal text, and a statement that would change a file must be refused. One test
// writes its own file with a known picture, so the bytes coming out can be compared with those put
// in. Copies are judged by exporting the source and the copy and comparing the two. The fixtures
// are read in place, while what the tests write goes to paths made by Path.
const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

class JetFileCommandsTest : public ToolTest {
protected:
  // The tool under a bound: killed after a minute and (where no sanitizer reserves its shadow
  // memory) refused memory beyond 2 GiB, so that a file that makes it read without end fails the
  // test instead of filling the machine. `peakMegabytes` is the most memory it held.
  ZedaRun RunBounded(const std::vector<std::string>& args, long* peakMegabytes = nullptr) {
    const std::string peakFile = Path("peak-memory.txt");
    std::vector<std::string> bounded = {"-s", "KILL", "60", "/usr/bin/time", "-q", "-o", peakFile, "-f", "%M"};
#if !defined(__SANITIZE_ADDRESS__)
    bounded.insert(bounded.end(), {"prlimit", "--as=2147483648"});
#endif
    bounded.push_back(ZEDA_TOOL_PATH);
    bounded.insert(bounded.end(), args.begin(), args.end());
    ZedaRun run = RunProgram("/usr/bin/timeout", bounded);
    if (peakMegabytes) *peakMegabytes = std::atol(ReadFile(peakFile).c_str()) / 1024;
    return run;
  }
};

// Entries created in one folder, as inotify reports them.
class FolderWatch {
public:
  explicit FolderWatch(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
    ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE);
  }
  ~FolderWatch() { ::close(fd_); }
  // The name of the next entry created there; empty when none came within 30 s (a bound
  // against a hang, far beyond what the work takes).
  std::string NextCreated() {
    alignas(inotify_event) char buffer[4096];
    pollfd ready{fd_, POLLIN, 0};
    while (::poll(&ready, 1, 30000) > 0) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0) return event->name;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return {};
  }

private:
  int fd_;
};

std::set<std::string> EntriesOf(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(JetFileCommandsTest, CommandsReadARealFile) {
  const std::string file = kFixtures + "jackcess-testV2010.accdb";
  ZedaRun tables = RunZeda({"tables", file});
  ASSERT_EQ(tables.exitCode, 0) << tables.err;
  EXPECT_EQ(tables.out, "Table1\nTable2\nTable3\nTable4\n");
  EXPECT_EQ(tables.err, "");
  ZedaRun exported = RunZeda({"export", file, "Table1"});
  ASSERT_EQ(exported.exitCode, 0) << exported.err;
  EXPECT_EQ(exported.out,
            "A\tB\tC\tD\tE\tF\tG\tH\tI\n"
            "a\tb\t0\t0\t0\t0\t1981-12-12T00:00:00\t0.0000\tFalse\n"
            "abcdefg\thijklmnop\t2\t222\t333333333\t444.555\t1974-09-21T00:00:00\t3.5000\tTrue\n");
  ZedaRun sql = RunZeda({"sql", file, "SELECT A, H * 2 AS Twice FROM Table1 WHERE I = True ORDER BY A"});
  ASSERT_EQ(sql.exitCode, 0) << sql.err;
  EXPECT_EQ(sql.out, "A\tTwice\nabcdefg\t7.0000\n");
  ZedaRun schema = RunZeda({"schema", kFixtures + "jackcess-indexTestV1997.mdb", "Table2"});
  ASSERT_EQ(schema.exitCode, 0) << schema.err;
  EXPECT_NE(schema.out.find("id"), std::string::npos) << schema.out;
  ZedaRun complex = RunZeda({"schema", kFixtures + "jackcess-complexDataTestV2007.accdb", "Table1"});
  ASSERT_EQ(complex.exitCode, 0) << complex.err;
  // Columns of these kinds are listed with size 0 and a note, so the reader learns why their
  // values come out as Null.
  for (const char* line : {"    attach-data  Attachment (0), values not read (always Null)\n",
                           "    multi-value-data  Multi-valued Text (0), values not read (always Null)\n",
                           "    VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880  Version history (0), values not read (always Null)\n"})
    EXPECT_NE(complex.out.find(line), std::string::npos) << complex.out;
  ZedaRun write = RunZeda({"sql", file, "DELETE FROM Table1"});
  // The statement has to be refused, as the engine only reads such a file; the fixture keeps its
  // rows.
  EXPECT_EQ(write.exitCode, 1);
  EXPECT_NE(write.err.find("error 3027"), std::string::npos) << write.err;
}

// pictures reads an OLE field of a real file: the Access-wrapped bitmap comes out as the plain file,
// and as the bitmap the picture control shows.
TEST_F(JetFileCommandsTest, PicturesWritesTheOlePictureOfARealFile) {
  const std::string file = Path("picture.mdb");
  const std::string bitmap = jetfiletest::QuarteredBitmap(32, 16);
  jetfiletest::WriteJetFileWithPicture(file, WrapInAccessHeader(bitmap));
  const std::string own = Path("own/");
  ZedaRun run = RunZeda({"pictures", file, "test", "col1", own});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, own + "1.bmp\n");
  // The Access header put around the bitmap must be gone, leaving the file byte for byte.
  EXPECT_EQ(ReadFile(own + "1.bmp"), bitmap);
  const std::string shown = Path("shown/");
  ZedaRun asBitmap = RunZeda({"pictures", file, "test", "col1", shown, "--bmp"});
  ASSERT_EQ(asBitmap.exitCode, 0) << asBitmap.err;
  const std::string written = ReadFile(shown + "1.bmp");
  // This has to stop the test on a mismatch: substr throws when its start lies beyond the end of
  // the string. The 54 bytes skipped below are the bitmap's headers, which may differ between the
  // two files.
  ASSERT_EQ(written.size(), bitmap.size());
  EXPECT_EQ(written.substr(54), bitmap.substr(54)) << "the same pixels";
}

TEST_F(JetFileCommandsTest, CopyGivesANativeDatabaseThatExportsTheSameRows) {
  // The copy of the ACE file leaves its complex columns out, so the original's other columns are
  // what it must export.
  struct Case {
    const char* name;
    // Null means that Table1 is exported whole; otherwise this query picks the columns to compare.
    const char* original;
  };
  const Case cases[] = {
      {"jackcess-testV1997.mdb", nullptr},
      {"jackcess-complexDataTestV2007.accdb", "SELECT id, [memo-data], [append-memo-data] FROM Table1"},
      {"jackcess-queryTestV2000.mdb", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = kFixtures + c.name;
    const std::string copy = Path(std::string(c.name) + ".db");
    ZedaRun run = RunZeda({"copy", source, copy});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ZedaRun before = c.original ? RunZeda({"sql", source, c.original}) : RunZeda({"export", source, "Table1"});
    ZedaRun after = RunZeda({"export", copy, "Table1"});
    EXPECT_EQ(after.exitCode, 0) << after.err;
    EXPECT_EQ(after.out, before.out);
    EXPECT_EQ(RunZeda({"tables", copy}).out, RunZeda({"tables", source}).out);
    // This comes last because it empties the copy that the comparisons above read.
    EXPECT_EQ(RunZeda({"sql", copy, "DELETE FROM Table1"}).exitCode, 0) << "the copy can be changed";
  }
  // The loop's copy already exists, so a new name is needed to see the message about the columns
  // left out. The file then serves twice more: as a target that exists already, and as a source.
  ZedaRun complex = RunZeda({"copy", kFixtures + "jackcess-complexDataTestV2007.accdb", Path("complex2.db")});
  EXPECT_NE(complex.err.find("zeda copy: not copied: Table1: attach-data"), std::string::npos) << complex.err;
  ZedaRun again = RunZeda({"copy", kFixtures + "jackcess-testV1997.mdb", Path("complex2.db")});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("error 3204"), std::string::npos) << again.err;
  // The copy is a native database, not an Access file, so it is refused as a source.
  ZedaRun notJet = RunZeda({"copy", Path("complex2.db"), Path("other.db")});
  EXPECT_EQ(notJet.exitCode, 1);
  EXPECT_NE(notJet.err.find("error 3343"), std::string::npos) << notJet.err;
}

// A Jet file with a database password opens in zeda only with it, given in the target or in a
// password file, and the error for a wrong one never shows the password given or the right one.
TEST_F(JetFileCommandsTest, AProtectedFileOpensWithItsPasswordOnly) {
  const std::string file = Path("protected.mdb");
  jetfiletest::WriteFile(file, jetfiletest::WithDatabasePassword(jetfiletest::ReadFixture("jackcess-testV1997.mdb"), u"Geheim"));
  const std::string passwordFile = Path("password.txt");
  jetfiletest::WriteFile(passwordFile, "Geheim\n");
  const std::string tables = RunZeda({"tables", kFixtures + "jackcess-testV1997.mdb"}).out;
  ASSERT_FALSE(tables.empty());
  EXPECT_EQ(RunZeda({"tables", file + ";PWD=Geheim"}).out, tables);
  EXPECT_EQ(RunZeda({"tables", "--password-file", passwordFile, file}).out, tables);
  for (const std::string& target : {file, file + ";PWD=geheim"}) {
    SCOPED_TRACE(target);
    ZedaRun refused = RunZeda({"tables", target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("error 3031"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Not a valid password."), std::string::npos) << refused.err;
    for (const char* secret : {"Geheim", "geheim"}) EXPECT_EQ((refused.out + refused.err).find(secret), std::string::npos);
  }
  ZedaRun copied = RunZeda({"copy", file + ";PWD=Geheim", Path("copy.db")});
  EXPECT_EQ(copied.exitCode, 0) << copied.err;
  EXPECT_EQ(RunZeda({"tables", Path("copy.db")}).out, tables);
  ZedaRun notCopied = RunZeda({"copy", file, Path("copy2.db")});
  EXPECT_EQ(notCopied.exitCode, 1);
  EXPECT_NE(notCopied.err.find("error 3031"), std::string::npos) << notCopied.err;
}

// A copy long enough to be caught half-way: one record whose OLE value runs over many pages.
std::string MakeLargeJetFile(const std::string& path) {
  jetfiletest::WriteJetFileWithPicture(path, std::string(24 << 20, 'z'));
  return path;
}

// Ctrl-C or SIGTERM once the copy is writing its database: no DEST and nothing else is left
// beside it, and the same copy can be made again. (A signal that came only after the copy was in
// place would leave it complete; that is no failure, but the copy takes far longer than that.)
TEST_F(JetFileCommandsTest, InterruptedCopyLeavesNoDestination) {
  const std::string source = MakeLargeJetFile(Path("large.mdb"));
  const std::string out = Path("out");
  std::filesystem::create_directory(out);
  const std::string destination = out + "/copy.db";
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    FolderWatch watch(out);
    RunOptions options;
    options.onStart = [&](int pid) {
      const std::string first = watch.NextCreated();
      ASSERT_FALSE(first.empty()) << "the copy made nothing";
      if (first != "copy.db") {
        // The private folder the copy writes in: wait for its database file there.
        const std::string folder = out + "/" + first;
        FolderWatch inside(folder);
        if (!std::filesystem::exists(folder + "/copy.db")) {
          EXPECT_EQ(inside.NextCreated(), "copy.db");
        }
      }
      ::kill(pid, signal);
    };
    ZedaRun run = RunZeda({"copy", source, destination}, options);
    if (run.exitCode == 0) {
      EXPECT_EQ(RunZeda({"tables", destination}).out, "test\n") << "a copy in place is complete";
      std::filesystem::remove(destination);
    } else {
      EXPECT_EQ(run.exitCode, 130) << run.err;
    }
    EXPECT_EQ(EntriesOf(out), std::set<std::string>{});
  }
  ZedaRun again = RunZeda({"copy", source, destination});
  EXPECT_EQ(again.exitCode, 0) << again.err;
}

// A DEST that appears while the copy runs is not replaced: the copy fails with 3204, the file that
// appeared keeps its bytes, and the copy's own files are gone.
TEST_F(JetFileCommandsTest, CopyDoesNotReplaceADestinationThatAppearedMeanwhile) {
  const std::string source = MakeLargeJetFile(Path("large.mdb"));
  const std::string out = Path("out");
  std::filesystem::create_directory(out);
  const std::string destination = out + "/copy.db";
  FolderWatch watch(out);
  bool planted = false;
  RunOptions options;
  options.onStart = [&](int) {
    const std::string first = watch.NextCreated();
    ASSERT_EQ(first.rfind(".copy.db.", 0), 0u) << "the copy is written beside DEST first, not as " << first;
    const int fd = ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return;  // the finished copy is in place already
    planted = ::write(fd, "planted", 7) == 7;
    ::close(fd);
  };
  ZedaRun run = RunZeda({"copy", source, destination}, options);
  if (planted) {
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("error 3204"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(destination), "planted");
  } else {
    EXPECT_EQ(run.exitCode, 0) << run.err;
  }
  EXPECT_EQ(EntriesOf(out), std::set<std::string>{"copy.db"});
}

}  // namespace
