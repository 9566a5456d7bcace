#pragma once
// The workgroup information file (the engine's SystemDB): users with salted password hashes
// (libsodium's Argon2id string form), groups and memberships, in a small SQLite file. A new file
// holds the user "Admin" with an empty password in the groups "Admins" and "Users", as a fresh
// workgroup does. Passwords are never stored, logged or shown in the clear.

#include <memory>
#include <string>
#include <vector>

#include "dao/store/Sqlite.h"

namespace dao::security {

class Workgroup {
public:
  // Opens the file; a missing file is created when `createIfMissing`, else 3028, whose description
  // ends with a sentence naming the file looked for (and, for a relative path, the current folder
  // it was looked for in). Safe when several programs create the same file at once: each opens it,
  // and it holds one set of first accounts.
  static std::unique_ptr<Workgroup> Open(const std::string& path, bool createIfMissing);

  // True when the user exists (names compare without regard to case) and the password matches.
  bool Authenticate(const std::string& user, const std::string& password);
  bool IsMember(const std::string& user, const std::string& group);

  std::vector<std::string> Users();
  std::vector<std::string> Groups();
  std::vector<std::string> GroupsOf(const std::string& user);

  // 3367 when the user or group exists.
  void AddUser(const std::string& name, const std::string& pid, const std::string& password);
  void AddGroup(const std::string& name, const std::string& pid);
  void AddMember(const std::string& user, const std::string& group);
  void RemoveUser(const std::string& name);
  // 3029 when the old password is wrong.
  void ChangePassword(const std::string& user, const std::string& oldPassword, const std::string& newPassword);

private:
  explicit Workgroup(std::unique_ptr<store::Connection> connection) : connection_(std::move(connection)) {}
  void addFirstAccounts();
  std::vector<std::string> names(const char* sql, const std::string& key = {});
  void keepWithoutPassword(const std::string& user);
  std::unique_ptr<store::Connection> connection_;
};

}  // namespace dao::security
