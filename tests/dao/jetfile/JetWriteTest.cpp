// Rows written into copies of Access-written files, read back by the page layer and by mdbtools.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>

#include "JetCopies.h"
#include "MdbReader.h"
#include "MdbTools.h"
#include "dao/jetfile/DataPageImage.h"
#include "dao/jetfile/JetPageFile.h"
#include "dao/jetfile/LittleEndian.h"
#include "dao/jetfile/RollbackJournal.h"
#include "dao/store/DaoFailure.h"

using namespace dao::jetfile;
using dao::store::ForeignValue;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// Each test writes to its own copy of a fixture through OpenWritableTable, inside Begin and Commit
// or Rollback, and then compares what separate readers get from the path. The expected rows are
// built beside the writes, in the printed form that Printed gives, and asExported adapts them for
// mdb-export. Most comparisons keep the order of the rows, so they also check where rows are
// placed. Some tests look below the rows as well, at slot flags, long-value pages or the file's
// bytes.
const std::string kFixtures = ZEDA_FIXTURES_DIR "/mdb/";

using jetfiletest::FileBytes;
using jetfiletest::Printed;

// Opens the path anew, so the rows come through a JetPageFile other than the one that wrote them.
Rows pageLayerRows(const std::string& path, const std::string& table) {
  JetPageFile file(path, "copy.mdb");
  auto served = file.OpenTable(table);
  Rows rows;
  for (auto cursor = served->Scan(); cursor->Next();) {
    rows.emplace_back();
    for (size_t c = 0; c < served->Columns().size(); ++c) rows.back().push_back(Printed(cursor->Value(static_cast<int>(c))));
  }
  return rows;
}

Rows exported(const std::string& path, const std::string& table) { return jetfiletest::MdbExport(path, table).rows; }

// `rows` as mdb-export prints them: a zero-length text as NULL (its binding gives both the length 0).
Rows asExported(Rows rows) {
  for (auto& row : rows)
    for (std::string& cell : row)
      if (cell.empty()) cell = "NULL";
  return rows;
}

using jetfiletest::FailureNumber;

class JetWriteTest : public jetfiletest::JetCopies {};

// A row of jobDB1 (ID, MainNumber, PhaseNumber, six texts, FullNumber): the values given and as
// both readers print them.
struct Job {
  std::vector<ForeignValue> values;
  std::vector<std::string> printed;
};

// The same arguments give the same row, so a test can build it again for its expected rows. job(1,
// "J") has the text Jbbbb, the numbers 1, 1000, 1.5 and -1.25, one Null and one zero-length text;
// textLength sets how much room the row takes.
Job job(int n, const std::string& name, size_t textLength = 4) {
  Job j;
  const std::string text = name + std::string(textLength, static_cast<char>('a' + n % 26));
  j.values = {int64_t{n}, int64_t{n * 1000}, n + 0.5, text, std::monostate{}, std::string("Typ\u00e9"), std::string(""), text, text, ForeignValue{-0.25 - n}};
  for (const ForeignValue& v : j.values) j.printed.push_back(Printed(v));
  return j;
}

int rowCountOf(const std::string& path, const std::string& table) {
  // Should the tool print no number, std::stoi throws and the test fails.
  return std::stoi(jetfiletest::Output("mdb-count " + jetfiletest::Quoted(path) + " " + jetfiletest::Quoted(table)));
}

// The flags of a row's slot on its page, as the file keeps them.
uint16_t slotFlags(const std::string& path, int64_t rowId) {
  JetPages pages(path, "copy.mdb");
  // An identity is the page number times 256, plus the row's number, plus 1. Identity 8706 less 1
  // is 8705, which is page 34 and row 1, whose slot lies at 14 + 2 = 16. The mask keeps the two
  // top bits and drops the row's offset.
  Page page = pages.Read(static_cast<uint32_t>((rowId - 1) / 256));
  return static_cast<uint16_t>(Le16(page->data() + 14 + 2 * ((rowId - 1) % 256)) & 0xC000);
}

TEST_F(JetWriteTest, InsertsFillTheTablesPagesThenNewOnesAndEveryReaderSeesThem) {
  const std::string path = copyOf("jackcess-testPromotionV2000.mdb");
  const uint32_t pagesBefore = JetPages(path, "copy.mdb").PageCount();
  Rows expected;
  // Two transactions, the second on a file opened again; about twelve rows fill a page.
  for (int round = 0; round < 2; ++round) {
    // The file and its table live for one round only, so the second round has to find the free
    // space and the row count from what the first left on disk.
    JetPageFile file(path, "copy.mdb");
    auto table = file.OpenWritableTable("jobDB1");
    table->Begin();
    for (int n = round * 60; n < round * 60 + 60; ++n) {
      Job j = job(n, "Job " + std::to_string(n) + " ", 100);
      table->Insert(j.values);
      expected.push_back(j.printed);
    }
    table->Commit();
  }
  // Both transactions are committed and both files closed, so no journal may remain.
  EXPECT_FALSE(std::filesystem::exists(JournalPathOf(path)));
  // At about twelve rows a page, 120 rows need some ten pages; the lower bound leaves room for
  // rows that go to pages the table already had.
  EXPECT_GT(JetPages(path, "copy.mdb").PageCount(), pagesBefore + 5);
  // Compared unsorted: the rows must come back in the order they were inserted, across both
  // rounds.
  EXPECT_EQ(pageLayerRows(path, "jobDB1"), expected);
  EXPECT_EQ(exported(path, "jobDB1"), asExported(expected));
  EXPECT_EQ(jetfiletest::MdbReaderRows(path, "jobDB1"), expected);
  EXPECT_EQ(rowCountOf(path, "jobDB1"), 120);
  EXPECT_EQ(JetPageFile(path, "copy.mdb").OpenTable("jobDB1")->Definition().rowCount, 120u);
}

TEST_F(JetWriteTest, ARowThatGrowsPastItsPageMovesAndKeepsItsIdentity) {
  const std::string path = copyOf("jackcess-testPromotionV2000.mdb");
  std::vector<int64_t> ids;
  std::vector<Job> jobs;
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable("jobDB1");
  table->Begin();
  for (int n = 0; n < 30; ++n) {
    jobs.push_back(job(n, "J", 40));
    ids.push_back(table->Insert(jobs.back().values));
  }
  table->Commit();
  // Dividing without first taking 1 off still gives the page, because these row numbers are far
  // below 255.
  ASSERT_EQ(ids.front() / 256, ids[8] / 256) << "the first rows share a page";

  // The first row grows to about 2,400 bytes (its page is full), the second shrinks, the third
  // grows a little (it still fits its page, whose rows are laid out again).
  table->Begin();
  jobs[0] = job(0, "Grown ", 200);
  jobs[1] = job(1, "S", 0);
  jobs[2] = job(2, "A little longer ", 45);
  for (int i = 0; i < 3; ++i) table->Update(ids[static_cast<size_t>(i)], jobs[static_cast<size_t>(i)].values);
  table->Commit();
  // The identity still names the first slot, which now only points to where the row lies.
  EXPECT_EQ(slotFlags(path, ids[0]), rowflag::Pointer);

  // Grown once more where it now lies, then shrunk: it stays behind the same pointer.
  table->Begin();
  jobs[0] = job(0, "Grown again ", 240);
  // Updated through the first identity, although the row's data is on another page by now.
  table->Update(ids[0], jobs[0].values);
  table->Commit();

  Rows expected;
  for (const Job& j : jobs) expected.push_back(j.printed);
  const std::pair<const char*, Rows> readers[] = {{"page layer", pageLayerRows(path, "jobDB1")},
                                                    {"mdb-export", exported(path, "jobDB1")},
                                                    {"mdb-reader", jetfiletest::MdbReaderRows(path, "jobDB1")}};
  // The pair is copied, not referenced, because the array is const and the rows are sorted below.
  // Sorting is needed since a moved row may be met at another place in the scan.
  for (auto [reader, rows] : readers) {
    Rows want = std::string(reader) == "mdb-export" ? asExported(expected) : expected;
    std::sort(rows.begin(), rows.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(rows, want) << reader;
  }
  JetPageFile reread(path, "copy.mdb");
  auto rereadTable = reread.OpenTable("jobDB1");
  auto found = rereadTable->Find(ids[0]);
  ASSERT_TRUE(found);
  // The row reports the identity it was asked for, not the place it moved to.
  EXPECT_EQ(found->RowId(), ids[0]);
  EXPECT_EQ(Printed(found->Value(3)), jobs[0].printed[3]);
  EXPECT_EQ(rowCountOf(path, "jobDB1"), 30);
}

TEST_F(JetWriteTest, DeletedRowsAreMarkedAsAccessMarksThemAndMovedOnesGoWhole) {
  const std::string path = copyOf("jackcess-testPromotionV2000.mdb");
  std::vector<int64_t> ids;
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable("jobDB1");
  table->Begin();
  for (int n = 0; n < 20; ++n) ids.push_back(table->Insert(job(n, "J", 40).values));
  table->Commit();
  table->Begin();
  table->Update(ids[0], job(0, "Grown ", 200).values);  // moved to another page
  table->Commit();
  // Starts at 2, as rows 0 and 1 are the ones deleted below.
  Rows expected;
  for (int n = 2; n < 20; ++n) expected.push_back(job(n, "J", 40).printed);

  table->Begin();
  table->Delete(ids[0]);
  table->Delete(ids[1]);
  // The second delete of a row is refused with 3167, and the transaction goes on: the commit below
  // must still keep the two deletes before it.
  EXPECT_EQ(FailureNumber([&] { table->Delete(ids[1]); }), 3167);
  table->Commit();
  // The moved row's slot must end up like that of the row that never moved, marked deleted and no
  // longer a pointer.
  EXPECT_EQ(slotFlags(path, ids[0]), rowflag::Deleted);
  EXPECT_EQ(slotFlags(path, ids[1]), rowflag::Deleted);
  EXPECT_EQ(pageLayerRows(path, "jobDB1"), expected);
  EXPECT_EQ(exported(path, "jobDB1"), asExported(expected));
  EXPECT_EQ(jetfiletest::MdbReaderRows(path, "jobDB1"), expected);
  EXPECT_EQ(rowCountOf(path, "jobDB1"), 18);
  EXPECT_FALSE(JetPageFile(path, "copy.mdb").OpenTable("jobDB1")->Find(ids[0]));

  // A row of the file's own, written by Access.
  const std::string own = copyOf("jackcess-delTestV2000.mdb");
  JetPageFile ownFile(own, "copy.mdb");
  auto ownTable = ownFile.OpenWritableTable("Table");
  const Rows before = exported(own, "Table");
  ASSERT_EQ(before.size(), 2u);
  auto first = ownTable->Scan();
  ASSERT_TRUE(first->Next());
  const int64_t firstId = first->RowId();
  // The cursor is given up before the transaction begins, so no scan is open while its row is
  // deleted.
  first.reset();
  ownTable->Begin();
  ownTable->Delete(firstId);
  ownTable->Commit();
  // Relies on the first row scanned also being the first one exported.
  EXPECT_EQ(exported(own, "Table"), Rows(before.begin() + 1, before.end()));
  EXPECT_EQ(jetfiletest::MdbReaderRows(own, "Table"), Rows(before.begin() + 1, before.end()));
  EXPECT_EQ(rowCountOf(own, "Table"), 1);
}

TEST_F(JetWriteTest, AnAutonumberLeftNullTakesTheNextNumberAndAGivenOneRaisesIt) {
  // jobDB1's ID made an autonumber column, its definition's next number 41: no fixture has an
  // autonumber in a table without indexes.
  const std::string path = copyOf("jackcess-testPromotionV2000.mdb");
  // The temporary file object is gone after this statement; only the page number is kept, and the
  // bytes are changed before the table is opened for writing.
  const uint32_t definition = JetPageFile(path, "copy.mdb").FindTable("jobDB1")->definitionPage;
  {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    const std::streamoff at = std::streamoff{definition} * 4096;
    const std::streamoff idFlags = at + 0x3f + 15;  // the first column's entry (no real indexes), its flags
    char flags = 0;
    file.seekg(idFlags).read(&flags, 1);
    // Sets the one bit and keeps the column's other flags.
    flags = static_cast<char>(flags | 0x04);
    file.seekp(idFlags).write(&flags, 1);
    // The field holds the last number given out, so with 41 here the first row left Null gets 42.
    const char next[4] = {41, 0, 0, 0};
    file.seekp(at + 20).write(next, 4);
  }
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable("jobDB1");
  ASSERT_TRUE(table->Definition().columns[0].autoNumber);
  table->Begin();
  // Null takes 42 and 43, the given 100 raises the counter, and the next Null takes 101. The given
  // 7 is kept but does not lower the counter, so the last Null takes 102.
  for (const ForeignValue& id : {ForeignValue{}, ForeignValue{}, ForeignValue{int64_t{100}}, ForeignValue{}, ForeignValue{int64_t{7}}, ForeignValue{}})
    table->Insert({id, int64_t{1}});
  table->Commit();
  std::vector<std::string> ids;
  for (const auto& row : exported(path, "jobDB1")) ids.push_back(row.at(0));
  EXPECT_EQ(ids, (std::vector<std::string>{"42", "43", "100", "101", "7", "102"}));
  // The counter on disk ends at the last number given, ready for the next opening.
  EXPECT_EQ(Le32(JetPages(path, "copy.mdb").Read(definition)->data() + 20), 102u);
}

// The live rows of the file's long-value pages.
int longValueRows(const std::string& path) {
  JetPages pages(path, "copy.mdb");
  int rows = 0;
  for (uint32_t number = 1; number < pages.PageCount(); ++number) {
    Page page = pages.Read(number);
    // A long-value page has the type of a data page, but the letters LVAL where a table's page
    // keeps the number of its definition.
    if ((*page)[0] != 0x01 || std::memcmp(page->data() + 4, "LVAL", 4) != 0) continue;
    DataPage data(pages, number, page, "");
    // A slot with either top bit set is not counted. Each link of a chained value is a row of its
    // own and counts once.
    for (int i = 0; i < data.RowCount(); ++i) rows += (Le16(page->data() + 14 + 2 * i) & 0xC000) == 0;
  }
  return rows;
}

TEST_F(JetWriteTest, MemoValuesOfEverySizeAreKeptInTheRowOnOnePageOrChained) {
  // The memo col1 of fixedNumericTestV2000's table; its Decimal columns stay Null.
  const std::string path = copyOf("jackcess-fixedNumericTestV2000.mdb");
  const Rows before = pageLayerRows(path, "test");
  const int longRowsBefore = longValueRows(path);
  struct Size {
    size_t characters;
    int longValueRows;  // rows outside the row: 0 in the row, 1 on one page, more chained
  };
  // At two bytes a character, 2040 characters are 4080 bytes, just what a 4096-byte page has left
  // after a 14-byte header and one 2-byte slot. One character more needs a chain of two rows, and
  // 60000 characters, 120000 bytes, need 30.
  const Size sizes[] = {{0, 0}, {20, 0}, {33, 1}, {2040, 1}, {2041, 2}, {5000, 3}, {60000, 30}};
  std::vector<int64_t> ids;
  Rows expected = before;
  int longRows = longRowsBefore;
  {
    JetPageFile file(path, "copy.mdb");
    auto table = file.OpenWritableTable("test");
    table->Begin();
    for (const Size& size : sizes) {
      std::string text;
      for (size_t i = 0; i < size.characters; ++i) text += static_cast<char>('A' + i % 26);
      // Only the first column is given; the other six are read back as Null.
      ids.push_back(table->Insert({text}));
      expected.push_back({text, "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"});
      longRows += size.longValueRows;
    }
    table->Commit();
  }
  EXPECT_EQ(longValueRows(path), longRows);
  EXPECT_EQ(pageLayerRows(path, "test"), expected);
  EXPECT_EQ(jetfiletest::MdbReaderRows(path, "test"), expected);
  EXPECT_EQ(exported(path, "test"), asExported(expected));

  // Replaced by a short value and deleted: the long value's rows go with them.
  {
    JetPageFile file(path, "copy.mdb");
    auto table = file.OpenWritableTable("test");
    table->Begin();
    // ids[5] is the value of 5000 characters in three rows and ids[6] the one of 60000 in thirty,
    // hence the 3 and 30 taken off the count below.
    table->Update(ids[5], {std::string("short now")});
    table->Delete(ids[6]);
    table->Commit();
  }
  expected[before.size() + 5][0] = "short now";
  // The inserted rows follow the fixture's own, so the deleted one is at before.size() + 6.
  expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(before.size()) + 6);
  EXPECT_EQ(longValueRows(path), longRows - 3 - 30);
  EXPECT_EQ(pageLayerRows(path, "test"), expected);
  EXPECT_EQ(jetfiletest::MdbReaderRows(path, "test"), expected);
  EXPECT_EQ(exported(path, "test"), asExported(expected));
}

TEST_F(JetWriteTest, RefusedChangesAndRollbacksLeaveTheFileAsItWas) {
  struct Case {
    const char* fixture;
    const char* table;
    std::vector<ForeignValue> row;
    int number;
    const char* named;  // in the error's text
  };
  Job tooLong = job(1, "", 300);
  Job overflow = job(1, "J");
  // 2 to the power 40 does not fit the 32-bit Long column.
  overflow.values[0] = int64_t{1} << 40;
  const Case cases[] = {
      {"jackcess-indexTestV2000.mdb", "Table1", {int64_t{1}}, 3027, "Table1"},
      {"jackcess-fixedNumericTestV2000.mdb", "test", {std::string("x"), int64_t{1}}, 3027, "col2"},
      {"jackcess-testPromotionV2000.mdb", "jobDB1", tooLong.values, 3163, ""},
      {"jackcess-testPromotionV2000.mdb", "jobDB1", overflow.values, 3349, ""},
      {"jackcess-testPromotionV2000.mdb", "jobDB1", {std::string("not a number")}, 3421, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " " + c.table);
    const std::string path = copyOf(c.fixture);
    const std::string original = FileBytes(path);
    {
      JetPageFile file(path, "copy.mdb");
      auto table = file.OpenWritableTable(c.table);
      table->Begin();
      try {
        table->Insert(c.row);
        ADD_FAILURE() << "written";
      } catch (const dao::store::DaoFailure& e) {
        EXPECT_EQ(e.Number(), c.number);
        EXPECT_NE(e.Message().find(c.named), std::string::npos) << e.Message();
      }
      // The refused insert must have left nothing in the transaction, so even this commit may not
      // change a byte.
      table->Commit();
    }
    EXPECT_EQ(FileBytes(path), original);
    // Several cases use the same fixture, which is copied once more after the loop, so each starts
    // from a fresh copy.
    std::filesystem::remove(path);
  }

  const std::string path = copyOf("jackcess-testPromotionV2000.mdb");
  const std::string original = FileBytes(path);
  JetPageFile file(path, "copy.mdb");
  auto table = file.OpenWritableTable("jobDB1");
  table->Begin();
  // Forty rows of this length take more than one page, so the rollback has to undo added pages as
  // well as rows.
  for (int n = 0; n < 40; ++n) table->Insert(job(n, "J", 100).values);
  table->Rollback();
  EXPECT_EQ(FileBytes(path), original);
  // The count held by the open table goes back too, not just the one in the file.
  EXPECT_EQ(table->EstimatedRows(), 0);
  // A savepoint undone keeps what came before it.
  table->Begin();
  table->Insert(job(1, "Kept").values);
  table->Savepoint(0);
  for (int n = 0; n < 40; ++n) table->Insert(job(n, "J", 100).values);
  // Undoes the forty rows but leaves the transaction open, so the commit still writes the row
  // inserted before the savepoint.
  table->RollbackTo(0);
  table->Commit();
  EXPECT_EQ(exported(path, "jobDB1"), asExported({job(1, "Kept").printed}));
  EXPECT_EQ(jetfiletest::MdbReaderRows(path, "jobDB1"), Rows{job(1, "Kept").printed});
  EXPECT_EQ(rowCountOf(path, "jobDB1"), 1);
}

}  // namespace
