// zeda sql on an ODBC data source: the PostgreSQL test server named by its connect text.

#include "tests/dao/odbc/OdbcTestEnvironment.h"
#include "tests/tools/zeda/ZedaProcess.h"

namespace {

// Sets up a two-row table on the server, then lets the tool change it and read it back through the
// data source's name.
TEST_F(OdbcTest, ZedaSqlReadsAndChangesRowsOnTheServer) {
  Variant db = Open(kPostgresDsn);
  // A table left by an earlier run would make the CREATE fail.
  Server(db, "DROP TABLE IF EXISTS tool_rows");
  Server(db, "CREATE TABLE tool_rows (id INTEGER PRIMARY KEY, name VARCHAR(20))");
  Server(db, "INSERT INTO tool_rows VALUES (1, 'one'), (2, 'two')");
  const std::string target = "ODBC;DSN=zeda_pg";

  // The statement is in the engine's SQL, with & to join text and * as the wildcard. Only two
  // begins with a t, hence one row.
  ZedaRun update = RunZeda({"sql", target, "UPDATE tool_rows SET name = name & '!' WHERE name LIKE 't*'"});
  EXPECT_EQ(update.exitCode, 0) << update.err;
  EXPECT_EQ(update.out, "1 rows affected\n");
  ZedaRun select = RunZeda({"sql", target, "SELECT id, name FROM tool_rows ORDER BY id", "--format", "csv"});
  EXPECT_EQ(select.exitCode, 0) << select.err;
  EXPECT_EQ(select.out, "id,name\r\n1,one\r\n2,two!\r\n");

  ZedaRun missing = RunZeda({"sql", target, "SELECT * FROM no_such_rows"});
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("error 3146"), std::string::npos) << missing.err;
  // Besides the engine's own 3146, the server's code for an undefined table must reach the user.
  EXPECT_NE(missing.err.find("[42P01]"), std::string::npos) << missing.err;
}

}  // namespace
