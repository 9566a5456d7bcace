// Large results: streamed as they are read, stopped cleanly by Ctrl-C or by a reader that goes
// away, with a progress bar only for a person at a terminal.

#include <signal.h>

#include <algorithm>

#include "ToolTestEnvironment.h"
#include "dao/store/Sqlite.h"
#include "platform/com/Dispatch.h"

namespace {

// The interrupt test needs an export that is still running when its first output arrives, so the
// row count has to be far more than a pipe can hold.
constexpr int kRows = 300000;

class StreamingTest : public ToolTest {
protected:
  std::string MakeBigDatabase() {
    const std::string path =
        MakeDatabase("big.mdb", {"CREATE TABLE Big (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40), Amount DOUBLE)"});
    // Filled through SQLite in the engine's storage form: the engine's own inserts would take
    // longer than the test itself.
    dao::store::Connection c(path, dao::store::Connection::Mode::ReadWrite);
    // The recursive query counts i from 1 to kRows, so row 1 is 'name 1' with 0.5 and row 2 is
    // 'name 2' with 1. The closed-reader test depends on exactly these values.
    c.Exec("INSERT INTO Big WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(kRows) + ") SELECT i, 'name ' || i, i * 0.5 FROM n");
    return path;
  }

  int64_t CountRows(const std::string& path) {
    Variant db = OpenDatabase(path);
    Variant rs = com::Call(db, "OpenRecordset", {"SELECT Count(*) AS N FROM Big"});
    const int64_t count = com::Get(com::Get(com::Get(rs, "Fields"), "Item", {0}), "Value").AsInt64();
    com::Call(rs, "Close");
    com::Call(db, "Close");
    return count;
  }
};

// Every line complete and in the form the header promises.
void ExpectWholeLines(const std::string& out) {
  // Has to come first, because back() on an empty string is undefined.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n');
  EXPECT_EQ(out.rfind("ID\tName\tAmount\n", 0), 0u);
  const auto lines = std::count(out.begin(), out.end(), '\n');
  // Three columns mean two tabs a line, header included: a header and two rows give 3 lines and 6
  // tabs. A row cut short in the middle of the output would upset the ratio.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\t'), 2 * lines);
}

TEST_F(StreamingTest, InterruptStopsWithFlushedOutputAndAnIntactDatabase) {
  const std::string db = MakeBigDatabase();
  bool signalled = false;
  RunOptions options;
  options.onOutput = [&](int pid, const std::string&) {
    // The callback runs for each block read, but one SIGINT is enough. Sending it on the first
    // block catches the export midway.
    if (!signalled) ::kill(pid, SIGINT);
    signalled = true;
  };
  ZedaRun run = RunZeda({"export", db, "Big"}, options);
  // 130 is 128 + SIGINT (2). RunProgram reports the same number for a child that exits with 130
  // and for one the signal kills, so the message on stderr is what tells them apart.
  EXPECT_EQ(run.exitCode, 130) << run.err;
  ExpectWholeLines(run.out);
  // The header line is not a row.
  const auto rowsWritten = std::count(run.out.begin(), run.out.end(), '\n') - 1;
  EXPECT_LT(rowsWritten, kRows);
  // The count reported must equal the rows that really arrived, so a row counted but lost in a
  // buffer fails here.
  EXPECT_EQ(run.err, "zeda: interrupted after " + std::to_string(rowsWritten) + " rows\n");
  EXPECT_EQ(CountRows(db), kRows);
  EXPECT_EQ(RunZeda({"tables", db}).out, "Big\n");
}

TEST_F(StreamingTest, ClosedReaderEndsTheExportQuietly) {
  const std::string db = MakeBigDatabase();
  // With bash -c the first argument after the script becomes $0 (the tool) and the next $1 (the
  // database). PIPESTATUS[0] is the export's own status, which head's would otherwise hide.
  ZedaRun run = RunProgram("/bin/bash", {"-c", "\"$0\" export \"$1\" Big | head -n 3; echo \"exit ${PIPESTATUS[0]}\"",
                                         ZEDA_TOOL_PATH, db});
  // head passes on the header and two rows, then leaves. 141 is 128 + SIGPIPE (13).
  EXPECT_EQ(run.out, "ID\tName\tAmount\n1\tname 1\t0.5\n2\tname 2\t1\nexit 141\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(CountRows(db), kRows);
}

TEST_F(StreamingTest, ProgressBarOnlyOnATerminal) {
  const std::string db = MakeBigDatabase();
  ZedaRun piped = RunZeda({"export", db, "Big", "--format", "json"});
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(std::count(piped.out.begin(), piped.out.end(), '\n'), kRows);
  EXPECT_EQ(piped.err, "");

  RunOptions options;
  options.stderrOnTerminal = true;
  ZedaRun terminal = RunZeda({"export", db, "Big", "--format", "json"}, options);
  EXPECT_EQ(terminal.exitCode, 0);
  EXPECT_EQ(terminal.out, piped.out);
  EXPECT_NE(terminal.err.find(" / " + std::to_string(kRows) + " rows"), std::string::npos) << terminal.err;

  // A table without a key, read in row id order with its keyset in steps: the bar still has the
  // whole count.
  ASSERT_EQ(RunZeda({"sql", db, "SELECT * INTO Plain FROM Big"}).exitCode, 0);
  ZedaRun statement = RunZeda({"sql", db, "SELECT * FROM Plain", "--format", "json"}, options);
  EXPECT_EQ(statement.exitCode, 0);
  EXPECT_NE(statement.err.find(" / " + std::to_string(kRows) + " rows"), std::string::npos) << statement.err;
}

}  // namespace
