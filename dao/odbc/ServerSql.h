#pragma once
// Jet SQL for an ODBC server. The statement is read by the Jet parser first, so a text Jet would
// refuse fails with Jet's own error; then its tokens are written out in the server's dialect:
// [names] that need it in the server's quotes (others plain, so the server folds their case as it
// does for every plain name), literals (texts, #dates#) as bound parameters, & as ||, ! as .,
// True and False as the server's Booleans, LIKE patterns with % and _, DISTINCTROW as DISTINCT,
// TOP n as LIMIT n, and the common Jet text functions under the server's names. Plain names pass
// unchanged, so the server resolves them by its own rules.

#include <string>
#include <string_view>
#include <vector>

#include "dao/odbc/OdbcValues.h"

namespace dao::odbc {

enum class ServerKind { PostgreSql, Sqlite, Other };

struct Dialect {
  ServerKind kind = ServerKind::Other;
  std::string quote = "\"";  // the driver's identifier quote

  std::string QuoteName(std::string_view name) const;
  // A Boolean literal the server compares with its Boolean columns.
  std::string BooleanLiteral(bool value) const;
};

struct ServerStatement {
  std::string sql;
  Parameters parameters;
};

// A whole statement.
ServerStatement TranslateStatement(std::string_view jet, const Dialect& dialect);
// A condition as Filter and the Find members take it, appended to `out` as "(...)".
void TranslateCondition(std::string_view jet, const Dialect& dialect, ServerStatement& out);
// A sort list as the Sort property takes it, appended to `out`.
void TranslateOrder(std::string_view jet, const Dialect& dialect, ServerStatement& out);

}  // namespace dao::odbc
