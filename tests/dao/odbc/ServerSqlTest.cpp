// Jet SQL written for the servers: literals leave the text as parameters, Jet's operators and
// wildcards take the server's spelling, and what Jet refuses fails with Jet's error.

#include <gtest/gtest.h>

#include "dao/odbc/ServerSql.h"
#include "dao/store/NativeStore.h"
#include "platform/rtl/Exceptions.h"

using dao::odbc::Dialect;
using dao::odbc::ServerKind;
using dao::odbc::TranslateStatement;

namespace {

// The tests pass Jet SQL to TranslateStatement with one of these two dialects, each a server kind
// and its quote character, and compare the resulting text and parameter list. No server is needed,
// as nothing is executed. Texts that Jet would refuse must throw with Jet's number.
Dialect postgres() { return {ServerKind::PostgreSql, "\""}; }
Dialect sqlite() { return {ServerKind::Sqlite, "\""}; }

// The parameters are listed in the order of the question marks in the expected text.
struct Case {
  const char* jet;
  Dialect dialect;
  const char* sql;
  std::vector<Variant> parameters;
};

TEST(ServerSql, WritesJetForTheServer) {
  // Wildcards are rewritten inside the parameter, not in the SQL: "Sm*t?" becomes "Sm%t_".
  // PostgreSQL needs ILIKE because its LIKE is case-sensitive, while SQLite's LIKE already ignores
  // ASCII case. TOP 5 moves to the end as LIMIT 5. Brackets become quotes only where the name
  // needs them, as with a space, a quote or a leading digit.
  const Case cases[] = {
      {"SELECT * FROM [Order Details] WHERE Name = 'O''Brien'", postgres(),
       "SELECT * FROM \"Order Details\" WHERE Name = ?", {Variant("O'Brien")}},
      {"SELECT First & ' ' & Last FROM People", sqlite(), "SELECT First || ? || Last FROM People", {Variant(" ")}},
      {"SELECT * FROM People WHERE Name LIKE \"Sm*t?\"", postgres(), "SELECT * FROM People WHERE Name ILIKE ?",
       {Variant("Sm%t_")}},
      {"SELECT * FROM People WHERE Name LIKE 'A*'", sqlite(), "SELECT * FROM People WHERE Name LIKE ?", {Variant("A%")}},
      {"SELECT DISTINCTROW TOP 5 p.Name FROM People AS p WHERE p!Active = True;", postgres(),
       "SELECT DISTINCT p.Name FROM People AS p WHERE p.Active = TRUE LIMIT 5", {}},
      {"SELECT * FROM People WHERE Active = False AND Id MOD 2 = 1", sqlite(),
       "SELECT * FROM People WHERE Active = 0 AND Id % 2 = 1", {}},
      {"SELECT UCase(Name), Len(Name), Nz(Age, 0) FROM People", postgres(),
       "SELECT UPPER ( Name ) , LENGTH ( Name ) , COALESCE ( Age , 0 ) FROM People", {}},
      {"SELECT [a\"b], [Name], [2nd] FROM [People]", postgres(), "SELECT \"a\"\"b\" , Name , \"2nd\" FROM People", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jet);
    auto out = TranslateStatement(c.jet, c.dialect);
    EXPECT_EQ(out.sql, c.sql);
    ASSERT_EQ(out.parameters.Count(), c.parameters.size());
    for (size_t i = 0; i < c.parameters.size(); ++i) EXPECT_EQ(out.parameters[i], c.parameters[i]);
  }
}

TEST(ServerSql, DatesBecomeDateParameters) {
  auto out = TranslateStatement("SELECT * FROM t WHERE d > #12/31/1999 13:30:00#", postgres());
  EXPECT_EQ(out.sql, "SELECT * FROM t WHERE d > ?");
  ASSERT_EQ(out.parameters.Count(), 1u);
  EXPECT_EQ(out.parameters[0].Type(), VarType::Date);
  // Day 36525 is 31 December 1999, and 13:30 is 13.5 of 24 hours.
  EXPECT_EQ(out.parameters[0].AsDate(), Variant::FromDate(36525 + 13.5 / 24).AsDate());
}

TEST(ServerSql, TextJetRefusesFailsWithJetsError) {
  const std::pair<const char*, int> cases[] = {
      {"SELECT * FROM t WHERE (a = 1", 3075},
      {"SELECT FROM", 3141},
      {"SELECT * FROM t WHERE d = #not a date#", 3075},
  };
  for (const auto& [jet, number] : cases) {
    SCOPED_TRACE(jet);
    // The number may arrive in either of two exception types, and both are accepted. Any other
    // exception fails the test with its message.
    try {
      TranslateStatement(jet, postgres());
      ADD_FAILURE() << "no error";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), number);
    } catch (const dao::store::DaoFailure& e) {
      EXPECT_EQ(e.Number(), number);
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message();
    }
  }
}

}  // namespace
