/*
 * Drives the DAO engine through late-bound calls and checks its registration, workgroup logins,
 * password handling, file errors and collating order. Most tests create an engine, log in as Admin
 * for a workspace, and create or open databases from that workspace. Expected failures are
 * compared by DAO error number through DaoErrorOf, where 0 means that the call raised no DAO
 * error. Where the object model cannot show a result, the tests look beneath it: at the registry,
 * the raw bytes of a file, the workgroup tables or the count of password verifications. The
 * fixture gives each test a fresh workgroup file, in which Admin starts with an empty password.
 */
#include <algorithm>
#include <fstream>

#include "DaoTestEnvironment.h"
#include "dao/isam/IsamFormats.h"
#include "dao/security/PasswordHash.h"
#include "dao/store/Sqlite.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace {

class EngineTest : public DaoTest {};

TEST_F(EngineTest, TheFourClassesAndTheirRegistryKeys) {
  struct Case {
    const char* progId;
    const char* version;
  };
  for (const Case& c : {Case{"DAO.DBEngine.35", "3.51"}, Case{"DAO.DBEngine.36", "3.6"},
                        Case{"DAO.PrivateDBEngine.35", "3.51"}, Case{"DAO.PrivateDBEngine.36", "3.6"}}) {
    EXPECT_TRUE(TRegistry(HKEY_CLASSES_ROOT).KeyExists(c.progId)) << c.progId;
    EXPECT_EQ(Get(Engine(c.progId), "Version").AsString(), c.version) << c.progId;
  }
  // The shared engine is one object; private engines are separate.
  EXPECT_EQ(Engine("DAO.DBEngine.36").AsDispatch(), Engine("DAO.DBEngine.36").AsDispatch());
  // Both engines live until the end of the whole expression, so the second cannot reuse the
  // address of the first.
  EXPECT_NE(Engine().AsDispatch(), Engine().AsDispatch());

  TRegistry jet(HKEY_LOCAL_MACHINE);
  EXPECT_TRUE(jet.OpenKeyReadOnly("SOFTWARE\\Microsoft\\JET\\3.5\\ISAM Formats"));
  // The old entry must be gone after GetKeyNames; if names were appended instead, the comparison
  // with the opened formats would fail.
  TStringList formats{"stale"};
  jet.GetKeyNames(formats);
  // Exactly the formats the engine opens.
  std::vector<std::string> listed, opened;
  for (int i = 0; i < formats.Count(); ++i) listed.push_back(formats.Strings(i));
  for (const dao::isam::IsamFormat& format : dao::isam::IsamFormats())
    if (format.inJet35) opened.push_back(format.name);
  // Compares order as well as content: the registry must list the formats in the order of the
  // engine's own table.
  EXPECT_EQ(listed, opened);
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Text"), listed.end());
  // The leading backslash starts again from the root key; without it the path would be taken
  // relative to the ISAM Formats key opened above.
  ASSERT_TRUE(jet.OpenKeyReadOnly("\\SOFTWARE\\Microsoft\\JET\\4.0\\Engines"));
  // The fixture points HOME at the test folder and clears XDG_DATA_HOME, which leads to this
  // default path.
  EXPECT_EQ(jet.ReadString("SystemDB"), Path(".local/share/zeda/System.mdw"));
  EXPECT_EQ(Get(Engine(), "SystemDB").AsString(), jet.ReadString("SystemDB"));
}

TEST_F(EngineTest, AVersionCanBeHidden) {
  // One version number covers both the shared and the private class of that version, and leaves
  // the 3.6 classes working.
  dao::SetEngineVersionInstalled("3.5", false);
  EXPECT_FALSE(TRegistry(HKEY_CLASSES_ROOT).KeyExists("DAO.DBEngine.35"));
  EXPECT_FALSE(TRegistry(HKEY_CLASSES_ROOT).KeyExists("DAO.PrivateDBEngine.35"));
  // The failure comes from object creation, before any engine exists, so it is a COM system error
  // and carries no DAO number.
  EXPECT_THROW(Engine("DAO.DBEngine.35"), com::EOleSysError);
  EXPECT_EQ(Get(Engine("DAO.DBEngine.36"), "Version").AsString(), "3.6");
  dao::SetEngineVersionInstalled("3.5", true);
  EXPECT_EQ(Get(Engine("DAO.DBEngine.35"), "Version").AsString(), "3.51");
}

TEST_F(EngineTest, WorkgroupLogins) {
  Variant engine = Engine();
  // The arguments are workspace name, user, password and type; type 2 is a Jet workspace, and type
  // 1, used further down, is ODBC direct.
  Variant admin = Call(engine, "CreateWorkspace", {"Admins", "Admin", "", 2});
  EXPECT_EQ(Get(admin, "UserName").AsString(), "Admin");
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", "Admin", "wrong", 2}); }), 3029);
  // An unknown user gives the same number as a wrong password, so a caller cannot tell the two
  // apart.
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", "nobody", "", 2}); }), 3029);
  // The failure is in the engine's Errors collection.
  Variant errors = Get(engine, "Errors");
  // Two logins have failed by now, yet the count is 1: a new failure replaces the earlier entry.
  ASSERT_EQ(Get(errors, "Count").AsInteger(), 1);
  EXPECT_EQ(Get(Get(errors, "Item", {0}), "Number").AsInteger(), 3029);
  EXPECT_EQ(Get(Get(errors, "Item", {0}), "Description").AsString(), "Not a valid account name or password.");
  EXPECT_EQ(Get(Get(errors, "Item", {0}), "Source").AsString(), "DAO.DBEngine");

  // An administrator adds a user; the user logs in with that password only, and cannot add users.
  Variant user = Call(admin, "CreateUser", {"guest", "pid1234", "s3cret"});
  Call(Get(admin, "Users"), "Append", {user});
  // User names ignore case, so GUEST finds guest; passwords do not, as the next check shows.
  Variant guest = Call(engine, "CreateWorkspace", {"G", "GUEST", "s3cret", 2});
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"G", "guest", "S3CRET", 2}); }), 3029);
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(guest, "Users"), "Append", {Call(guest, "CreateUser", {"x", "p", ""})}); }), 3033);
  // Users may change their own password without being administrators, provided they give the old
  // one.
  Call(Get(Get(guest, "Users"), "Item", {"guest"}), "NewPassword", {"s3cret", "other"});
  EXPECT_NO_THROW(Call(engine, "CreateWorkspace", {"G2", "guest", "other", 2}));

  // The workgroup file holds no password in the clear.
  std::string bytes = ReadFileBytes(Get(engine, "SystemDB").AsString());
  EXPECT_EQ(bytes.find("s3cret"), std::string::npos);
  EXPECT_EQ(bytes.find("other"), std::string::npos);

  // An ODBC direct workspace leaves credentials to the data source; a missing workgroup file fails.
  EXPECT_NO_THROW(Call(engine, "CreateWorkspace", {"O", "anyone", "x", 1}));
  // Comes last because it redirects this engine's later logins. A workgroup file named explicitly
  // is not created when it is absent.
  Put(engine, "SystemDB", Variant(Path("missing.mdw")));
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", "Admin", "", 2}); }), 3028);
}

// Argon2id costs tens of milliseconds and MiB, so a login runs it once: a verified login is
// remembered for the same user and exactly the same password, a wrong one is verified and refused
// every time, a changed password is verified afresh, and a user without a password needs none.
TEST_F(EngineTest, APasswordIsVerifiedOncePerLogin) {
  Variant engine = Engine();
  Variant admin = Call(engine, "CreateWorkspace", {"Admins", "Admin", "", 2});
  // Both users get the same password, so a login remembered by password alone would wrongly spare
  // "other" its own verification.
  for (const char* name : {"guest", "other"})
    Call(Get(admin, "Users"), "Append", {Call(admin, "CreateUser", {name, "pid1234", "s3cret"})});
  // Returns how many verifications one login cost and passes its DAO error out through the
  // reference. Only the difference of the counter is used, so earlier logins do not matter.
  const auto verificationsOf = [&](const char* user, const char* password, int& error) {
    const int64_t before = dao::security::PasswordVerificationCount();
    error = DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", user, password, 2}); });
    return dao::security::PasswordVerificationCount() - before;
  };
  struct Case {
    const char* user;
    const char* password;
    int error;
    int64_t verifications;
  };
  // The rows depend on their order. The first verifies guest and remembers the login, so GUEST
  // costs nothing. Wrong passwords cost one verification each, even when repeated or differing
  // only by a trailing space, and do not displace the remembered login, so guest is free again in
  // the sixth row. Admin has no password hash and nobody has no account, so both are decided
  // without any verification.
  const Case logins[] = {
      {"guest", "s3cret", 0, 1},     {"GUEST", "s3cret", 0, 0},     {"guest", "S3CRET", 3029, 1},
      {"guest", "S3CRET", 3029, 1},  {"guest", "s3cret ", 3029, 1}, {"guest", "s3cret", 0, 0},
      {"other", "s3cret", 0, 1},     {"Admin", "", 0, 0},           {"Admin", "s3cret", 3029, 0},
      {"nobody", "s3cret", 3029, 0},
  };
  for (const Case& c : logins) {
    int error = 0;
    EXPECT_EQ(verificationsOf(c.user, c.password, error), c.verifications) << c.user << " / " << c.password;
    EXPECT_EQ(error, c.error) << c.user << " / " << c.password;
  }

  // After a change the remembered password is no longer the user's.
  Variant guest = Call(engine, "CreateWorkspace", {"G", "guest", "s3cret", 2});
  // Runs outside verificationsOf, so whatever the change itself costs is not counted.
  Call(Get(Get(guest, "Users"), "Item", {"guest"}), "NewPassword", {"s3cret", "changed"});
  // The old password must be verified and refused, not accepted from memory; the new one costs one
  // verification and then none.
  for (const Case& c : {Case{"guest", "s3cret", 3029, 1}, Case{"guest", "changed", 0, 1}, Case{"guest", "changed", 0, 0}}) {
    int error = 0;
    EXPECT_EQ(verificationsOf(c.user, c.password, error), c.verifications) << c.user << " / " << c.password;
    EXPECT_EQ(error, c.error) << c.user << " / " << c.password;
  }

  // A program's workspace and the engine's default workspace for the same login: one verification.
  Call(Get(admin, "Users"), "Append", {Call(admin, "CreateUser", {"third", "pid1234", "th1rd"})});
  Variant fresh = Engine();
  // The default login must be set before Workspaces is read, since that is where the default
  // workspace comes into being.
  Put(fresh, "DefaultUser", "third");
  Put(fresh, "DefaultPassword", "th1rd");
  const int64_t before = dao::security::PasswordVerificationCount();
  Call(fresh, "CreateWorkspace", {"Mine", "third", "th1rd", 2});
  // The one workspace counted is the default one; "Mine" was never appended to the collection.
  EXPECT_EQ(Get(Get(fresh, "Workspaces"), "Count").AsInteger(), 1);
  EXPECT_EQ(dao::security::PasswordVerificationCount() - before, 1);
}

// A workgroup file written when Admin's empty password was kept as a hash: the first login
// verifies it and keeps Admin without one; a password is still refused.
TEST_F(EngineTest, AnEarlierHashOfTheEmptyPasswordIsDroppedAtItsFirstLogin) {
  Variant engine = Engine();
  // Makes sure the workgroup file exists before it is opened directly below.
  Call(engine, "CreateWorkspace", {"W", "Admin", "", 2});
  const std::string file = Get(engine, "SystemDB").AsString();
  // Opens a connection for each call and closes it on return, so none stays open while the engine
  // logs in. The substitute text keeps a missing Admin row distinct from an empty hash.
  const auto adminHash = [&] {
    dao::store::Connection c(file, dao::store::Connection::Mode::ReadWrite);
    dao::store::Statement s = c.Prepare("SELECT PasswordHash FROM Users WHERE Name = 'Admin'");
    return s.Step() ? s.Text(0) : std::string("(no Admin)");
  };
  EXPECT_EQ(adminHash(), "");
  {
    dao::store::Connection c(file, dao::store::Connection::Mode::ReadWrite);
    dao::store::Statement s = c.Prepare("UPDATE Users SET PasswordHash = ?1 WHERE Name = 'Admin'");
    s.Bind(1, dao::security::HashPassword(""));
    s.Run();
  }
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", "Admin", "x", 2}); }), 3029);
  // A refused login must leave the old hash in place; only a successful one may drop it.
  EXPECT_NE(adminHash(), "");
  const int64_t before = dao::security::PasswordVerificationCount();
  EXPECT_NO_THROW(Call(engine, "CreateWorkspace", {"W", "Admin", "", 2}));
  EXPECT_EQ(dao::security::PasswordVerificationCount() - before, 1);
  // The verified empty password has been turned into an empty hash, which the last check shows is
  // not a wildcard: "x" is still refused.
  EXPECT_EQ(adminHash(), "");
  EXPECT_EQ(DaoErrorOf([&] { Call(engine, "CreateWorkspace", {"W", "Admin", "x", 2}); }), 3029);
}

TEST_F(EngineTest, DatabasePasswords) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  // The keyword is in lower case here and in upper case below, and both must be recognised. The
  // password contains a space and runs to the end of the string.
  Variant db = Call(ws, "CreateDatabase", {Path("locked.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=Open Sesame"});
  Call(db, "Close");
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("locked.mdb"), false, false, ";PWD=wrong"}); }), 3031);
  // Leaving the password out gives the same error as a wrong one.
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("locked.mdb")}); }), 3031);
  db = Call(ws, "OpenDatabase", {Path("locked.mdb"), false, false, ";UID=Admin;PWD=Open Sesame"});
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "NewPassword", {"wrong", "x"}); }), 3031);
  // An empty new password removes the protection, so the database then opens with no connect
  // string.
  Call(db, "NewPassword", {"Open Sesame", ""});
  Call(db, "Close");
  EXPECT_NO_THROW(Call(ws, "OpenDatabase", {Path("locked.mdb")}));
  EXPECT_EQ(ReadFileBytes(Path("locked.mdb")).find("Open Sesame"), std::string::npos);
}

TEST_F(EngineTest, MissingForeignAndCorruptFiles) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  // Caught by hand instead of through DaoErrorOf, because the description and source are checked
  // too. The source names the object that was called, here the workspace, whereas a failed login
  // names DAO.DBEngine.
  try {
    Call(ws, "OpenDatabase", {Path("nowhere.mdb")});
    FAIL();
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3024);
    EXPECT_EQ(e.Description(), "Could not find file '" + Path("nowhere.mdb") + "'.");
    EXPECT_EQ(e.Source(), "DAO.Workspace");
  }
  const std::string garbage = "this is not a database at all, just text\n";
  WriteFileBytes(Path("text.mdb"), garbage);
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("text.mdb")}); }), 3343);
  EXPECT_EQ(ReadFileBytes(Path("text.mdb")), garbage);  // left as it was
  // A SQLite file of another program, and a truncated database of ours.
  {
    dao::store::Connection other(Path("other.db"), dao::store::Connection::Mode::Create);
    other.Exec("CREATE TABLE t (x)");
  }
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("other.db")}); }), 3343);
  Call(Call(ws, "CreateDatabase", {Path("whole.mdb"), ";LANGID=0x0409"}), "Close");
  std::string whole = ReadFileBytes(Path("whole.mdb"));
  // A SQLite file header is exactly 100 bytes, so the copy begins like a real database but has
  // none of its tables.
  WriteFileBytes(Path("cut.mdb"), whole.substr(0, 100));
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("cut.mdb")}); }), 3343);
  // Creating never overwrites: an existing file is an error, even when it is a database of the
  // engine's own.
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "CreateDatabase", {Path("whole.mdb"), ""}); }), 3204);
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("whole.mdb"), false, false, "dBASE IV;"}); }), 3044)
      << "a dBASE database is a folder";
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {Path("whole.mdb"), false, false, "Lotus WK3;"}); }), 3170);
  EXPECT_EQ(DaoErrorOf([&] { Call(ws, "OpenDatabase", {"Sales", 1, false, "ODBC;DSN=Sales"}); }), 3151);
}

TEST_F(EngineTest, CollatingOrder) {
  Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
  // The order is the LANGID in decimal: 0x0409 is 1033 and 0x0419 is 1049.
  EXPECT_EQ(Get(Call(ws, "CreateDatabase", {Path("en.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0"}), "CollatingOrder").AsInteger(), 1033);
  Variant ru = Call(ws, "CreateDatabase", {Path("ru.mdb"), ";LANGID=0x0419;CP=1251;COUNTRY=0"});
  EXPECT_EQ(Get(ru, "CollatingOrder").AsInteger(), 1049);
  Call(ru, "Close");
  // Reopened without a connect string, so the order must have been stored in the file.
  EXPECT_EQ(Get(Call(ws, "OpenDatabase", {Path("ru.mdb")}), "CollatingOrder").AsInteger(), 1049);
}

}  // namespace
