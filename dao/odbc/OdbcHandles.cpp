/*
 * Owns the ODBC environment, connection and statement handles, and turns failed calls into
 * OdbcFailure with the driver's records. The environment is created on first use; a connection is
 * allocated from it, and statements are allocated from a connection. Texts cross the boundary as
 * UTF-16, converted by Wide and Utf8. Each handle is freed by its owner's destructor, so
 * statements must be destroyed before the connection they came from.
 */
#include "dao/odbc/OdbcHandles.h"

#include <mutex>

namespace dao::odbc {

// Records are numbered from 1, and the first number that yields no record ends the list.
std::vector<Diagnostic> Diagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
  std::vector<Diagnostic> records;
  for (SQLSMALLINT number = 1;; ++number) {
    SQLWCHAR state[6] = {};
    SQLINTEGER nativeError = 0;
    SQLWCHAR message[1024];
    SQLSMALLINT length = 0;
    SQLRETURN r = SQLGetDiagRecW(handleType, handle, number, state, &nativeError, message,
                                 static_cast<SQLSMALLINT>(std::size(message)), &length);
    if (!SQL_SUCCEEDED(r)) break;
    // For a message that did not fit, the driver reports the full length, so the length is cut to
    // the 1023 characters the buffer can hold before the terminator.
    size_t used = std::min<size_t>(static_cast<size_t>(length), std::size(message) - 1);
    records.push_back({Utf8(state, 5), static_cast<int>(nativeError), Utf8(message, used)});
  }
  return records;
}

// SQL_NO_DATA passes as well: ODBC 3 returns it for an UPDATE or DELETE that touches no row, and
// callers judge that by the row count.
void Check(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle) {
  if (SQL_SUCCEEDED(result) || result == SQL_NO_DATA) return;
  auto records = Diagnostics(handleType, handle);
  // RaiseFailure builds its text from the first record, so a failure without diagnostics gets a
  // general one.
  if (records.empty()) records.push_back({"HY000", 0, "The driver failed without a message."});
  throw OdbcFailure(std::move(records));
}

std::basic_string<SQLWCHAR> Wide(const std::string& text) {
  std::basic_string<SQLWCHAR> out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes follow and which of its bits count. The euro sign E2 82
    // AC has two more bytes and the mask 0x0F, giving 2, then 0x82, then 0x20AC.
    int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    uint32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
    size_t next = i + 1;
    for (int k = 0; k < extra && next < text.size(); ++k, ++next)
      code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3F);
    i = next;
    if (code >= 0x10000) {
      // Codes above 0xFFFF take two units: U+1F600 less 0x10000 is 0xF600, which gives D83D and
      // DE00.
      code -= 0x10000;
      out.push_back(static_cast<SQLWCHAR>(0xD800 + (code >> 10)));
      out.push_back(static_cast<SQLWCHAR>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<SQLWCHAR>(code));
    }
  }
  return out;
}

std::string Utf8(const SQLWCHAR* text, size_t length) {
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) {
    uint32_t code = text[i];
    // The next unit is looked at only when it lies within `length`, so a high half at the very end
    // does not read past the text.
    if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

SQLHENV Environment() {
  // One environment for the life of the process: the driver manager keeps its drivers loaded
  // there, and freeing it while another thread connects would pull them away.
  static SQLHENV env = [] {
    SQLHENV handle = SQL_NULL_HENV;
    // With no handle there is nothing to read diagnostics from, so the record is written by hand.
    // An exception leaves the static unset, and the next call tries again.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &handle)))
      throw OdbcFailure({{"HY001", 0, "The ODBC driver manager could not allocate an environment."}});
    // The ODBC version must be set before a connection handle can be allocated from the
    // environment.
    Check(SQLSetEnvAttr(handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, handle);
    return handle;
  }();
  return env;
}

Connection::Connection() {
  SQLHENV env = Environment();
  // When the allocation fails there is no connection handle yet, so the diagnostics are read from
  // the environment.
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc_), SQL_HANDLE_ENV, env);
}

Connection::~Connection() {
  // A connection handle cannot be freed while it is still connected.
  Close();
  SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
}

void Connection::Open(const std::string& connectString, int loginTimeoutSeconds) {
  if (loginTimeoutSeconds > 0) {
    auto seconds = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds));
    // The timeouts are set before connecting, since a login timeout has no effect later. Their
    // results are not checked, so a driver without these attributes can still connect.
    SQLSetConnectAttr(dbc_, SQL_ATTR_LOGIN_TIMEOUT, seconds, 0);
    SQLSetConnectAttr(dbc_, SQL_ATTR_CONNECTION_TIMEOUT, seconds, 0);
  }
  auto text = Wide(connectString);
  SQLWCHAR out[1024];
  SQLSMALLINT outLength = 0;
  Check(SQLDriverConnectW(dbc_, nullptr, text.data(), static_cast<SQLSMALLINT>(text.size()), out,
                          static_cast<SQLSMALLINT>(std::size(out)), &outLength, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, dbc_);
  // Set only after success, so Close() does nothing after a failed connect.
  open_ = true;
}

void Connection::Close() {
  if (!open_) return;
  open_ = false;
  // A driver refuses to disconnect inside an open transaction, so uncommitted work is rolled back
  // first.
  SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_ROLLBACK);
  SQLDisconnect(dbc_);
}

std::string Connection::Info(SQLUSMALLINT info) const {
  SQLWCHAR text[256];
  SQLSMALLINT length = 0;
  Check(SQLGetInfoW(dbc_, info, text, sizeof(text), &length), SQL_HANDLE_DBC, dbc_);
  // SQLGetInfoW gives the length in bytes, hence the division; the result is then limited to what
  // the buffer holds.
  return Utf8(text, std::min<size_t>(static_cast<size_t>(length) / sizeof(SQLWCHAR), std::size(text) - 1));
}

Statement::Statement(const Connection& connection) {
  // The qualified name is needed because the class's own Check, which works on stmt_, hides the
  // free function.
  odbc::Check(SQLAllocHandle(SQL_HANDLE_STMT, connection.Handle(), &stmt_), SQL_HANDLE_DBC, connection.Handle());
}

Statement::~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

void Statement::SetTimeout(int seconds) const {
  // A driver that cannot time statements out says so with a warning; the statement still runs.
  SQLSetStmtAttr(stmt_, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds)), 0);
}

// Unlike SQLCloseCursor, this is no error when no cursor is open.
void Statement::CloseCursor() const { SQLFreeStmt(stmt_, SQL_CLOSE); }

}  // namespace dao::odbc
