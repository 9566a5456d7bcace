#pragma once
// DAO's QueryDef over a native store: a stored (named) or temporary (unnamed) Jet SQL statement
// with its type, parameters (values kept by the query definition), MaxRecords, ODBCTimeout and
// dates; it opens recordsets on its statement or executes it.

#include "dao/Collection.h"
#include "dao/DatabaseContext.h"
#include "dao/recordset/RecordSource.h"

namespace dao {

class QueryDefObject : public DaoObject {
public:
  QueryDefObject(std::shared_ptr<ErrorLog> errors, store::QueryDefRecord record, DatabaseContextPtr db);
  const std::string& Name() const { return record_.name; }
  // Stores the definition in the database (a new one, or after a change).
  void Save(const DatabaseContextPtr& db);
  // An unnamed definition runs against the database without being stored.
  void BindTemporary(const DatabaseContextPtr& db) { db_ = db; }

  // Used by the Parameter objects.
  Variant ParameterValue(const std::string& name) const;
  void SetParameterValue(const std::string& name, const Variant& value);
  void SetParameterDirection(const std::string& name, int direction);

protected:
  const com::MemberTable& Table() const override;

private:
  void changed();
  DatabaseContext& database() const;
  Variant parameters();
  recordset::ParameterValues values() const;

  store::QueryDefRecord record_;
  DatabaseContextPtr db_;
  bool stored_ = false;
  recordset::ParameterValues values_;
  std::vector<std::pair<std::string, int>> directions_;
  int64_t recordsAffected_ = 0;
};

}  // namespace dao
