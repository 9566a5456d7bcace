// SQLite's errors on translated statements, in DAO's numbers.

#include <sqlite3.h>

#include <string>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/JetSql.h"

namespace jetsql {
namespace {

// Turns the latest failure on a SQLite connection into a DAO exception, which is returned, not
// thrown. It has to run before another call on that connection, because SQLite keeps the message
// and code of the latest call alone. Tests go from specific to general: an error encoded in the
// message, constraints, parser limits, then disk and size codes; what is left becomes
// kReservedError with SQLite's own text.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

EOleException ErrorFromSqlite(sqlite3* db) {
  const std::string message = sqlite3_errmsg(db);
  if (auto decoded = DecodeFunctionError(message)) return *decoded;
  const int code = sqlite3_extended_errcode(db);
  if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY) {
    return EOleException(kDuplicateKey, kErrorSource, DaoErrorText(kDuplicateKey));
  }
  if (code == SQLITE_CONSTRAINT_NOTNULL) {
    const std::string prefix = "NOT NULL constraint failed: ";
    // "NOT NULL constraint failed: Orders.Id" leaves "Orders.Id", table name included; a message
    // without the prefix is shown whole.
    const std::string field = message.starts_with(prefix) ? message.substr(prefix.size()) : message;
    return EOleException(kRequiredField, kErrorSource,
                         "The field '" + field +
                             "' cannot contain a Null value because the Required property for this field is set to "
                             "True. Enter a value in this field.");
  }
  // SQLite's parser and code generator have limits of their own on nesting and size.
  if (Contains(message, "parser stack overflow") || Contains(message, "Expression tree is too large") ||
      Contains(message, "too many") || Contains(message, "too complex") ||
      code == SQLITE_NOMEM) {
    return EOleException(kTooComplex, kErrorSource, DaoErrorText(kTooComplex));
  }
  // An extended code holds its primary code in the low byte, so the mask catches the variants too:
  // 266 & 0xFF is 10, SQLITE_IOERR.
  if ((code & 0xFF) == SQLITE_FULL) return EOleException(kDiskFull, kErrorSource, DaoErrorText(kDiskFull));
  if ((code & 0xFF) == SQLITE_IOERR) return EOleException(kDiskError, kErrorSource, DaoErrorText(kDiskError));
  if ((code & 0xFF) == SQLITE_TOOBIG) return EOleException(kOverflow, kErrorSource, DaoErrorText(kOverflow));
  return EOleException(kReservedError, kErrorSource, message);
}

}  // namespace jetsql
