// Syntax errors with DAO's numbers and messages, and the limits that keep any text from crashing,
// looping or exhausting the stack.

#include <gtest/gtest.h>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/Parser.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// Feeds malformed, oversized and deeply nested Jet SQL to the parser and checks the error that
// comes back, by number and in places by message. The table-driven tests need no database:
// QueryTypeOf throws EOleException for text it refuses, and ParseError turns that into its number,
// or 0 when the text was accepted. The later tests go through JetDatabase, because their limits
// concern translation and SQLite as well as parsing.
int ParseError(const std::string& text) {
  try {
    QueryTypeOf(text);
  } catch (const EOleException& e) {
    return e.Number();
  }
  return 0;
}

// Concatenation by appending (operator+ on temporaries trips a false GCC 12 warning).
std::string Cat(std::initializer_list<std::string_view> parts) {
  // The views may point at temporaries, since those live until the end of the full expression that
  // calls this function.
  std::string out;
  for (auto part : parts) out.append(part);
  return out;
}

std::string Repeat(const std::string& part, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

// The number depends on where parsing stops: a bad FROM clause gives 3131, a bad SET gives 3144,
// but a broken expression gives 3075 in the select list as well as in WHERE.
TEST(SyntaxErrors, CarryTheClauseNumber) {
  struct Case {
    const char* text;
    int number;
  };
  const Case cases[] = {
      {"SELECT * FROM T WHERE a b", 3075},       {"SELECT a b FROM T", 3075},
      {"SELECT * FROM T WHERE (a = 1", 3075},    {"SELECT * FROM T WHERE a = ", 3075},
      {"SELECT * FROM T WHERE a = #1/45/2000#", 3075}, {"SELECT * FROM T WHERE a.", 3075},
      {"SELECT * FROM", 3131},                   {"SELECT * FROM T T2 T3", 3131},
      {"SELECT * FROM , T", 3131},               {"DELETE T WHERE a = 1", 3131},
      {"SELECT FROM T", 3141},                   {"SELECT", 3141},
      {"SELECT a FROM T UNION", 3141},           {"INSERT T VALUES (1)", 3134},
      {"INSERT INTO T (a VALUES (1)", 3134},     {"INSERT INTO T", 3134},
      {"INSERT INTO T VALUES 1", 3134},          {"UPDATE T a = 1", 3144},
      {"UPDATE T SET = 1", 3144},                {"UPDATE SET a = 1", 3144},
      {"SELEC * FROM T", 3129},                  {"", 3129},
      {"SELECT * FROM T; x", 3142},              {"SELECT * FROM T INNER JOIN U", 3135},
      {"SELECT * FROM T ORDER x", 3138},         {"SELECT * FROM T ORDER BY", 3138},
      {"PARAMETERS a Nonsense; SELECT 1", 3139}, {"PARAMETERS a Long", 3137},
      {"CREATE TABLE T (a NOTATYPE)", 3292},     {"CREATE TABLE T a LONG", 3290},
      {"CREATE TABLE T (a LONG, CONSTRAINT c WRONG (a))", 3289}, {"CREATE INDEX ON T (a)", 3291},
      {"DROP T", 3295},                          {"ALTER TABLE T FOO", 3293},
      {"SELECT * FROM T WHERE a = \"x\0y\"", 3075},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseError(c.text), c.number);
  }
}

// The message quotes just the failing expression: 'a b' stops before ORDER BY, and 'City Country'
// leaves out the select item before it.
TEST(SyntaxErrors, MessagesQuoteTheExpression) {
  struct Case {
    const char* text;
    const char* description;
  };
  const Case cases[] = {
      {"SELECT * FROM T WHERE a b ORDER BY a", "Syntax error (missing operator) in query expression 'a b'."},
      {"SELECT Name, City Country FROM T", "Syntax error (missing operator) in query expression 'City Country'."},
      {"SELECT * FROM T WHERE Name = \"x", "Syntax error in string in query expression 'Name = \"x'."},
      {"SELECT * FROM T WHERE (a = 1 ORDER BY a", "Missing ), ], or Item in query expression '(a = 1'."},
      {"SELECT * FROM T WHERE d = #2/30/2000#", "Syntax error in date in query expression 'd = #2/30/2000#'."},
      {"SELECT * FROM T", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      QueryTypeOf(c.text);
      // Reached when nothing was thrown, so it passes for the valid statement with its empty
      // description and fails for a case that expected a message.
      EXPECT_EQ(std::string(), c.description);
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), 3075);
      EXPECT_EQ(e.Description(), c.description);
    }
  }
}

// The limits must act while parsing is still under way: the case with 5000 unclosed parentheses
// expects 3360, not the error for a missing parenthesis. The last text exceeds kMaxTextLength
// through the characters around its literal.
TEST(ParserLimits, DeepOrLongInputEndsInQueryTooComplex) {
  const std::vector<std::string> texts = {
      "SELECT " + Repeat("(", 100000) + "1" + Repeat(")", 100000),
      "SELECT " + Repeat("NOT ", 100000) + "1",
      "SELECT " + Repeat("-", 100000) + "1",
      "SELECT 1" + Repeat(" + 1", 10000),
      "SELECT 2" + Repeat(" ^ 2", 10000),
      "SELECT * FROM " + Repeat("(SELECT * FROM ", 5000) + "T" + Repeat(")", 5000),
      "SELECT * FROM " + Repeat("(", 5000) + "T",
      "SELECT * FROM T WHERE " + Repeat("a IN (SELECT a FROM T WHERE ", 5000) + "1" + Repeat(")", 5000),
      "SELECT '" + std::string(kMaxTextLength, 'x') + "'",
  };
  for (const auto& text : texts) {
    // The inputs run to many thousands of characters, so the trace shows just the start.
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EQ(ParseError(text), 3360);
  }
}

TEST(ParserLimits, WideButShallowInputStillRuns) {
  JetDatabase db;
  db.Run("CREATE TABLE T (A LONG, B TEXT(10))");
  db.Run("INSERT INTO T VALUES (7, 'x')");
  std::string ors = "A = 0";
  for (int i = 1; i < 3000; ++i) ors += " OR A = " + std::to_string(i);
  // The parentheses around Rows{...} keep the preprocessor from splitting the macro argument at
  // commas inside the braces.
  EXPECT_EQ(db.Run("SELECT A FROM T WHERE " + ors), (Rows{{"7"}}));
  std::string in = "0";
  for (int i = 1; i < 3000; ++i) in += ", " + std::to_string(i);
  EXPECT_EQ(db.Run("SELECT A FROM T WHERE A IN (" + in + ")"), (Rows{{"7"}}));
  EXPECT_EQ(db.Run("SELECT B" + Repeat(" & B", 500) + " FROM T").front().front(), std::string(501, 'x'));
  // 61 ones added together still run, while the next test expects a chain of 201 to be refused.
  EXPECT_EQ(db.Run("SELECT 1" + Repeat(" + 1", 60)), (Rows{{"61"}}));
}

// SQLite's parser has a fixed stack: what it refuses is "Query is too complex.", not a crash.
TEST(ParserLimits, NestingBeyondSqliteLimitsIsQueryTooComplex) {
  JetDatabase db;
  for (const std::string& expression : {Cat({Repeat("Abs(", 50), "1", Repeat(")", 50)}), Cat({"1", Repeat(" + 1", 200)})}) {
    try {
      db.Eval(expression);
      // ADD_FAILURE, unlike FAIL, does not leave the test, so the second expression is still
      // tried.
      ADD_FAILURE() << "SQLite took " << expression.substr(0, 20);
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), 3360);
    }
  }
}

// Each query reads the one before it three times, so Q1 stands for 3 copies of Q0, Q2 for 9 and
// Q15 for 14,348,907. Every text is short and T is empty, so neither text length nor data volume
// can stop this; the expansion itself has to be bounded during translation.
TEST(ParserLimits, StoredQueriesThatMultiplyAreStopped) {
  JetDatabase db;
  db.Run("CREATE TABLE T (A LONG)");
  db.Catalog().AddQuery({"Q0", "SELECT A FROM T"});
  for (int i = 1; i <= 15; ++i) {
    const std::string previous = Cat({"Q", std::to_string(i - 1)});
    db.Catalog().AddQuery({Cat({"Q", std::to_string(i)}),
                           Cat({"SELECT X.A FROM ", previous, " AS X, ", previous, " AS Y, ", previous, " AS Z"})});
  }
  try {
    db.Translate("SELECT * FROM Q15");
    FAIL() << "a query of 3^15 copies translated";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3360);
  }
}

}  // namespace
}  // namespace jetsql::testing
