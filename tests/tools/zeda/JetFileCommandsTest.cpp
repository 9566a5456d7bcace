// The zeda commands on real Access files: listing, schema, export, SQL and pictures read them
// through the engine's read-only mirror, and copy turns one into a native database that exports
// the same rows.

#include <cstdlib>
#include <filesystem>

#include "DamagedCopies.h"
#include "JetBytes.h"
#include "JetFileWithPicture.h"
#include "ToolTestEnvironment.h"
#include "components/picture/PictureBlob.h"

namespace {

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
  for (const char* line : {"    attach-data  Attachment (0), values not read (always Null)\n",
                           "    multi-value-data  Multi-valued Text (0), values not read (always Null)\n",
                           "    VersionHistory_F5F8918F-0A3F-4DA9-AE71-184EE5012880  Version history (0), values not read (always Null)\n"})
    EXPECT_NE(complex.out.find(line), std::string::npos) << complex.out;
  ZedaRun write = RunZeda({"sql", file, "DELETE FROM Table1"});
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
  EXPECT_EQ(ReadFile(own + "1.bmp"), bitmap);
  const std::string shown = Path("shown/");
  ZedaRun asBitmap = RunZeda({"pictures", file, "test", "col1", shown, "--bmp"});
  ASSERT_EQ(asBitmap.exitCode, 0) << asBitmap.err;
  const std::string written = ReadFile(shown + "1.bmp");
  ASSERT_EQ(written.size(), bitmap.size());
  EXPECT_EQ(written.substr(54), bitmap.substr(54)) << "the same pixels";
}

TEST_F(JetFileCommandsTest, CopyGivesANativeDatabaseThatExportsTheSameRows) {
  // The copy of the ACE file leaves its complex columns out, so the original's other columns are
  // what it must export.
  struct Case {
    const char* name;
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
    EXPECT_EQ(RunZeda({"sql", copy, "DELETE FROM Table1"}).exitCode, 0) << "the copy can be changed";
  }
  ZedaRun complex = RunZeda({"copy", kFixtures + "jackcess-complexDataTestV2007.accdb", Path("complex2.db")});
  EXPECT_NE(complex.err.find("zeda copy: not copied: Table1: attach-data"), std::string::npos) << complex.err;
  ZedaRun again = RunZeda({"copy", kFixtures + "jackcess-testV1997.mdb", Path("complex2.db")});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.err.find("error 3204"), std::string::npos) << again.err;
  ZedaRun notJet = RunZeda({"copy", Path("complex2.db"), Path("other.db")});
  EXPECT_EQ(notJet.exitCode, 1);
  EXPECT_NE(notJet.err.find("error 3343"), std::string::npos) << notJet.err;
}

// Damaged copies of real files through `zeda tables` and `zeda export`. A table whose index count
// runs past its definition crashed both commands (SIGSEGV) while mdbtools' own programs read the
// file; now the table is listed and refused by name, and the others export. A file whose chains
// of long values loop kept the open reading, and its memory growing, for ever (until the bound
// here refused it more); now it is refused at once.
TEST_F(JetFileCommandsTest, DamagedFilesEndInAnError) {
  for (const char* file : {"jackcess-testV1997.mdb", "jackcess-indexTestV2000.mdb", "jackcess-testV2010.accdb"}) {
    SCOPED_TRACE(file);
    const std::string path = Path(std::string("index-count-") + file);
    jetfiletest::WriteFile(path, jetfiletest::WithIndexCount(file, "Table1", 200));
    ZedaRun tables = RunBounded({"tables", path});
    EXPECT_EQ(tables.exitCode, 0) << tables.err;
    EXPECT_EQ(tables.out, RunZeda({"tables", kFixtures + file}).out);
    ZedaRun damaged = RunBounded({"export", path, "Table1"});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_NE(damaged.err.find("error 3343: Unrecognized database format '" + path + "', table 'Table1'."), std::string::npos)
        << damaged.err;
    ZedaRun other = RunBounded({"export", path, "Table2"});
    EXPECT_EQ(other.exitCode, 0) << other.err;
    EXPECT_EQ(other.out, RunZeda({"export", kFixtures + file, "Table2"}).out);
  }
  for (const char* file : {"jackcess-testV1997.mdb", "jackcess-testV2010.accdb"}) {
    SCOPED_TRACE(file);
    const std::string path = Path(std::string("looping-") + file);
    int links = 0;
    jetfiletest::WriteFile(path, jetfiletest::WithLoopingLongValues(file, &links));
    ASSERT_GT(links, 0);
    long peak = 0;
    ZedaRun tables = RunBounded({"tables", path}, &peak);
    EXPECT_EQ(tables.exitCode, 1) << tables.err;
    EXPECT_NE(tables.err.find("error 3343: Unrecognized database format '" + path + "'."), std::string::npos) << tables.err;
    EXPECT_LT(peak, 500) << "megabytes at most";
  }
}

}  // namespace
