// Connecting and disconnecting on the real engine: the opening by database type and the texts
// DAO receives, smart open, version detection, events, registered tables, the catalogue of the
// open database and DAO's error details.

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "DatabaseTestEnvironment.h"
#include "platform/com/CallRecorder.h"
#include "platform/com/Dispatch.h"
#include "platform/os/Files.h"

namespace {

using Strings = std::vector<std::string>;

// Copies the list into a vector, order kept, so that a whole list can be compared with EXPECT_EQ
// in one go and a failure prints its contents.
Strings Lines(const TStrings& list) {
  Strings lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Strings(i));
  return lines;
}

// Runs the action and gives the number of the EOleException it raised, or 0 when it raised
// nothing, so 0 stands for success in the tables of cases below. An exception of an unrelated type
// is not caught here and fails the calling test.
int DaoErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EOleException& e) {
    return e.Number();
  }
  return 0;
}

// The component's own refusals arrive as EDatabaseError, DAO's as EOleException, hence two
// helpers. The marker text returned at the end keeps "nothing was raised" apart from an exception
// with an empty message.
std::string DatabaseErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EDatabaseError& e) {
    return e.Message();
  }
  return "(nothing raised)";
}

// The connection events of one component, in order.
struct EventLog {
  // Replaces all four handlers of the database. They hold a pointer to this log, so the log must
  // stay where it is, and a database that connected has to disconnect before the log goes out of
  // scope: destroying a connected database fires the disconnect events too.
  explicit EventLog(TZedaDatabase& database) {
    auto hook = [this](TConnectEvent& event, const char* name) {
      event = [this, name](TZedaDatabase*) { entries.push_back(name); };
    };
    hook(database.OnBeforeConnect, "BeforeConnect");
    hook(database.OnAfterConnect, "AfterConnect");
    hook(database.OnBeforeDisconnect, "BeforeDisconnect");
    hook(database.OnAfterDisconnect, "AfterDisconnect");
  }
  Strings entries;
};

class ConnectionTest : public DatabaseTest {};

TEST_F(ConnectionTest, ConnectsOnceAndDisconnectsOnce) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  EventLog events(*database);
  // Started after CreateDatabase, so that making the file cannot add to the calls counted below.
  com::CallRecorder recorder;
  database->SetConnected(true);
  // Setting the state it already has must do nothing: the checks below still find one pair of
  // events and one OpenDatabase.
  database->SetConnected(true);
  ASSERT_TRUE(database->Connected());
  EXPECT_EQ(events.entries, (Strings{"BeforeConnect", "AfterConnect"}));

  auto opens = recorder.CallsOf("OpenDatabase");
  // An ASSERT because the lines after it index opens[0]; going on with an empty list would read
  // past its end.
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].typeName, "Workspace");
  ASSERT_EQ(opens[0].args.size(), 4u);
  EXPECT_EQ(opens[0].args[0].AsString(), Path("data.mdb"));
  // DAO's OpenDatabase takes name, options, read-only and connect text. For an Access file the
  // options argument says whether to open exclusively.
  EXPECT_EQ(opens[0].args[1], Variant(false));
  EXPECT_EQ(opens[0].args[2], Variant(false));
  // For Access nothing stands before the first semicolon, where other database types put their
  // name. PWD is empty because no database password was set.
  EXPECT_EQ(opens[0].args[3].AsString(), ";UID=Admin;PWD=");
  // The engine's cache is refreshed once the database is open.
  auto idles = recorder.CallsOf("Idle");
  ASSERT_EQ(idles.size(), 1u);
  EXPECT_EQ(idles[0].args[0].AsInteger(), 8);

  EXPECT_EQ(Lines(database->TableNames()), Strings{"Table1"});  // no system tables
  EXPECT_EQ(Lines(database->QueryDefNames()), Strings{"AllRows"});
  EXPECT_EQ(database->QueryDefSQL("AllRows"), "SELECT * FROM Table1");
  // An unknown query gives an empty text, not an exception.
  EXPECT_EQ(database->QueryDefSQL("NoSuchQuery"), "");

  database->SetConnected(false);
  database->SetConnected(false);
  EXPECT_FALSE(database->Connected());
  EXPECT_EQ(events.entries, (Strings{"BeforeConnect", "AfterConnect", "BeforeDisconnect", "AfterDisconnect"}));
  // The lists describe the open database only, so disconnecting empties them.
  EXPECT_EQ(database->TableNames().Count(), 0);
  EXPECT_EQ(database->QueryDefNames().Count(), 0);
  // DatabaseObject still hands out the DAO object after the disconnect. Error 3420 from using it
  // proves that the object itself was closed, not just the component's flag.
  EXPECT_EQ(DaoErrorOf([&] { com::Get(database->DatabaseObject(), "TableDefs"); }), 3420);  // closed
}

TEST_F(ConnectionTest, WhatAConnectNeeds) {
  auto database = NewDatabase("");
  EXPECT_NO_THROW(database->SetConnected(false));  // disconnected already: nothing to check
  EXPECT_EQ(DatabaseErrorOf([&] { database->SetConnected(true); }),
            "TZedaDatabase.F_Set_Active: Database property is not defined!");
  database->SetDatabaseType("");
  // The path is filled in as the type is cleared, so the type is the one thing missing and the
  // message must name it.
  database->SetDatabase(Path("data.mdb"));
  EXPECT_EQ(DatabaseErrorOf([&] { database->SetConnected(true); }),
            "TZedaDatabase.F_Set_Active: DatabaseType property is not defined!");
  EXPECT_FALSE(database->Connected());
}

TEST_F(ConnectionTest, ReadOnlyAndExclusiveAreDaoBooleans) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  database->SetReadOnly(true);
  database->SetExclusive(true);
  com::CallRecorder recorder;
  database->SetConnected(true);
  auto opens = recorder.CallsOf("OpenDatabase");
  ASSERT_EQ(opens.size(), 1u);
  for (int i : {1, 2}) {
    // The type is checked as well as the value: an integer -1 would pass the second check alone.
    // OLE's true is -1, not 1.
    EXPECT_EQ(opens[0].args[i].Type(), VarType::Boolean);
    EXPECT_EQ(opens[0].args[i].AsInteger(), -1);
  }
  // Asks the engine itself, to show that read-only took effect and was not merely passed along.
  EXPECT_FALSE(com::Get(database->DatabaseObject(), "Updatable").AsBoolean());
}

// The connect text and the DAO call of each kind of database. Access files and the ISAM formats
// of the engine open; the others fail with the engine's own answer, after the call was made.
TEST_F(ConnectionTest, OpeningByDatabaseType) {
  // Lets the Access case that logs on as scott get through; without this user in the workgroup its
  // expected error could not be 0.
  AddWorkgroupUser("scott", "tiger");
  // The pwd part gives the file a database password, so the Access cases open only if the
  // component sends its DatabasePassword.
  CreateDatabase(Path("locked.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Open Sesame");
  std::filesystem::create_directory(Path("text"));
  std::ofstream(Path("text/orders.csv")) << "Id,Item\r\n1,Tea\r\n2,Rice\r\n";
  std::filesystem::create_directory(Path("dbf"));
  std::filesystem::copy_file(ZEDA_FIXTURES_DIR "/dbase/dbfread-people.dbf", Path("dbf/people.dbf"));
  // One row: what is set on the component, then the DAO method expected, its second and fourth
  // arguments, and the DAO error, 0 meaning that the database opens. `options` is a Variant
  // because file databases pass a Boolean there and ODBC sources an integer.
  struct Case {
    const char* type;
    int32_t engineType;
    const char* user;
    const char* password;
    std::string database;
    const char* method;
    Variant options;
    std::string connect;
    int daoError;
  };
  // The type is matched without regard to case but passed on as spelt: "text" stays "text". In
  // Access rows PWD carries the database password, so scott with "tiger" still gives
  // ";UID=scott;PWD=Open Sesame". The ISAM formats carry the user's password, and nothing at all
  // for Admin with an empty one: "dBASE IV" against "dBASE IV;UID=scott;PWD=tiger". ODBC rows name
  // the user even then and put the database into DSN. Engine type 1 turns OpenDatabase into
  // OpenConnection. The file book.xls is never created, hence 3024.
  const Case cases[] = {
      {"Access", 2, "Admin", "", Path("locked.mdb"), "OpenDatabase", Variant(false), ";UID=Admin;PWD=Open Sesame", 0},
      {"aCCESS", 2, "scott", "tiger", Path("locked.mdb"), "OpenDatabase", Variant(false), ";UID=scott;PWD=Open Sesame", 0},
      {"Text", 2, "Admin", "", Path("text"), "OpenDatabase", Variant(false), "Text", 0},
      {"text", 2, "scott", "tiger", Path("text"), "OpenDatabase", Variant(false), "text;UID=scott;PWD=tiger", 0},
      {"Excel 8.0", 2, "Admin", "", Path("book.xls"), "OpenDatabase", Variant(false), "Excel 8.0", 3024},
      {"dBASE IV", 2, "Admin", "", Path("dbf"), "OpenDatabase", Variant(false), "dBASE IV", 0},
      {"dBASE IV", 2, "scott", "tiger", Path("dbf"), "OpenDatabase", Variant(false), "dBASE IV;UID=scott;PWD=tiger", 0},
      {"Paradox 4.X", 2, "Admin", "", Path("dbf"), "OpenDatabase", Variant(false), "Paradox 4.X", 0},
      {"Lotus WK3", 2, "Admin", "", Path("dbf"), "OpenDatabase", Variant(false), "Lotus WK3", 3170},
      {"ODBC", 2, "scott", "tiger", "Sales", "OpenDatabase", Variant(1), "ODBC;UID=scott;PWD=tiger;DSN=Sales", 3151},
      {"odbc", 1, "Admin", "", "Sales", "OpenConnection", Variant(1), "odbc;UID=Admin;PWD=;DSN=Sales", 3151},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.connect);
    // A new component for each row, so that no error details or settings carry over from the row
    // before.
    auto database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabaseType(c.type);
    database->SetDatabase(c.database);
    database->SetEngineType(c.engineType);
    database->SetUserName(c.user);
    database->SetPassword(c.password);
    database->SetDatabasePassword("Open Sesame");
    com::CallRecorder recorder;
    EXPECT_EQ(DaoErrorOf([&] { database->SetConnected(true); }), c.daoError);
    EXPECT_EQ(database->Connected(), c.daoError == 0);
    // Looked up for failing rows as well: the call is recorded even when the engine refuses it.
    auto opens = recorder.CallsOf(c.method);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].args[0].AsString(), c.database);
    EXPECT_EQ(opens[0].args[1], c.options);
    EXPECT_EQ(opens[0].args[2], Variant(false));
    EXPECT_EQ(opens[0].args[3].AsString(), c.connect);
    // DAO's details stay readable while the engine lives; for an ODBC source the first of them
    // is the driver manager's record of the missing data source.
    if (c.daoError == 3151) {
      EXPECT_NE(database->FirstDaoError().Description.find("[IM002]"), std::string::npos);
    } else if (c.daoError != 0) {
      EXPECT_EQ(database->FirstDaoError().Number, c.daoError);
    }
  }
}

// A folder of text files connects as a database: its files are the component's tables.
TEST_F(ConnectionTest, ATextFolderConnectsForReal) {
  std::filesystem::create_directory(Path("text"));
  std::ofstream(Path("text/orders.csv")) << "Id,Item\r\n1,Tea\r\n2,Rice\r\n";
  std::filesystem::create_directory(Path("dbf"));
  std::filesystem::copy_file(ZEDA_FIXTURES_DIR "/dbase/dbfread-people.dbf", Path("dbf/people.dbf"));
  auto database = std::make_unique<TZedaDatabase>(nullptr);
  database->SetDatabaseType("Text");
  database->SetDatabase(Path("text"));
  database->SetConnected(true);
  // The dot of the file name becomes # in the table name: orders.csv is listed as orders#csv.
  EXPECT_EQ(Lines(database->TableNames()), Strings{"orders#csv"});
  // The brackets are needed because of the # in the name. Max compares text, so of Tea and Rice it
  // gives Tea although Rice is the later row; the header line supplies the column name Item.
  Variant rs = com::Call(database->DatabaseObject(), "OpenRecordset", {Variant("SELECT Max(Item) AS Last FROM [orders#csv]")});
  EXPECT_EQ(com::Get(com::Get(rs, "Fields", {Variant("Last")}), "Value").AsString(), "Tea");
}

TEST_F(ConnectionTest, OdbcDirectWorkspacesOpenOnlyOdbcSources) {
  // The file exists, so the refusal cannot come from a missing database.
  CreateDatabase(Path("data.mdb"));
  struct Case {
    const char* type;
    const char* message;
  };
  const Case cases[] = {
      {"Access",
       "TZedaDatabase.F_Set_Active: ODBC direct workspaces\r\nare NOT supported for MS Access Databases!"},
      {"Paradox 4.X", "TZedaDatabase.F_Set_Active: ODBC direct workspaces NOT supported!"},
  };
  for (const Case& c : cases) {
    auto database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabaseType(c.type);
    database->SetDatabase(Path("data.mdb"));
    // Engine type 1 selects ODBCDirect, which the component refuses for these types by itself,
    // with an EDatabaseError.
    database->SetEngineType(1);
    EventLog events(*database);
    com::CallRecorder recorder;
    EXPECT_EQ(DatabaseErrorOf([&] { database->SetConnected(true); }), c.message);
    EXPECT_FALSE(database->Connected());
    EXPECT_TRUE(recorder.CallsOf("OpenDatabase").empty());
    // OnBeforeConnect fires before the check that refuses, so a handler may see it without any
    // OnAfterConnect following. No OpenDatabase reached DAO.
    EXPECT_EQ(events.entries, Strings{"BeforeConnect"});
  }
}

TEST_F(ConnectionTest, DaoErrorDetailsOfAFailedOpen) {
  auto database = NewDatabase(Path("nowhere.mdb"));
  // With smart open on, the component could look for the file elsewhere and change the Database
  // property, which is compared at the end.
  database->SetSmartOpen(false);
  // Before any failure the details read as error number 0.
  EXPECT_EQ(database->FirstDaoError().Number, 0);
  EXPECT_EQ(DaoErrorOf([&] { database->SetConnected(true); }), 3024);
  EXPECT_FALSE(database->Connected());
  TDaoErrRec error = database->FirstDaoError();
  EXPECT_EQ(error.Number, 3024);
  EXPECT_EQ(error.Source, "DAO.Workspace");
  EXPECT_EQ(error.Description, "Could not find file '" + Path("nowhere.mdb") + "'.");
  EXPECT_EQ(database->Database(), Path("nowhere.mdb"));  // not moved without SmartOpen
}

TEST_F(ConnectionTest, SmartOpenLooksBesideTheProgram) {
  // The program's directory is shared by all runs of this test program; the process id keeps runs
  // at the same time from using one another's file.
  const std::string name = "smart_" + std::to_string(::getpid()) + ".mdb";
  const std::string besideProgram = ProgramDirectory() + name;
  CreateDatabase(besideProgram);
  // The folder does not exist here. Smart open keeps only the part after the last backslash and
  // joins it to the program's directory, then stores the found path in the Database property.
  auto database = NewDatabase("C:\\Zeda\\Demos\\" + name);
  database->SetConnected(true);
  EXPECT_TRUE(database->Connected());
  EXPECT_EQ(database->Database(), besideProgram);
  // The database is closed before its file and the engine's side files are removed. Removing a
  // side file that is not there is no error. With the copy beside the program gone, the second
  // half can only succeed through the current directory.
  database.reset();
  std::filesystem::remove(besideProgram);
  std::filesystem::remove(besideProgram + "-wal");
  std::filesystem::remove(besideProgram + "-shm");

  // At design time, beside the current directory.
  const std::string saved = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  CreateDatabase(Path(name));
  database = NewDatabase("C:\\Zeda\\Demos\\" + name);
  database->SetDesigning(true);
  database->SetConnected(true);
  // The current directory belongs to the whole process, so it is put back once the connect has
  // used it, before the checks and the later tests.
  std::filesystem::current_path(saved);
  EXPECT_EQ(database->Database(), Path(name));
}

TEST_F(ConnectionTest, QueryTimeoutGoesToDaoOnlyWhenNotItsDefault) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  com::CallRecorder recorder;
  database->SetConnected(true);
  EXPECT_TRUE(recorder.CallsOf("QueryTimeout").empty());
  database->SetConnected(false);

  database->SetQueryTimeout(30);
  // Drops the calls of the first connection, so that the count below is of the second one alone.
  recorder.Clear();
  database->SetConnected(true);
  auto puts = recorder.CallsOf("QueryTimeout", InvokeKind::PropertyPut);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].typeName, "Database");
  EXPECT_EQ(puts[0].args[0].AsInteger(), 30);
  EXPECT_EQ(com::Get(database->DatabaseObject(), "QueryTimeout").AsInteger(), 30);
  database->SetConnected(false);

  // DAO refuses the value: the database opened for it is closed again and nothing is connected.
  database->SetQueryTimeout(-5);
  EXPECT_EQ(DaoErrorOf([&] { database->SetConnected(true); }), 3001);
  EXPECT_FALSE(database->Connected());
  // The open had already succeeded when the timeout was refused. Error 3420 shows that the
  // component closed that DAO database instead of leaving it open.
  EXPECT_EQ(DaoErrorOf([&] { com::Get(database->DatabaseObject(), "TableDefs"); }), 3420);
}

TEST_F(ConnectionTest, AccessFileHeaderChoosesTheVersion) {
  // The version is read from bytes 156 and 157 of the file: "4." there means 3.6, while "3."
  // leaves 3.5. The filler makes the file exactly 160 bytes long; the short case has 159 and still
  // holds both bytes, yet counts as 3.5, so a file must have the full 160 to be recognised.
  std::string access2000(160, 'x');
  access2000[156] = '4';
  access2000[157] = '.';
  std::string access97 = access2000;
  access97[156] = '3';
  struct Case {
    const char* name;
    std::string bytes;
    const char* type;
    bool autoDetect;
    const char* version;
  };
  const Case cases[] = {
      {"a2000.mdb", access2000, "Access", true, "3.6"},
      {"lower.mdb", access2000, "access", true, "3.5"},  // the test wants "Access" exactly
      {"off.mdb", access2000, "Access", false, "3.5"},
      {"a97.mdb", access97, "Access", true, "3.5"},
      {"short.mdb", access2000.substr(0, 159), "Access", true, "3.5"},
      {"missing.mdb", "", "Access", true, "3.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty bytes mean that no file is written at all, which is how the missing case comes about.
    if (!c.bytes.empty()) WriteText(Path(c.name), c.bytes);
    auto database = std::make_unique<TZedaDatabase>(nullptr);
    database->SetDatabaseType(c.type);
    database->SetDatabase(Path(c.name));
    database->SetSmartOpen(false);
    database->SetMdbVersionAutoDetect(c.autoDetect);
    EXPECT_NE(DaoErrorOf([&] { database->SetConnected(true); }), 0);  // none of them is a database
    EXPECT_EQ(database->Version(), c.version);
    // The component's version 3.5 corresponds to an engine that calls itself 3.51. The std::string
    // makes this a comparison of text; two const char pointers would be compared by address.
    EXPECT_EQ(com::Get(database->EngineObject(), "Version").AsString(), c.version == std::string("3.6") ? "3.6" : "3.51");
  }
}

TEST_F(ConnectionTest, DestroyingAConnectedDatabaseClosesItsTables) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  database->SetConnected(true);
  TestTable stuck(*database, "Stuck");
  TestTable orders(*database, "Orders");
  // Opened first, so it heads the list of active tables, and its failing close comes with another
  // table still to be closed.
  stuck.Open();
  orders.Open();
  stuck.FailToClose(true);
  ASSERT_EQ(Lines(database->ActiveTables()), (Strings{"Stuck", "Orders"}));

  Strings events;
  // The handler goes through its argument, not through `database`: unique_ptr::reset clears the
  // pointer before it deletes the object, so `database` is already null when this runs.
  database->OnBeforeDisconnect = [&](TZedaDatabase* db) {
    events.push_back("BeforeDisconnect, open tables: " + std::to_string(db->ActiveTables().Count()) +
                     (orders.Active() ? ", Orders open" : ""));
  };
  database->OnAfterDisconnect = [&](TZedaDatabase*) {
    events.push_back(std::string("AfterDisconnect") + (orders.Active() ? ", Orders open" : ""));
  };
  database.reset();
  // The tables are closed between the two events: the first still sees both open, and by the
  // second Orders is closed, so its text has no suffix.
  EXPECT_EQ(events, (Strings{"BeforeDisconnect, open tables: 2, Orders open", "AfterDisconnect"}));
  EXPECT_FALSE(orders.Active());
  EXPECT_TRUE(orders.WasClosedByDatabase());
  EXPECT_TRUE(stuck.Active());  // its close failed; the others closed all the same
}

// A database held by a static object disconnects while the program exits, after the main
// thread's own objects are gone: the disconnect still reaches DAO and the process ends cleanly.
TEST_F(ConnectionTest, ADatabaseHeldUntilExitDisconnectsCleanly) {
  CreateDatabase(Path("data.mdb"));
  const std::string marker = Path("disconnected");
  // A child process is used because the disconnect happens during exit, when no check could run
  // any more. The parent judges by the exit status and the marker file, as the child's memory is
  // not shared with it.
  const pid_t child = ::fork();
  if (child == 0) {
    // Static, so that its destructor runs inside std::exit, after the main thread's thread_local
    // objects have been destroyed.
    static std::unique_ptr<TZedaDatabase> kept;
    kept = NewDatabase(Path("data.mdb"));
    kept->SetConnected(true);
    kept->OnAfterDisconnect = [marker](TZedaDatabase*) { std::ofstream(marker) << "yes"; };
    // std::exit runs the destructors of static objects but does not unwind the stack, so the child
    // leaves without running the fixture's clean-up on the folder the parent still needs.
    std::exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS means something only after a normal exit, so WIFEXITED is asked first; a child
  // killed by a signal fails here.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(std::filesystem::exists(marker));
}

TEST_F(ConnectionTest, TablesLeaveTheListWhenTheyCloseThemselves) {
  CreateDatabase(Path("data.mdb"));
  auto database = NewDatabase(Path("data.mdb"));
  database->SetConnected(true);
  TestTable stuck(*database, "Stuck");
  TestTable orders(*database, "Orders");
  stuck.Open();
  orders.Open();
  // A table that closes itself leaves the list at once and is not marked as closed by the
  // database. Opening it again below gives the disconnect something to close.
  orders.Close();
  EXPECT_EQ(Lines(database->ActiveTables()), Strings{"Stuck"});
  EXPECT_FALSE(orders.WasClosedByDatabase());
  orders.Open();
  stuck.FailToClose(true);
  database->SetConnected(false);
  EXPECT_FALSE(database->Connected());
  // The list is emptied even though Stuck refused to close, and that failure neither stops the
  // disconnect nor keeps Orders open.
  EXPECT_EQ(database->ActiveTables().Count(), 0);
  EXPECT_FALSE(orders.Active());
  stuck.FailToClose(false);
}

TEST_F(ConnectionTest, LanguageOfTheOpenDatabase) {
  struct Case {
    const char* name;
    const char* locale;
    const char* language;
  };
  // The name follows from the LANGID the file was created with: 0x0419 is 1049, 0x0409 is 1033.
  // 0x040C is 1036, for which the answer is an empty text.
  const Case cases[] = {
      {"ru.mdb", ";LANGID=0x0419;CP=1251;COUNTRY=0", "Bulgarian or Russian"},
      {"en.mdb", ";LANGID=0x0409;CP=1252;COUNTRY=0",
       "General (English, French, German, Portuguese, Italian, and Modern Spanish)"},
      {"fr.mdb", ";LANGID=0x040C;CP=1252;COUNTRY=0", ""},  // 1036 has no entry
  };
  for (const Case& c : cases) {
    CreateDatabase(Path(c.name), c.locale);
    auto database = NewDatabase(Path(c.name));
    // Setting the language has no effect; it is read from the open database and is empty while
    // disconnected.
    database->SetDatabaseLanguage("Thai");
    EXPECT_EQ(database->DatabaseLanguage(), "");
    database->SetConnected(true);
    EXPECT_EQ(database->DatabaseLanguage(), c.language) << c.name;
  }
  // DAO cannot tell: a database closed behind the component's back.
  auto database = NewDatabase(Path("ru.mdb"));
  database->SetConnected(true);
  com::Call(database->DatabaseObject(), "Close");
  EXPECT_EQ(database->DatabaseLanguage(), "Undefined or unknown");
}

}  // namespace
