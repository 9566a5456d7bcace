// Jet's expression semantics as SQLite runs them: True is -1, Null propagation, & and +, integer
// division and Mod, Jet wildcards, text compared without case, dates compared and ordered,
// currency kept exact.

#include <gtest/gtest.h>

#include "dao/sql/DaoErrors.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// Evaluates Jet expressions and small statements in an in-memory SQLite database and compares the
// results as text. Most tests pass a table of expressions with their expected texts to one helper,
// which evaluates them one at a time without a table. Tests about storage, sorting or grouping
// create tables in Jet SQL first and compare whole rows. Where the stored form matters, the rows
// are read with plain SQLite SQL, past the conversion back to Jet values. Each test has its own
// database, so nothing carries over.
struct Case {
  const char* expression;
  const char* expected;
};

// The try sits inside the loop, so an expression that raises an error is reported with its number
// and message and the remaining cases still run.
void ExpectValues(JetDatabase& db, std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      EXPECT_EQ(db.Eval(c.expression), c.expected);
    } catch (const EOleException& e) {
      ADD_FAILURE() << e.Number() << ": " << e.Description();
    }
  }
}

TEST(JetExpressions, TrueIsMinusOneAndLogicFollowsJet) {
  JetDatabase db;
  // Adding 0 turns a Boolean into its number. Not works on bits for numbers, so Not 5 is -6. Null
  // counts as unknown: False And Null is False because either value would give that, while True
  // And Null stays Null.
  ExpectValues(db, {
      {"CInt(True)", "-1"}, {"CInt(Yes) + CInt(On)", "-2"}, {"CInt(False)", "0"}, {"CInt(Off)", "0"},
      {"(1 = 1) + 0", "-1"}, {"(1 = 2) + 0", "0"}, {"Not 0", "-1"}, {"Not 5", "-6"},
      {"Not (1 = 1)", "False"}, {"3 And 5", "1"}, {"3 Or 4", "7"},
      {"True And Null", "Null"}, {"False And Null", "False"}, {"True Or Null", "True"},
      {"True Xor True", "False"}, {"True Xor False", "True"}, {"True Eqv True", "True"},
      {"False Imp Null", "True"}, {"True Imp Null", "Null"}, {"Null Imp True", "True"},
  });
}

TEST(JetExpressions, BitwiseXorAndEqv) {
  JetDatabase db;
  // Worked in bits, 6 Xor 3 is 110 with 011, which gives 101 or 5, and Eqv is the complement of
  // that, -6. Operands are rounded to whole numbers first: 5.4 becomes 5, and 5 Xor 1 is 4.
  ExpectValues(db, {
      {"6 Xor 3", "5"}, {"-1 Xor 5", "-6"}, {"6 Eqv 3", "-6"}, {"5.4 Xor 1", "4"}, {"6 Xor Null", "Null"},
      {"Null Eqv 1", "Null"},
  });
  // Each operand appears once in the statement: a chain of 30 used to grow past the translator's
  // bound on its output (2 to the 30th copies of the first operand).
  std::string chain = "1";
  // The terms run through 1 to 7, which cancel to 0 when combined. Four full rounds take 28 terms,
  // leaving 1 and 2, so the result is 1 Xor 1 Xor 2 = 2.
  for (int i = 0; i < 30; ++i) chain += " Xor " + std::to_string(i % 7 + 1);
  ExpectValues(db, {{chain.c_str(), "2"}});
}

TEST(JetExpressions, ArithmeticAndNullPropagation) {
  JetDatabase db;
  ExpectValues(db, {
      {"5 / 2", "2.5"}, {"5 \\ 2", "2"}, {"7.6 \\ 2", "4"}, {"7 Mod 3", "1"}, {"-7 Mod 3", "-1"},
      {"5.5 Mod 2", "0"}, {"2 ^ 10", "1024"}, {"-2 ^ 2", "-4"}, {"2 ^ -1", "0.5"}, {"1 + 2 * 3", "7"},
      {"10 - 2 - 3", "5"}, {"1 + Null", "Null"}, {"Null * 2", "Null"}, {"\"a\" + \"b\"", "ab"},
      {"\"a\" + Null", "Null"}, {"\"2\" + 3", "5"}, {"\"a\" & Null & \"b\"", "ab"}, {"Null & Null", "Null"},
      {"1 & 2", "12"}, {"1.5 & \"\"", "1.5"}, {"#1/2/2000# & \"\"", "1/2/2000"}, {"Null / 0", "Null"},
      {"5 Mod Null", "Null"}, {"\"9\" / \"2\"", "4.5"},
  });
}

// Dividing by zero fails the statement with Jet's error 11, and the statement changes nothing.
TEST(JetExpressions, DivisionByZeroIsAnError) {
  JetDatabase db;
  struct ErrorCase {
    const char* expression;
    int number;
  };
  // The divisor 0.4 rounds to 0 before the integer division and so counts as zero. 0 / 0 and a
  // quotient too large for a Double give overflow, 6, instead of 11.
  const ErrorCase cases[] = {{"5 / 0", 11}, {"5 \\ 0", 11}, {"5 Mod 0", 11}, {"5 \\ 0.4", 11},
                             {"0 / 0", 6},  {"1E308 / 1E-10", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      db.Eval(c.expression);
      ADD_FAILURE() << "no error";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), c.number);
      if (c.number == 11) {
        EXPECT_EQ(e.Description(), "Division by zero");
      }
    }
  }
  db.Run("CREATE TABLE T (ID LONG, N LONG, D LONG)");
  db.Run("INSERT INTO T VALUES (1, 10, 2)");
  db.Run("INSERT INTO T VALUES (2, 10, 0)");
  try {
    // The first row alone would become 5. The second fails, and both rows must still hold 10
    // afterwards.
    db.Run("UPDATE T SET N = N / D");
    ADD_FAILURE() << "no error";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 11);
  }
  EXPECT_EQ(db.Run("SELECT N FROM T ORDER BY ID"), (Rows{{"10"}, {"10"}}));
}

TEST(JetExpressions, LikeUsesJetWildcardsWithoutCase) {
  JetDatabase db;
  struct LikeCase {
    const char* text;
    const char* pattern;
    bool matches;
  };
  // Brackets make a wildcard an ordinary character, and [!...] excludes its characters. The SQL
  // wildcards % and _ have no special meaning here, so a_c does not match abc. An empty text
  // matches * but not ?, which needs one character.
  const LikeCase cases[] = {
      {"abc", "a*", true},     {"ABC", "a?c", true},     {"a1c", "a#c", true},   {"abc", "a#c", false},
      {"b", "[abc]", true},    {"d", "[abc]", false},    {"d", "[!abc]", true},  {"m", "[a-z]", true},
      {"M", "[a-f]", false},   {"a*c", "a[*]c", true},   {"abc", "a[*]c", false}, {"a?c", "a[?]c", true},
      {"#1", "[#]#", true},    {"ÉCOLE", "é*", true},    {"", "*", true},        {"", "?", false},
      {"aXbXc", "*X*X*", true}, {"100%", "100%", true},  {"a_c", "a_c", true},   {"abc", "a_c", false},
  };
  for (const auto& c : cases) {
    const std::string expression = std::string(1, '"').append(c.text).append("\" LIKE \"").append(c.pattern).append("\"");
    SCOPED_TRACE(expression);
    EXPECT_EQ(db.Eval(expression), c.matches ? "True" : "False");
  }
  EXPECT_EQ(db.Eval("Null LIKE \"*\""), "Null");
  EXPECT_EQ(db.Eval("\"abc\" NOT LIKE \"x*\""), "True");
  try {
    // A bracket that is never closed is an error in the pattern, 93, and not merely a failed
    // match.
    db.Eval("\"abc\" LIKE \"[abc\"");
    FAIL() << "an unclosed [ matched";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 93);
  }
}

// One LIKE over many rows: a pattern that stays the same is compiled once and must still meet
// every row afresh, and a pattern taken from each row must be its own row's. Non-ASCII letters
// match without case, numbers match as their text.
TEST(JetExpressions, LikeOverRowsWithFixedAndChangingPatterns) {
  JetDatabase db;
  db.Run("CREATE TABLE T (ID LONG, Word TEXT(20), Pattern TEXT(20), Amount DOUBLE)");
  db.Run("INSERT INTO T VALUES (1, 'Ärger', 'ä*', 1.5)");
  db.Run("INSERT INTO T VALUES (2, 'ärgern', '*ERN', 15)");
  db.Run("INSERT INTO T VALUES (3, 'Arger', 'a?g*r', 2)");
  db.Run("INSERT INTO T VALUES (4, 'ÉCOLE', '[d-é]col?', 25)");
  db.Run("INSERT INTO T VALUES (5, 'abab', '*b', 150)");
  // This row must not match its own pattern: ß is not treated as ss. In row 4, É falls in the
  // range d to é without regard to case.
  db.Run("INSERT INTO T VALUES (6, 'Straße', 'STRASSE', 1)");
  EXPECT_EQ(db.Run("SELECT ID FROM T WHERE Word LIKE \"ÄRG*\" ORDER BY ID"), (Rows{{"1"}, {"2"}}));
  EXPECT_EQ(db.Run("SELECT ID FROM T WHERE Word LIKE Pattern ORDER BY ID"), (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
  EXPECT_EQ(db.Run("SELECT ID FROM T WHERE Amount LIKE \"1*\" ORDER BY ID"), (Rows{{"1"}, {"2"}, {"5"}, {"6"}}));
  // The ? stands for exactly one last character, so r must be the last letter but one. That is
  // true of ärgern but not of Ärger or Arger.
  EXPECT_EQ(db.Run("SELECT ID FROM T WHERE Word LIKE \"*r?\" ORDER BY ID"), (Rows{{"2"}}));
}

TEST(JetExpressions, TextComparesWithoutCaseInEveryScript) {
  JetDatabase db;
  // Case is ignored in Greek and Cyrillic too, but accents count: é and e are different letters.
  // "a" < "B" would be False in byte order.
  ExpectValues(db, {
      {"\"abc\" = \"ABC\"", "True"}, {"\"Émile\" = \"émile\"", "True"}, {"\"ΑΒΓ\" = \"αβγ\"", "True"},
      {"\"Жук\" = \"жук\"", "True"}, {"\"é\" = \"e\"", "False"}, {"\"a\" < \"B\"", "True"},
      {"\"b\" Between \"A\" And \"C\"", "True"}, {"\"B\" In (\"a\", \"b\")", "True"},
      {"LCase(\"X\") = \"x\"", "True"}, {"StrComp(\"abc\", \"ABC\")", "0"},
  });
  db.Run("CREATE TABLE Words (W TEXT(20))");
  for (const char* w : {"beta", "Alpha", "alpha", "Émile", "zeta", "ALPHA"}) db.Run(std::string("INSERT INTO Words VALUES ('") + w + "')");
  // The three spellings of alpha are one value, and beta is not below 'B', so a single row
  // remains.
  EXPECT_EQ(db.Run("SELECT DISTINCT W FROM Words WHERE W < 'B'").size(), 1u);
  EXPECT_EQ(db.Run("SELECT W, Count(*) AS N FROM Words GROUP BY W ORDER BY W").front(), (Row{"Alpha", "3"}));
  EXPECT_EQ(db.Run("SELECT Max(W) FROM Words").front().front(), "zeta");  // É sorts with the E's
  EXPECT_EQ(db.Run("SELECT W FROM Words WHERE W = 'émile'").size(), 1u);
}

TEST(JetExpressions, BetweenInAndIsNull) {
  JetDatabase db;
  ExpectValues(db, {
      {"5 Between 1 And 10", "True"}, {"5 Not Between 1 And 10", "False"}, {"3 In (1, 2)", "False"},
      {"3 Not In (1, 2)", "True"}, {"Null Is Null", "True"}, {"1 Is Not Null", "True"},
      {"#1/5/2000# Between #1/1/2000# And #1/31/2000#", "True"}, {"\"5\" = 5", "True"},
  });
}

TEST(JetExpressions, DatesCompareAndSortAsDates) {
  JetDatabase db;
  // The month comes first unless it cannot be one, so 25/12/1999 is read as 25 December. A time
  // alone falls on 1899-12-30, the zero day. Two-digit years split between the centuries: 99 is
  // 1999 and 29 is 2029.
  ExpectValues(db, {
      {"#1/2/2000# > #12/31/1999#", "True"}, {"#1/2/2000# - #1/1/2000#", "1"},
      {"#1/1/2000# + 1", "2000-01-02 00:00:00"}, {"#1/1/2000# - 0.5", "1999-12-31 12:00:00"},
      {"#2000-01-01 10:00#", "2000-01-01 10:00:00"}, {"#1/1/2000 1:30 PM#", "2000-01-01 13:30:00"},
      {"#1/1/2000 12:00 AM#", "2000-01-01 00:00:00"}, {"#13:30#", "1899-12-30 13:30:00"},
      {"#1 Jan 2000#", "2000-01-01 00:00:00"}, {"#January 2, 2000#", "2000-01-02 00:00:00"},
      {"#1/2/99#", "1999-01-02 00:00:00"}, {"#1/2/29#", "2029-01-02 00:00:00"},
      {"#25/12/1999#", "1999-12-25 00:00:00"}, {"#12/24/1850#", "1850-12-24 00:00:00"},
      {"#12/24/1850# < #1/1/1900#", "True"}, {"#1/2/2000# = \"1/2/2000\"", "True"},
  });
  db.Run("CREATE TABLE Events (D DATETIME)");
  for (const char* d : {"#3/1/2000#", "#12/31/1999 23:59:59#", "#1/1/2000#", "#10/5/1850#", "#1/1/2000 00:00:01#"})
    db.Run(std::string("INSERT INTO Events VALUES (") + d + ")");
  const Rows sorted = db.Run("SELECT D FROM Events ORDER BY D");
  EXPECT_EQ(sorted.front().front(), "1850-10-05 00:00:00");
  EXPECT_EQ(sorted.back().front(), "2000-03-01 00:00:00");
  // The upper bound is exclusive, which takes in the whole of 1 January: midnight and one second
  // past it.
  EXPECT_EQ(db.Run("SELECT D FROM Events WHERE D >= #1/1/2000# AND D < #1/2/2000#").size(), 2u);
  // Midnight on 1 January equals 36526 and is left out; one second later is already greater.
  EXPECT_EQ(db.Run("SELECT D FROM Events WHERE D > 36526").size(), 2u);  // 36526 is 1/1/2000
}

TEST(JetExpressions, CurrencyStaysExact) {
  JetDatabase db;
  db.Run("CREATE TABLE Money (Amount CURRENCY)");
  // Added one by one as doubles, ten times 0.1 ends just under 1. The sum must come out as exactly
  // 1.
  for (int i = 0; i < 10; ++i) db.Run("INSERT INTO Money VALUES (0.1)");
  EXPECT_EQ(db.Run("SELECT Sum(Amount) AS Total FROM Money").front().front(), "1");
  EXPECT_EQ(db.Run("SELECT Count(*) FROM Money WHERE Amount = 0.1").front().front(), "10");
  db.Run("DELETE FROM Money");
  // These are the two ends of the Currency range. Amounts are stored as integers scaled by 10000,
  // so the larger one fills a signed 64-bit integer, as the raw read shows.
  db.Run("INSERT INTO Money VALUES (922337203685477.5807)");
  db.Run("INSERT INTO Money VALUES (-922337203685477.5808)");
  EXPECT_EQ(db.Run("SELECT Amount FROM Money ORDER BY Amount DESC"),
            (Rows{{"922337203685477.5807"}, {"-922337203685477.5808"}}));
  EXPECT_EQ(db.Raw("SELECT Amount FROM Money WHERE Amount > 0"), (Rows{{"9223372036854775807"}}));
  // The fifth decimal rounds half to even: 1.00005 goes down to 1.0000 and 1.00015 up to 1.0002.
  ExpectValues(db, {{"CCur(0.1) + CCur(0.2)", "0.3"}, {"CCur(1.00005)", "1"}, {"CCur(1.00015)", "1.0002"},
                    {"CCur(2.5) * 3", "7.5"}, {"-CCur(-1)", "1"}, {"CCur(2) + - -1", "3"}, {"- -1", "1"}});
}

TEST(JetExpressions, StorageFormsAreReadableInSqlite) {
  JetDatabase db;
  db.Run("CREATE TABLE Kinds (B YESNO, C CURRENCY, D DATETIME, T TEXT(10), N DOUBLE)");
  db.Run("INSERT INTO Kinds VALUES (True, 12.34, #12/24/1999 13:05:00#, 'x', 1.5)");
  db.Run("INSERT INTO Kinds VALUES (1, 5, '1/2/2000', 7, '2.5')");
  // Values are converted as they are stored: 12.34 becomes 123400, a 1 in a Yes/No field becomes
  // -1, a date given as text takes the sortable form, and 7 in a text field becomes "7".
  EXPECT_EQ(db.Raw("SELECT B, C, D, T, N FROM Kinds"),
            (Rows{{"-1", "123400", "1999-12-24 13:05:00", "x", "1.5"}, {"-1", "50000", "2000-01-02 00:00:00", "7", "2.5"}}));
}

}  // namespace
}  // namespace jetsql::testing
