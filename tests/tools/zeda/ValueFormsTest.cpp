// The value forms of the three output formats, on one table of awkward values exported and
// selected through the real engine. (A Yes/No field is never Null in Jet: the all-Null row holds
// False there.)

#include "ToolTestEnvironment.h"
#include "dao/store/Sqlite.h"

namespace {

struct FormatCase {
  const char* format;
  const char* expected;
};

// Each format has its own way to keep Null and empty text apart: TSV writes \N and nothing, CSV
// nothing and "", JSON null and "". In row 3, TSV escapes tab and line breaks, while CSV keeps
// them raw inside quotes and doubles the inner quotes. CSV lines end in CR LF, the others in LF.
// The text follows the rows of MakeValuesDatabase in ID order.
const FormatCase kFormats[] = {
    {"tsv",
     "ID\tTxt\tAmount\tStamp\tFlag\tRatio\tData\n"
     "1\t\\N\t\\N\t\\N\tFalse\t\\N\t\\N\n"
     "2\t\t-0.0001\t1800-02-03T04:05:06\tTrue\t0.1\t0x00ff10\n"
     "3\ttab\\there \"quoted\", comma\\nline\\r\\\\ \xC3\x84rger\t922337203685477.5807\t2150-12-31T23:59:59\tFalse\t1e+300\t\\N\n"},
    {"csv",
     "ID,Txt,Amount,Stamp,Flag,Ratio,Data\r\n"
     "1,,,,False,,\r\n"
     "2,\"\",-0.0001,1800-02-03T04:05:06,True,0.1,0x00ff10\r\n"
     "3,\"tab\there \"\"quoted\"\", comma\nline\r\\ \xC3\x84rger\",922337203685477.5807,2150-12-31T23:59:59,False,1e+300,\r\n"},
    {"json",
     "{\"ID\":1,\"Txt\":null,\"Amount\":null,\"Stamp\":null,\"Flag\":false,\"Ratio\":null,\"Data\":null}\n"
     "{\"ID\":2,\"Txt\":\"\",\"Amount\":-0.0001,\"Stamp\":\"1800-02-03T04:05:06\",\"Flag\":true,\"Ratio\":0.1,\"Data\":\"0x00ff10\"}\n"
     "{\"ID\":3,\"Txt\":\"tab\\there \\\"quoted\\\", comma\\nline\\r\\\\ \xC3\x84rger\",\"Amount\":922337203685477.5807,"
     "\"Stamp\":\"2150-12-31T23:59:59\",\"Flag\":false,\"Ratio\":1e+300,\"Data\":null}\n"},
};

class ValueFormsTest : public ToolTest {};

TEST_F(ValueFormsTest, ExportWritesEveryValueInEachFormat) {
  const std::string db = MakeValuesDatabase();
  for (const FormatCase& c : kFormats) {
    // Names the format in a failure message, since all three share the same checks.
    SCOPED_TRACE(c.format);
    ZedaRun run = RunZeda({"export", db, "Sample", "--format", c.format});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(ValueFormsTest, SelectShowsTheSameFormsAsExport) {
  const std::string db = MakeValuesDatabase();
  for (const FormatCase& c : kFormats) {
    SCOPED_TRACE(c.format);
    // Without ORDER BY the row order is not guaranteed, and the comparison is byte for byte.
    ZedaRun run = RunZeda({"sql", db, "SELECT * FROM Sample ORDER BY ID", "--format", c.format});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
}

TEST_F(ValueFormsTest, TsvIsTheDefaultAndComputedColumnsKeepTheirTypes) {
  const std::string db = MakeValuesDatabase();
  // Only row 2 matches, so the count is 1, the sum is its -0.0001, and its empty text joined to
  // '!' gives "!". No --format is passed, which makes the tab-separated result a check of the
  // default.
  ZedaRun run = RunZeda({"sql", db, "SELECT Count(*) AS N, Sum(Amount) AS Total, Txt & '!' AS Shout FROM Sample WHERE ID = 2 GROUP BY Txt"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "N\tTotal\tShout\n1\t-0.0001\t!\n");
}

}  // namespace

namespace {

// Another SQLite tool can store bytes that are no UTF-8; JSON output must stay valid JSON.
TEST_F(ValueFormsTest, JsonReplacesBytesThatAreNoUtf8) {
  const std::string db = MakeDatabase("bytes.mdb", {"CREATE TABLE Notes (Txt TEXT(50))"});
  dao::store::Connection c(db, dao::store::Connection::Mode::ReadWrite);
  c.Exec("INSERT INTO Notes VALUES (CAST(X'61FF62C3A4E282AC63ED' AS TEXT))");
  ZedaRun run = RunZeda({"export", db, "Notes", "--format", "json"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The literal is split before the c because a hex escape takes every hex digit that follows, and
  // c is one.
  EXPECT_EQ(run.out, "{\"Txt\":\"a\\ufffdb\xC3\xA4\xE2\x82\xAC" "c\\ufffd\"}\n");
}

}  // namespace
