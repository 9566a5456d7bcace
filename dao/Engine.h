#pragma once
// DAO's DBEngine, Workspace, Error, User and Group objects.
//
// An engine carries the version it reports ("3.51" for the 3.5 classes, "3.6" for the 3.6
// classes), the workgroup file (SystemDB), the defaults for new workspaces, the workspaces
// appended to it and the errors of the last failure. A Jet workspace (type 2) exists only for a
// user and password that the workgroup file accepts; an ODBC direct workspace (type 1) leaves
// credentials to the data source.

#include <string>
#include <vector>

#include "dao/Collection.h"

namespace dao {

class DatabaseObject;
class WorkspaceObject;

struct EngineState {
  std::shared_ptr<ErrorLog> errors = std::make_shared<ErrorLog>();
  std::string version;
  std::string systemDb;
  std::string defaultUser = "admin";
  std::string defaultPassword;  // never readable through automation
  int defaultType = 2;
  std::vector<std::shared_ptr<WorkspaceObject>> workspaces;  // appended to Workspaces
  std::vector<std::weak_ptr<DatabaseObject>> databases;      // every one opened, for Idle
};

class EngineObject : public DaoObject {
public:
  explicit EngineObject(std::string version);
  ~EngineObject() override;
  // Refreshes the cached schema of every database this engine opened (Idle with 8).
  void RefreshCaches();

protected:
  const com::MemberTable& Table() const override;

private:
  Variant createWorkspace(const std::string& name, const std::string& user, const std::string& password, int type);
  std::shared_ptr<WorkspaceObject> defaultWorkspace();
  Variant errors();

  std::shared_ptr<EngineState> state_;
};

class WorkspaceObject : public DaoObject {
public:
  WorkspaceObject(std::shared_ptr<EngineState> engine, std::string name, std::string user, int type);
  const std::string& Name() const { return name_; }

  Variant OpenDatabase(const com::Args& args);
  Variant CreateDatabase(const com::Args& args);

  // Transactions cover every database open in the workspace, nested up to kMaxTransactionLevels
  // deep (3003 beyond); committing or rolling back without one raises 3034. A database opened
  // inside a transaction joins it at the current level.
  void BeginTrans();
  void CommitTrans(int options);
  void Rollback();

protected:
  const com::MemberTable& Table() const override;

private:
  void requireOpen() const;
  Variant users();
  Variant groups();
  template <class Account, class Names, class Make, class Add>
  Variant accounts(const char* collection, Names names, Make make, Add add);
  void requireAdmin();
  Variant track(std::shared_ptr<DatabaseObject> db);
  template <typename F>
  void forEachOpenDatabase(F&& action);

  std::shared_ptr<EngineState> engine_;  // the engine's state outlives the engine object
  std::string name_;
  std::string user_;
  int type_;
  int defaultCursorDriver_ = -1;
  bool closed_ = false;
  int transactionLevel_ = 0;
  std::vector<std::shared_ptr<DatabaseObject>> databases_;
};

constexpr int kMaxTransactionLevels = 5;

// The workgroup file that a new engine uses: the "SystemDB" value of the engine's registry key,
// created with the default Admin account on first use.
std::string DefaultSystemDatabase();

}  // namespace dao
