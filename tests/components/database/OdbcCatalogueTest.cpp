// The ODBC part of the catalogue: unixODBC's drivers file and data-source files, seen through the
// registry where the component reads them.

#include "DatabaseTestEnvironment.h"
#include "platform/os/Registry.h"

namespace {

// Turns a string list into a vector, so that content and order are checked together.
std::vector<std::string> Lines(const TStrings& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

using Strings = std::vector<std::string>;

class OdbcCatalogueTest : public DatabaseTest {
protected:
  // Called by the tests rather than by SetUp, so that they can also look at the registry and the
  // lists while no ODBC files exist. The texts mix spaces around the equals sign, both comment
  // signs and a lower-case key on purpose.
  void WriteOdbcSetUp() {
    WriteText(Path("odbc/odbcinst.ini"),
              "[ODBC]\nTrace = No\n\n[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=libsqlite3odbc.so\n"
              "# a comment\n[PostgreSQL Unicode]\nDriver = psqlodbcw.so\n");
    // Only Sales is named under [ODBC Data Sources]; Warehouse and Archive exist just as sections
    // and must be found all the same. Warehouse names no database file, which keeps it out of
    // DSNDatabases.
    WriteText(Path("odbc/odbc.ini"),
              "[ODBC Data Sources]\nSales = SQLite3\n\n[Sales]\nDriver=SQLite3\nDatabase=/data/sales.db\n"
              "[Warehouse]\nDriver=PostgreSQL Unicode\nServername=localhost\n"
              "; Access files name their file DBQ\n[Archive]\nDriver=MDBTools\nDBQ=/data/archive.mdb\n");
    WriteText(Path("odbc/user.ini"),
              "[Mine]\nDriver=SQLite3\ndatabase = /home/me/mine.db\n[Remote]\nDriver=PostgreSQL Unicode\n");
  }
};

TEST_F(OdbcCatalogueTest, TheUsersRealSetUpAsTheComponentReadsIt) {
  WriteOdbcSetUp();
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  EXPECT_EQ(Lines(database->ODBCDrivers()), (Strings{"SQLite3", "PostgreSQL Unicode"}));
  EXPECT_EQ(Lines(database->SystemDSNs()), (Strings{"Sales", "Warehouse", "Archive"}));
  EXPECT_EQ(Lines(database->UserDSNs()), (Strings{"Mine", "Remote"}));
  // User sources first; sources without a database file are left out; DBQ or Database.
  EXPECT_EQ(Lines(database->DSNDatabases()),
            (Strings{"Mine=/home/me/mine.db", "Sales=/data/sales.db", "Archive=/data/archive.mdb"}));
  // Source names are matched without regard to case. The second argument decides whether the
  // system sources are searched besides the user's.
  EXPECT_EQ(database->DsnDatabaseFile("sales", true), "/data/sales.db");
  EXPECT_EQ(database->DsnDatabaseFile("Sales", false), "");  // not a user source
  EXPECT_EQ(database->DsnDatabaseFile("Nowhere", true), "");
}

TEST_F(OdbcCatalogueTest, RegistryKeysFollowTheFilesLive) {
  TRegistry machine(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\ODBC\\ODBCINST.INI\\ODBC Drivers"));
  EXPECT_FALSE(machine.KeyExists("SOFTWARE\\ODBC"));

  WriteOdbcSetUp();
  ASSERT_TRUE(machine.OpenKeyReadOnly("SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3"));
  EXPECT_EQ(machine.ReadString("Driver"), "libsqlite3odbc.so");
  // The leading backslash starts from the root key; without it the path would be taken relative to
  // the SQLite3 key opened above. The lower-case odbc.ini shows that key names ignore case.
  ASSERT_TRUE(machine.OpenKeyReadOnly("\\SOFTWARE\\ODBC\\odbc.ini\\ODBC Data Sources"));
  // The data-source list is completed from the sections: this value is the Driver line of
  // [Warehouse].
  EXPECT_EQ(machine.ReadString("Warehouse"), "PostgreSQL Unicode");
  ASSERT_TRUE(machine.OpenKeyReadOnly("\\SOFTWARE\\ODBC"));
  TStringList keys;
  machine.GetKeyNames(keys);
  EXPECT_EQ(Lines(keys), (Strings{"ODBCINST.INI", "ODBC.INI"}));
  // The user's sources are not the machine's.
  EXPECT_FALSE(machine.KeyExists("\\SOFTWARE\\ODBC\\ODBC.INI\\Mine"));
  EXPECT_TRUE(TRegistry(HKEY_CURRENT_USER).KeyExists("SOFTWARE\\ODBC\\ODBC.INI\\Mine"));
  EXPECT_FALSE(TRegistry(HKEY_CURRENT_USER).KeyExists("SOFTWARE\\ODBC\\ODBCINST.INI"));

  // An edit shows at once; a file moved by the environment too.
  WriteText(Path("odbc/user.ini"), "[Other]\nDBQ=/x.mdb\n");
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  EXPECT_EQ(Lines(database->UserDSNs()), (Strings{"Other"}));
  WriteText(Path("elsewhere/odbcinst.ini"), "[Only]\nDriver=only.so\n");
  ::setenv("ODBCSYSINI", Path("elsewhere").c_str(), 1);
  // ODBCSYSINI moves the folder of both system files. The new folder has only a drivers file, so
  // the system sources become empty, while the user's file, found separately, still supplies
  // Other.
  database = std::make_unique<TZedaDatabase>(nullptr);
  EXPECT_EQ(Lines(database->ODBCDrivers()), (Strings{"Only"}));
  EXPECT_TRUE(database->SystemDSNs().Count() == 0);
  EXPECT_EQ(Lines(database->DSNDatabases()), (Strings{"Other=/x.mdb"}));
}

TEST_F(OdbcCatalogueTest, WithoutADriversFileTheDriverListIsLeftAlone) {
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  TStringList list{"kept"};
  // A missing drivers file leaves the caller's lines in place, so a caller who wants an empty list
  // must clear it first.
  database->ReadODBCDrivers(list);
  EXPECT_EQ(Lines(list), (Strings{"kept"}));
  database->ReadSystemDSNs(list);  // the data-source lists are always cleared
  EXPECT_EQ(list.Count(), 0);
}

}  // namespace
