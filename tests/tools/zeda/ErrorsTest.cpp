// Failures reach the user as one clear line on stderr naming the file, with the engine's error
// number and text (exit code 1); a bad command line shows the usage (exit code 2). Neither
// writes anything on stdout.

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ToolTestEnvironment.h"
#include "platform/com/Dispatch.h"

namespace {

// Runs zeda with command lines that must fail, and with a few that must succeed for contrast, and
// checks which stream and exit code the result arrives on. Most tests walk a table of argument
// lists and expected messages, with a trace naming the row that failed. Messages are mostly
// compared from their first character but not to their end, so the file name and error number are
// fixed while the rest of the text may vary. The password tests also search the entire output,
// since a secret could appear after the compared part.
class ErrorsTest : public ToolTest {};

TEST_F(ErrorsTest, FailuresNameTheFileAndTheEngineError) {
  const std::string db = MakeDatabase("good.mdb", {"CREATE TABLE T (A LONG)"});
  const std::string missing = Path("missing.mdb");
  const std::string notDatabase = Path("notes.mdb");
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // zeda opens the file.
  std::ofstream(notDatabase) << "just some text, no database\n";
  // Each expected text is a prefix. "error 3" for the malformed SELECT stops after the first
  // digit, so that row accepts any number starting with 3, while the others name the exact error.
  struct Case {
    std::vector<std::string> args;
    std::string expectedErr;
  } cases[] = {
      {{"tables", missing}, "zeda: " + missing + ": error 3024: Could not find file"},
      {{"export", missing, "T"}, "zeda: " + missing + ": error 3024:"},
      {{"schema", notDatabase}, "zeda: " + notDatabase + ": error 3343: Unrecognized database format"},
      {{"sql", notDatabase, "SELECT 1"}, "zeda: " + notDatabase + ": error 3343:"},
      {{"sql", db, "SELECT FROM WHERE"}, "zeda: " + db + ": error 3"},
      {{"sql", db, "SELECT * FROM Nowhere"}, "zeda: " + db + ": error 3078:"},
      {{"export", db, "Nowhere"}, "zeda: " + db + ": error 3078: The Microsoft Jet database engine cannot find the input table or query 'Nowhere'"},
      {{"export", db, "SELECT * FROM T"}, "zeda: " + db + ": error 3078:"},
      {{"schema", db, "Nowhere"}, "zeda: " + db + ": error 3078:"},
      {{"sql", db, "SELECT * FROM T", "--param", "Nothing=1"}, "zeda: " + db + ": error 3265:"},
      {{"create", db}, "zeda: " + db + ": error 3204: Database already exists."},
      {{"tables", "ODBC;DSN=Nowhere"}, "zeda: ODBC;DSN=Nowhere: error 3151: ODBC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    ZedaRun run = RunZeda(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test.
    EXPECT_EQ(run.err.rfind(c.expectedErr, 0), 0u) << run.err;
    // Exactly one newline means the message is a single line, even where the engine's text is
    // long.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A new database is never written over anything: the line names the path in the way (not the
// command's first argument), keeps DAO's 3204, and says what stands there and what to do.
TEST_F(ErrorsTest, ANewDatabaseNamesWhatStandsInItsWay) {
  const std::string db = MakeDatabase("good.mdb", {"CREATE TABLE T (A LONG)"});
  const std::string folder = Path("folder");
  std::filesystem::create_directory(folder);
  const std::string samples = Path("samples");
  // This first run puts Media.mdb into the folder, so the same command in the table below finds
  // its target taken.
  ASSERT_EQ(RunZeda({"sample", "media", samples}).exitCode, 0);
  const std::string jetFile = ZEDA_FIXTURES_DIR "/mdb/jackcess-testV1997.mdb";
  const std::string exists = ": error 3204: Database already exists. ";
  const std::string isAFile = "It is left as it is: remove it first, or give another name.\n";
  const std::string isAFolder = "It is a directory, not a database: give the path of a new file.\n";
  // The copy rows name the second argument, as that is the path in the way, and the sample row
  // names the file inside the given folder. The row with PWD expects the bare path, without the
  // password part.
  struct Case {
    std::vector<std::string> args;
    std::string expectedErr;
  } cases[] = {
      {{"create", db}, "zeda: " + db + exists + isAFile},
      {{"create", db + ";PWD=Sesame77"}, "zeda: " + db + exists + isAFile},
      {{"create", folder}, "zeda: " + folder + exists + isAFolder},
      {{"copy", jetFile, db}, "zeda: " + db + exists + isAFile},
      {{"copy", jetFile, folder}, "zeda: " + folder + exists + isAFolder},
      {{"sample", "media", samples}, "zeda: " + samples + "/Media.mdb" + exists + isAFile},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    ZedaRun run = RunZeda(c.args);
    EXPECT_EQ(run.exitCode, 1);
    // The whole message is compared here, not just its start, because the advice at the end is
    // part of what is tested.
    EXPECT_EQ(run.err, c.expectedErr);
    EXPECT_EQ(run.out, "");
  }
  // The refused create and copy must not have left anything inside the directory they were pointed
  // at.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ErrorsTest, PasswordOfAnOdbcTextIsNeverPrinted) {
  ZedaRun run = RunZeda({"tables", "ODBC;DSN=Nowhere;UID=someone;PWD=TopSecret42"});
  EXPECT_EQ(run.exitCode, 1);
  // The error follows directly after the DSN, so the user name has to be dropped from the printed
  // source along with the password.
  EXPECT_EQ(run.err.rfind("zeda: ODBC;DSN=Nowhere: error ", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find("TopSecret42"), std::string::npos) << run.err;
}

// A native database's password, given in the DB text or in a password file, opens it and is
// never printed: not in the file's name in messages, not in the engine's error text.
TEST_F(ErrorsTest, PasswordOfANativeDatabaseOpensItAndIsNeverPrinted) {
  const std::string db = Path("locked.mdb");
  // The password is set through the PWD part of DAO's locale argument. The database is closed
  // again before zeda is run on it.
  Variant created = com::Call(workspace_, "CreateDatabase", {db, ";LANGID=0x0409;CP=1252;COUNTRY=0;PWD=Sesame77"});
  com::Call(created, "Execute", {"CREATE TABLE T (A LONG)"});
  com::Call(created, "Close");
  const std::string passwordFile = Path("password.txt");
  // The file ends in a newline that is not part of the password; the rows that open the database
  // with it depend on that.
  std::ofstream(passwordFile) << "Sesame77\n";
  const std::string wrongFile = Path("wrong.txt");
  std::ofstream(wrongFile) << "Guess1234";
  // A semicolon separates the parts of a connect text, so a password holding one could not be
  // passed on whole. The row using this file expects a refusal that names the password file, not
  // the database.
  const std::string cutFile = Path("cut.txt");
  std::ofstream(cutFile) << "Sesame77;Guess1234\n";
  // Successful rows have an empty errStart, which matches any stderr; their exit code and stdout
  // carry the check. The password may come before or after the database, as a separate argument or
  // after "=", or inside the DB text with PWD in either case.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string errStart;
  } cases[] = {
      {{"tables", "--password-file", passwordFile, db}, 0, "T\n", ""},
      {{"export", db, "T", "--password-file=" + passwordFile}, 0, "A\n", ""},
      {{"tables", db + ";PWD=Sesame77"}, 0, "T\n", ""},
      {{"tables", db}, 1, "", "zeda: " + db + ": error 3031: Not a valid password."},
      {{"tables", "--password-file", wrongFile, db}, 1, "", "zeda: " + db + ": error 3031: Not a valid password."},
      {{"tables", db + ";pwd=Sesame77x"}, 1, "", "zeda: " + db + ": error 3031: Not a valid password."},
      {{"tables", Path("missing.mdb;PWD=Sesame77")}, 1, "", "zeda: " + Path("missing.mdb") + ": error 3024: Could not find file '" + Path("missing.mdb") + "'."},
      {{"tables", "--password-file", Path("none.txt"), db}, 1, "", "zeda: " + Path("none.txt") + ": cannot read the password file: "},
      {{"tables", "--password-file", cutFile, db}, 1, "", "zeda: " + cutFile + ": the password in the password file holds a ';'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    ZedaRun run = RunZeda(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
    // Both words are searched for in every row, whichever one was given. "Sesame77x" contains the
    // first, so that wrong password is covered too.
    for (const char* secret : {"Sesame77", "Guess1234"}) {
      EXPECT_EQ(run.out.find(secret), std::string::npos) << run.out;
      EXPECT_EQ(run.err.find(secret), std::string::npos) << run.err;
    }
  }
  // create takes the password the same way; the new database opens only with it.
  const std::string made = Path("made.mdb");
  ASSERT_EQ(RunZeda({"create", "--password-file", passwordFile, made}).exitCode, 0);
  // The same file without the password must fail; the next run shows that the password is the only
  // thing lacking.
  EXPECT_EQ(RunZeda({"sql", made, "SELECT 1"}).exitCode, 1);
  EXPECT_EQ(RunZeda({"sql", "--password-file", passwordFile, made, "SELECT 1 AS One"}).out, "One\n1\n");
}

TEST_F(ErrorsTest, BadUsageShowsTheUsage) {
  const std::string db = MakeDatabase("good.mdb", {"CREATE TABLE T (A LONG)"});
  // "--sys" shows that options cannot be abbreviated. The row with "=1" names a missing database
  // but still expects a usage error, so parameters have to be checked before the file is opened.
  struct Case {
    std::vector<std::string> args;
    const char* expectedErr;
  } cases[] = {
      {{}, "usage: zeda COMMAND"},
      {{"frobnicate"}, "zeda: unknown command 'frobnicate'\nusage: zeda COMMAND"},
      {{"tables"}, "zeda tables: too few arguments\nusage: zeda tables DB [--system]\n"},
      {{"tables", db, db}, "zeda tables: too many arguments\n"},
      {{"tables", db, "--sys"}, "zeda tables: unknown option --sys\n"},
      {{"export", db, "T", "--format"}, "zeda export: option --format needs a value\n"},
      {{"export", db, "T", "--format", "xml"}, "zeda export: unknown format 'xml' (tsv, csv or json)\n"},
      {{"export", db, "T", "--format=csv", "--format=json"}, "zeda export: option --format given twice\n"},
      {{"sql", db, "SELECT * FROM T", "--param", "novalue"}, "zeda sql: --param wants NAME=VALUE"},
      {{"sql", Path("missing.mdb"), "SELECT 1", "--param", "=1"}, "zeda sql: --param wants NAME=VALUE"},
      {{"sample", "movies", Path("x")}, "zeda sample: unknown sample 'movies' (image or media)\n"},
      {{"render", "a.bmp", "b.bmp", "--fit", "0x10"}, "zeda render: --fit wants WIDTHxHEIGHT"},
      {{"tiff2bmp", "a.tif", "b.bmp", "--max", "12"}, "zeda tiff2bmp: --max wants WIDTHxHEIGHT"},
  };
  for (const Case& c : cases) {
    // The first row has no arguments, and calling back() on an empty vector is undefined.
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.back());
    ZedaRun run = RunZeda(c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.rfind(c.expectedErr, 0), 0u) << run.err;
    // Most rows give only the complaint, so this checks separately that a usage text comes with
    // it.
    EXPECT_NE(run.err.find("usage: zeda"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST_F(ErrorsTest, HelpAndVersionGoToStdout) {
  ZedaRun tool = RunZeda({"--help"});
  EXPECT_EQ(tool.exitCode, 0);
  for (const char* command : {"create", "tables", "schema", "sql", "export", "render", "tiff2bmp", "sample"}) {
    SCOPED_TRACE(command);
    // The line break, two spaces and trailing space match an entry in the command list, not a
    // mention of the word elsewhere in the help.
    EXPECT_NE(tool.out.find(std::string("\n  ") + command + " "), std::string::npos) << tool.out;
    // Help takes precedence over missing arguments: "tables" alone is a usage error with exit code
    // 2, but "tables --help" succeeds.
    ZedaRun help = RunZeda({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: zeda ") + command + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
  }
  EXPECT_NE(RunZeda({"export", "--help"}).out.find("\\N"), std::string::npos) << "tsv's Null form is documented";
  ZedaRun version = RunZeda({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // Only the leading name is compared, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("zeda ", 0), 0u);
}

}  // namespace
