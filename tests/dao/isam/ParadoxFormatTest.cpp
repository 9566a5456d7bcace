
/*
 * Checks that Paradox tables made by pxlib read correctly through the DAO engine and through
 * ParadoxTable directly, and that changes reach the file or are refused without touching it. The
 * usual path is to write a table into a fresh folder, open that folder as a database, act on it
 * with DAO calls, then compare field values, error numbers or the raw file bytes. The write tests
 * also read the result back with pxlib, so a mistake shared by the engine's own reader and writer
 * would still show. Damaged inputs are expected to end in error 3274, changes the table or
 * database does not allow in 3027.
 */
#include <filesystem>
#include <functional>
#include <fstream>

#include "DaoFailureOf.h"
#include "DaoTestEnvironment.h"
#include "ParadoxFiles.h"
#include "PythonFiles.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"
#include "dao/store/Schema.h"
#include "platform/rtl/DateTime.h"

namespace {

namespace type = dao::store::type;

// Gives a test its own folder, which serves as the database: each .DB file put there is a table
// named after the file, as PEOPLE.DB is PEOPLE.
class ParadoxFormatTest : public DaoTest {
protected:
  // The base SetUp comes first, before Path is asked for a place to put the folder.
  void SetUp() override {
    DaoTest::SetUp();
    data_ = Path("data");
    std::filesystem::create_directory(data_);
  }
  // Opening takes in the tables of the folder at once, so one unreadable file makes this call
  // throw, before any recordset is asked for. Tests that plant a bad file rely on that, and remove
  // it before they go on to the next.
  Variant Open(const std::string& connect = "Paradox 5.X;") {
    Variant ws = Get(Engine(), "Workspaces", {0});
    // The two flags stand before the connect text; the second is the read-only one, false here so
    // that a refused change has another cause than the database.
    return Call(ws, "OpenDatabase", {data_, false, false, connect});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  std::string data_;
};

// The definition is checked once on the table itself, then the same file is read under four
// connect versions, which must all give the same types, key and values.
TEST_F(ParadoxFormatTest, ReadsAKeyedTableWrittenByPxlib) {
  WritePeopleTable(data_ + "/PEOPLE.DB");
  auto direct = dao::isam::paradox::ParadoxTable::Open(data_ + "/PEOPLE.DB");
  // An assertion rather than an expectation, because the next lines index element 0.
  ASSERT_EQ(direct->Definition().indexes.size(), 1u) << "the key field as the primary key";
  EXPECT_TRUE(direct->Definition().indexes[0].primary);
  EXPECT_EQ(direct->Definition().indexes[0].fields.at(0).name, "Id");
  for (const char* connect : {"Paradox 3.X;", "Paradox 4.X;", "Paradox 5.X;", "Paradox 7.X;"}) {
    SCOPED_TRACE(connect);
    Variant db = Open(connect);
    Variant table = Get(db, "TableDefs", {"PEOPLE"});
    struct Column {
      const char* name;
      int type;
    };
    // The engine's types are its own names for Paradox's: a two-byte Short is an Integer here, an
    // Alpha a Text and a Number a Double.
    for (Column c : {Column{"Id", type::Long}, Column{"Name", type::Text}, Column{"Count", type::Integer},
                     Column{"Born", type::Date}, Column{"Height", type::Double}, Column{"Alive", type::Boolean}})
      EXPECT_EQ(Get(Get(table, "Fields", {c.name}), "Type").AsInteger(), c.type) << c.name;
    ASSERT_EQ(Get(Get(table, "Indexes"), "Count").AsInteger(), 1);
    Variant key = Get(table, "Indexes", {"PrimaryKey"});
    EXPECT_TRUE(Get(key, "Primary").AsBoolean());
    EXPECT_EQ(Get(Get(key, "Fields", {0}), "Name").AsString(), "Id");

    Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM PEOPLE ORDER BY Id"});
    // The file holds the single byte EB for each ë; the engine hands out UTF-8, so this comparison
    // also proves the conversion from code page 1252.
    EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë Brontë");
    EXPECT_EQ(Field(rs, "Count").AsInteger(), -7);
    EXPECT_DOUBLE_EQ(Field(rs, "Born").AsDouble(), EncodeDate(1961, 12, 24));
    EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), 1.72);
    EXPECT_TRUE(Field(rs, "Alive").AsBoolean());
    Call(rs, "MoveNext");
    // Alive is left out: a logical field reads as False when blank, not as Null.
    for (const char* blank : {"Name", "Count", "Born", "Height"}) EXPECT_TRUE(Field(rs, blank).IsNull()) << blank;
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "Count").AsInteger(), 30000);
    EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), -12.5);

    // The key orders a table-type recordset and serves Seek.
    Variant byKey = Call(db, "OpenRecordset", {"PEOPLE", 1});
    // The index must be chosen before Seek, which compares its argument with the fields of the
    // current index.
    Put(byKey, "Index", "PrimaryKey");
    Call(byKey, "Seek", {"=", 3});
    EXPECT_FALSE(Get(byKey, "NoMatch").AsBoolean());
    EXPECT_EQ(Field(byKey, "Name").AsString(), "Smith");
    Call(byKey, "Seek", {">=", 2});
    EXPECT_EQ(Field(byKey, "Id").AsInteger(), 2);
  }
}

// The three records cover a memo kept within the record, a blank one, and one whose text and
// neighbouring binary value come from the .MB file.
TEST_F(ParadoxFormatTest, ReadsMemosAndBlobsFromTheMbFile) {
  WriteMemoTable(data_);
  Variant db = Open("Paradox 7.X;");
  Variant table = Get(db, "TableDefs", {"MEMOS"});
  EXPECT_EQ(Get(Get(table, "Fields", {"Note"}), "Type").AsInteger(), type::Memo);
  EXPECT_EQ(Get(Get(table, "Fields", {"Data"}), "Type").AsInteger(), type::LongBinary);
  Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM MEMOS ORDER BY Id"});
  EXPECT_EQ(Field(rs, "Note").AsString(), "short");
  EXPECT_TRUE(Field(rs, "Data").IsNull());
  Call(rs, "MoveNext");
  EXPECT_TRUE(Field(rs, "Note").IsNull());
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Note").AsString(), "long memo é " + std::string(300, 'x'));
  Variant data = Field(rs, "Data");
  ASSERT_TRUE(data.IsArray());
  // The length is given because the third byte is zero: without it the string would end after two
  // bytes and the comparison would fail.
  EXPECT_EQ(data.AsBytes(), std::string("\x01\x02\x00\x03", 4));

  // Without its .mb the memos cannot be read: the table says which file it misses.
  std::filesystem::remove(data_ + "/MEMOS.MB");
  std::string description;
  try {
    // If nothing is thrown, the description stays empty and the search for the file name below
    // fails, so a silent success is caught too.
    Open();
  } catch (const EOleException& e) {
    description = e.Message();
  }
  EXPECT_NE(description.find("MEMOS"), std::string::npos) << description;
}

TEST_F(ParadoxFormatTest, RefusesChangesAndDamagedFiles) {
  WritePeopleTable(data_ + "/PEOPLE.DB");
  const std::string before = ReadFile(data_ + "/PEOPLE.DB");
  Variant db = Open();
  // The table is keyed, and that is what refuses the change: the same statement is taken by the
  // unkeyed table of ParadoxWriteTest.
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DELETE FROM PEOPLE"}); }), 3027);
  EXPECT_EQ(ReadFile(data_ + "/PEOPLE.DB"), before);

  // The first data block names itself as the next one: pxlib would follow the chain for ever.
  std::string looped = before;
  // Header numbers are little-endian. Each byte goes through unsigned char, since a plain char of
  // 80 hex or more may be negative and would spoil the sum when widened.
  const size_t firstBlock = static_cast<unsigned char>(before[0x0E]) | (static_cast<unsigned char>(before[0x0F]) << 8);
  // The header gives the block size in units of 1024 bytes, so a 2 there means 2048.
  const size_t blockSize = static_cast<unsigned char>(before[0x05]) * 1024;
  const size_t headerBytes = static_cast<unsigned char>(before[2]) | (static_cast<unsigned char>(before[3]) << 8);
  // Blocks are numbered from 1 and follow the header, hence the - 1: with a 2048-byte header and
  // first block 1 the offset is 2048 + 0. The first two bytes of a block hold the number of the
  // next one, low byte first, so this line and the one after it write the block's own number
  // there.
  looped[headerBytes + (firstBlock - 1) * blockSize] = static_cast<char>(firstBlock);
  looped[headerBytes + (firstBlock - 1) * blockSize + 1] = 0;
  // The stream is a temporary, closed at the end of the statement, so the bytes are on disk before
  // the table is opened.
  std::ofstream(data_ + "/LOOPED.DB", std::ios::binary) << looped;
  EXPECT_EQ(DaoFailureOf([&] { dao::isam::paradox::ParadoxTable::Open(data_ + "/LOOPED.DB"); }), 3274);
  // Bad files are removed as soon as they are checked: the loop at the end opens the whole folder
  // and expects the error to name BROKEN.DB, which a leftover could displace.
  std::filesystem::remove(data_ + "/LOOPED.DB");
  // A password-protected table (found by the fuzz harness): pxlib would decrypt its blocks with a
  // key from the header and follow the chain the garbled bytes make, for ever.
  std::filesystem::copy_file(std::string(ZEDA_FIXTURES_DIR) + "/bad/paradox-encrypted-loop-90910470.db", data_ + "/LOCKED.DB");
  EXPECT_EQ(DaoFailureOf([&] { dao::isam::paradox::ParadoxTable::Open(data_ + "/LOCKED.DB"); }), 3274);
  std::filesystem::remove(data_ + "/LOCKED.DB");
  // A table whose header gives a number field more than its 8 bytes (found by the fuzz harness,
  // as its input: two bytes of the .db's length, the .db, the .mb): pxlib copies them all into a
  // double.
  const std::string input = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/bad/paradox-field-length-cdc9d389.bin");
  // Guards both the two length bytes read next and the subtraction of 2, which would wrap round on
  // a shorter input.
  ASSERT_GT(input.size(), 2u);
  // The stored length is capped at what the input really holds, so that the second substr cannot
  // start past the end and throw. For an input of 1000 bytes that claims 2048, the table gets 998
  // bytes and the memo file none.
  const size_t dbSize = std::min<size_t>(static_cast<unsigned char>(input[0]) | (static_cast<unsigned char>(input[1]) << 8),
                                         input.size() - 2);
  std::ofstream(data_ + "/WIDE.DB", std::ios::binary) << input.substr(2, dbSize);
  std::ofstream(data_ + "/WIDE.MB", std::ios::binary) << input.substr(2 + dbSize);
  EXPECT_EQ(DaoFailureOf([&] { dao::isam::paradox::ParadoxTable::Open(data_ + "/WIDE.DB"); }), 3274);
  std::filesystem::remove(data_ + "/WIDE.DB");
  std::filesystem::remove(data_ + "/WIDE.MB");

  struct Case {
    const char* what;
    size_t cutAt;
  };
  const size_t headerSize = static_cast<unsigned char>(before[2]) | (static_cast<unsigned char>(before[3]) << 8);
  // The second cut counts the header, the 6 bytes that precede the records in a block, and 20
  // bytes of the 39-byte first record. With a 2048-byte header that is byte 2074.
  for (Case c : {Case{"cut inside the header", 40}, Case{"cut inside the first record", headerSize + 6 + 20},
                 Case{"empty", 0}}) {
    // PEOPLE.DB stays whole beside it, so the error has to pick out the damaged table of the two.
    std::ofstream(data_ + "/BROKEN.DB", std::ios::binary | std::ios::trunc) << before.substr(0, c.cutAt);
    std::string description;
    // Stays 0 when Open succeeds, which then fails the comparison with 3274.
    int number = 0;
    try {
      Open();
    } catch (const EOleException& e) {
      number = e.Number();
      description = e.Message();
    }
    EXPECT_EQ(number, 3274) << c.what;
    EXPECT_NE(description.find("BROKEN.DB"), std::string::npos) << c.what << ": " << description;
  }
}

// A damaged table with a memo file of the same bytes (found by the fuzz harness, when pxlib still
// opened memo files and overran its stack on every one): refused, naming the table.
TEST_F(ParadoxFormatTest, ADamagedTableWithItsMemoFileIsRefused) {
  const std::string bytes = ReadFile(std::string(ZEDA_FIXTURES_DIR) + "/bad/paradox-memo-crash-4a3be4e6.db");
  ASSERT_FALSE(bytes.empty());
  std::ofstream(data_ + "/LOCKED.DB", std::ios::binary) << bytes;
  std::ofstream(data_ + "/LOCKED.MB", std::ios::binary) << bytes;
  std::string description;
  try {
    // Called below the engine, a refusal arrives as a DaoFailure; through the engine, as in the
    // tests above, it is an EOleException.
    dao::isam::paradox::ParadoxTable::Open(data_ + "/LOCKED.DB");
  } catch (const dao::store::DaoFailure& e) {
    EXPECT_EQ(e.Number(), 3274);
    description = e.what();
  }
  // The name is matched up to the dot, so a message naming either the .DB or the .MB passes.
  EXPECT_NE(description.find("LOCKED."), std::string::npos) << description;
}

// Writing: an unkeyed table takes changes from SQL, recordsets and transactions; pxlib itself
// reads what was written, with the header's code page and version kept.
class ParadoxWriteTest : public ParadoxFormatTest {
protected:
  // The base SetUp must run first because it sets data_. The table is written unkeyed, since a
  // keyed one refuses the changes these tests make.
  void SetUp() override {
    ParadoxFormatTest::SetUp();
    db_path_ = data_ + "/PEOPLE.DB";
    WritePeopleTable(db_path_, false);
  }
  // Returns the message of a refused call. The fixed text for a call that went through contains
  // none of the words the tests look for, so a missing refusal fails with a readable line.
  static std::string ErrorText(const std::function<void()>& call) {
    try {
      call();
    } catch (const EOleException& e) {
      return e.Message();
    }
    return "no error";
  }
  std::string db_path_;
};

TEST_F(ParadoxWriteTest, ChangesReachTheFileAndPxlibReadsThem) {
  // Taken before any change: the code page, the version and the untouched fields of record 1 are
  // compared with this reading later.
  const PxlibReading before = ReadPeopleWithPxlib(db_path_);
  Variant ws = Get(Engine(), "Workspaces", {0});
  Variant db = Call(ws, "OpenDatabase", {data_, false, false, "Paradox 5.X;"});
  // The date literal is month first, so it means 3 February 2001.
  Call(db, "Execute", {"INSERT INTO PEOPLE (Id, Name, [Count], Born, Height, Alive) VALUES (4, 'Chloé', 12, #2/3/2001#, 1.5, True)"});
  Call(db, "Execute", {"UPDATE PEOPLE SET Height = Height * 2, Alive = True WHERE Name = 'Smith'"});
  Call(db, "Execute", {"DELETE FROM PEOPLE WHERE Id = 2"});
  Variant rs = Call(db, "OpenRecordset", {"PEOPLE", 2});
  Call(rs, "AddNew");
  Put(Get(rs, "Fields", {"Id"}), "Value", 5);
  Put(Get(rs, "Fields", {"Name"}), "Value", "Dag");
  Call(rs, "Update");
  // Lands on record 1, whose name is cut from "Zoë Brontë" to "Zoë" while its other fields must
  // survive the edit.
  Call(rs, "MoveFirst");
  Call(rs, "Edit");
  Put(Get(rs, "Fields", {"Name"}), "Value", "Zoë");
  Call(rs, "Update");

  const PxlibReading after = ReadPeopleWithPxlib(db_path_);
  EXPECT_EQ(after.codePage, before.codePage);
  EXPECT_EQ(after.fileVersion, before.fileVersion);
  // A date field holds a day number; this is the same conversion WritePeopleTable uses to store
  // one.
  const std::string born2001 = std::to_string(DateTimeToTimeStamp(EncodeDate(2001, 2, 3)).Date);
  // Names are bytes of code page 1252 here, as pxlib returns them. Record 1 reuses its earlier
  // text after "|-7|", that is its date, height and logical. Smith's height is -12.5 * 2 = -25,
  // record 2 is gone, and the two new records follow in the order they were added.
  const std::vector<std::string> expected = {
      "1|Zo\xEB|-7|" + before.records.at(0).substr(before.records.at(0).find("|-7|") + 4),
      "3|Smith|30000|" + std::to_string(DateTimeToTimeStamp(EncodeDate(1999, 1, 31)).Date) + "|-25.000000|1",
      "4|Chlo\xE9|12|" + born2001 + "|1.500000|1",
      // pxlib reads a Null date as the lowest Long, as in the table it wrote; a Yes/No is never Null
      "5|Dag|-|-2147483648|-|0"};
  EXPECT_EQ(after.records, expected) << "before: " << ::testing::PrintToString(before.records);

  // Our reader agrees, through a database opened afresh.
  Variant again = Call(ws, "OpenDatabase", {data_, false, false, "Paradox 7.X;"});
  Variant read = Call(again, "OpenRecordset", {"SELECT * FROM PEOPLE ORDER BY Id"});
  EXPECT_EQ(Field(read, "Name").AsString(), "Zoë");
  EXPECT_DOUBLE_EQ(Field(read, "Born").AsDouble(), EncodeDate(1961, 12, 24));
  Call(read, "MoveNext");
  EXPECT_DOUBLE_EQ(Field(read, "Height").AsDouble(), -25);
  EXPECT_TRUE(Field(read, "Alive").AsBoolean());
  Call(read, "MoveNext");
  EXPECT_EQ(Field(read, "Name").AsString(), "Chloé");
  EXPECT_DOUBLE_EQ(Field(read, "Born").AsDouble(), EncodeDate(2001, 2, 3));
  Call(read, "MoveNext");
  EXPECT_TRUE(Field(read, "Born").IsNull());
  EXPECT_FALSE(Field(read, "Alive").AsBoolean());

  // A record deleted through a recordset.
  Call(read, "MoveFirst");
  Call(read, "Delete");
  // Three records, less one deleted, plus two added made four; this delete leaves three.
  EXPECT_EQ(ReadPeopleWithPxlib(db_path_).records.size(), 3u);
}

TEST_F(ParadoxWriteTest, TransactionsAndRefusedValuesLeaveTheFileAsItWas) {
  Variant ws = Get(Engine(), "Workspaces", {0});
  Variant db = Call(ws, "OpenDatabase", {data_, false, false, "Paradox 5.X;"});
  const std::string original = ReadFile(db_path_);
  Call(ws, "BeginTrans");
  Call(db, "Execute", {"DELETE FROM PEOPLE"});
  Call(db, "Execute", {"INSERT INTO PEOPLE (Id) VALUES (9)"});
  // The transaction's changes are held back from the file until the commit, so even the raw bytes
  // must be equal at this point.
  EXPECT_EQ(ReadFile(db_path_), original) << "nothing written inside the transaction";
  Call(ws, "Rollback");
  EXPECT_EQ(ReadFile(db_path_), original);
  EXPECT_EQ(ReadPeopleWithPxlib(db_path_).records.size(), 3u);

  struct Case {
    const char* sql;
    int number;
  };
  // The name field takes 20 bytes: the first text has 30, and in the last case Id 3 would get 29
  // while the other rows get a fitting 'ok'. The letter in the second has no place in code page
  // 1252, which is a different error from being too long.
  for (Case c : {Case{"INSERT INTO PEOPLE (Id, Name) VALUES (7, 'a name much longer than twenty')", 3163},
                 Case{"UPDATE PEOPLE SET Name = 'Ж'", 3421},
                 // the second row's change fails: the first row's is undone with it
                 Case{"UPDATE PEOPLE SET Name = IIf(Id = 3, 'far too long for twenty bytes', 'ok')", 3163}})
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {c.sql}); }), c.number) << c.sql;
  EXPECT_EQ(ReadFile(db_path_), original) << "a refused statement writes nothing";

  Call(ws, "BeginTrans");
  Call(db, "Execute", {"UPDATE PEOPLE SET [Count] = 1"});
  Call(ws, "CommitTrans");
  // Count is the one field that can give "|1|": the Id has no bar before it, Alive has none after
  // it, and a height prints with six decimals.
  for (const std::string& record : ReadPeopleWithPxlib(db_path_).records)
    EXPECT_NE(record.find("|1|"), std::string::npos) << record;
}

// Each refusal is checked twice, by its error and by the file's bytes. The successful delete from
// PEOPLE in between shows that a table which cannot be rewritten does not block its neighbours.
TEST_F(ParadoxWriteTest, KeyedTablesLinksAndReadOnlyDatabasesAreRefused) {
  WritePeopleTable(data_ + "/KEYED.DB");
  const std::string keyed = ReadFile(data_ + "/KEYED.DB");
  Variant ws = Get(Engine(), "Workspaces", {0});
  {
    Variant db = Call(ws, "OpenDatabase", {data_, false, false, "Paradox 5.X;"});
    const std::string refusal = ErrorText([&] { Call(db, "Execute", {"DELETE FROM KEYED WHERE Id = 1"}); });
    EXPECT_NE(refusal.find("KEYED"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("primary index"), std::string::npos) << refusal;
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DELETE FROM KEYED"}); }), 3027);
    EXPECT_EQ(ReadFile(data_ + "/KEYED.DB"), keyed);
    // Opening a keyed table for editing is not an error in itself; the recordset reports that it
    // cannot be updated.
    Variant rs = Call(db, "OpenRecordset", {"KEYED", 2});
    EXPECT_FALSE(Get(rs, "Updatable").AsBoolean());
  }
  {
    // PEOPLE has no key, so the read-only flag is what refuses this delete.
    Variant db = Call(ws, "OpenDatabase", {data_, false, true, "Paradox 5.X;"});
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DELETE FROM PEOPLE"}); }), 3027);
  }
  // pxlib writes only the block size it picks: a table with other blocks is not rewritten.
  {
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t), "fields"));
    fields[0] = {PX_strdup(doc, "Id"), pxfLong, 4, 0};
    ASSERT_EQ(PX_create_file(doc, fields, 1, (data_ + "/OLDER.DB").c_str(), pxfFileTypNonIndexDB), 0);
    // Picks a block size other than pxlib's own choice, whichever that was: 4 becomes 2 and
    // anything else becomes 4. It is changed before the first record is put, so that the record
    // goes into a block of the new size.
    doc->px_head->px_maxtablesize = doc->px_head->px_maxtablesize == 4 ? 2 : 4;
    char record[4];
    PX_put_data_long(doc, record, 4, 1);
    ASSERT_GE(PX_put_record(doc, record), 0);
    PX_close(doc);
    PX_delete(doc);
  }
  // Read after the block above, once PX_close has finished the file.
  const std::string older = ReadFile(data_ + "/OLDER.DB");
  {
    Variant db = Call(ws, "OpenDatabase", {data_, false, false, "Paradox 7.X;"});
    const std::string refusal = ErrorText([&] { Call(db, "Execute", {"DELETE FROM OLDER WHERE Id = 1"}); });
    // The text searched for stops before the size, so the check holds for either block size.
    EXPECT_NE(refusal.find("OLDER: a Paradox 7.0 table with blocks of"), std::string::npos) << refusal;
    EXPECT_EQ(ReadFile(data_ + "/OLDER.DB"), older);
    Call(db, "Execute", {"DELETE FROM PEOPLE WHERE Id = 2"});  // a table pxlib writes as it is
    EXPECT_EQ(ReadPeopleWithPxlib(db_path_).records.size(), 2u);
  }
  std::filesystem::remove(data_ + "/OLDER.DB");
  // A table that is a link to a file elsewhere is never written through.
  const std::string target = Path("elsewhere.db");
  // The link takes the table's old path before the table is opened, so the table sees the link
  // from the start.
  std::filesystem::rename(db_path_, target);
  std::filesystem::create_symlink(target, db_path_);
  const std::string before = ReadFile(target);
  auto table = dao::isam::paradox::ParadoxTable::Open(db_path_, false);
  EXPECT_EQ(DaoFailureOf([&] { table->Delete(1); }), 3027);
  EXPECT_EQ(ReadFile(target), before);
  EXPECT_TRUE(std::filesystem::is_symlink(db_path_));
  EXPECT_NE(table->Find(1), nullptr) << "the refused change is undone in memory too";
}

// Each value is checked against its field before anything is written; what is taken is kept as
// the file gives it back.
TEST_F(ParadoxWriteTest, ValuesAreCheckedAgainstTheirFields) {
  using dao::store::ForeignValue;
  auto table = dao::isam::paradox::ParadoxTable::Open(db_path_, false);
  const std::string original = ReadFile(db_path_);
  // Builds a full record in field order: Id, Name, Count, Born, Height, Alive. The fixed values
  // are valid ones, so a refusal can come only from the argument a case sets; {} leaves a field
  // Null.
  auto row = [](ForeignValue name, ForeignValue count, ForeignValue born) {
    return std::vector<ForeignValue>{int64_t{8}, name, count, born, 1.0, int64_t{0}};
  };
  struct Case {
    const char* what;
    std::vector<ForeignValue> values;
    int number;
  };
  // Several cases sit just past a limit: 21 bytes for a field of 20, and 32768 where a Short ends
  // at 32767. The value -32768 fits a Short but would read back as Null. The bytes D0 96 are one
  // UTF-8 letter.
  const Case cases[] = {
      {"a text of 21 bytes", row(std::string(21, 'a'), {}, {}), 3163},
      {"a character code page 1252 lacks", row(std::string("\xD0\x96"), {}, {}), 3421},
      {"a number for a text", row(int64_t{5}, {}, {}), 3421},
      {"a Short past 32767", row({}, int64_t{32768}, {}), 3421},
      {"the Short Paradox keeps as Null", row({}, int64_t{-32768}, {}), 3421},
      {"a fraction for a Short", row({}, 2.5, {}), 3421},
      {"a date with a time of day", row({}, {}, std::string("2001-02-03 10:00:00")), 3421},
      {"a text that is no date", row({}, {}, std::string("soon")), 3421},
      {"too few values", {int64_t{8}}, 3001},
  };
  for (const Case& c : cases) EXPECT_EQ(DaoFailureOf([&] { table->Insert(c.values); }), c.number) << c.what;
  EXPECT_EQ(DaoFailureOf([&] { table->Update(1, row(std::string(30, 'b'), {}, {})); }), 3163);
  EXPECT_EQ(ReadFile(db_path_), original);
  // Nine refused inserts must have left no row behind in memory; the assertion also covers the
  // index 0 used next.
  ASSERT_EQ(table->Rows().size(), 3u);
  EXPECT_EQ(std::get<std::string>(table->Rows()[0].values[1]), "Zoë Brontë") << "a refused update changes nothing";

  // The accepted side of the same limits: exactly 20 bytes, the largest Short given as a real
  // without a fraction, and a date without a time.
  const int64_t id = table->Insert(row(std::string(20, 'c'), 32767.0, std::string("2001-02-03")));
  // Record numbers start at 1 and Rows() at 0: after three records the new one is number 4, at
  // index 3.
  const auto& added = table->Rows().at(static_cast<size_t>(id - 1)).values;
  EXPECT_EQ(added[2], ForeignValue(int64_t{32767})) << "a whole real for a Short is kept as the file reads it";
  EXPECT_EQ(added[4], ForeignValue(1.0));
  EXPECT_EQ(ReadPeopleWithPxlib(db_path_).records.back(),
            "8|" + std::string(20, 'c') + "|32767|" + std::to_string(DateTimeToTimeStamp(EncodeDate(2001, 2, 3)).Date) +
                "|1.000000|0");
}

// pxlib 0.6.8 cannot open an existing .mb, so new memo and binary values are refused; a change of
// the other fields keeps the memos where they are.
TEST_F(ParadoxWriteTest, MemoValuesStayAsTheyAre) {
  WriteMemoTable(data_);
  const std::string memos = ReadFile(data_ + "/MEMOS.MB");
  Variant db = Call(Get(Engine(), "Workspaces", {0}), "OpenDatabase", {data_, false, false, "Paradox 7.X;"});
  const std::string refusal = ErrorText([&] { Call(db, "Execute", {"UPDATE MEMOS SET Note = 'new' WHERE Id = 1"}); });
  EXPECT_NE(refusal.find("Note"), std::string::npos) << refusal;
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"INSERT INTO MEMOS (Id, Note) VALUES (4, 'x')"}); }), 3027);
  // Rewrites each record while its memo stays put: the Ids 1, 2, 3 become 11, 12, 13, and the
  // notes read below must still belong to them.
  Call(db, "Execute", {"UPDATE MEMOS SET Id = Id + 10"});
  Call(db, "Execute", {"INSERT INTO MEMOS (Id) VALUES (20)"});
  EXPECT_EQ(ReadFile(data_ + "/MEMOS.MB"), memos);
  Variant again = Call(Get(Engine(), "Workspaces", {0}), "OpenDatabase", {data_, false, false, "Paradox 7.X;"});
  Variant rs = Call(again, "OpenRecordset", {"SELECT * FROM MEMOS ORDER BY Id"});
  EXPECT_EQ(Field(rs, "Id").AsInteger(), 11);
  EXPECT_EQ(Field(rs, "Note").AsString(), "short");
  Call(rs, "MoveLast");
  EXPECT_EQ(Field(rs, "Id").AsInteger(), 20);
  EXPECT_TRUE(Field(rs, "Note").IsNull());
  // Steps back from Id 20 to Id 13, the record with the long memo.
  Call(rs, "MovePrevious");
  // Byte 10, right after "long memo ", is the one-byte é of code page 1252; it is replaced by the
  // two-byte UTF-8 form the engine returns.
  EXPECT_EQ(Field(rs, "Note").AsString(), LongParadoxMemo().replace(10, 1, "é"));
  EXPECT_EQ(Field(rs, "Data").AsBytes(), std::string("\x01\x02\x00\x03", 4));
}

}  // namespace
