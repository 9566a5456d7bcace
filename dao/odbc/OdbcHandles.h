#pragma once
// unixODBC's handles owned by objects: the environment (one per process, ODBC 3 behaviour), a
// connection and a statement. Every call that fails raises OdbcFailure with the driver's
// diagnostic records, which the engine objects turn into DAO's "ODBC--call failed." with those
// records in the Errors collection.

#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <string>
#include <vector>

namespace dao::odbc {

// One diagnostic record of the driver manager or the driver.
struct Diagnostic {
  std::string state;  // the five-character SQLSTATE
  int nativeError = 0;
  std::string message;
};

class OdbcFailure {
public:
  explicit OdbcFailure(std::vector<Diagnostic> records) : records_(std::move(records)) {}
  const std::vector<Diagnostic>& Records() const { return records_; }

private:
  std::vector<Diagnostic> records_;
};

// The records of the handle's last call.
std::vector<Diagnostic> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);
// Raises OdbcFailure with the handle's records unless `result` is a success.
void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle);

// UTF-8 to and from the driver manager's two-byte characters.
std::basic_string<SQLWCHAR> Wide(const std::string& text);
std::string Utf8(const SQLWCHAR* text, size_t length);

SQLHENV Environment();

class Connection {
public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects with a connect string (never prompting); login and connection timeouts in seconds
  // (0: the driver's own).
  void Open(const std::string& connectString, int loginTimeoutSeconds);
  SQLHDBC Handle() const { return dbc_; }
  bool IsOpen() const { return open_; }
  void Close();
  // The driver's SQLGetInfo text of `info`.
  std::string Info(SQLUSMALLINT info) const;

private:
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool open_ = false;
};

class Statement {
public:
  explicit Statement(const Connection& connection);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  SQLHSTMT Handle() const { return stmt_; }
  void Check(SQLRETURN result) const { odbc::Check(result, SQL_HANDLE_STMT, stmt_); }
  void SetTimeout(int seconds) const;
  // Ends the current result so the statement can run again.
  void CloseCursor() const;
  // For a server that keeps dates as texts: date parameters go in its text form.
  void SetDatesAsText(bool on) { datesAsText_ = on; }
  bool DatesAsText() const { return datesAsText_; }

private:
  SQLHSTMT stmt_ = SQL_NULL_HSTMT;
  bool datesAsText_ = false;
};

}  // namespace dao::odbc
