// zeda on dBASE and Paradox folders: a .dbf written by Python's dbf module and a keyed .db written
// by pxlib are exported as they are, and copied into native databases that export the same rows.

#include <filesystem>

#include "DbaseFiles.h"
#include "ParadoxFiles.h"
#include "ToolTestEnvironment.h"

namespace {

class IsamFolderCommandsTest : public ToolTest {};

TEST_F(IsamFolderCommandsTest, ExportAndCopyFromDbaseAndParadox) {
  std::filesystem::create_directory(Path("dbase"));
  ASSERT_TRUE(RunPython(Path("dbase"), PeopleTableScript("db3")));
  std::filesystem::create_directory(Path("paradox"));
  WritePeopleTable(Path("paradox") + "/PEOPLE.DB");
  struct Case {
    std::string source;
    const char* table;
    const char* exported;
  };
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
    ZedaRun tables = RunZeda({"tables", c.source});
    EXPECT_EQ(tables.out, std::string(c.table) + "\n") << tables.err;
    ZedaRun exported = RunZeda({"export", c.source, c.table});
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(exported.out, c.exported);

    const std::string copy = Path(std::string(c.table) + ".db");
    ZedaRun copied = RunZeda({"copy", c.source, copy});
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    EXPECT_EQ(copied.out, "1 tables, 3 records, 0 queries, 0 relations copied\n");
    EXPECT_EQ(RunZeda({"export", copy, c.table}).out, exported.out);
  }
}

}  // namespace
