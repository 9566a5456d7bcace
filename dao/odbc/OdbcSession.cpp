/*
 * Opens an ODBC data source and gives out what the objects on it share. OpenSession rebuilds the
 * connect text, connects, then asks the driver for the server kind and identifier quote that make
 * up the dialect. After that, new statements and table reads go through Live(), which raises an
 * error once the connection is gone or closed.
 */
#include "dao/odbc/OdbcSession.h"

#include "dao/ConnectText.h"
#include "dao/odbc/OdbcCatalog.h"
#include "dao/odbc/OdbcObject.h"
#include "dao/store/NativeStore.h"

namespace dao::odbc {

const Connection& Session::Live() const {
  if (!connection || !connection->IsOpen()) store::Fail(err::ObjectInvalid);
  return *connection;
}

std::unique_ptr<Statement> Session::NewStatement(int timeoutSeconds) const {
  auto statement = std::make_unique<Statement>(Live());
  // A negative timeout, which is the default argument, takes the session's; 0 is passed on as it
  // is.
  statement->SetTimeout(timeoutSeconds >= 0 ? timeoutSeconds : queryTimeoutSeconds);
  statement->SetDatesAsText(dialect.kind == ServerKind::Sqlite);
  return statement;
}

const store::TableDef* Session::Table(const std::string& name) {
  // The key is lower-cased, so Orders and ORDERS share one entry. A table that was not found is
  // kept too, as nullopt, and is not looked up again until ForgetTables, which also invalidates
  // the pointers returned here.
  std::string key;
  for (char c : name) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = tables_.find(key);
  if (it == tables_.end()) it = tables_.emplace(key, ReadTable(Live(), dialect, name)).first;
  return it->second ? &*it->second : nullptr;
}

namespace {

std::string connectString(const std::string& name, const ConnectText& text) {
  std::string out;
  bool namesSource = false;
  for (const auto& [key, value] : text.pairs) {
    bool credential = store::SameName(key, "UID") || store::SameName(key, "PWD");
    if (credential && value.empty()) continue;
    if (store::SameName(key, "DSN") || store::SameName(key, "DRIVER") || store::SameName(key, "FILEDSN")) namesSource = true;
    // A bare semicolon would end the pair early, so a;b goes out as {a;b}; a value that already
    // starts with a brace is left alone.
    bool braced = value.find(';') != std::string::npos && value.front() != '{';
    out += key + "=" + (braced ? "{" + value + "}" : value) + ";";
  }
  // With the name Sales and only UID=me given, the result is DSN=Sales;UID=me;
  if (!namesSource && !name.empty()) out = "DSN=" + name + ";" + out;
  return out;
}

ServerKind serverKind(const std::string& dbms) {
  if (dbms.find("PostgreSQL") != std::string::npos) return ServerKind::PostgreSql;
  if (dbms.find("SQLite") != std::string::npos) return ServerKind::Sqlite;
  return ServerKind::Other;
}

}  // namespace

SessionPtr OpenSession(std::shared_ptr<ErrorLog> errors, const std::string& name, const std::string& connect,
                       bool readOnly, bool direct, int loginTimeoutSeconds) {
  ConnectText text = ParseConnectText(connect);
  std::string source = text.Value("DSN").value_or(name);
  auto session = std::make_shared<Session>();
  session->errors = errors;
  session->name = name;
  session->connect = connect;
  session->direct = direct;
  session->readOnly = readOnly;
  try {
    session->connection = std::make_unique<Connection>();
    session->connection->Open(connectString(name, text), loginTimeoutSeconds);
    session->dialect.kind = serverKind(session->connection->Info(SQL_DBMS_NAME));
    std::string quote = session->connection->Info(SQL_IDENTIFIER_QUOTE_CHAR);
    // An ODBC driver reports a single blank when it supports no quoted identifiers.
    session->dialect.quote = quote == " " ? "" : quote;
  } catch (const OdbcFailure& failure) {
    RaiseFailure(*errors, "DAO.Workspace", failure, err::OdbcConnectFailed, {source});
  }
  return session;
}

}  // namespace dao::odbc
