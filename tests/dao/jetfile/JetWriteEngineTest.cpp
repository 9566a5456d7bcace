// Records of a real Access file changed through the engine's usual paths: statements, recordsets
// and the workspace's transactions; the file's design stays as it is.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "JetFileWithPicture.h"
#include "MdbReader.h"
#include "MdbTools.h"
#include "RealFileTest.h"

namespace {

// Drives the engine through its COM-style calls on copies of fixture files, then reads the result
// back from the file with other readers: mdb-export, mdb-reader or mdb-count. What the engine
// reports about its own writes is thus seldom the only evidence. The tests cover statements,
// recordset edits and transactions, binary values of several sizes, a writer process killed in the
// middle of its work, and changes that must be refused. The kill test forks a child that reports
// progress through a pipe, and the parent compares those reports with the rows it finds in the
// file.
const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

class JetWriteEngineTest : public RealFileTest {
protected:
  // The fixture itself is never written to. copy_file throws when the target exists, so a test
  // should copy a given fixture only once.
  std::string CopyOf(const std::string& fixture) {
    const std::string path = Path(fixture);
    std::filesystem::copy_file(kFixtures + fixture, path);
    return path;
  }
  // The message of a call that must fail with `number`.
  template <typename F>
  static std::string MessageOf(int number, F&& call) {
    // Only EOleException is caught; another exception type passes through to the test. A wrong
    // number fails the test but still returns the message, so the caller's check of the text runs
    // too.
    try {
      call();
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), number);
      return e.what();
    }
    // Reached only when the call succeeded. The empty string returned next also makes a caller's
    // search for a phrase fail.
    ADD_FAILURE() << "no error";
    return {};
  }
  // ID and JobName of every row mdb-export prints, in its order.
  static std::vector<std::string> Jobs(const std::string& path) {
    std::vector<std::string> jobs;
    // Columns are taken by position, ID first and JobName fourth, and at() throws if a row is
    // shorter.
    for (const auto& row : jetfiletest::MdbExport(path, "jobDB1").rows) jobs.push_back(row.at(0) + " " + row.at(3));
    return jobs;
  }
};

TEST_F(JetWriteEngineTest, StatementsRecordsetsAndTransactionsChangeTheRecordsOfTheFile) {
  const std::string path = CopyOf("jackcess-testPromotionV2000.mdb");
  // The database is opened in a workspace the test holds, because the transactions below are begun
  // and ended on that workspace.
  Variant workspace = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  Variant db = Call(workspace, "OpenDatabase", {Variant(path)});
  Call(db, "Execute", {"INSERT INTO jobDB1 (ID, JobName) VALUES (1, 'One')"});
  Variant rs = Call(db, "OpenRecordset", {"jobDB1", 2});
  EXPECT_TRUE(Get(rs, "Updatable").AsBoolean());
  Call(rs, "AddNew");
  Put(Get(Get(rs, "Fields"), "Item", {"ID"}), "Value", 2);
  Put(Get(Get(rs, "Fields"), "Item", {"JobName"}), "Value", "Two");
  Call(rs, "Update");
  Call(rs, "MoveFirst");
  Call(rs, "Edit");
  // The text grows from 3 characters to 37, so the record no longer fits in the bytes it first
  // took.
  Put(Get(Get(rs, "Fields"), "Item", {"JobName"}), "Value", "Uno, grown well past its first length");
  Call(rs, "Update");
  Call(rs, "Close");
  EXPECT_EQ(Jobs(path), (std::vector<std::string>{"1 Uno, grown well past its first length", "2 Two"}));

  Call(workspace, "BeginTrans");
  Call(db, "Execute", {"DELETE FROM jobDB1 WHERE ID = 2"});
  // The rolled-back insert uses ID 3 and the committed one ID 4, so a leftover of the first
  // transaction would show in the last list.
  Call(db, "Execute", {"INSERT INTO jobDB1 (ID, JobName) VALUES (3, 'Three')"});
  Call(workspace, "Rollback");
  EXPECT_EQ(Jobs(path), (std::vector<std::string>{"1 Uno, grown well past its first length", "2 Two"}));
  Call(workspace, "BeginTrans");
  Call(db, "Execute", {"DELETE FROM jobDB1 WHERE ID = 2"});
  Call(db, "Execute", {"INSERT INTO jobDB1 (ID, JobName) VALUES (4, 'Four')"});
  Call(workspace, "CommitTrans");
  EXPECT_EQ(Jobs(path), (std::vector<std::string>{"1 Uno, grown well past its first length", "4 Four"}));

  Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N FROM jobDB1 WHERE JobName LIKE 'Uno*'", 4});
  EXPECT_EQ(Get(Get(Get(count, "Fields"), "Item", {"N"}), "Value").AsInteger(), 1);
}

std::string hexOf(const std::string& bytes, bool upper = false) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string hex;
  // The bytes are taken as unsigned char so that values from 0x80 up give a digit index of 8 to
  // 15, not a negative one; 0x7f becomes "7f".
  for (unsigned char c : bytes) hex += {digits[c >> 4], digits[c & 15]};
  return hex;
}

TEST_F(JetWriteEngineTest, OleValuesOfEverySizeAreStoredThroughARecordset) {
  const std::string path = Path("picture.mdb");
  jetfiletest::WriteJetFileWithPicture(path, "first");
  const std::string picture = jetfiletest::QuarteredBitmap(100, 100);  // 30,054 bytes: a chain
  // The explicit length keeps the leading zero byte, at which a plain C string would end. The
  // literal has 9 characters, so the tenth byte is its terminating zero: the value both starts and
  // ends with a zero.
  const std::string small = std::string("\0\1\2 small", 10);
  const std::string onePage = std::string(3000, '\x7f');
  {
    Variant db = Open(path);
    Variant rs = Call(db, "OpenRecordset", {"test", 2});
    // The file's own record keeps Decimal values, which this engine does not write: an Edit of it is
    // refused, its deletion is not.
    Call(rs, "Edit");
    Put(Get(Get(rs, "Fields"), "Item", {"col1"}), "Value", Variant::FromBytes(picture));
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3027);
    Call(rs, "CancelUpdate");
    // With the file's own record gone, the three values added next are the whole table and can be
    // compared as complete lists, in the order they were added.
    Call(rs, "Delete");
    for (const std::string* value : {&picture, &small, &onePage}) {
      Call(rs, "AddNew");
      Put(Get(Get(rs, "Fields"), "Item", {"col1"}), "Value", Variant::FromBytes(*value));
      Call(rs, "Update");
    }
    Call(db, "Close");
  }
  std::vector<std::string> stored;
  // The file is opened afresh, so the values compared come from what was stored and not from the
  // recordset that wrote them.
  Variant db = Open(path);
  Variant rs = Call(db, "OpenRecordset", {"test", 2});
  for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) stored.push_back(Get(Get(Get(rs, "Fields"), "Item", {"col1"}), "Value").AsBytes());
  EXPECT_EQ(stored, (std::vector<std::string>{picture, small, onePage}));
  std::vector<std::string> byMdbReader;
  for (const auto& row : jetfiletest::MdbReaderRows(path, "test")) byMdbReader.push_back(row.at(0));
  EXPECT_EQ(byMdbReader, (std::vector<std::string>{hexOf(picture), hexOf(small), hexOf(onePage)}));
  std::vector<std::string> exported;
  for (const auto& row : jetfiletest::MdbExport(path, "test").rows) exported.push_back(row.at(0));
  // mdb-export prints the bytes as upper-case hex, mdb-reader's rows have them in lower case.
  EXPECT_EQ(exported, (std::vector<std::string>{hexOf(picture, true), hexOf(small, true), hexOf(onePage, true)}));
}

// The child posts records numbered from `from` on, one statement each, and reports each number
// once its statement has returned.
[[noreturn]] void postFrom(const std::string& path, int from, int report) {
  // Runs in the forked child and must not return into the test framework, so each way out is
  // _exit, which skips the exit handlers and buffered output inherited from the parent.
  try {
    Variant workspace = com::Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    Variant db = com::Call(workspace, "OpenDatabase", {Variant(path)});
    for (int n = from;; ++n) {
      com::Call(db, "Execute", {Variant("INSERT INTO jobDB1 (ID, JobName) VALUES (" + std::to_string(n) + ", 'post " + std::to_string(n) + "')")});
      // Written only after Execute returned, so a number in the pipe stands for a finished post. A
      // kill between the two leaves one post in the file that was not reported.
      if (::write(report, &n, sizeof n) != sizeof n) ::_exit(2);
    }
  } catch (...) {
    ::_exit(3);
  }
}

TEST_F(JetWriteEngineTest, AWriterKilledDuringItsPostsLosesNoReturnedPostAndLeavesNothingHalfDone) {
  const std::string path = CopyOf("jackcess-testPromotionV2000.mdb");
  // The fixed seed repeats the same draws in each run; where a kill lands still depends on timing.
  std::mt19937 random(20270103);
  int posted = 0;  // the posts the file holds, numbered 1 on
  for (int kill = 0; posted < 2000; ++kill) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report[0]);
      postFrom(path, posted + 1, report[1]);
    }
    ::close(report[1]);
    int returned = posted;
    // Each read blocks until the child reports, so at least one new post is confirmed per round
    // and the loop reaches 2000. If the child exits early, the read returns 0 and the assertion
    // fails.
    for (int n = std::uniform_int_distribution<int>(1, 150)(random); n > 0; --n)
      ASSERT_EQ(::read(report[0], &returned, sizeof returned), static_cast<ssize_t>(sizeof returned)) << "the writer stopped";
    // The moment of the kill, somewhere in the next post or two (the outcome is checked, not timed).
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Collects reports written after the last read above. If 40 was read there and the child still
    // reported 41 and 42, returned becomes 42, and the file may hold 42 or 43 posts. The child has
    // been reaped and both write ends are closed, so the loop ends instead of blocking.
    for (int later = 0; ::read(report[0], &later, sizeof later) == static_cast<ssize_t>(sizeof later);) returned = later;
    ::close(report[0]);

    // The next open puts back a commit cut short; the file then holds posts 1 to n, nothing else.
    Variant db = Open(path);
    Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N, Min(ID) AS Low, Max(ID) AS High FROM jobDB1", 4});
    const int n = Get(Get(Get(count, "Fields"), "Item", {"N"}), "Value").AsInteger();
    Call(db, "Close");
    ASSERT_GE(n, returned) << "a returned post is lost, kill " << kill;
    // One more than reported is allowed: the last post may have been committed before its number
    // was written.
    ASSERT_LE(n, returned + 1) << "kill " << kill;
    ASSERT_EQ(jetfiletest::MdbExport(path, "jobDB1").rows.size(), static_cast<size_t>(n)) << "kill " << kill;
    // The definition's row count (what mdb-count prints) went with the rows.
    ASSERT_EQ(jetfiletest::Output("mdb-count " + jetfiletest::Quoted(path) + " jobDB1"), std::to_string(n) + "\n") << "kill " << kill;
    // Taken from the file, not from the reports, so the next child starts after an unreported post
    // instead of inserting its ID again.
    posted = n;
  }
  std::vector<std::string> expected;
  for (int n = 1; n <= posted; ++n) expected.push_back(std::to_string(n) + " post " + std::to_string(n));
  // Compares numbers and texts in order, which the counts in the loop can't do: a gap, a duplicate
  // or a damaged name shows here.
  EXPECT_EQ(Jobs(path), expected);
  EXPECT_FALSE(std::filesystem::exists(path + "-rollback"));
}

TEST_F(JetWriteEngineTest, TheDesignAndTablesThatCannotBeWrittenAreRefusedWithTheirReason) {
  const std::string path = CopyOf("jackcess-indexTestV2000.mdb");
  // The checksum is compared after the database is closed, so a refused statement that still
  // changed a byte would be noticed.
  const std::string before = jetfiletest::Output("md5sum < " + jetfiletest::Quoted(path));
  Variant db = Open(path);
  EXPECT_FALSE(Get(Call(db, "OpenRecordset", {"Table1", 2}), "Updatable").AsBoolean());
  for (const char* design : {"CREATE TABLE Extra (A LONG)", "ALTER TABLE Table1 ADD COLUMN B LONG", "DROP TABLE Table1",
                             "SELECT * INTO Extra FROM Table1"})
    EXPECT_NE(MessageOf(3027, [&] { Call(db, "Execute", {design}); }).find("design of an Access file"), std::string::npos) << design;
  const std::string indexed = MessageOf(3027, [&] { Call(db, "Execute", {"DELETE FROM Table1"}); });
  EXPECT_NE(indexed.find("Table 'Table1' is read-only: it has indexes"), std::string::npos) << indexed;
  Call(db, "Close");
  EXPECT_EQ(jetfiletest::Output("md5sum < " + jetfiletest::Quoted(path)), before);

  // A file opened read-only takes no change at all.
  const std::string other = CopyOf("jackcess-testPromotionV2000.mdb");
  Variant workspace = Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2});
  Variant readOnly = Call(workspace, "OpenDatabase", {Variant(other), false, true});
  EXPECT_FALSE(Get(Call(readOnly, "OpenRecordset", {"jobDB1", 2}), "Updatable").AsBoolean());
  EXPECT_EQ(DaoErrorOf([&] { Call(readOnly, "Execute", {"INSERT INTO jobDB1 (ID) VALUES (1)"}); }), 3027);
  // The other reader finds the table still empty, so the refused insert left no row behind.
  EXPECT_TRUE(jetfiletest::MdbExport(other, "jobDB1").rows.empty());
}

}  // namespace
