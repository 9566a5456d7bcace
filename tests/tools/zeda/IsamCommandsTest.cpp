// zeda on ISAM sources: a folder of text files and a workbook (written by Python's csv module and
// xlsxwriter), a .dbf (Python's dbf module) and a keyed Paradox .db (pxlib) are exported as they
// are, and copied into native databases that export the same rows.

#include <filesystem>

#include "DbaseFiles.h"
#include "FolderListing.h"
#include "ParadoxFiles.h"
#include "PythonFiles.h"
#include "ToolTestEnvironment.h"

namespace {

class IsamCommandsTest : public ToolTest {
protected:
  struct Case {
    std::string source;
    const char* table;
    const char* exported;
  };
  // zeda lists the source's one table and exports it as `exported`; its copy into a native
  // database holds `records` records and exports the same. Returns the copy's path.
  std::string ExpectExportedAndCopied(const Case& c, int records) {
    ZedaRun tables = RunZeda({"tables", c.source});
    EXPECT_EQ(tables.out, std::string(c.table) + "\n") << tables.err;
    ZedaRun exported = RunZeda({"export", c.source, c.table});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, c.exported);

    const std::string copy = Path(std::string(c.table) + ".db");
    ZedaRun copied = RunZeda({"copy", c.source, copy});
    EXPECT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(copied.out, "1 tables, " + std::to_string(records) + " records, 0 queries, 0 relations copied\n");
    EXPECT_EQ(RunZeda({"export", copy, c.table}).out, exported.out);
    return copy;
  }
};

constexpr const char* kSources = R"(
os.mkdir('text')
with open('text/orders.csv', 'w', newline='', encoding='cp1252') as f:
    w = csv.writer(f)
    w.writerow(['Id', 'Item', 'Ordered', 'Price'])
    w.writerow([1, 'Crème brûlée', '12/24/1999', '3.5'])
    w.writerow([2, 'Tea, "green"', '', ''])
import xlsxwriter, datetime
wb = xlsxwriter.Workbook('book.xlsx')
ws = wb.add_worksheet('Stock')
ws.write_row(0, 0, ['Item', 'Count', 'Checked'])
ws.write_row(1, 0, ['Reis', 12])
ws.write_datetime(1, 2, datetime.datetime(2020, 5, 17), wb.add_format({'num_format': 'dd.mm.yyyy'}))
ws.write_row(2, 0, ['Þorramatur', 3])
wb.close()
)";

TEST_F(IsamCommandsTest, ExportAndCopyFromEachFormat) {
  ASSERT_TRUE(RunPython(folder_, kSources));
  const Case cases[] = {
      {"Text;DATABASE=" + Path("text"), "orders#csv",
       "Id\tItem\tOrdered\tPrice\n1\tCrème brûlée\t1999-12-24T00:00:00\t3.5\n2\tTea, \"green\"\t\\N\t\\N\n"},
      {"Excel 8.0;DATABASE=" + Path("book.xlsx"), "Stock$",
       "Item\tCount\tChecked\nReis\t12\t2020-05-17T00:00:00\nÞorramatur\t3\t\\N\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string copy = ExpectExportedAndCopied(c, 2);
    EXPECT_EQ(RunZeda({"sql", copy, std::string("DELETE FROM [") + c.table + "]"}).exitCode, 0) << "the copy can be changed";
  }
}

// A source that cannot be read is reported with its file named, and the copy leaves nothing.
TEST_F(IsamCommandsTest, ABadSourceIsReportedAndLeavesNoCopy) {
  std::filesystem::create_directory(Path("text"));
  ASSERT_TRUE(RunPython(Path("text"), "open('ragged.csv', 'w').write('a,b\\n1,2,3\\n')"));
  const auto before = FolderListing(folder_);
  ZedaRun copied = RunZeda({"copy", "Text;DATABASE=" + Path("text"), Path("copy.db")});
  EXPECT_NE(copied.exitCode, 0);
  EXPECT_NE(copied.err.find("ragged.csv"), std::string::npos) << copied.err;
  EXPECT_NE(copied.err.find("3274"), std::string::npos) << copied.err;
  EXPECT_EQ(FolderListing(folder_), before);
  ZedaRun noFolder = RunZeda({"tables", "Text;HDR=No"});
  EXPECT_NE(noFolder.exitCode, 0);
  EXPECT_NE(noFolder.err.find("DATABASE="), std::string::npos) << noFolder.err;
}

TEST_F(IsamCommandsTest, ExportAndCopyFromDbaseAndParadox) {
  std::filesystem::create_directory(Path("dbase"));
  ASSERT_TRUE(RunPython(Path("dbase"), PeopleTableScript("db3")));
  std::filesystem::create_directory(Path("paradox"));
  WritePeopleTable(Path("paradox") + "/PEOPLE.DB");
  const Case cases[] = {
      {"dBASE III;DATABASE=" + Path("dbase"), "people",
       "NAME\tBORN\tHEIGHT\tALIVE\tNOTE\n"
       "Zoë Brontë\t1961-12-24T00:00:00\t1.72\tTrue\ta memo\\nwith é\n"
       "Ånund\t\\N\t\\N\tFalse\t\\N\n"
       "Smith\t1999-01-31T00:00:00\t-12.5\tFalse\tthird\n"},
      {"Paradox 5.X;DATABASE=" + Path("paradox"), "PEOPLE",
       "Id\tName\tCount\tBorn\tHeight\tAlive\n"
       "1\tZoë Brontë\t-7\t1961-12-24T00:00:00\t1.72\tTrue\n"
       "2\t\\N\t\\N\t\\N\t\\N\tFalse\n"
       "3\tSmith\t30000\t1999-01-31T00:00:00\t-12.5\tFalse\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ExpectExportedAndCopied(c, 3);
  }
}

}  // namespace
