#include "dao/store/Sqlite.h"

#include <time.h>

#include <algorithm>
#include <filesystem>

#include "dao/sql/JetSql.h"
#include "dao/store/DaoFailure.h"
#include "dao/store/ForeignTables.h"

namespace dao::store {

namespace {
constexpr size_t kCachedStatements = 64;

// 'path' as a URI filename: every byte but letters, digits, "-._~" and "/" percent-encoded, so that
// a '?', '#' or '%' in the name stays part of it.
std::string fileUri(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // An absolute path gets an empty authority, so that one starting with "//" is not taken for a host.
  std::string uri = !path.empty() && path.front() == '/' ? "file://" : "file:";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri;
}

// Pragmas that change the file: some whenever they run, some when they are given a value (without
// one they only report it). Every other pragma reads (table_info and its kind, which SQLite
// authorises with the table's name as their argument) or sets the connection alone.
bool pragmaChangesFile(const char* name, const char* value) {
  static constexpr const char* kWhenRun[] = {"wal_checkpoint", "incremental_vacuum", "optimize"};
  static constexpr const char* kWhenGivenAValue[] = {"journal_mode", "user_version", "application_id", "schema_version",
                                                      "page_size",    "auto_vacuum",  "writable_schema"};
  auto named = [name](const auto& names) {
    return std::any_of(std::begin(names), std::end(names), [name](const char* n) { return sqlite3_stricmp(n, name) == 0; });
  };
  return name && (named(kWhenRun) || (value && named(kWhenGivenAValue)));
}

// What a connection that refuses writes still allows: reading, transactions, pragmas that leave
// the file alone, and changes to the temporary database.
int allowReadingOnly(void*, int action, const char* third, const char* fourth, const char* database, const char*) {
  static constexpr int kReading[] = {SQLITE_SELECT, SQLITE_READ, SQLITE_FUNCTION, SQLITE_RECURSIVE, SQLITE_TRANSACTION,
                                     SQLITE_SAVEPOINT};
  static constexpr int kTemporary[] = {SQLITE_CREATE_TEMP_TABLE,   SQLITE_CREATE_TEMP_INDEX, SQLITE_CREATE_TEMP_TRIGGER,
                                       SQLITE_CREATE_TEMP_VIEW,    SQLITE_DROP_TEMP_TABLE,   SQLITE_DROP_TEMP_INDEX,
                                       SQLITE_DROP_TEMP_TRIGGER,   SQLITE_DROP_TEMP_VIEW};
  static constexpr int kChanges[] = {SQLITE_INSERT, SQLITE_UPDATE, SQLITE_DELETE};
  auto among = [action](const auto& actions) { return std::find(std::begin(actions), std::end(actions), action) != std::end(actions); };
  if (among(kReading) || among(kTemporary)) return SQLITE_OK;
  // A foreign table of the temporary schema: a table of another database a statement names.
  if ((action == SQLITE_CREATE_VTABLE || action == SQLITE_DROP_VTABLE) && database && std::string_view(database) == "temp")
    return SQLITE_OK;
  // SQLite asks for an update of the schema table when a table-valued pragma (pragma_table_info)
  // is prepared; the schema table itself can only be changed with writable_schema, refused below.
  if (action == SQLITE_UPDATE && third && sqlite3_stricmp(third, "sqlite_master") == 0) return SQLITE_OK;
  if (among(kChanges)) return database && std::string_view(database) == "temp" ? SQLITE_OK : SQLITE_DENY;
  if (action == SQLITE_PRAGMA) return pragmaChangesFile(third, fourth) ? SQLITE_DENY : SQLITE_OK;
  return SQLITE_DENY;
}

// A foreign table's DAO failure comes out of SQLite as its message (ForeignTables.h) and leaves
// here as the DaoFailure it was.
void raiseCarriedFailure(const char* message) {
  if (auto carried = ReadCarriedFailure(message ? message : "")) throw DaoFailure(carried->number, carried->description);
}

[[noreturn]] void fail(sqlite3* db, int rc, const std::string& what) {
  raiseCarriedFailure(sqlite3_errmsg(db));
  std::string message = what + ": " + sqlite3_errmsg(db);
  throw SqliteError(rc & 0xFF, message, jetsql::ErrorFromSqlite(db));
}
}  // namespace

Connection::Connection(const std::string& path, Mode mode) : path_(path) {
  struct Opening {
    Mode mode;
    int flags;
  };
  static constexpr Opening kOpenings[] = {
      {Mode::ReadOnly, SQLITE_OPEN_READONLY},
      {Mode::ReadWrite, SQLITE_OPEN_READWRITE},
      {Mode::Create, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE},
      {Mode::Immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
  };
  int flags = SQLITE_OPEN_NOMUTEX;
  for (const Opening& o : kOpenings)
    if (o.mode == mode) flags |= o.flags;
  const std::string name = mode == Mode::Immutable ? fileUri(path) + "?immutable=1" : path;
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw SqliteError(rc & 0xFF, "Cannot open " + path + ": " + message, EOleException(3000, "DAO.Database", message));
  }
  sqlite3_extended_result_codes(db_, 0);
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

struct Connection::CacheEntry {
  Statement statement;
  bool lent = false;
};

Connection::~Connection() {
  // Finalizes the cached statements first; sqlite3_close_v2 would otherwise keep the connection
  // alive until the last of them is gone.
  cache_.clear();
  sqlite3_close_v2(db_);
}

void Connection::Exec(const std::string& sql) {
  char* error = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    raiseCarriedFailure(message.c_str());
    throw SqliteError(rc & 0xFF, message, jetsql::ErrorFromSqlite(db_));
  }
}

void Connection::RefuseWrites() {
  cache_.clear();  // statements prepared before were not authorised under the new rule
  sqlite3_set_authorizer(db_, allowReadingOnly, nullptr);
}

Statement Connection::Prepare(std::string_view sql) { return Statement(db_, sql); }

CachedStatement Connection::Cached(const std::string& sql) { return CachedStatement(*this, sql); }

int64_t Connection::RecentForeignVersion() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const int64_t nowMs = static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  // The initial -1 forces a first query. After a check at 1000 ms, calls up to 1009 ms get the
  // stored version and one at 1010 ms asks again. The monotonic clock is unaffected by changes to
  // the system time.
  if (foreignCheckedMs_ >= 0 && nowMs - foreignCheckedMs_ < kForeignCommitCheckMs) return foreignVersion_;
  foreignCheckedMs_ = nowMs;
  CachedStatement read = Cached("PRAGMA data_version");
  foreignVersion_ = read->Step() ? read->Int(0) : 0;
  return foreignVersion_;
}

CachedStatement::CachedStatement(Connection& connection, const std::string& sql) {
  auto& cache = connection.cache_;
  auto found = cache.find(sql);
  if (found == cache.end()) {
    // With 64 entries, one idle entry is dropped, in no particular order. If all are lent, nothing
    // is cached and the code below prepares a private statement.
    if (cache.size() >= kCachedStatements) {
      auto idle = std::find_if(cache.begin(), cache.end(), [](const auto& entry) { return !entry.second->lent; });
      if (idle != cache.end()) cache.erase(idle);
    }
    if (cache.size() < kCachedStatements)
      found = cache.emplace(sql, std::make_shared<Connection::CacheEntry>(Connection::CacheEntry{connection.Prepare(sql)})).first;
  }
  if (found != cache.end() && !found->second->lent) {
    entry_ = found->second;
    entry_->lent = true;
    statement_ = &entry_->statement;
    return;
  }
  own_ = std::make_unique<Statement>(connection.Prepare(sql));
  statement_ = own_.get();
}

CachedStatement::~CachedStatement() {
  // There is no entry for a private statement, which own_ finalizes, or for a moved-from loan,
  // whose entry pointer is null.
  if (!entry_) return;
  statement_->Reset();
  entry_->lent = false;
}

bool Connection::HasTable(const std::string& name) {
  // The file's tables, and the foreign tables that the temporary schema serves (ForeignTables.h).
  CachedStatement s = Cached(
      "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE UNION ALL "
      "SELECT 1 FROM sqlite_temp_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE AND sql LIKE 'CREATE VIRTUAL TABLE%'");
  s->Bind(1, name);
  return s->Step();
}

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // Only the first statement in the text is compiled; anything after it is ignored, as no tail
  // pointer is passed.
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) fail(db, rc, "Cannot prepare statement");
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::check(int rc) const {
  if (rc != SQLITE_OK) fail(db_, rc, "Cannot bind");
}

Statement& Statement::Bind(int index, int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value));
  return *this;
}
Statement& Statement::Bind(int index, double value) {
  check(sqlite3_bind_double(stmt_, index, value));
  return *this;
}
Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's buffer may go away right after
  // the call.
  check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}
Statement& Statement::BindBlob(int index, std::string_view bytes) {
  check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
  return *this;
}
Statement& Statement::BindNull(int index) {
  check(sqlite3_bind_null(stmt_, index));
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(db_, rc, "Statement failed");
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  // The result is ignored because it repeats the error of the last step. Resetting alone keeps the
  // old bindings, hence the second call.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
  // The text must be fetched before its size, as the fetch may convert the value and change its
  // length. The explicit size preserves embedded zero bytes. NULL gives an empty string;
  // OptionalText keeps the difference.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::string Statement::Blob(int column) const {
  const void* data = sqlite3_column_blob(stmt_, column);
  int size = sqlite3_column_bytes(stmt_, column);
  // SQLite returns a null pointer for a zero-length blob too, so it reads the same as NULL.
  return data ? std::string(static_cast<const char*>(data), static_cast<size_t>(size)) : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const {
  if (IsNull(column)) return std::nullopt;
  return Text(column);
}

Unit BeginUnit(Connection& connection) {
  // Autocommit is off while a transaction is open. Nested units may share the savepoint name
  // because SQLite resolves it to the innermost one, so they must end in reverse order.
  if (!sqlite3_get_autocommit(connection.Handle())) {
    connection.Exec("SAVEPOINT zeda_unit");
    return Unit::Savepoint;
  }
  connection.Exec("BEGIN IMMEDIATE");
  return Unit::Transaction;
}

void CommitUnit(Connection& connection, Unit unit) {
  connection.Exec(unit == Unit::Savepoint ? "RELEASE zeda_unit" : "COMMIT");
}

void RollbackUnit(Connection& connection, Unit unit) noexcept {
  // ROLLBACK TO leaves the savepoint in place, so RELEASE has to remove it. Errors are dropped:
  // SQLite may have rolled back by itself already, and InTransaction rethrows the original
  // exception.
  const char* sql = unit == Unit::Savepoint ? "ROLLBACK TO zeda_unit; RELEASE zeda_unit" : "ROLLBACK";
  sqlite3_exec(connection.Handle(), sql, nullptr, nullptr, nullptr);
  connection.NoteRollback();
}

void RemoveDatabaseFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix, ignored);
}

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // Doubling a quote keeps it from ending the identifier.
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace dao::store
