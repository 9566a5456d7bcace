/*
 * Runs Python scripts that write workbooks, opens them through the engine's OpenDatabase with an
 * Excel connect text, and checks the tables, field types, values and errors that come back. Most
 * tests prepend the shared rows to a writer script, so one set of expectations serves both the
 * .xlsx and the .xls file. A script has to run before its file is opened, since the fixture's
 * helpers only read. The later tests cover the connect text's options, refused changes and files
 * that cannot be read as workbooks.
 */
#include <filesystem>

#include "DaoTestEnvironment.h"
#include "PythonFiles.h"
#include "dao/store/Schema.h"
#include "platform/rtl/DateTime.h"

namespace {

namespace type = dao::store::type;

class ExcelFormatTest : public DaoTest {
protected:
  // The third argument is DAO's read-only flag. It is false, so the refusals in ChangesAreRefused
  // do not come from asking for a read-only database. The default connect text serves .xlsx and
  // .xls files alike.
  Variant Open(const std::string& file, const std::string& connect = "Excel 8.0;") {
    Variant ws = Get(Engine(), "Workspaces", {0});
    return Call(ws, "OpenDatabase", {Path(file), false, false, connect});
  }
  // Reads the current record, so the same call gives another value after MoveNext.
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {name}), "Value"); }
  static int FieldType(const Variant& db, const char* table, const char* field) {
    return Get(Get(Get(db, "TableDefs", {table}), "Fields", {field}), "Type").AsInteger();
  }
  // Collects the names in the collection's order and leaves out tables with the system bit set.
  // Callers compare the whole vector, so a changed order fails too.
  static std::vector<std::string> TableNames(const Variant& db) {
    std::vector<std::string> names;
    Variant defs = Get(db, "TableDefs");
    for (int i = 0; i < Get(defs, "Count").AsInteger(); ++i) {
      Variant def = Get(defs, "Item", {i});
      if (!(Get(def, "Attributes").AsInteger() & dao::store::tableattr::SystemObject)) names.push_back(Get(def, "Name").AsString());
    }
    return names;
  }
};

// The same sheet as each library writes it: a header row, numbers, accented text, dates shown as
// dates, Booleans, money, empty cells, a text longer than 255 characters, and a column whose
// eighth row is text among numbers (it stays a number column; the text reads as Null).
constexpr const char* kRows = R"(
rows = [
    ['Id', 'Name', 'Joined', 'Active', 'Salary', 'Bio', 'Mixed'],
    [1, 'Zoë', (1999, 12, 24), True, 1234.5, 'short', 1],
    [2, 'Ærøskøbing', (2001, 2, 3), False, None, 'x' * 300, 2],
    [3, None, None, True, 99.99, None, 'three'],
]
)";

// Needs `rows` from kRows in front of it. A None is skipped, so its cell is never written. The
// money format starts below the header (r > 0) because the heading 'Salary' is text and cannot go
// through write_number. The name Prices spans A1:B3, the heading line and both records of My
// Sheet.
constexpr const char* kXlsxWriter = R"(
import xlsxwriter, datetime
wb = xlsxwriter.Workbook('people.xlsx')
ws = wb.add_worksheet('People')
date = wb.add_format({'num_format': 'yyyy-mm-dd'})
money = wb.add_format({'num_format': '$#,##0.00'})
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None: continue
        if isinstance(v, tuple): ws.write_datetime(r, c, datetime.datetime(*v), date)
        elif r > 0 and c == 4: ws.write_number(r, c, v, money)
        else: ws.write(r, c, v)
other = wb.add_worksheet('My Sheet')
other.write_row(0, 0, ['Code', 'Price'])
other.write_row(1, 0, ['A', 1.25])
other.write_row(2, 0, ['B', 2.5])
wb.define_name('Prices', "='My Sheet'!$A$1:$B$3")
wb.close()
)";

// Writes the same two sheets as kXlsxWriter, but with no defined name and no money format; Library
// holds the expectations that differ for this reason.
constexpr const char* kXlwt = R"(
import xlwt, datetime
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('People')
date = xlwt.easyxf(num_format_str='YYYY-MM-DD')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None: continue
        if isinstance(v, tuple): ws.write(r, c, datetime.datetime(*v), date)
        else: ws.write(r, c, v)
other = wb.add_sheet('My Sheet')
for r, row in enumerate([['Code', 'Price'], ['A', 1.25], ['B', 2.5]]):
    for c, v in enumerate(row): other.write(r, c, v)
wb.save('people.xls')
)";

// One writer script with the results that depend on it; what both files share is written out in
// the test.
struct Library {
  const char* file;
  const char* script;
  int salaryType;  // xlwt writes no money format here
  int activeType;  // FreeXL reads a Boolean cell as the number 1 or 0
  std::vector<std::string> tables;
};

TEST_F(ExcelFormatTest, WorkbooksWrittenByTwoLibraries) {
  const Library libraries[] = {
      {"people.xlsx", kXlsxWriter, type::Currency, type::Boolean, {"People$", "My Sheet$", "Prices"}},
      {"people.xls", kXlwt, type::Double, type::Double, {"People$", "My Sheet$"}},  // FreeXL reads no defined names
  };
  for (const Library& library : libraries) {
    SCOPED_TRACE(library.file);
    // Each pass writes its own file, so the second workbook does not replace the first and
    // people.xlsx is still there after the loop.
    ASSERT_TRUE(RunPython(folder_, std::string(kRows) + library.script));
    Variant db = Open(library.file);
    EXPECT_EQ(TableNames(db), library.tables);
    struct Column {
      const char* name;
      int type;
    };
    // Bio is expected as Memo although its first value is 'short', because the second has 300
    // characters. Mixed holds 1, 2 and 'three' and stays a Double.
    for (Column c : {Column{"Id", type::Double}, Column{"Name", type::Text}, Column{"Joined", type::Date},
                     Column{"Active", library.activeType}, Column{"Salary", library.salaryType}, Column{"Bio", type::Memo},
                     Column{"Mixed", type::Double}})
      EXPECT_EQ(FieldType(db, "People$", c.name), c.type) << c.name;

    // The sort fixes the order, so each MoveNext below steps from Id 1 to 2 to 3.
    Variant rs = Call(db, "OpenRecordset", {"SELECT * FROM [People$] ORDER BY Id"});
    EXPECT_EQ(Field(rs, "Name").AsString(), "Zoë");
    EXPECT_EQ(FormatDateTime("yyyy-mm-dd", Field(rs, "Joined").AsDate()), "1999-12-24");
    // Holds for both files: a Boolean True and the number 1 both read as true, and the 0 of the
    // second record as false.
    EXPECT_TRUE(Field(rs, "Active").AsBoolean());
    EXPECT_DOUBLE_EQ(Field(rs, "Salary").AsDouble(), 1234.5);
    Call(rs, "MoveNext");
    EXPECT_EQ(Field(rs, "Name").AsString(), "Ærøskøbing");
    EXPECT_FALSE(Field(rs, "Active").AsBoolean());
    EXPECT_TRUE(Field(rs, "Salary").IsNull());
    EXPECT_EQ(Field(rs, "Bio").AsString(), std::string(300, 'x'));
    Call(rs, "MoveNext");
    EXPECT_TRUE(Field(rs, "Name").IsNull());
    EXPECT_TRUE(Field(rs, "Joined").IsNull());
    EXPECT_TRUE(Field(rs, "Mixed").IsNull());  // text in a number column

    // 1.25 + 2.5 = 3.75 over two records; a count of 3 would mean that the heading line was taken
    // as data.
    Variant sum = Call(db, "OpenRecordset", {"SELECT Sum(Price) AS S, Count(*) AS N FROM [My Sheet$]"});
    EXPECT_DOUBLE_EQ(Field(sum, "S").AsDouble(), 3.75);
    EXPECT_EQ(Field(sum, "N").AsInteger(), 2);
  }
  // Only the .xlsx file has this name. Were the heading a record, Max would give "Code", which
  // sorts after "B".
  Variant prices = Call(Open("people.xlsx"), "OpenRecordset", {"SELECT Max(Code) AS C FROM Prices"});
  EXPECT_EQ(Field(prices, "C").AsString(), "B");
}

// Opens one workbook with two connect texts, so the differences come from HDR and IMEX and not
// from the file.
TEST_F(ExcelFormatTest, HeaderAndMixedColumnsFollowTheConnectText) {
  ASSERT_TRUE(RunPython(folder_, std::string(kRows) + kXlsxWriter));
  // With HDR=No the first line is data and the fields are called F1, F2 and so on.
  Variant plain = Open("people.xlsx", "Excel 12.0 Xml;HDR=No");
  EXPECT_EQ(FieldType(plain, "People$", "F1"), type::Double);  // "Id" and three numbers
  EXPECT_EQ(FieldType(plain, "People$", "F2"), type::Text);
  // Count(*) counts all four lines, while Count(F1) passes over Null. "Id" reads as Null in a
  // number column, which leaves 3.
  Variant rs = Call(plain, "OpenRecordset", {"SELECT Count(*) AS N, Count(F1) AS Numbers FROM [People$]"});
  EXPECT_EQ(Field(rs, "N").AsInteger(), 4);
  EXPECT_EQ(Field(rs, "Numbers").AsInteger(), 3);  // the header's text is no number

  // With IMEX=1 the mixed column becomes Text, so the number 1 reads as "1" and 'three' is kept
  // instead of turning into Null.
  Variant mixed = Open("people.xlsx", "Excel 8.0;IMEX=1");
  EXPECT_EQ(FieldType(mixed, "People$", "Mixed"), type::Text);
  Variant texts = Call(mixed, "OpenRecordset", {"SELECT Mixed FROM [People$] ORDER BY Id"});
  EXPECT_EQ(Field(texts, "Mixed").AsString(), "1");
  Call(texts, "MoveLast");
  EXPECT_EQ(Field(texts, "Mixed").AsString(), "three");
}

// A workbook is read-only: every change is refused and the file stays as it was.
TEST_F(ExcelFormatTest, ChangesAreRefused) {
  ASSERT_TRUE(RunPython(folder_, std::string(kRows) + kXlsxWriter));
  // The full content is taken before the database opens, so the comparison at the end would also
  // show a change made by opening alone.
  const std::string before = ReadFile(Path("people.xlsx"));
  Variant db = Open("people.xlsx");
  for (const char* sql : {"INSERT INTO [People$] (Id) VALUES (9)", "UPDATE [People$] SET Id = 9", "DELETE FROM [People$]"})
    EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {sql}); }), 3027) << sql;
  // Opens the sheet by its name instead of a query, to show that the recordset itself reports that
  // it cannot be updated.
  Variant rs = Call(db, "OpenRecordset", {"People$"});
  EXPECT_FALSE(Get(rs, "Updatable").AsBoolean());
  EXPECT_EQ(ReadFile(Path("people.xlsx")), before);
}

// A script that writes bad.xlsx, the error number expected from opening it, and a piece of the
// message that tells this cause from the others with the same number.
struct BadWorkbook {
  const char* what;
  const char* script;
  int number;
  const char* says;
};

TEST_F(ExcelFormatTest, FilesThatAreNoWorkbooks) {
  // Every script writes to the same name, so each case replaces the file of the one before. The
  // cut-off archive keeps the first half of a good workbook and so loses the zip directory, which
  // stands at the end.
  const BadWorkbook cases[] = {
      {"a text file", "open('bad.xlsx','w').write('Id,Name\\n1,x\\n')", 3274, "neither an Excel 97-2003 workbook"},
      {"a zip without a workbook", "import zipfile\nzipfile.ZipFile('bad.xlsx','w').writestr('a.txt','x')", 3274,
       "no xl/workbook.xml"},
      {"a cut-off archive", "import xlsxwriter\nw=xlsxwriter.Workbook('full.xlsx');w.add_worksheet().write(0,0,'x');w.close()\n"
                            "b=open('full.xlsx','rb').read();open('bad.xlsx','wb').write(b[:len(b)//2])", 3274, "no zip archive"},
      {"broken XML", "import zipfile\nz=zipfile.ZipFile('bad.xlsx','w');z.writestr('xl/workbook.xml','<workbook><sheets>')", 3274,
       "not well-formed XML"},
      {"a damaged compound file", "open('bad.xlsx','wb').write(bytes.fromhex('D0CF11E0A1B11AE1') + bytes(600))", 3274,
       "FreeXL cannot read it"},
  };
  for (const BadWorkbook& c : cases) {
    ASSERT_TRUE(RunPython(folder_, c.script)) << c.what;
    // Stays empty if Open does not throw. Both searches below then fail, so a file that opens
    // without an error is reported as well.
    std::string description;
    try {
      Open("bad.xlsx");
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), c.number) << c.what;
      description = e.Message();
    }
    EXPECT_NE(description.find("bad.xlsx"), std::string::npos) << c.what << ": " << description;
    EXPECT_NE(description.find(c.says), std::string::npos) << c.what << ": " << description;
  }
  // A file that does not exist has its own number, apart from the 3274 of a file that is there but
  // cannot be read.
  EXPECT_EQ(DaoErrorOf([&] { Open("missing.xlsx"); }), 3024);
}

// A file on which FreeXL itself reads outside its buffers (the sanitizer build sees it): the
// library's fault ends its reading process, and the engine refuses the file.
TEST_F(ExcelFormatTest, AFaultOfTheXlsLibraryIsARefusedFile) {
  // Copied into the test's folder because Open resolves names through Path.
  std::filesystem::copy_file(std::string(ZEDA_FIXTURES_DIR) + "/bad/xls-freexl-fault.xls", Path("fault.xls"));
  // As above, an empty text after the try block means that nothing was thrown, and the search for
  // the file's name fails.
  std::string description;
  try {
    Open("fault.xls");
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3274);
    description = e.Message();
  }
  EXPECT_NE(description.find("fault.xls"), std::string::npos) << description;
}

}  // namespace
