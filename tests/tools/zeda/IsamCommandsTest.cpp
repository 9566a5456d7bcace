// zeda on ISAM sources: a folder of text files and a workbook, written by Python's csv module and
// xlsxwriter, are exported as they are, and copied into native databases that export the same rows.

#include <filesystem>

#include "FolderListing.h"
#include "PythonFiles.h"
#include "ToolTestEnvironment.h"

namespace {

class IsamCommandsTest : public ToolTest {};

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
  struct Case {
    std::string source;
    const char* table;
    const char* exported;
  };
  const Case cases[] = {
      {"Text;DATABASE=" + Path("text"), "orders#csv",
       "Id\tItem\tOrdered\tPrice\n1\tCrème brûlée\t1999-12-24T00:00:00\t3.5\n2\tTea, \"green\"\t\\N\t\\N\n"},
      {"Excel 8.0;DATABASE=" + Path("book.xlsx"), "Stock$",
       "Item\tCount\tChecked\nReis\t12\t2020-05-17T00:00:00\nÞorramatur\t3\t\\N\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    ZedaRun tables = RunZeda({"tables", c.source});
    EXPECT_EQ(tables.out, std::string(c.table) + "\n") << tables.err;
    ZedaRun exported = RunZeda({"export", c.source, c.table});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, c.exported);

    const std::string copy = Path(std::string(c.table) + ".db");
    ZedaRun copied = RunZeda({"copy", c.source, copy});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(copied.out, "1 tables, 2 records, 0 queries, 0 relations copied\n");
    EXPECT_EQ(RunZeda({"export", copy, c.table}).out, exported.out);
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

}  // namespace
