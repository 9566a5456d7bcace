/*
 * Registers the scalar functions, the aggregates and the text collation on one connection. SQLite
 * calls Dispatch for each scalar function, and Dispatch finds the real one through the ScalarEntry
 * stored as user data.
 */
#include "dao/sql/JetFunctions.h"

#include "dao/sql/FieldFit.h"
#include "dao/sql/JetSql.h"
#include "dao/sql/TextCollation.h"

#include <new>
#include <stdexcept>

namespace jetsql {
namespace {

// No C++ exception may cross SQLite's C frames: whatever a function throws becomes its error.
void Dispatch(sqlite3_context* context, int argc, sqlite3_value** argv) {
  const auto* entry = static_cast<const ScalarEntry*>(sqlite3_user_data(context));
  try {
    entry->function(context, argc, argv);
  } catch (const std::bad_alloc&) {
    // Must come before std::exception, its base class, which would otherwise catch it.
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  }
}

}  // namespace

int RegisterJetFunctions(sqlite3* db) {
  for (auto table : {TextFunctions(), NumberFunctions(), DateFunctions(), FormatFunctions(), FieldFitFunctions()}) {
    for (const auto& entry : table) {
      // An entry whose answer can change for equal arguments must not be marked deterministic, or
      // SQLite may reuse an earlier result.
      const int flags = SQLITE_UTF8 | (entry.deterministic ? SQLITE_DETERMINISTIC : 0);
      // SQLite keeps the entry's address, so the tables must outlive the connection.
      const int rc = sqlite3_create_function_v2(db, entry.name, entry.argumentCount, flags,
                                                const_cast<ScalarEntry*>(&entry), Dispatch, nullptr, nullptr, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
  }
  const int rc = RegisterAggregates(db);
  if (rc != SQLITE_OK) return rc;
  return RegisterTextCollation(db);
}

}  // namespace jetsql
