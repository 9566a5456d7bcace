#pragma once
// What the objects of one open ODBC database share: the connection, the server's dialect, the
// connect text, the query timeout and the table definitions read so far. Closing empties the
// connection; the objects that belong to it then answer DAO's error for an object no longer set.

#include <map>
#include <memory>
#include <optional>

#include "dao/DaoErrors.h"
#include "dao/odbc/ServerSql.h"
#include "dao/store/Schema.h"

namespace dao::odbc {

struct Session {
  std::shared_ptr<ErrorLog> errors;
  std::unique_ptr<Connection> connection;
  Dialect dialect;
  std::string name;     // the data source or database name the open was given
  std::string connect;  // the connect text, "ODBC;..."
  bool direct = false;  // opened in an ODBC direct workspace
  bool readOnly = false;
  int queryTimeoutSeconds = 60;
  int64_t recordsAffected = 0;

  const Connection& Live() const;
  // A statement whose queries give up after the query timeout.
  std::unique_ptr<Statement> NewStatement(int timeoutSeconds = -1) const;
  // The definition of table `name` (read once); nullopt when the source has none.
  const store::TableDef* Table(const std::string& name);
  void ForgetTables() { tables_.clear(); }

private:
  std::map<std::string, std::optional<store::TableDef>> tables_;
};

using SessionPtr = std::shared_ptr<Session>;

// Opens a session on the data source `name` with the ODBC connect text `connect` ("ODBC;DSN=...;
// UID=...;PWD=..." or with DRIVER=... instead of DSN). Empty UID and PWD entries are left out, so
// the data source's own credentials apply.
SessionPtr OpenSession(std::shared_ptr<ErrorLog> errors, const std::string& name, const std::string& connect,
                       bool readOnly, bool direct, int loginTimeoutSeconds);

}  // namespace dao::odbc
