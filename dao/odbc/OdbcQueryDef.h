#pragma once
// DAO's QueryDef on an ODBC data source: a Jet SQL statement (or the server's own, with the
// pass-through connect text) that opens recordsets with its MaxRecords and ODBCTimeout, or runs as
// an action. The server keeps no query definitions for the engine: a named one lives in the
// database's QueryDefs for as long as the database is open, an unnamed one only in its object.

#include "dao/odbc/OdbcObject.h"
#include "dao/odbc/OdbcSession.h"

namespace dao::odbc {

class OdbcQueryDef : public OdbcObject {
public:
  OdbcQueryDef(SessionPtr session, std::string name, std::string sql);
  const std::string& Name() const { return name_; }

protected:
  const com::MemberTable& Table() const override;

private:
  Variant openRecordset(const com::Args& args);
  void execute(int options);

  SessionPtr session_;
  std::string name_, sql_;
  int maxRecords_ = 0;
  int odbcTimeout_ = 60;
  int64_t recordsAffected_ = 0;
};

// Runs an action statement (Jet SQL, or the server's own with `passThrough`); the rows it changed.
int64_t ExecuteOnServer(Session& session, const std::string& text, bool passThrough, int timeoutSeconds = -1);

}  // namespace dao::odbc
