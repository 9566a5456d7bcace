#pragma once
// DAO's Database object over a native store: its collections (TableDefs, QueryDefs, Relations,
// and the Containers and Recordsets that this engine keeps empty), its properties, the creation
// members, the password change and Close.

#include "dao/Collection.h"
#include "dao/DatabaseContext.h"

namespace dao {

class DatabaseObject : public DaoObject {
public:
  DatabaseObject(std::shared_ptr<ErrorLog> errors, std::unique_ptr<store::NativeStore> store, std::string name,
                 std::string connect);
  ~DatabaseObject() override;

  const std::string& Name() const { return name_; }
  bool IsOpen() const { return context_->store != nullptr; }
  // Rolls back what the workspace's transaction left uncommitted here, then closes.
  void Close();

  // One level of the workspace's transactions on this database's connection: a savepoint, so a
  // nested rollback undoes only its level and the outermost commit makes the changes durable.
  // A closed database has nothing left to end.
  void BeginTrans(int level);
  void CommitTrans(int level);
  void Rollback(int level);
  // Drops what the collections hold, so the next access reads the file again (Idle 8).
  void RefreshCaches();

protected:
  const com::MemberTable& Table() const override;

private:
  std::shared_ptr<Collection> tableDefs();
  std::shared_ptr<Collection> queryDefs();
  std::shared_ptr<Collection> relations();
  Variant properties();
  Variant createTableDef(const com::Args& args);
  Variant createRelation(const com::Args& args);

  DatabaseContextPtr context_;
  std::string name_;
  std::string connect_;
  int64_t recordsAffected_ = 0;
  std::shared_ptr<Collection> tableDefs_, queryDefs_, containers_, relations_, recordsets_;
};

}  // namespace dao
