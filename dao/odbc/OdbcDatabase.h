#pragma once
// DAO's Database over an ODBC data source, and the Connection an ODBC direct workspace opens
// (the same object under its own type name, without table definitions). Query definitions live
// in QueryDefs while the database is open; relations and containers, which a native database
// keeps in its file, are empty: the server keeps its own.

#include "dao/Collection.h"
#include "dao/odbc/OdbcObject.h"
#include "dao/odbc/OdbcSession.h"

namespace dao::odbc {

class OdbcDatabase : public OdbcObject {
public:
  enum class Kind { Database, Connection };
  OdbcDatabase(SessionPtr session, Kind kind);

  void Close();

protected:
  const com::MemberTable& Table() const override;

private:
  Variant tableDefs();
  Variant properties();
  Variant openRecordset(const com::Args& args);
  void execute(const std::string& text, int options);
  Variant queryDefs();
  Variant createQueryDef(const com::Args& args);

  SessionPtr session_;
  Kind kind_;
  std::shared_ptr<Collection> tableDefs_, queryDefs_;
  std::vector<DispatchRef> namedQueries_;
};

// OpenDatabase of an ODBC source (in either workspace kind) and OpenConnection (ODBC direct).
Variant OpenOdbcDatabase(std::shared_ptr<ErrorLog> errors, const com::Args& args, bool direct, OdbcDatabase::Kind kind);

}  // namespace dao::odbc
