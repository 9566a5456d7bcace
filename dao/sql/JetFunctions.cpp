#include "dao/sql/JetFunctions.h"

#include "dao/sql/JetSql.h"
#include "dao/sql/TextCollation.h"

namespace jetsql {

int RegisterJetFunctions(sqlite3* db) {
  for (auto table : {TextFunctions(), NumberFunctions(), DateFunctions(), FormatFunctions()}) {
    for (const auto& entry : table) {
      const int flags = SQLITE_UTF8 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
      const int rc = sqlite3_create_function_v2(db, entry.name, entry.argumentCount, flags, nullptr, entry.function,
                                                nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
  }
  const int rc = RegisterAggregates(db);
  if (rc != SQLITE_OK) return rc;
  return RegisterTextCollation(db);
}

}  // namespace jetsql
