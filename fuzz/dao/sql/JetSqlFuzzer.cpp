// Feeds arbitrary text to the Jet SQL parser and translator, then runs what translates on a real
// SQLite database with the Jet functions. The first byte picks the entry point: a statement, a
// Filter condition, a Sort list or the query type. Any input must end in a translation or a DAO
// error; SQLite may refuse a statement (a type it cannot compare, a run-time function error), but
// nothing may crash, hang or read outside a buffer.

#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dao/sql/JetSql.h"
#include "dao/sql/MemoryCatalog.h"
#include "platform/rtl/Exceptions.h"

namespace {

using namespace jetsql;

const MemoryCatalog& FuzzCatalog() {
  static const MemoryCatalog catalog = [] {
    MemoryCatalog c;
    c.AddTable({"T", {{"ID", 4}, {"Name", 10}, {"Born", 8}, {"Price", 5}, {"Flag", 1}, {"Score", 7}, {"Pic", 11}}});
    c.AddTable({"Orders", {{"ID", 4}, {"T_ID", 4}, {"Item", 10}, {"Qty", 3}}});
    c.AddQuery({"Q", "SELECT ID, Name FROM T WHERE Price > [Min Price]"});
    c.AddQuery({"Loop1", "SELECT * FROM Loop2"});
    c.AddQuery({"Loop2", "SELECT * FROM Loop1"});
    return c;
  }();
  return catalog;
}

int& ProgressSteps() {
  static int steps = 0;
  return steps;
}

sqlite3* FuzzDatabase() {
  static sqlite3* db = [] {
    sqlite3* handle = nullptr;
    sqlite3_open(":memory:", &handle);
    RegisterJetFunctions(handle);
    sqlite3_limit(handle, SQLITE_LIMIT_LENGTH, 1 << 20);
    sqlite3_limit(handle, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 1000);
    sqlite3_exec(handle,
                 "CREATE TABLE T (ID INTEGER, Name VARCHAR(50) COLLATE NOCASE, Born DATETIME, Price CURRENCY, "
                 "Flag BOOLEAN, Score DOUBLE, Pic BLOB);"
                 "CREATE TABLE Orders (ID INTEGER, T_ID INTEGER, Item VARCHAR(50) COLLATE NOCASE, Qty SMALLINT);"
                 "INSERT INTO T VALUES (1, 'Smith', '1999-12-24 00:00:00', 123400, -1, 1.5, x'00ff');"
                 "INSERT INTO T VALUES (2, 'jones', '2000-01-02 13:30:00', 0, 0, NULL, NULL);"
                 "INSERT INTO T VALUES (3, NULL, NULL, NULL, NULL, -2.5, NULL);"
                 "INSERT INTO Orders VALUES (1, 1, 'Pen', 2), (2, 1, 'ink', 5), (3, 2, NULL, NULL);",
                 nullptr, nullptr, nullptr);
    // Abandon any statement after a bounded amount of work.
    sqlite3_progress_handler(handle, 1000, [](void* steps) { return ++*static_cast<int*>(steps) > 200 ? 1 : 0; },
                             &ProgressSteps());
    return handle;
  }();
  return db;
}

void Run(const std::string& sql, size_t parameterCount) {
  sqlite3* db = FuzzDatabase();
  ProgressSteps() = 0;
  sqlite3_exec(db, "SAVEPOINT fuzz", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) == SQLITE_OK) {
    for (size_t i = 1; i <= parameterCount; ++i) sqlite3_bind_text(statement, static_cast<int>(i), "12/24/1999", -1, SQLITE_STATIC);
    for (int rows = 0; rows < 64 && sqlite3_step(statement) == SQLITE_ROW; ++rows) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c) sqlite3_column_text(statement, c);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_exec(db, "ROLLBACK TO fuzz; RELEASE fuzz", nullptr, nullptr, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  static const std::vector<ColumnInfo> fields = FuzzCatalog().FindTable("T")->columns;
  try {
    switch (data[0] % 4) {
      case 0: {
        const Translation t = TranslateStatement(text, FuzzCatalog());
        if (!t.pivotQuery.empty()) Run(t.pivotQuery, t.parameters.size());
        for (const auto& sql : t.statements) Run(sql, t.parameters.size());
        break;
      }
      case 1: {
        const Condition c = TranslateCondition(text, fields, FuzzCatalog(), "T");
        Run("SELECT * FROM \"T\" WHERE " + c.sql, c.parameters.size());
        break;
      }
      case 2: Run("SELECT * FROM \"T\" ORDER BY " + TranslateOrderBy(text, fields, "T"), 0); break;
      default: QueryTypeOf(text); break;
    }
  } catch (const EOleException&) {
  }
  return 0;
}
