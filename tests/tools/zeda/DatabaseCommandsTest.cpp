// create, tables, schema, sql and sample on native databases made in the test.

#include <filesystem>

#include "ToolTestEnvironment.h"
#include "platform/com/Dispatch.h"

namespace {

// Runs the zeda command-line tool on databases made for each test and checks its exit code, stdout
// and stderr. Where the tool's own output is not enough, a test opens the same file through DAO to
// inspect it or to add a query, and closes that connection before zeda runs on the file again.
// Each run leaves its changes in the file, so a later run in the same test shows whether an
// earlier one took effect.
class DatabaseCommandsTest : public ToolTest {
protected:
  // The three records get ID 1 to 3 in the order of the INSERT statements. Tests depend on the
  // details: two customers in Basel, balances that sum to 60, a required Name and a quoted default
  // for City. Changing a row here means recalculating the expected outputs below.
  std::string MakeShopDatabase() {
    return MakeDatabase("shop.mdb",
                        {"CREATE TABLE Customers (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(40) NOT NULL, "
                         "City TEXT(30) DEFAULT \"Bern\", Balance CURRENCY)",
                         "CREATE UNIQUE INDEX ByName ON Customers (Name, City)",
                         "INSERT INTO Customers (Name, City, Balance) VALUES ('Anna', 'Basel', 10)",
                         "INSERT INTO Customers (Name, City, Balance) VALUES ('Ben', 'Chur', 20)",
                         "INSERT INTO Customers (Name, City, Balance) VALUES ('Cleo', 'Basel', 30)"});
  }
};

TEST_F(DatabaseCommandsTest, CreateMakesAnEmptyDatabaseTheEngineOpens) {
  const std::string db = Path("new.mdb");
  ZedaRun run = RunZeda({"create", db});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  Variant opened = OpenDatabase(db);
  const Variant tables = com::Get(opened, "TableDefs");
  // The mask is DAO's dbSystemObject. The literal is unsigned, so widening it to 64 bits sets no
  // higher bits, and the test works whether Attributes comes back negative or positive.
  for (int i = 0; i < com::Get(tables, "Count").AsInteger(); ++i)
    EXPECT_NE(com::Get(com::Get(tables, "Item", {i}), "Attributes").AsInt64() & 0x80000002, 0) << "a user table in a new database";
  com::Call(opened, "Close");
  EXPECT_EQ(RunZeda({"tables", db}).out, "");
}

TEST_F(DatabaseCommandsTest, TablesListsUserTablesAndSystemTablesOnRequest) {
  const std::string db = MakeDatabase("two.mdb", {"CREATE TABLE Beta (A LONG)", "CREATE TABLE Alpha (B LONG)"});
  ZedaRun user = RunZeda({"tables", db});
  EXPECT_EQ(user.exitCode, 0) << user.err;
  // Tables are expected in the order they were created, not alphabetically, which is why Beta is
  // made first.
  EXPECT_EQ(user.out, "Beta\nAlpha\n");
  ZedaRun all = RunZeda({"tables", db, "--system"});
  EXPECT_NE(all.out.find("MSysTables\n"), std::string::npos);
  // Only fragments are compared with --system, so the test does not depend on the full set of
  // system tables. The two user tables must still be adjacent and in the same order.
  EXPECT_NE(all.out.find("Beta\nAlpha\n"), std::string::npos);
}

TEST_F(DatabaseCommandsTest, SchemaShowsFieldsIndexesAndQueries) {
  const std::string db = MakeShopDatabase();
  Variant opened = OpenDatabase(db);
  // The query is added through DAO so that the listing has a query to show after the tables.
  com::Call(opened, "CreateQueryDef", {"InBasel", "SELECT Name FROM Customers WHERE City = 'Basel'"});
  com::Call(opened, "Close");

  ZedaRun text = RunZeda({"schema", db});
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out,
            "table Customers\n"
            "  fields:\n"
            "    ID  Long (4), required, auto-increment\n"
            "    Name  Text (40), required\n"
            "    City  Text (30), default \"Bern\"\n"
            "    Balance  Currency (8)\n"
            "  indexes:\n"
            "    PrimaryKey  (ID), primary, unique\n"
            "    ByName  (Name, City), unique\n"
            "query InBasel\n"
            "  SELECT Name FROM Customers WHERE City = 'Basel'\n");

  // The table is named in lower case, yet the output must carry the stored spelling "Customers".
  // Naming a table also leaves the queries out: the list is empty although InBasel exists.
  ZedaRun json = RunZeda({"schema", db, "customers", "--json"});
  ASSERT_EQ(json.exitCode, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"tables\":[{\"name\":\"Customers\",\"system\":false,\"fields\":["
            "{\"name\":\"ID\",\"type\":\"Long\",\"size\":4,\"required\":true,\"default\":null,\"autoIncrement\":true},"
            "{\"name\":\"Name\",\"type\":\"Text\",\"size\":40,\"required\":true,\"default\":null,\"autoIncrement\":false},"
            "{\"name\":\"City\",\"type\":\"Text\",\"size\":30,\"required\":false,\"default\":\"\\\"Bern\\\"\",\"autoIncrement\":false},"
            "{\"name\":\"Balance\",\"type\":\"Currency\",\"size\":8,\"required\":false,\"default\":null,\"autoIncrement\":false}],"
            "\"indexes\":[{\"name\":\"PrimaryKey\",\"fields\":[\"ID\"],\"primary\":true,\"unique\":true},"
            "{\"name\":\"ByName\",\"fields\":[\"Name\",\"City\"],\"primary\":false,\"unique\":true}]}],\"queries\":[]}\n");
}

TEST_F(DatabaseCommandsTest, ActionQueryReportsRowsAndChangesThem) {
  const std::string db = MakeShopDatabase();
  ZedaRun update = RunZeda({"sql", db, "UPDATE Customers SET Balance = Balance + 1 WHERE City = 'Basel'"});
  EXPECT_EQ(update.exitCode, 0) << update.err;
  // Anna goes from 10 to 11 and Cleo from 30 to 31, while Ben in Chur keeps 20, hence two rows.
  EXPECT_EQ(update.out, "2 rows affected\n");
  // CSV lines end in CR LF, and Currency values are written with four decimals.
  EXPECT_EQ(RunZeda({"sql", db, "SELECT Name, Balance FROM Customers ORDER BY ID", "--format", "csv"}).out,
            "Name,Balance\r\nAnna,11.0000\r\nBen,20.0000\r\nCleo,31.0000\r\n");
}

TEST_F(DatabaseCommandsTest, FailingActionQueryChangesNothing) {
  const std::string db = MakeShopDatabase();
  // The third row would get a Null in a required field: the whole statement is refused.
  ZedaRun run = RunZeda({"sql", db, "UPDATE Customers SET Balance = 0, Name = IIf(ID = 3, Null, Name)"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("error 3"), std::string::npos) << run.err;
  // The total must still be 10 + 20 + 30. Had the first two rows kept their new balance of 0, only
  // Cleo's 30 would remain.
  EXPECT_EQ(RunZeda({"sql", db, "SELECT Sum(Balance) AS Total FROM Customers"}).out, "Total\n60.0000\n");
}

TEST_F(DatabaseCommandsTest, ParameterQueryTakesTypedValues) {
  const std::string db = MakeShopDatabase();
  // The rows vary the order of the parameters and whether the name is bracketed. With Least=15
  // Anna's 10 drops out and Cleo's 30 stays; Least=5 lets both through, and "basel" matches
  // "Basel" because the comparison ignores case. Least=100 matches nobody, and the header is still
  // printed.
  struct Case {
    std::vector<std::string> params;
    const char* expected;
  } cases[] = {
      {{"--param", "[Which City]=Basel", "--param", "Least=15"}, "Name\nCleo\n"},
      {{"--param", "Least=5", "--param", "Which City=basel"}, "Name\nAnna\nCleo\n"},
      {{"--param", "Least=100", "--param", "[Which City]=Basel"}, "Name\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"sql", db,
                                     "PARAMETERS [Which City] Text(30), Least Long; SELECT Name FROM Customers "
                                     "WHERE City = [Which City] AND Balance >= Least ORDER BY ID"};
    args.insert(args.end(), c.params.begin(), c.params.end());
    ZedaRun run = RunZeda(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, c.expected);
  }
  // Without a declaration or a value, the unknown name counts as a parameter nobody supplied,
  // which DAO refuses with 3061.
  ZedaRun missing = RunZeda({"sql", db, "SELECT Name FROM Customers WHERE City = [Which City]"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("error 3061"), std::string::npos) << missing.err;
}

TEST_F(DatabaseCommandsTest, SampleWritesTheDemonstrationDatabases) {
  // The trailing slash matters, because the database path is built below by appending the file
  // name directly.
  const std::string folder = Path("demos/");
  // What each record's BLOB field must hold, as the exporting commands (which share the
  // components' layout code) see it: the pictures in their own format, the clips by stored name.
  struct Case {
    const char* kind;
    const char* file;
    const char* fields;
    std::vector<std::string> exportCommand;
    const char* exported;
    const char* skipped;
  } cases[] = {
      {"image", "image.mdb", "ID\tName\tKind\tImage\n", {"pictures", "Table1", "Image", Path("pictures"), "--key", "ID"},
       "1.bmp 2.bmp 3.bmp 4.jpg 5.tif 6.tif 7.tif 8.tif 9.ico 10.wmf 11.emf 12.gif ",
       "record 13: no picture it recognises\n"},
      {"media", "Media.mdb", "ID\tTitle\tMedia\n", {"media", "Table1", "Media", Path("clips")},
       "ball.avi fixture.wav ", "record 3: no media clip\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ZedaRun run = RunZeda({"sample", c.kind, folder});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string db = folder + c.file;
    ZedaRun schema = RunZeda({"schema", db, "Table1"});
    EXPECT_NE(schema.out.find("ID  Long (4), required, auto-increment"), std::string::npos) << schema.out;
    EXPECT_NE(schema.out.find("Long Binary"), std::string::npos) << schema.out;
    // Only the header line is compared, so the records' binary contents play no part here.
    EXPECT_EQ(RunZeda({"export", db, "Table1"}).out.substr(0, std::string(c.fields).size()), c.fields);

    std::vector<std::string> exportArgs = c.exportCommand;
    // The database goes in right after the command name, giving for instance "pictures DB Table1
    // Image ...".
    exportArgs.insert(exportArgs.begin() + 1, db);
    ZedaRun exported = RunZeda(exportArgs);
    EXPECT_EQ(exported.exitCode, 0) << exported.err;
    std::string names;
    // Takes each line of stdout as a path and keeps its file name, followed by a space. The result
    // also fixes the order of the exported files.
    for (size_t at = 0, end; (end = exported.out.find('\n', at)) != std::string::npos; at = end + 1)
      names += std::filesystem::path(exported.out.substr(at, end - at)).filename().string() + " ";
    EXPECT_EQ(names, c.exported);
    // A record without usable content is mentioned on stderr but does not fail the command, whose
    // exit code was 0 above.
    EXPECT_NE(exported.err.find(c.skipped), std::string::npos) << exported.err;

    // The files from the first run are still there, so the same command must now refuse to replace
    // them.
    ZedaRun again = RunZeda({"sample", c.kind, folder});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find(db + ": error 3204"), std::string::npos) << again.err;
  }
}

}  // namespace
