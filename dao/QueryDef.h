#pragma once
// DAO's QueryDef over a native store: a stored (named) or temporary (unnamed) Jet SQL statement
// with its MaxRecords, ODBCTimeout and dates.

#include "dao/Collection.h"
#include "dao/DatabaseContext.h"

namespace dao {

class QueryDefObject : public DaoObject {
public:
  QueryDefObject(std::shared_ptr<ErrorLog> errors, store::QueryDefRecord record, DatabaseContextPtr db);
  const std::string& Name() const { return record_.name; }
  // Stores the definition in the database (a new one, or after a change).
  void Save(const DatabaseContextPtr& db);
  // An unnamed definition runs against the database without being stored.
  void BindTemporary(const DatabaseContextPtr& db) { db_ = db; }

protected:
  const com::MemberTable& Table() const override;

private:
  void changed();

  store::QueryDefRecord record_;
  DatabaseContextPtr db_;
  bool stored_ = false;
};

}  // namespace dao
