#pragma once
// DAO's User and Group objects over the workgroup file. A new account (made by CreateUser or
// CreateGroup) takes its name, PID and password until it is appended; a saved user can change
// its password with NewPassword, which needs the old one.

#include "dao/Collection.h"

namespace dao {

struct AccountDraft {
  std::string name;
  std::string pid;
  std::string password;  // held only until the account is appended
};

class UserObject : public DaoObject {
public:
  UserObject(std::shared_ptr<ErrorLog> errors, AccountDraft draft, std::string systemDb, bool saved);
  AccountDraft& Draft() { return draft_; }
  void MarkSaved() {
    saved_ = true;
    draft_.password.clear();
  }

protected:
  const com::MemberTable& Table() const override;

private:
  void requireNew() const;
  AccountDraft draft_;
  std::string systemDb_;
  bool saved_;
};

class GroupObject : public DaoObject {
public:
  GroupObject(std::shared_ptr<ErrorLog> errors, AccountDraft draft, bool saved);
  AccountDraft& Draft() { return draft_; }
  void MarkSaved() { saved_ = true; }

protected:
  const com::MemberTable& Table() const override;

private:
  AccountDraft draft_;
  bool saved_;
};

}  // namespace dao
