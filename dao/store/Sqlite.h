#pragma once
// Thin RAII wrappers over the SQLite C API: a connection and a prepared statement with typed
// binding and column access. Failures raise SqliteError with SQLite's code and message, and the
// DAO error the Jet SQL layer reads from the connection at that moment (a later statement, such
// as a ROLLBACK, would overwrite what the connection says).

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/rtl/Exceptions.h"

namespace dao::store {

class SqliteError : public Exception {
public:
  SqliteError(int code, std::string message, EOleException daoError)
      : Exception(std::move(message)), code_(code), daoError_(std::move(daoError)) {}
  int Code() const { return code_; }  // the primary result code (SQLITE_CONSTRAINT, ...)
  const EOleException& DaoError() const { return daoError_; }

private:
  int code_;
  EOleException daoError_;
};

class Statement;
class CachedStatement;

// How long a connection waits for another connection's lock unless a caller says otherwise.
constexpr int kBusyTimeoutMs = 5000;

class Connection {
public:
  enum class Mode {
    ReadOnly,   // SQLITE_OPEN_READONLY: shares the writers' -wal and -shm (SQLite makes them when missing)
    ReadWrite,
    Create,
    Immutable,  // read-only, as a file nobody changes while it is open: no locks, no -wal, no -shm
  };
  Connection(const std::string& path, Mode mode);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* Handle() const { return db_; }
  // From now on every statement that would change the main database is refused when it is
  // prepared (SQLITE_AUTH): only reading, and changes to temporary tables, which recordsets keep
  // their rows in. PRAGMA query_only would refuse the temporary tables too.
  void RefuseWrites();
  const std::string& Path() const { return path_; }
  void Exec(const std::string& sql);  // statements without results or parameters
  Statement Prepare(std::string_view sql);
  // A statement kept prepared for texts that recur (schema reads, row reads): preparing costs more
  // than running a small one. Never for texts that carry values.
  CachedStatement Cached(const std::string& sql);
  int64_t Changes() const { return sqlite3_changes64(db_); }
  int64_t LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
  // A table of the file, or a foreign table this connection serves (ForeignTables.h).
  bool HasTable(const std::string& name);
  // Counts the rollbacks run on this connection: readers that keep rows read ahead compare it, as
  // sqlite3_total_changes does not move when changes are undone.
  int64_t Rollbacks() const { return rollbacks_; }
  void NoteRollback() { ++rollbacks_; }
  // The main file's version as the last statement's read transaction found it: it moves with every
  // commit, this connection's and others'. Free to ask, unlike PRAGMA data_version, but only as
  // fresh as the last statement run.
  int64_t SeenVersion() const {
    unsigned int version = 0;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &version);
    return version;
  }
  // PRAGMA data_version (it moves when another connection commits), asked at most once per
  // interval for all the readers of this connection: rows read ahead are kept as a read cache with
  // a short page timeout would keep them.
  static constexpr int kForeignCommitCheckMs = 10;
  int64_t RecentForeignVersion();

private:
  friend class CachedStatement;
  struct CacheEntry;
  std::string path_;
  sqlite3* db_ = nullptr;
  int64_t rollbacks_ = 0;
  int64_t foreignVersion_ = 0;
  int64_t foreignCheckedMs_ = -1;
  std::unordered_map<std::string, std::shared_ptr<CacheEntry>> cache_;
};

class Statement {
public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Binding is 1-based as in SQLite; returns *this so binds chain.
  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& BindBlob(int index, std::string_view bytes);
  Statement& BindNull(int index);

  bool Step();  // true while a row is available
  void Run();   // steps to the end
  void Reset();

  int ColumnCount() const { return sqlite3_column_count(stmt_); }
  bool IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  double Real(int column) const { return sqlite3_column_double(stmt_, column); }
  std::string Text(int column) const;
  std::string Blob(int column) const;
  std::optional<std::string> OptionalText(int column) const;
  sqlite3_stmt* Handle() const { return stmt_; }

private:
  void check(int rc) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// A cached statement on loan; reset and unbound when the loan ends, so it holds no read
// transaction open. A text that another loan is using gets a statement of its own; when the cache
// is full, an idle entry makes room.
class CachedStatement {
public:
  CachedStatement(CachedStatement&& other) noexcept = default;
  CachedStatement& operator=(CachedStatement&&) = delete;
  ~CachedStatement();
  Statement& operator*() { return *statement_; }
  Statement* operator->() { return statement_; }

private:
  friend class Connection;
  CachedStatement(Connection& connection, const std::string& sql);
  std::shared_ptr<Connection::CacheEntry> entry_;
  std::unique_ptr<Statement> own_;
  Statement* statement_ = nullptr;
};

// One unit of work on a connection. Outside a transaction it is a transaction of its own
// (BEGIN IMMEDIATE, so the write lock is taken before anything is read); inside one (a workspace
// transaction, a pessimistic edit) it is a savepoint, so it commits into the open transaction and a
// failure undoes only its own changes.
enum class Unit { Transaction, Savepoint };
Unit BeginUnit(Connection& connection);
void CommitUnit(Connection& connection, Unit unit);
void RollbackUnit(Connection& connection, Unit unit) noexcept;

// Runs a function as one unit of work, committing on success and rolling back when it throws.
template <typename F>
void InTransaction(Connection& connection, F&& work) {
  Unit unit = BeginUnit(connection);
  try {
    work();
    CommitUnit(connection, unit);
  } catch (...) {
    RollbackUnit(connection, unit);
    throw;
  }
}

// Removes a database file and the side files SQLite may keep beside it (-wal, -shm, -journal),
// as a copy that failed half-way must leave nothing behind. Missing files are no error.
void RemoveDatabaseFiles(const std::string& path);

// 'name' quoted for SQL as an identifier: "a""b".
std::string QuoteIdentifier(std::string_view name);

}  // namespace dao::store
