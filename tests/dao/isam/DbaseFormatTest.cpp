/*
 * Checks how dBASE and FoxPro tables are read and written, partly through the DAO engine (a folder
 * opened as a database, Jet SQL, recordsets) and partly on DbfTable directly. The read tests put
 * files into data_, open the folder and compare column definitions, values and error numbers. The
 * write tests start from a four-record table that Python makes in the same folder, change it, and
 * judge the outcome from outside the engine: by the raw bytes of the files before and after, or by
 * what Python reads back.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DaoFailureOf.h"
#include "DaoTestEnvironment.h"
#include "DbaseFiles.h"
#include "dao/isam/dbase/DbfTable.h"
#include "dao/store/NativeStore.h"
#include "platform/rtl/DateTime.h"

namespace {

namespace type = dao::store::type;
using dao::isam::dbase::DbfTable;
using dao::store::ForeignValue;
using Row = std::vector<ForeignValue>;

// To the engine a dBASE database is a folder and each .dbf file in it a table, so data_ plays the
// part of the database file.
class DbaseFormatTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    data_ = Path("data");
    std::filesystem::create_directory(data_);
  }
  // An empty `folder` stands for data_. The two flags are exclusive and read-only, both off, and
  // the connect string picks the dBASE driver.
  Variant Open(const std::string& connect = "dBASE IV;", const std::string& folder = {}) {
    Variant ws = Get(Engine(), "Workspaces", {0});
    return Call(ws, "OpenDatabase", {folder.empty() ? data_ : folder, false, false, connect});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  static Variant FieldDef(const Variant& db, const char* table, const char* field, const char* member) {
    return Get(Get(Get(db, "TableDefs", {table}), "Fields", {field}), member);
  }
  // The error of opening the folder: its number and description.
  std::pair<int, std::string> OpenError() {
    try {
      Open();
    } catch (const EOleException& e) {
      return {e.Number(), e.Message()};
    }
    // Number 0 means the folder opened, so a damaged file that is wrongly accepted shows up as 0
    // against the expected number.
    return {0, {}};
  }
  std::string data_;
};

TEST_F(DbaseFormatTest, ReadsTablesWrittenByPythonsDbfModule) {
  // The same rows go through three file variants, each in its own folder so that the three people
  // tables do not overwrite each other.
  for (const char* kind : {"db3", "fp", "vfp"}) {
    SCOPED_TRACE(kind);
    std::string folder = Path(std::string("made-") + kind);
    std::filesystem::create_directory(folder);
    ASSERT_TRUE(RunPython(folder, PeopleTableScript(kind)));
    Variant db = Open("dBASE IV;", folder);
    struct Column {
      const char* name;
      int type;
      int size;
    };
    // The sizes are the DAO ones, not the widths in the file: HEIGHT is N(6,2), six characters on
    // disk, but reads as an 8-byte Double, and a memo reports 0.
    for (Column c : {Column{"NAME", type::Text, 20}, Column{"BORN", type::Date, 8}, Column{"HEIGHT", type::Double, 8},
                     Column{"ALIVE", type::Boolean, 1}, Column{"NOTE", type::Memo, 0}}) {
      EXPECT_EQ(FieldDef(db, "people", c.name, "Type").AsInteger(), c.type) << c.name;
      EXPECT_EQ(FieldDef(db, "people", c.name, "Size").AsInteger(), c.size) << c.name;
    }

    Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM people"});
    EXPECT_EQ(Field(rs, "NAME").AsString(), "Zoë Brontë");
    EXPECT_DOUBLE_EQ(Field(rs, "BORN").AsDouble(), EncodeDate(1961, 12, 24));
    EXPECT_DOUBLE_EQ(Field(rs, "HEIGHT").AsDouble(), 1.72);
    EXPECT_TRUE(Field(rs, "ALIVE").AsBoolean());
    EXPECT_EQ(Field(rs, "NOTE").AsString(), "a memo\nwith é");
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "NAME").AsString(), "Ånund");
    // Python stored None in these columns of the second record; a blank number must come back as
    // Null and not as 0.
    for (const char* blank : {"BORN", "HEIGHT", "NOTE"}) EXPECT_TRUE(Field(rs, blank).IsNull()) << blank;
    EXPECT_FALSE(Field(rs, "ALIVE").AsBoolean()) << "an unset logical: a Yes/No field is never Null";
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "NAME").AsString(), "Smith") << "the deleted record is not a row";
    EXPECT_DOUBLE_EQ(Field(rs, "HEIGHT").AsDouble(), -12.5);
    Call(rs, "MoveNext");
    EXPECT_TRUE(Get(rs, "EOF").AsBoolean());

    // Zoë (1961) fails the condition and Ånund has no date. The deleted record, "Gone" of
    // 2000-01-01, would pass it and sort before Smith, so Smith in first place also shows that
    // deleted records stay out of a filtered, sorted query.
    Variant sorted = Call(db, "OpenRecordset", {"SELECT NAME FROM people WHERE BORN > #1/1/1970# ORDER BY NAME"});
    EXPECT_EQ(Field(sorted, "NAME").AsString(), "Smith");
  }
}

TEST_F(DbaseFormatTest, ReadsTheFilesOfAPublicReadersTests) {
  CopyDbaseFixture("dbfread-people.dbf", data_);
  CopyDbaseFixture("dbfread-memotest.dbf", data_);
  // The memo file's extension is in upper case and the table's in lower, so on a case-sensitive
  // file system the memos below are found only if the lookup allows for the difference.
  CopyDbaseFixture("dbfread-memotest.FPT", data_);
  CopyDbaseFixture("dbfread-invalid_value.dbf", data_);
  Variant db = Open("dBASE III;");

  // The brackets are needed because the table takes its file's name, and the hyphen in it would
  // otherwise be read as a minus.
  Variant people = Call(db, "OpenRecordset", {"SELECT NAME, BIRTHDATE FROM [dbfread-people]"});
  EXPECT_EQ(Field(people, "NAME").AsString(), "Alice");
  EXPECT_DOUBLE_EQ(Field(people, "BIRTHDATE").AsDouble(), EncodeDate(1987, 3, 1));
  // A DAO recordset may count just the rows visited so far, so RecordCount is asked for after
  // moving to the last one.
  Call(people, "MoveLast");
  EXPECT_EQ(Field(people, "NAME").AsString(), "Bob");
  EXPECT_EQ(Get(people, "RecordCount").AsInteger(), 2);

  // Visual FoxPro memos, and the record marked deleted left out.
  Variant memos = Call(db, "OpenRecordset", {"SELECT NAME, MEMO FROM [dbfread-memotest]"});
  std::vector<std::string> names;
  for (; !Get(memos, "EOF").AsBoolean(); Call(memos, "MoveNext")) {
    names.push_back(Field(memos, "NAME").AsString());
    EXPECT_FALSE(Field(memos, "MEMO").AsString().empty()) << names.back();
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Alice", "Bob"}));

  // A date of "NotAYear" is no date: Null, and the other rows read.
  Variant invalid = Call(db, "OpenRecordset", {"SELECT NAME, BIRTHDATE FROM [dbfread-invalid_value]"});
  EXPECT_EQ(Field(invalid, "NAME").AsString(), "Alice");
  EXPECT_TRUE(Field(invalid, "BIRTHDATE").IsNull());
  Call(invalid, "MoveNext");
  EXPECT_DOUBLE_EQ(Field(invalid, "BIRTHDATE").AsDouble(), EncodeDate(1980, 11, 12));
}

TEST_F(DbaseFormatTest, EveryDbaseVersionOpensTheFolder) {
  CopyDbaseFixture("dbfread-people.dbf", data_);
  // The last connect string repeats dBASE IV in lower case: the driver's name is matched without
  // regard to case.
  for (const char* connect : {"dBASE III;", "dBASE IV;", "dBASE 5.0;", "dbase iv;"}) {
    Variant db = Open(connect);
    EXPECT_EQ(Get(Get(db, "TableDefs", {"dbfread-people"}), "Name").AsString(), "dbfread-people") << connect;
  }
}

// A file, and the same bytes with one thing wrong each; the error names the file.
TEST_F(DbaseFormatTest, DamagedFilesAreRefusedNamingTheFile) {
  const std::string good = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/dbase/dbfread-people.dbf");
  struct Case {
    const char* what;
    size_t at;        // the byte to change, or npos to cut the file there
    // The length to cut the copy to, or npos to leave it whole.
    size_t cutAt;
    char value;
  };
  constexpr size_t npos = std::string::npos;
  // Offsets follow the dBF header: byte 0 is the version, 4 the low byte of the record count, 9
  // the high byte of the header length, 10 the low byte of the record size. Column descriptors of
  // 32 bytes start at 32, with the type at +11 and the length at +16, so 32 + 11 is NAME's type
  // and 64 + 16 is BIRTHDATE's length. A cut at 40 ends inside the first descriptor.
  const Case cases[] = {
      {"no dBASE version", 0, npos, '\x99'},
      {"header longer than the file", 9, npos, '\x7F'},
      {"record size that is not the columns'", 10, npos, '\x30'},
      {"unknown column type", 32 + 11, npos, 'Q'},
      {"date column of 9 bytes", 64 + 16, npos, '\x09'},
      {"records cut short", npos, good.size() - 10, 0},
      {"header cut short", npos, 40, 0},
      {"record count past the end", 4, npos, '\x7F'},
  };
  for (const Case& c : cases) {
    std::string bytes = good;
    if (c.at != npos) bytes[c.at] = c.value;
    if (c.cutAt != npos) bytes.resize(c.cutAt);
    // The folder is emptied for each case so that broken.dbf is the one file that can cause the
    // error.
    std::filesystem::remove_all(data_);
    std::filesystem::create_directory(data_);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before OpenError reads it.
    std::ofstream(data_ + "/broken.dbf", std::ios::binary) << bytes;
    auto [number, description] = OpenError();
    EXPECT_EQ(number, 3274) << c.what;
    EXPECT_NE(description.find("broken.dbf"), std::string::npos) << c.what << ": " << description;
  }

  std::filesystem::remove_all(data_);
  std::filesystem::create_directory(data_);
  // This table has a memo column but no memo file beside it, so the error has to name the missing
  // .fpt and not the .dbf that was found.
  CopyDbaseFixture("dbfread-no_memofile.dbf", data_);
  auto [number, description] = OpenError();
  EXPECT_EQ(number, 3024);
  EXPECT_NE(description.find("dbfread-no_memofile.fpt"), std::string::npos) << description;

  EXPECT_EQ(DaoErrorOf([&] { Open("dBASE IV;", Path("no-such-folder")); }), 3044);
}

TEST_F(DbaseFormatTest, TextsInTheCodePageTheHeaderNames) {
  // One character byte under each language driver: the same byte is another letter in each.
  struct Case {
    uint8_t driver;
    uint8_t byte;
    const char* text;
  };
  const Case cases[] = {
      {0x00, 0x82, "é"},  // no driver: the DOS code page 437
      {0x02, 0x9B, "ø"},  // 850
      {0x03, 0xE9, "é"},  // 1252
      {0x57, 0x8A, "Š"},  // 1252 (ANSI)
      {0x64, 0xA5, "ą"},  // 852
      {0x65, 0xA0, "а"},  // 866, Cyrillic
      {0xC8, 0x9A, "š"},  // 1250
      {0xC9, 0xC6, "Ж"},  // 1251
  };
  std::string good = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/dbase/dbfread-people.dbf");
  // The header is 0x61 = 97 bytes: 32 fixed, two descriptors of 32, and one terminator. The added
  // 1 skips the record's deletion mark.
  const size_t firstName = 0x61 + 1;  // the first record's NAME: "Alice"
  for (const Case& c : cases) {
    std::string bytes = good;
    // Byte 29 of the header holds the language driver, which selects the code page for the texts.
    bytes[29] = static_cast<char>(c.driver);
    bytes[firstName] = static_cast<char>(c.byte);
    std::ofstream(data_ + "/people.dbf", std::ios::binary | std::ios::trunc) << bytes;
    auto table = DbfTable::Open(data_ + "/people.dbf", true);
    auto row = table->Scan();
    ASSERT_TRUE(row->Next());
    // Only the "A" of "Alice" was replaced, so driver 0x02 with byte 0x9B must give "ølice". The
    // one byte in the file becomes a UTF-8 sequence in the value.
    EXPECT_EQ(std::get<std::string>(row->Value(0)), std::string(c.text) + "lice") << int(c.driver);
  }
}

// Values that are no value of their type read as Null, whatever their bytes: here a FoxPro
// date-time whose day lies past the year 9999 (found by the fuzz harness).
TEST_F(DbaseFormatTest, ValuesOutOfTheirRangeReadAsNull) {
  const std::string bytes = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/bad/dbf-datetime-range-27190ae1.dbf");
  // The same bytes are also written under both memo extensions, so that opening does not stop at a
  // missing memo file before any date is read.
  for (const char* name : {"/range.dbf", "/range.fpt", "/range.dbt"}) std::ofstream(data_ + name, std::ios::binary) << bytes;
  auto table = DbfTable::Open(data_ + "/range.dbf", true);
  const size_t columns = table->Definition().fields.size();
  // Counts the date values met; without the check at the end the test would pass even if the loop
  // never reached one.
  size_t dates = 0;
  for (auto row = table->Scan(); row->Next();)
    for (size_t i = 0; i < columns; ++i) {
      if (table->Definition().fields[i].type != type::Date) continue;
      ++dates;
      ForeignValue value;
      try {
        value = row->Value(static_cast<int>(i));
      } catch (const dao::store::DaoFailure&) {
        continue;  // a memo block outside the file: refused, which is fine
      }
      // A readable date arrives as text and an unusable one as the empty alternative; a number
      // here would mean that raw bytes got through.
      EXPECT_TRUE(std::holds_alternative<std::monostate>(value) || std::holds_alternative<std::string>(value));
    }
  EXPECT_GT(dates, 0u);
}

// Starts each test with people.dbf and people.dbt in code page 850. The record numbers used below
// are file positions: 1 is Zoë Brontë, 2 Ånund, 3 Gone (marked deleted) and 4 Smith.
class DbaseWriteTest : public DbaseFormatTest {
protected:
  void SetUp() override {
    DbaseFormatTest::SetUp();
    ASSERT_TRUE(RunPython(data_, PeopleTableScript("db3")));
    dbf_ = data_ + "/people.dbf";
    dbt_ = data_ + "/people.dbt";
  }
  std::unique_ptr<DbfTable> OpenTable(bool readOnly = false) { return DbfTable::Open(dbf_, readOnly); }
  // The table as Python's dbf module reads it: one line per live record.
  std::string ReadBackInPython() {
    // EXPECT and not ASSERT, because the fatal form returns without a value and cannot stand in a
    // function that returns a string. Each line of seen.txt is the repr of a record's tuple, which
    // is why the tests search for pieces such as "1.5, True, 'new memo é'".
    EXPECT_TRUE(RunPython(data_,
                          "import dbf\n"
                          "t = dbf.Table('people.dbf')\n"
                          "t.open(dbf.READ_ONLY)\n"
                          "with open('seen.txt', 'w', encoding='utf-8') as out:\n"
                          "    for r in t:\n"
                          "        if not dbf.is_deleted(r):\n"
                          "            out.write(repr(tuple(r)) + '\\n')\n"
                          "t.close()\n"));
    return ReadFile(data_ + "/seen.txt");
  }
  std::string dbf_, dbt_;
};

TEST_F(DbaseWriteTest, ChangesReadBackInPython) {
  auto table = OpenTable();
  // Values go in column order: name, date as "yyyy-mm-dd hh:mm:ss" text, height, logical as -1 or
  // 0, memo.
  int64_t added = table->Insert({std::string("Chloé"), std::string("2001-02-03 00:00:00"), 1.5, int64_t{-1},
                                 std::string("new memo é")});
  EXPECT_EQ(added, 5) << "after the four records, the deleted one included";
  table->Update(1, {std::string("Zoë B."), std::string("1961-12-24 00:00:00"), 1.8, int64_t{0}, std::string("changed")});
  table->Delete(4);
  EXPECT_EQ(table->Find(4), nullptr);

  // The table is still open and no transaction was begun, so each change must already have reached
  // the disk.
  std::string seen = ReadBackInPython();
  for (const char* expected : {"Zoë B.", "datetime.date(1961, 12, 24), 1.8, False, 'changed'", "Ånund", "Chloé",
                               "datetime.date(2001, 2, 3), 1.5, True, 'new memo é'"})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << " in\n" << seen;
  EXPECT_EQ(seen.find("Smith"), std::string::npos) << seen;

  // And this engine reads them back the same.
  auto again = OpenTable(true);
  // Find gives a cursor standing before the record, hence the Next before its values are read.
  auto row = again->Find(5);
  ASSERT_TRUE(row && row->Next());
  EXPECT_EQ(std::get<std::string>(row->Value(4)), "new memo é");
  EXPECT_EQ(std::get<std::string>(row->Value(1)), "2001-02-03 00:00:00");
}

TEST_F(DbaseWriteTest, RefusedChangesWriteNothing) {
  const std::string dbfBefore = ReadFile(dbf_), dbtBefore = ReadFile(dbt_);
  auto table = OpenTable();
  const ForeignValue none = std::monostate{};
  struct Case {
    const char* what;
    Row values;
    int number;
  };
  // The first case pairs a bad name with a good memo: if the memo were stored before the name was
  // checked, the .dbt comparison below would catch it. HEIGHT has six characters, so 1234567
  // cannot fit.
  const Case cases[] = {
      {"a name longer than 20", {std::string(21, 'x'), none, none, none, std::string("memo first")}, 3163},
      {"a character code page 850 lacks", {std::string("Ж"), none, none, none, none}, 3421},
      {"a memo character code page 850 lacks", {std::string("ok"), none, none, none, std::string("Ж")}, 3421},
      {"a height of 7 digits", {std::string("ok"), none, 1234567.0, none, none}, 3349},
      {"a height that is no number", {std::string("ok"), none, std::string("tall"), none, none}, 3464},
      {"a date that is none", {std::string("ok"), std::string("31/31/2000"), none, none, none}, 3464},
      {"too few values", {std::string("ok")}, 3001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DaoFailureOf([&] { table->Insert(c.values); }), c.number) << c.what;
    EXPECT_EQ(DaoFailureOf([&] { table->Update(1, c.values); }), c.number) << c.what;
  }
  EXPECT_EQ(DaoFailureOf([&] { table->Delete(3); }), 3167) << "the deleted record";
  // The five values are valid, so the missing record 99 is what gets refused.
  EXPECT_EQ(DaoFailureOf([&] { table->Update(99, {none, none, none, none, none}); }), 3167);
  EXPECT_EQ(ReadFile(dbf_), dbfBefore);
  EXPECT_EQ(ReadFile(dbt_), dbtBefore);
  auto row = table->Find(1);
  ASSERT_TRUE(row && row->Next());
  EXPECT_EQ(std::get<std::string>(row->Value(0)), "Zoë Brontë") << "the copy in memory is unchanged too";
  // The count includes the deleted record, and none of the refused inserts added to it.
  EXPECT_EQ(table->RecordCount(), 4u);

  auto readOnly = OpenTable(true);
  EXPECT_EQ(DaoFailureOf([&] { readOnly->Delete(1); }), 3027);
  EXPECT_EQ(ReadFile(dbf_), dbfBefore);
}

TEST_F(DbaseWriteTest, TransactionsWriteTheFileOnlyWhenTheyCommit) {
  const std::string dbfBefore = ReadFile(dbf_), dbtBefore = ReadFile(dbt_);
  const ForeignValue none = std::monostate{};
  auto table = OpenTable();
  table->Begin();
  table->Insert({std::string("Rolled"), none, none, none, std::string("back")});
  table->Delete(1);
  EXPECT_EQ(ReadFile(dbf_), dbfBefore) << "nothing written before Commit";
  table->Rollback();
  EXPECT_EQ(ReadFile(dbf_), dbfBefore);
  EXPECT_EQ(table->RecordCount(), 4u);
  ASSERT_NE(table->Find(1), nullptr);

  // A cursor left on a record the rollback took back reads nothing of it.
  table->Begin();
  auto added = table->Find(table->Insert({std::string("Gone again"), none, none, none, none}));
  // The cursor has to be on the record before the rollback, or the test would not exercise a row
  // that vanishes under it.
  ASSERT_TRUE(added && added->Next());
  table->Rollback();
  EXPECT_TRUE(std::holds_alternative<std::monostate>(added->Value(0)));

  table->Begin();
  table->Insert({std::string("Kept"), none, none, none, std::string("kept memo")});
  table->Savepoint(0);
  table->Update(1, {std::string("Undone"), none, none, none, std::string("undone memo")});
  table->Savepoint(1);
  table->Delete(2);
  // Going back to savepoint 0 undoes both the update of record 1 and the later deletion of record
  // 2, but keeps the insert made before it. Record 2 is live again, so the next update finds it.
  table->RollbackTo(0);
  table->Update(2, {std::string("Second"), none, none, none, none});
  table->Release(0);
  table->Commit();
  // Looks at the raw bytes, because Python would show just the memos that records still point to
  // and not a leftover block.
  EXPECT_EQ(ReadFile(dbt_).find("undone memo"), std::string::npos) << "the memo of the undone change is gone";

  std::string seen = ReadBackInPython();
  for (const char* expected : {"Kept", "kept memo", "Zoë Brontë", "Second"})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << " in\n" << seen;
  EXPECT_EQ(seen.find("Undone"), std::string::npos) << seen;
}

TEST_F(DbaseWriteTest, NoChangeIsWrittenThroughALink) {
  // The target lies outside the database folder, which then holds just a link under the table's
  // name.
  const std::string target = Path("elsewhere.dbf");
  std::filesystem::rename(dbf_, target);
  std::filesystem::create_symlink(target, dbf_);
  const std::string before = ReadFile(target);
  auto table = OpenTable();
  EXPECT_EQ(DaoFailureOf([&] { table->Delete(1); }), 3027);
  EXPECT_EQ(ReadFile(target), before);
  // Replacing the file by renaming a new one over it would leave the target intact but destroy the
  // link, which the byte comparison alone would miss.
  EXPECT_TRUE(std::filesystem::is_symlink(dbf_));
  ASSERT_NE(table->Find(1), nullptr) << "the refused change is undone in memory too";
}

// Jet SQL, recordsets and workspace transactions on a dBASE folder reach the file; Python reads
// what they wrote, and a refused statement or a rolled-back transaction writes nothing.
TEST_F(DbaseWriteTest, TheEngineWritesThroughSqlRecordsetsAndTransactions) {
  Variant ws = Get(Engine(), "Workspaces", {0});
  Variant db = Call(ws, "OpenDatabase", {data_, false, false, "dBASE III;"});
  Call(db, "Execute", {"INSERT INTO people (NAME, BORN, HEIGHT, ALIVE, NOTE) VALUES ('Chloé', #2/3/2001#, 1.5, True, 'sql memo')"});
  // Smith's -12.5 becomes -25, which Python shows below as -25.0.
  Call(db, "Execute", {"UPDATE people SET HEIGHT = HEIGHT * 2 WHERE NAME = 'Smith'"});
  Call(db, "Execute", {"DELETE FROM people WHERE NAME = 'Ånund'"});
  Variant rs = Call(db, "OpenRecordset", {"people", 2});
  Call(rs, "AddNew");
  Put(Get(rs, "Fields", {"NAME"}), "Value", "Dag");
  Put(Get(rs, "Fields", {"NOTE"}), "Value", "added memo");
  Call(rs, "Update");

  // Taken after the four changes above, this is the baseline that the rollback, the refused
  // statements and the read-only delete must leave untouched.
  const std::string committed = ReadFile(dbf_);
  Call(ws, "BeginTrans");
  Call(db, "Execute", {"DELETE FROM people"});
  Call(db, "Execute", {"INSERT INTO people (NAME) VALUES ('Rolled back')"});
  EXPECT_EQ(ReadFile(dbf_), committed) << "nothing written inside the transaction";
  Call(ws, "Rollback");
  EXPECT_EQ(ReadFile(dbf_), committed);

  struct Case {
    const char* sql;
    int number;
  };
  // With two decimals 99999 takes eight characters, "99999.00", and the column has six. CREATE
  // TABLE gives the same number as writing to a read-only table.
  for (Case c : {Case{"INSERT INTO people (NAME) VALUES ('a name much longer than twenty')", 3163},
                 Case{"UPDATE people SET HEIGHT = 99999 WHERE NAME = 'Smith'", 3349},
                 Case{"UPDATE people SET NAME = 'Ж'", 3421}, Case{"CREATE TABLE extra (A LONG)", 3027}})
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {c.sql}); }), c.number) << c.sql;
  EXPECT_EQ(ReadFile(dbf_), committed) << "a refused statement writes nothing";

  std::string seen = ReadBackInPython();
  for (const char* expected : {"Zoë Brontë", "datetime.date(2001, 2, 3), 1.5, True, 'sql memo'", "-25.0", "Dag",
                               "'added memo'"})
    EXPECT_NE(seen.find(expected), std::string::npos) << expected << " in\n" << seen;
  for (const char* gone : {"Ånund", "Rolled back"}) EXPECT_EQ(seen.find(gone), std::string::npos) << gone;

  // The third argument opens the database read-only, so the delete is refused although the file
  // itself can be written.
  Variant readOnly = Call(ws, "OpenDatabase", {data_, false, true, "dBASE III;"});
  EXPECT_EQ(DaoErrorOf([&] { Call(readOnly, "Execute", {"DELETE FROM people"}); }), 3027);
  EXPECT_EQ(ReadFile(dbf_), committed);
}

}  // namespace
