#include <unistd.h>

#include <filesystem>

#include "DaoTestEnvironment.h"
#include "FolderListing.h"
#include "PythonFiles.h"
#include "dao/isam/text/TextFolder.h"
#include "dao/isam/text/TextTable.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Strings.h"

namespace {

namespace type = dao::store::type;

class TextFormatTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    data_ = Path("data");
    std::filesystem::create_directory(data_);
  }
  Variant Open(const std::string& connect = "Text;", bool readOnly = false) {
    Variant ws = Get(Engine(), "Workspaces", {0});
    return Call(ws, "OpenDatabase", {data_, false, readOnly, connect});
  }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  static int FieldType(const Variant& db, const char* table, const char* field) {
    return Get(Get(Get(db, "TableDefs", {table}), "Fields", {field}), "Type").AsInteger();
  }
  std::string data_;
};

// A file as Python's csv module writes it, in the ANSI code page: quoted commas, quotes and line
// breaks, accents, empty fields, dates and numbers.
constexpr const char* kPeople = R"(
with open('people.csv', 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f)
    w.writerow(['Id', 'Name', 'Born', 'Height', 'Note'])
    w.writerow([1, 'Zoë Brontë', '12/24/1961', 1.72, 'says "hi", then\nleaves'])
    w.writerow([2, 'Ånund', '1999-01-31 08:30:00', '', ''])
    w.writerow([3, 'Smith, Jr.', '', 1.8, 'plain'])
)";

// The same rows in the other encodings a file may come in: UTF-8 and UTF-16 with their byte-order
// marks, which decide over the ANSI default, and the DOS code page the connect text names.
TEST_F(TextFormatTest, EveryEncodingReadsTheSameRows) {
  struct Encoding {
    const char* python;
    const char* connect;
  };
  for (Encoding e : {Encoding{"utf-8-sig", "Text;"}, Encoding{"utf-16", "Text;"}, Encoding{"cp437", "Text;CharacterSet=OEM"}}) {
    std::string script = kPeople;
    script.replace(script.find("cp1252"), 6, e.python);
    ASSERT_TRUE(RunPython(data_, script)) << e.python;
    Variant rs = Call(Open(e.connect), "OpenRecordset", {"SELECT Name, Note FROM [people#csv] ORDER BY Id"});
    EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë Brontë") << e.python;
    EXPECT_EQ(Field(rs, "Note").AsString(), "says \"hi\", then\nleaves") << e.python;
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "Name").AsString(), "Ånund") << e.python;
  }
}

TEST_F(TextFormatTest, ReadsAFileWrittenByPythonsCsvModule) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  Variant db = Open();
  EXPECT_EQ(Get(Get(db, "TableDefs", {"people#csv"}), "Name").AsString(), "people#csv");
  struct Column {
    const char* name;
    int type;
  };
  for (Column c : {Column{"Id", type::Long}, Column{"Name", type::Text}, Column{"Born", type::Date},
                   Column{"Height", type::Double}, Column{"Note", type::Text}})
    EXPECT_EQ(FieldType(db, "people#csv", c.name), c.type) << c.name;

  Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM [people#csv] ORDER BY Id"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë Brontë");
  EXPECT_EQ(Field(rs, "Note").AsString(), "says \"hi\", then\nleaves");
  EXPECT_DOUBLE_EQ(Field(rs, "Height").AsDouble(), 1.72);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Field(rs, "Born").AsDate()), "1961-12-24");
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Ånund");
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Field(rs, "Born").AsDate()), "1999-01-31 08:30");
  EXPECT_TRUE(Field(rs, "Height").IsNull());
  EXPECT_TRUE(Field(rs, "Note").IsNull());
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Smith, Jr.");
  EXPECT_TRUE(Field(rs, "Born").IsNull());

  Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N, Sum(Id) AS S FROM [people#csv] WHERE Name Like 'z*'"});
  EXPECT_EQ(Field(count, "N").AsInteger(), 1);
  EXPECT_EQ(Field(count, "S").AsInteger(), 1);
}

}  // namespace

namespace {

// schema.ini as Jet reads it: a semicolon file with a decimal comma, dates in a format of its
// own, UTF-8 text and no header, its columns named and typed by the section; a tab file in the
// OEM code page with a header and a column typed Currency over what the rows would give.
constexpr const char* kDescribedFiles = R"(
with open('sales.txt', 'w', newline='', encoding='utf-8') as f:
    w = csv.writer(f, delimiter=';', quoting=csv.QUOTE_MINIMAL)
    w.writerow(['Łódź', '3,5', '24.12.1999 13:30', '7', 'True'])
    w.writerow(['Kraków', '', '01.02.2000 00:00', '', 'no'])
with open('prices.tab', 'w', newline='', encoding='cp437') as f:
    w = csv.writer(f, delimiter='\t')
    w.writerow(['Item', 'Price'])
    w.writerow(['Crème', '12'])
    w.writerow(['Smörgås', '3.25'])
with open('schema.ini', 'w', newline='\r\n', encoding='cp1252') as f:
    f.write("""[sales.txt]
Format=Delimited(;)
ColNameHeader=False
CharacterSet=65001
DecimalSymbol=,
DateTimeFormat=dd.mm.yyyy hh:nn
Col1=City Text Width 40
Col2="Amount due" Double
Col3=Sold DateTime
Col4=Units Short
Col5=Paid Bit

[prices.tab]
Format=TabDelimited
ColNameHeader=True
CharacterSet=OEM
Col1=Item Text
Col2=Price Currency
""")
)";

TEST_F(TextFormatTest, SchemaIniDescribesTheFiles) {
  ASSERT_TRUE(RunPython(data_, kDescribedFiles));
  Variant db = Open();
  struct Column {
    const char* table;
    const char* name;
    int type;
  };
  for (Column c : {Column{"sales#txt", "City", type::Text}, Column{"sales#txt", "Amount due", type::Double},
                   Column{"sales#txt", "Sold", type::Date}, Column{"sales#txt", "Units", type::Integer},
                   Column{"sales#txt", "Paid", type::Boolean}, Column{"prices#tab", "Price", type::Currency}})
    EXPECT_EQ(FieldType(db, c.table, c.name), c.type) << c.table << "." << c.name;
  EXPECT_EQ(Get(Get(Get(db, "TableDefs", {"sales#txt"}), "Fields", {"City"}), "Size").AsInteger(), 40);

  Variant sales = Call(db, "OpenRecordset", {"SELECT * FROM [sales#txt] ORDER BY Sold"});
  EXPECT_EQ(Field(sales, "City").AsString(), "Łódź");
  EXPECT_DOUBLE_EQ(Field(sales, "Amount due").AsDouble(), 3.5);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", Field(sales, "Sold").AsDate()), "1999-12-24 13:30");
  EXPECT_EQ(Field(sales, "Units").AsInteger(), 7);
  EXPECT_TRUE(Field(sales, "Paid").AsBoolean());
  Call(sales, "MoveNext");
  EXPECT_EQ(Field(sales, "City").AsString(), "Kraków");
  EXPECT_TRUE(Field(sales, "Amount due").IsNull());
  EXPECT_TRUE(Field(sales, "Units").IsNull());
  EXPECT_FALSE(Field(sales, "Paid").AsBoolean());

  Variant total = Call(db, "OpenRecordset", {"SELECT Sum(Price) AS Total, Max(Item) AS Last FROM [prices#tab]"});
  EXPECT_EQ(Field(total, "Total").AsString(), "15.25");
  EXPECT_EQ(Field(total, "Last").AsString(), "Smörgås");
}

// Without column definitions Jet types a column from the first MaxScanRows rows (25 unless
// schema.ini says otherwise); a later value that is not of that type reads as Null.
TEST_F(TextFormatTest, ColumnTypesAreGuessedFromTheFirstRows) {
  ASSERT_TRUE(RunPython(data_, R"(
rows = [['Whole', 'Real', 'Money', 'When', 'Mixed', 'Empty', 'Long text']]
for i in range(30):
    rows.append([str(i), '%d.5' % i, '$%d.25' % i, '1/%d/2001' % (i % 28 + 1), str(i) if i < 3 else 'x%d' % i, '', 'y' * (300 if i == 2 else 3)])
rows.append(['late text', '', '', '', '', '', ''])
with open('guess.csv', 'w', newline='') as f:
    csv.writer(f).writerows(rows)
)"));
  Variant db = Open();
  struct Column {
    const char* name;
    int type;
  };
  for (Column c : {Column{"Whole", type::Long}, Column{"Real", type::Double}, Column{"Money", type::Currency},
                   Column{"When", type::Date}, Column{"Mixed", type::Text}, Column{"Empty", type::Text},
                   Column{"Long text", type::Memo}})
    EXPECT_EQ(FieldType(db, "guess#csv", c.name), c.type) << c.name;
  Variant rs = Call(db, "OpenRecordset", {"SELECT Count(*) AS N, Count(Whole) AS W, Sum(Money) AS M FROM [guess#csv]"});
  EXPECT_EQ(Field(rs, "N").AsInteger(), 31);
  EXPECT_EQ(Field(rs, "W").AsInteger(), 30);  // "late text" is no Long
  EXPECT_EQ(Field(rs, "M").AsString(), "442.5");
}

struct RefusedFolder {
  const char* what;
  const char* script;
  int number;
  const char* named;  // the file the description names, and what it says
  const char* says;
};

// Files Jet cannot read give a clear error that names the file, and the database does not open.
TEST_F(TextFormatTest, FilesThatAreNotInTheExpectedFormat) {
  const RefusedFolder cases[] = {
      {"a row longer than the header", "open('ragged.csv','w').write('a,b\\n1,2\\n3,4,5\\n')", 3274, "ragged.csv",
       "line 3: 3 fields where the table has 2"},
      {"a quote never closed", "open('open.csv','w').write('a,b\\n1,\"2\\n3,4\\n')", 3274, "open.csv",
       "line 2: a quoted field is never closed"},
      {"an unknown format", "open('x.csv','w').write('a\\n');open('schema.ini','w').write('[x.csv]\\nFormat=Spreadsheet\\n')",
       3274, "schema.ini", "line 2: the format \"Spreadsheet\""},
      {"an unknown column type", "open('x.csv','w').write('a\\n');open('schema.ini','w').write('[x.csv]\\nCol1=A Money\\n')",
       3274, "schema.ini", "no type this engine knows"},
      {"a fixed-length column without a width",
       "open('x.txt','w').write('a\\n');open('schema.ini','w').write('[x.txt]\\nFormat=FixedLength\\nCol1=A Text\\n')",
       3274, "schema.ini", "has no width"},
  };
  for (const RefusedFolder& c : cases) {
    std::filesystem::remove_all(data_);
    std::filesystem::create_directory(data_);
    ASSERT_TRUE(RunPython(data_, c.script)) << c.what;
    std::string description;
    try {
      Open();
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), c.number) << c.what;
      description = e.Message();
    }
    EXPECT_NE(description.find(c.named), std::string::npos) << c.what << ": " << description;
    EXPECT_NE(description.find(c.says), std::string::npos) << c.what << ": " << description;
  }
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(Engine(), "Workspaces", {0}), "OpenDatabase", {Path("none"), false, false, "Text;"}); }),
            3044);
}

}  // namespace

namespace {

using dao::store::ForeignValue;

template <typename F>
int FailureOf(F&& action) {
  try {
    action();
  } catch (const dao::store::DaoFailure& e) {
    return e.Number();
  }
  return 0;
}

class TextAppendTest : public TextFormatTest {
protected:
  dao::isam::IsamSource OpenFolder(bool readOnly = false) {
    dao::isam::IsamRequest request{data_, dao::ParseConnectText("Text;"), false, readOnly};
    return dao::isam::OpenTextFolder(request);
  }
  // The rows of a file as Python's csv module reads them, one line each, fields joined by '|'.
  std::string RowsPythonReads(const std::string& file, const char* encoding = "cp1252") {
    EXPECT_TRUE(RunPython(data_, std::string("with open('") + file + "', newline='', encoding='" + encoding +
                                     "') as f, open('rows.out', 'w', encoding='utf-8') as out:\n"
                                     "    for row in csv.reader(f):\n"
                                     "        out.write('|'.join(row) + '\\n')\n"));
    std::string rows = ReadFile(data_ + "/rows.out");
    std::filesystem::remove(data_ + "/rows.out");
    return rows;
  }
};

// Appended rows are what another program reads back: text quoted, quotes doubled, dates and
// currency in Jet's forms, Null as an empty field; a transaction lands whole or not at all.
TEST_F(TextAppendTest, AppendedRowsReadBackInPython) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  dao::isam::IsamSource source = OpenFolder();
  ASSERT_EQ(source.tables.size(), 1u);
  auto& people = *source.tables[0].rows;
  const std::string before = ReadFile(data_ + "/people.csv");

  people.Begin();
  people.Insert({int64_t(4), std::string("Renée \"Q\", Jr."), std::string("2001-02-03 00:00:00"), 1.5, std::monostate{}});
  people.Rollback();
  EXPECT_EQ(ReadFile(data_ + "/people.csv"), before);

  people.Begin();
  people.Insert({int64_t(4), std::string("Renée \"Q\", Jr."), std::string("2001-02-03 00:00:00"), 1.5, std::monostate{}});
  people.Insert({int64_t(5), std::string("line\nbreak"), std::string("2001-02-03 04:05:06"), std::monostate{}, std::string("x")});
  EXPECT_EQ(ReadFile(data_ + "/people.csv"), before);  // nothing lands before the commit
  people.Commit();
  EXPECT_EQ(RowsPythonReads("people.csv"),
            "Id|Name|Born|Height|Note\n"
            "1|Zoë Brontë|12/24/1961|1.72|says \"hi\", then\nleaves\n"
            "2|Ånund|1999-01-31 08:30:00||\n"
            "3|Smith, Jr.||1.8|plain\n"
            "4|Renée \"Q\", Jr.|2/3/2001|1.5|\n"
            "5|line\nbreak|2/3/2001 4:05:06||x\n");

  // The rows appended are rows of the table, and of the table read again from the file.
  auto cursor = people.Find(5);
  ASSERT_TRUE(cursor->Next());
  EXPECT_EQ(std::get<std::string>(cursor->Value(1)), "line\nbreak");
  auto reopened = OpenFolder();
  auto last = reopened.tables[0].rows->Find(5);
  ASSERT_TRUE(last->Next());
  EXPECT_EQ(std::get<std::string>(last->Value(2)), "2001-02-03 04:05:06");
  EXPECT_EQ(std::get<std::string>(last->Value(1)), "line\nbreak");
}

// A row appended to a file with a byte-order mark is written in the file's encoding.
TEST_F(TextAppendTest, AppendsInTheFilesOwnEncoding) {
  for (const char* encoding : {"utf-16", "utf-8-sig"}) {
    std::string script = kPeople;
    script.replace(script.find("cp1252"), 6, encoding);
    ASSERT_TRUE(RunPython(data_, script)) << encoding;
    dao::isam::IsamSource source = OpenFolder();
    source.tables[0].rows->Insert({int64_t(4), std::string("Ærø 日本"), std::monostate{}, std::monostate{}, std::monostate{}});
    const std::string rows = RowsPythonReads("people.csv", encoding == std::string("utf-16") ? "utf-16" : "utf-8-sig");
    EXPECT_EQ(rows.substr(rows.find("3|Smith")), "3|Smith, Jr.||1.8|plain\n4|Ærø 日本|||\n") << encoding;
  }
}

// Every refusal leaves the file as it was.
TEST_F(TextAppendTest, RefusedChangesWriteNothing) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  const std::string before = ReadFile(data_ + "/people.csv");
  dao::isam::IsamSource source = OpenFolder();
  auto& people = *source.tables[0].rows;
  auto row = [](ForeignValue name) {
    return std::vector<ForeignValue>{int64_t(9), std::move(name), std::monostate{}, std::monostate{}, std::monostate{}};
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    int number;
  };
  const Case cases[] = {
      {"an update", [&] { people.Update(1, row(std::string("x"))); }, 3616},
      {"a delete", [&] { people.Delete(1); }, 3617},
      {"a character ANSI lacks", [&] { people.Insert(row(std::string("日本"))); }, 3421},
      {"a text where a number belongs",
       [&] { people.Insert({std::string("nine"), std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}}); }, 3421},
      {"too few values", [&] { people.Insert({int64_t(1)}); }, 3001},
      {"a read-only database", [&] { OpenFolder(true).tables[0].rows->Insert(row(std::string("x"))); }, 3027},
  };
  for (const Case& c : cases) EXPECT_EQ(FailureOf(c.change), c.number) << c.what;
  EXPECT_EQ(ReadFile(data_ + "/people.csv"), before);
  EXPECT_EQ(people.EstimatedRows(), 3);
}

// A table whose file was replaced by a link is not written through it.
TEST_F(TextAppendTest, NoRowIsWrittenThroughALink) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  dao::isam::IsamSource source = OpenFolder();
  const std::string elsewhere = Path("elsewhere.csv");
  std::filesystem::rename(data_ + "/people.csv", elsewhere);
  std::filesystem::create_symlink(elsewhere, data_ + "/people.csv");
  const std::string before = ReadFile(elsewhere);
  EXPECT_NE(FailureOf([&] {
              source.tables[0].rows->Insert({int64_t(9), std::string("x"), std::monostate{}, std::monostate{}, std::monostate{}});
            }),
            0);
  EXPECT_EQ(ReadFile(elsewhere), before);
}

// Through the engine: INSERT and AddNew append to the file, inside a workspace transaction only
// when it commits; changing or deleting rows and changing the schema are refused, writing nothing.
TEST_F(TextAppendTest, TheEngineAppendsAndRefusesTheRest) {
  ASSERT_TRUE(RunPython(data_, kPeople));
  Variant ws = Get(Engine(), "Workspaces", {0});
  Variant db = Call(ws, "OpenDatabase", {data_, false, false, "Text;"});
  Call(db, "Execute", {"INSERT INTO [people#csv] (Id, Name, Born) VALUES (7, 'Dag', #3/4/2005#)"});
  Variant rs = Call(db, "OpenRecordset", {"people#csv", 2});
  Call(rs, "AddNew");
  Put(Get(rs, "Fields", {"Id"}), "Value", 8);
  Put(Get(rs, "Fields", {"Note"}), "Value", "");
  Call(rs, "Update");
  Call(ws, "BeginTrans");
  Call(db, "Execute", {"INSERT INTO [people#csv] (Id) VALUES (9)"});
  Call(ws, "Rollback");
  Call(ws, "BeginTrans");
  Call(db, "Execute", {"INSERT INTO [people#csv] (Id, Height) VALUES (10, 2.5)"});
  Call(ws, "CommitTrans");
  const std::string appended = RowsPythonReads("people.csv");
  EXPECT_EQ(appended.substr(appended.find("3|Smith")),
            "3|Smith, Jr.||1.8|plain\n"
            "7|Dag|3/4/2005||\n"
            "8||||\n"
            "10|||2.5|\n");
  Variant count = Call(db, "OpenRecordset", {"SELECT Count(*) AS N FROM [people#csv]"});
  EXPECT_EQ(Field(count, "N").AsInteger(), 6);

  const std::string before = ReadFile(data_ + "/people.csv");
  struct Case {
    const char* sql;
    int number;
  };
  for (Case c : {Case{"UPDATE [people#csv] SET Name = 'x'", 3616}, Case{"DELETE FROM [people#csv] WHERE Id = 1", 3617},
                 Case{"CREATE TABLE extra (A LONG)", 3027}, Case{"SELECT * INTO copy FROM [people#csv]", 3027},
                 Case{"CREATE INDEX ById ON [people#csv] (Id)", 3027}})
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {c.sql}); }), c.number) << c.sql;
  Variant edit = Call(db, "OpenRecordset", {"people#csv", 2});
  Call(edit, "Edit");
  Put(Get(edit, "Fields", {"Name"}), "Value", "changed");
  EXPECT_EQ(DaoErrorOf([&] { Call(edit, "Update"); }), 3616);
  Call(edit, "CancelUpdate");
  EXPECT_EQ(DaoErrorOf([&] { Call(edit, "Delete"); }), 3617);

  Variant readOnly = Call(ws, "OpenDatabase", {data_, false, true, "Text;"});
  EXPECT_EQ(DaoErrorOf([&] { Call(readOnly, "Execute", {"INSERT INTO [people#csv] (Id) VALUES (11)"}); }), 3027);
  EXPECT_EQ(ReadFile(data_ + "/people.csv"), before);
  EXPECT_EQ(FolderListing(data_), (std::set<std::string>{"people.csv"}));
}

}  // namespace

namespace {

// Headers become names DAO takes, each once: DAO compares names without regard to case, accented
// letters too, so "ï" and "Ï" are one name and the second column is F2.
TEST_F(TextFormatTest, HeadersBecomeDistinctFieldNames) {
  ASSERT_TRUE(RunPython(data_, R"(
with open('names.csv', 'w', newline='', encoding='cp1252') as f:
    csv.writer(f).writerows([['ï', 'Ï', 'a.b', '', 'A!b', 'ID', 'id'], [1, 2, 3, 4, 5, 6, 7]])
)"));
  Variant fields = Get(Get(Open(), "TableDefs", {"names#csv"}), "Fields");
  std::vector<std::string> names;
  for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) names.push_back(Get(Get(fields, "Item", {i}), "Name").AsString());
  EXPECT_EQ(names, (std::vector<std::string>{"ï", "F2", "a#b", "F4", "A_b", "ID", "F7"}));
}

}  // namespace
