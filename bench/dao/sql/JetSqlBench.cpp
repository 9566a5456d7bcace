// Translation speed for the texts the table component hands the engine on every search and
// master/detail step, and for a 1 KB query; plus running a translated LIKE filter, where the Jet
// functions and the collation do the work, and searches of an indexed text column of 200,000
// rows for a key, translated and beside SQLite's own search of the same index.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dao/sql/JetSql.h"
#include "dao/sql/MemoryCatalog.h"

namespace {

using namespace jetsql;

// Measures how fast Jet SQL is translated for SQLite, and how fast a translated filter then runs.
// The catalog, built once on first use, gives the translator the tables and columns that the
// sample texts name. Short conditions, a detail query, a sort list and one long query are
// translated in timed loops with their inputs prepared beforehand. The last benchmark translates
// once, outside its loop, and times SQLite running the result on rows of its own.
const MemoryCatalog& Catalog() {
  static const MemoryCatalog catalog = [] {
    MemoryCatalog c;
    c.AddTable({"Customers", {{"ID", 4}, {"LastName", 10}, {"FirstName", 10}, {"City", 10}, {"Born", 8}, {"Balance", 5}, {"Active", 1}}});
    c.AddTable({"Orders", {{"OrderID", 4}, {"CustomerID", 4}, {"Item", 10}, {"Qty", 3}, {"Price", 5}, {"Placed", 8}}});
    c.AddTable({"Items", {{"Item", 10}, {"Category", 10}, {"Weight", 7}}});
    return c;
  }();
  return catalog;
}

// The conditions BuildKeySQL, BuildLookupKeySQL and BuildMasterDetailSQL produce.
const std::vector<std::string>& ComponentConditions() {
  // These are Jet literals inside C++ ones: after the C++ escapes the second text holds
  // "O""Brien", where the doubled quote stands for one quote in the value O"Brien.
  static const std::vector<std::string> conditions = {
      "([ID]  = 42)",
      "([LastName]  = \"O\"\"Brien\") AND ([FirstName]  = \"Pat\")",
      "([LastName]  LIKE LCASE(\"smi*\"))",
      "([LastName]  = LCASE(\"smith\")) AND ([City]  LIKE \"Os*\")",
      "([Born]  = #12/24/1999#)",
      "([Born]  = #12/24/1999 13:30:00#) AND ([Active]  = True)",
      "([City] IS NULL) AND ([Balance]  = 12.5)",
      "(([ID]  = 7)) AND (Active = True AND Balance > 100)",
  };
  return conditions;
}

void BM_TranslateComponentConditions(benchmark::State& state) {
  const std::vector<ColumnInfo> fields = Catalog().FindTable("Customers")->columns;
  for (auto _ : state) {
    // One iteration translates the whole list, so the time shown is for eight conditions together.
    for (const auto& condition : ComponentConditions())
      benchmark::DoNotOptimize(TranslateCondition(condition, fields, Catalog(), "Customers"));
  }
  // Counts conditions and not iterations, so the rate stays comparable when the list grows or
  // shrinks.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(ComponentConditions().size()));
}
BENCHMARK(BM_TranslateComponentConditions);

void BM_TranslateDetailSelect(benchmark::State& state) {
  const std::string sql =
      "Select * From [Orders] Where ([CustomerID]  = 42) AND ([Placed]  = #12/24/1999#) Order By Item, Placed DESC ;";
  for (auto _ : state) benchmark::DoNotOptimize(TranslateStatement(sql, Catalog()));
}
BENCHMARK(BM_TranslateDetailSelect);

void BM_TranslateSort(benchmark::State& state) {
  const std::vector<ColumnInfo> fields = Catalog().FindTable("Customers")->columns;
  for (auto _ : state) benchmark::DoNotOptimize(TranslateOrderBy("LastName, FirstName DESC, Born ", fields, "Customers"));
}
BENCHMARK(BM_TranslateSort);

// Each column named here is in Catalog() and in the tables PreparesOnSqlite creates. A new column
// has to be added to both, or the check before the timing can fail. The non-aggregate output
// columns use just the columns listed in GROUP BY.
std::string KilobyteQuery() {
  return "PARAMETERS [Since] DateTime, [Least] Currency; "
         "SELECT DISTINCT TOP 100 C.ID, C.LastName & \", \" & C.FirstName AS FullName, UCase(Left(C.City, 3)) AS Code, "
         "Format(C.Born, \"yyyy-mm-dd\") AS BornText, IIf(C.Active, \"yes\", \"no\") AS State, "
         "Nz(C.Balance, 0) + 10 AS Adjusted, Sum(O.Qty * O.Price) AS Revenue, Count(O.OrderID) AS Orders, "
         "Max(O.Placed) AS LastOrder, DateDiff(\"d\", Min(O.Placed), Max(O.Placed)) AS Span, "
         "Avg(I.Weight) AS MeanWeight "
         "FROM (Customers AS C INNER JOIN Orders AS O ON C.ID = O.CustomerID) "
         "LEFT JOIN Items AS I ON O.Item = I.Item "
         "WHERE O.Placed >= [Since] AND (C.LastName LIKE \"S*\" OR C.LastName LIKE \"[A-D]*\") "
         "AND C.City Not In (\"Oslo\", \"Rome\", \"Paris\") AND O.Price Between 1 And 1000 "
         "AND Year(O.Placed) > 1990 AND I.Category Is Not Null AND C.Born < #1/1/1990# "
         "AND Not Exists (SELECT * FROM Orders AS X WHERE X.CustomerID = C.ID AND X.Qty < 0) "
         "GROUP BY C.ID, C.LastName, C.FirstName, C.City, C.Born, C.Active, C.Balance "
         "HAVING Sum(O.Qty * O.Price) > [Least] AND Count(O.OrderID) >= 2 "
         "ORDER BY C.LastName, C.FirstName DESC, Max(O.Placed) DESC;";
}

// The translation must be SQL that SQLite takes, or the figure means nothing.
bool PreparesOnSqlite(const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // SQLite looks up function names while preparing, so the Jet functions must be registered first
  // or a translated call to one would be rejected.
  RegisterJetFunctions(db);
  // Columns need no types and the tables no rows: the statement is prepared but not run, so the
  // names are enough. For the same reason its parameters stay unbound.
  sqlite3_exec(db, "CREATE TABLE Customers (ID, LastName, FirstName, City, Born, Balance, Active);"
                   "CREATE TABLE Orders (OrderID, CustomerID, Item, Qty, Price, Placed);"
                   "CREATE TABLE Items (Item, Category, Weight);", nullptr, nullptr, nullptr);
  sqlite3_stmt* statement = nullptr;
  const bool ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK;
  // When preparing fails the statement stays null, and finalizing null does nothing. It must come
  // before the close, because sqlite3_close refuses a connection that still has statements.
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return ok;
}

void BM_TranslateKilobyteQuery(benchmark::State& state) {
  const std::string sql = KilobyteQuery();
  // Checked once ahead of the loop, so it adds nothing to the timing. Just the first translated
  // statement is tried, and there must be at least one.
  if (!PreparesOnSqlite(TranslateStatement(sql, Catalog()).statements.front())) {
    state.SkipWithError("the translated query does not prepare");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(TranslateStatement(sql, Catalog()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(sql.size()));
  state.counters["query_bytes"] = static_cast<double>(sql.size());
}
BENCHMARK(BM_TranslateKilobyteQuery);

// A database in memory with the Jet functions, made by `setup`.
sqlite3* JetMemoryDatabase(const char* setup) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  RegisterJetFunctions(db);
  sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
  return db;
}

// 10,000 rows filtered by a translated LIKE LCASE condition and sorted without case.
void BM_RunLikeFilter(benchmark::State& state) {
  sqlite3* db = JetMemoryDatabase("CREATE TABLE Customers (ID INTEGER, LastName VARCHAR(50) COLLATE NOCASE, FirstName VARCHAR(50) "
                   "COLLATE NOCASE, City VARCHAR(50) COLLATE NOCASE, Born DATETIME, Balance CURRENCY, Active BOOLEAN);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
                   "INSERT INTO Customers SELECT i, CASE i % 3 WHEN 0 THEN 'Smith' || i WHEN 1 THEN 'Émile' || i "
                   "ELSE 'jones' || i END, 'F' || i, 'Oslo', '1999-12-24 00:00:00', i * 10000, -(i % 2) FROM n;");
  const std::vector<ColumnInfo> fields = Catalog().FindTable("Customers")->columns;
  const std::string sql = "SELECT * FROM \"Customers\" WHERE " +
                          TranslateCondition("([LastName]  LIKE LCASE(\"SMITH1*\"))", fields, Catalog()).sql +
                          " ORDER BY " + TranslateOrderBy("LastName DESC", fields);
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
  for (auto _ : state) {
    int rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_reset(statement);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}
BENCHMARK(BM_RunLikeFilter);

// 200,000 rows with an index on their text column, as the native store declares them: most names
// ASCII ("Name 1" ...), one in ten beyond it ("Rössle 10" ...).
constexpr int kKeyRows = 200000;
sqlite3* KeyTable() {
  return JetMemoryDatabase(
      "CREATE TABLE Big (ID INTEGER, Name VARCHAR(40) COLLATE NOCASE, Amount DOUBLE);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
      "INSERT INTO Big SELECT i, CASE WHEN i % 10 = 0 THEN 'Rössle ' ELSE 'Name ' END || i, i * 0.5 FROM n;"
      "CREATE INDEX \"Big.ByName\" ON Big (Name);");
}

// Prepares and runs `sql` once per iteration, as the engine runs a statement it has just translated.
void RunEachTime(benchmark::State& state, sqlite3* db, const std::string& sql, const char* key) {
  int64_t rows = 0;
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    if (key != nullptr) sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
    while (sqlite3_step(statement) == SQLITE_ROW) ++rows;
    sqlite3_finalize(statement);
  }
  state.counters["rows_found"] = static_cast<double>(rows) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
  state.counters["table_rows"] = kKeyRows;
}

// The Jet statement, translated once and run as the engine runs it.
void BM_TextKeyEqualityJet(benchmark::State& state, const char* condition) {
  sqlite3* db = KeyTable();
  MemoryCatalog catalog;
  catalog.AddTable({"Big", {{"ID", 4}, {"Name", 10}, {"Amount", 7}}});
  const std::string sql = TranslateStatement(std::string("SELECT ID, Name FROM Big WHERE ") + condition, catalog).statements.front();
  RunEachTime(state, db, sql, nullptr);
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_TextKeyEqualityJet, ascii, "Name = 'NAME 77777'")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextKeyEqualityJet, accented, "Name = 'RÖSSLE 77770'")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TextKeyEqualityJet, in_list, "Name IN ('name 5', 'NAME 77777', 'Rössle 1230')")->Unit(benchmark::kMicrosecond);

// SQLite's own lookup of the same key through the same NOCASE index.
void BM_TextKeyEqualitySqlite(benchmark::State& state) {
  sqlite3* db = KeyTable();
  RunEachTime(state, db, "SELECT ID, Name FROM Big WHERE Name = ?1", "NAME 77777");
  sqlite3_close(db);
}
BENCHMARK(BM_TextKeyEqualitySqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
