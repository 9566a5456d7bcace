#include "dao/security/Workgroup.h"

#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/security/LoginPasswords.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::security {

namespace {

// NOCASE on the name columns makes both the keys and the WHERE comparisons ignore the case of
// ASCII letters, so "ADMIN" finds "Admin". No foreign keys tie Members to the other tables;
// RemoveUser has to clear memberships itself.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS Users (Name TEXT PRIMARY KEY COLLATE NOCASE, PID TEXT, PasswordHash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS Groups (Name TEXT PRIMARY KEY COLLATE NOCASE, PID TEXT);
CREATE TABLE IF NOT EXISTS Members (UserName TEXT COLLATE NOCASE, GroupName TEXT COLLATE NOCASE,
  PRIMARY KEY (UserName, GroupName));
)sql";

// DAO's 3028 names no file. The sentence after its text says which file was looked for, and for
// a relative SystemDB that it was taken from the current folder: a program started from another
// folder than its own meets this with the relative name its stored form holds.
[[noreturn]] void failWorkgroupMissing(const std::string& path) {
  const std::filesystem::path native(os::NativePath(path));
  std::string lookedFor = "Looked for '" + path + "'";
  if (native.is_relative()) {
    const std::filesystem::path where = std::filesystem::path(os::CurrentDirectory()) / native;
    lookedFor += " in the current folder, as '" + where.string() + "'";
  }
  throw store::DaoFailure(err::WorkgroupMissing, DaoErrorText(err::WorkgroupMissing) + " " + lookedFor + ".");
}

}  // namespace

// Programs started together may all find the file missing and open it at once: the tables and
// the first accounts are made in one write transaction (BEGIN IMMEDIATE), and whoever comes second
// finds them there and adds nothing.
std::unique_ptr<Workgroup> Workgroup::Open(const std::string& path, bool createIfMissing) {
  bool exists = os::FileExists(path);
  if (!exists && !createIfMissing) failWorkgroupMissing(path);
  if (!exists) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(os::NativePath(path)).parent_path(), ignored);
  }
  std::unique_ptr<Workgroup> workgroup;
  try {
    auto c = std::make_unique<store::Connection>(os::NativePath(path), store::Connection::Mode::Create);
    workgroup.reset(new Workgroup(std::move(c)));
    store::InTransaction(*workgroup->connection_, [&] {
      workgroup->connection_->Exec(kSchema);
      if (workgroup->Users().empty()) workgroup->addFirstAccounts();
    });
  } catch (const store::SqliteError&) {
    failWorkgroupMissing(path);
  }
  return workgroup;
}

void Workgroup::addFirstAccounts() {
  AddGroup("Admins", "");
  AddGroup("Users", "");
  AddUser("Admin", "", "");
  AddMember("Admin", "Admins");
}

bool Workgroup::Authenticate(const std::string& user, const std::string& password) {
  std::string stored;
  {
    store::Statement s = connection_->Prepare("SELECT PasswordHash FROM Users WHERE Name = ?1");
    s.Bind(1, user);
    if (!s.Step()) return false;
    stored = s.Text(0);
  }
  if (!VerifyLogin(user, stored, password)) return false;
  if (password.empty() && !stored.empty()) keepWithoutPassword(user);
  return true;
}

// A file written before empty passwords were kept as the empty text holds a hash of the empty
// password; once it is verified, the user is kept the current way, so later logins need no hash.
// A file that cannot be written now keeps the hash, which verifies as before.
void Workgroup::keepWithoutPassword(const std::string& user) {
  try {
    store::Statement s = connection_->Prepare("UPDATE Users SET PasswordHash = '' WHERE Name = ?1");
    s.Bind(1, user);
    s.Run();
  } catch (const store::SqliteError&) {
  }
}

bool Workgroup::IsMember(const std::string& user, const std::string& group) {
  store::Statement s = connection_->Prepare("SELECT 1 FROM Members WHERE UserName = ?1 AND GroupName = ?2");
  s.Bind(1, user).Bind(2, group);
  return s.Step();
}

std::vector<std::string> Workgroup::names(const char* sql, const std::string& key) {
  std::vector<std::string> out;
  store::Statement s = connection_->Prepare(sql);
  // An empty key is left unbound, which SQLite treats as NULL: GroupsOf("") matches no row and
  // returns an empty list.
  if (!key.empty()) s.Bind(1, key);
  while (s.Step()) out.push_back(s.Text(0));
  return out;
}

std::vector<std::string> Workgroup::Users() { return names("SELECT Name FROM Users ORDER BY rowid"); }
std::vector<std::string> Workgroup::Groups() { return names("SELECT Name FROM Groups ORDER BY rowid"); }
std::vector<std::string> Workgroup::GroupsOf(const std::string& user) {
  return names("SELECT GroupName FROM Members WHERE UserName = ?1 ORDER BY rowid", user);
}

void Workgroup::AddUser(const std::string& name, const std::string& pid, const std::string& password) {
  if (!store::IsValidObjectName(name)) store::Fail(err::InvalidName, {name});
  store::Statement s = connection_->Prepare("INSERT INTO Users VALUES (?1, ?2, ?3)");
  s.Bind(1, name).Bind(2, pid).Bind(3, StoredLoginPassword(password));
  try {
    s.Run();
  } catch (const store::SqliteError& e) {
    if (e.Code() == SQLITE_CONSTRAINT) store::Fail(err::AlreadyInCollection);
    throw;
  }
  AddMember(name, "Users");
}

void Workgroup::AddGroup(const std::string& name, const std::string& pid) {
  if (!store::IsValidObjectName(name)) store::Fail(err::InvalidName, {name});
  store::Statement s = connection_->Prepare("INSERT INTO Groups VALUES (?1, ?2)");
  s.Bind(1, name).Bind(2, pid);
  try {
    s.Run();
  } catch (const store::SqliteError& e) {
    if (e.Code() == SQLITE_CONSTRAINT) store::Fail(err::AlreadyInCollection);
    throw;
  }
}

void Workgroup::AddMember(const std::string& user, const std::string& group) {
  store::Statement s = connection_->Prepare("INSERT OR IGNORE INTO Members VALUES (?1, ?2)");
  s.Bind(1, user).Bind(2, group);
  s.Run();
}

void Workgroup::RemoveUser(const std::string& name) {
  // Memberships go first: left behind, they would pass to a later user of the same name.
  for (const char* sql : {"DELETE FROM Members WHERE UserName = ?1", "DELETE FROM Users WHERE Name = ?1"}) {
    store::Statement s = connection_->Prepare(sql);
    s.Bind(1, name);
    s.Run();
  }
}

void Workgroup::ChangePassword(const std::string& user, const std::string& oldPassword, const std::string& newPassword) {
  if (!Authenticate(user, oldPassword)) store::Fail(err::BadAccount);
  store::Statement s = connection_->Prepare("UPDATE Users SET PasswordHash = ?2 WHERE Name = ?1");
  s.Bind(1, user).Bind(2, StoredLoginPassword(newPassword));
  s.Run();
}

}  // namespace dao::security
