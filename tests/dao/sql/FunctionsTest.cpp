// Every Jet function on a few typical values, evaluated by SQLite through the registered
// functions, and the aggregates over a small table.

#include <gtest/gtest.h>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// An expected empty string stands for a result that shows as empty text, which is not the same as
// Null.
struct Case {
  const char* expression;
  const char* expected;
};

// GoogleTest builds a new fixture for each test, so no test sees the tables of another. The
// expected texts depend on the format settings, such as the $ sign and the order in 12/24/1999,
// which is why these are reset both before and after each test.
class JetFunctions : public ::testing::Test {
 protected:
  void SetUp() override { ResetFormatSettings(); }
  void TearDown() override { ResetFormatSettings(); }

  void Expect(std::initializer_list<Case> cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.expression);
      try {
        EXPECT_EQ(db.Eval(c.expression), c.expected);
      } catch (const EOleException& e) {
        ADD_FAILURE() << e.Number() << ": " << e.Description();
      }
    }
  }

  // Returns 0 when the expression raises nothing. None of the expected numbers is 0, so a missing
  // error fails the comparison. Only EOleException is turned into a number; other exceptions pass
  // through and fail the test.
  int ErrorOf(const std::string& expression) {
    try {
      db.Eval(expression);
    } catch (const EOleException& e) {
      return e.Number();
    }
    return 0;
  }

  JetDatabase db;
};

TEST_F(JetFunctions, NullAndChoice) {
  // A Null condition takes the false branch of IIf. The date chosen by IIf must keep its type
  // although the other branch is Null, or it would not show as a date.
  Expect({{"IIf(1 > 2, \"a\", \"b\")", "b"}, {"IIf(Null, 1, 2)", "2"}, {"IIf(True, #1/1/2000#, Null)", "2000-01-01 00:00:00"},
          {"Nz(Null, 5)", "5"}, {"Nz(3, 5)", "3"}, {"Nz(Null)", ""}, {"IsNull(Null)", "True"}, {"IsNull(0)", "False"}});
}

TEST_F(JetFunctions, Text) {
  // Positions and lengths count characters, not bytes, so Héllo has length 5. InStr counts from
  // the start of the text even when it begins searching later, and a last argument of 0 makes it
  // and StrComp mind case. Replace with a start of 3 drops what lies before it: aXbxc gives b-c.
  // Val skips blanks, reads &H as hexadecimal and stops at the first character that does not fit.
  // Str keeps a leading blank where a minus sign would stand.
  Expect({{"LCase(\"AbÉ\")", "abé"}, {"UCase(\"abé\")", "ABÉ"}, {"Left(\"Héllo\", 2)", "Hé"}, {"Right(\"Hello\", 3)", "llo"},
          {"Left(\"Hi\", 5)", "Hi"}, {"Mid(\"Hello\", 2, 3)", "ell"}, {"Mid(\"Hello\", 4)", "lo"}, {"Mid(\"Hi\", 5)", ""},
          {"Len(\"Héllo\")", "5"}, {"Len(Null)", "Null"}, {"Len(12.5)", "4"}, {"InStr(\"Hello\", \"L\")", "3"},
          {"InStr(4, \"Hello\", \"l\")", "4"}, {"InStr(1, \"Hello\", \"L\", 0)", "0"}, {"InStr(\"Hello\", \"z\")", "0"},
          {"Trim(\"  a b  \")", "a b"}, {"LTrim(\"  a  \")", "a  "}, {"RTrim(\"  a  \")", "  a"}, {"Space(3)", "   "},
          {"String(3, \"xy\")", "xxx"}, {"String(2, 65)", "AA"}, {"Replace(\"aXbxc\", \"x\", \"-\")", "a-b-c"},
          {"Replace(\"aXbxc\", \"x\", \"-\", 1, 1)", "a-bxc"}, {"Replace(\"aXbxc\", \"x\", \"-\", 3)", "b-c"},
          {"StrComp(\"a\", \"B\")", "-1"}, {"StrComp(\"a\", \"A\")", "0"}, {"StrComp(\"a\", \"A\", 0)", "1"},
          {"StrComp(Null, \"A\")", "Null"}, {"Chr(65)", "A"}, {"Asc(\"a\")", "97"}, {"Val(\"12abc\")", "12"},
          {"Val(\" 1 2.5\")", "12.5"}, {"Val(\"&H1F\")", "31"}, {"Val(\"abc\")", "0"}, {"Val(\"-1.5e2x\")", "-150"},
          {"Str(5)", " 5"}, {"Str(-5.5)", "-5.5"}, {"CStr(1.5)", "1.5"}, {"CStr(True)", "True"}, {"CStr(10 / 4)", "2.5"},
          {"CStr(#12/24/1999#)", "12/24/1999"}});
  // A negative length and a start of 0 are both refused with error 5, since positions begin at 1.
  // A length beyond the end of the text is no error: Left("Hi", 5) above gives Hi.
  EXPECT_EQ(ErrorOf("Left(\"abc\", -1)"), 5);
  EXPECT_EQ(ErrorOf("Mid(\"abc\", 0)"), 5);
  EXPECT_EQ(ErrorOf("Space(100000000)"), 6);
  EXPECT_EQ(ErrorOf("\"a\" LIKE Space(60000)"), 3360);  // SQLite's bound on LIKE patterns
}

TEST_F(JetFunctions, Conversions) {
  // Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Currency keeps four
  // decimals. In a date number the whole part counts days and the fraction is the time, so 36526.5
  // is noon on 1/1/2000.
  Expect({{"CInt(2.5)", "2"}, {"CInt(3.5)", "4"}, {"CInt(\"-7\")", "-7"}, {"CLng(\"123\")", "123"}, {"CDbl(\"1.25\")", "1.25"},
          {"CSng(0.5)", "0.5"}, {"CCur(1.23456)", "1.2346"}, {"CCur(\"12.34\")", "12.34"}, {"CBool(5)", "True"},
          {"CBool(0)", "False"}, {"CBool(\"Yes\")", "True"}, {"CDate(\"12/24/1999\")", "1999-12-24 00:00:00"},
          {"CDate(36526.5)", "2000-01-01 12:00:00"}});
  // CInt yields a 16-bit integer, whose largest value is 32767. A number out of range is error 6,
  // while text that cannot be read as the wanted type is error 3464.
  EXPECT_EQ(ErrorOf("CInt(40000)"), 6);
  EXPECT_EQ(ErrorOf("CLng(\"abc\")"), 3464);
  EXPECT_EQ(ErrorOf("CDate(\"not a date\")"), 3464);
}

TEST_F(JetFunctions, Numbers) {
  // Int goes down to the next whole number and Fix cuts towards zero, so they differ only below
  // zero: -2.5 gives -3 and -2. Round sends halves to the even neighbour.
  Expect({{"Int(-2.5)", "-3"}, {"Int(7)", "7"}, {"Fix(-2.5)", "-2"}, {"Abs(-3)", "3"}, {"Abs(-2.5)", "2.5"},
          {"Sgn(-2)", "-1"}, {"Sgn(0)", "0"}, {"Sqr(16)", "4"}, {"Round(2.5)", "2"}, {"Round(3.5)", "4"},
          {"Round(3.14159, 2)", "3.14"}, {"Round(Null)", "Null"}});
  EXPECT_EQ(ErrorOf("Sqr(-1)"), 5);
}

// DateDiff counts the boundaries crossed and not the time elapsed: 12/31/1999 to 1/1/2000 is one
// month and one year, and 10:59 to 11:00 is one hour. For weeks the boundary is a Sunday, and one
// lies between the two Saturdays 12/25/1999 and 1/1/2000.
TEST_F(JetFunctions, Dates) {
  // Weekdays count from Sunday as 1 unless a first day is given: 12/24/1999 is a Friday, so 6, or
  // 5 when the week starts on Monday. DateSerial and TimeSerial carry over what is out of range:
  // month 14 of 1999 is February 2000, and day 0 of March is the last day of February. DateAdd
  // holds to the end of a shorter month, so one month after 1/31/2000 is 2/29/2000. Week 1 holds
  // January 1, a Saturday in 2000, so January 8 is in week 2.
  Expect({{"Year(#12/24/1999#)", "1999"}, {"Month(#12/24/1999#)", "12"}, {"Day(#12/24/1999#)", "24"},
          {"Hour(#1/1/2000 13:45:30#)", "13"}, {"Minute(#1/1/2000 13:45:30#)", "45"}, {"Second(#1/1/2000 13:45:30#)", "30"},
          {"Year(\"12/24/1999\")", "1999"}, {"Weekday(#12/24/1999#)", "6"}, {"Weekday(#12/24/1999#, 2)", "5"},
          {"DateSerial(1999, 14, 1)", "2000-02-01 00:00:00"}, {"DateSerial(99, 1, 1)", "1999-01-01 00:00:00"},
          {"DateSerial(2000, 3, 0)", "2000-02-29 00:00:00"}, {"TimeSerial(13, 90, 0)", "1899-12-30 14:30:00"},
          {"DateAdd(\"m\", 1, #1/31/2000#)", "2000-02-29 00:00:00"}, {"DateAdd(\"d\", -1, #1/1/2000#)", "1999-12-31 00:00:00"},
          {"DateAdd(\"h\", 25, #1/1/2000#)", "2000-01-02 01:00:00"}, {"DateAdd(\"yyyy\", 1, #2/29/2000#)", "2001-02-28 00:00:00"},
          {"DateAdd(\"ww\", 2, #1/1/2000#)", "2000-01-15 00:00:00"}, {"DateAdd(\"q\", 1, #1/31/2000#)", "2000-04-30 00:00:00"},
          {"DateDiff(\"d\", #1/1/2000#, #3/1/2000#)", "60"}, {"DateDiff(\"m\", #12/31/1999#, #1/1/2000#)", "1"},
          {"DateDiff(\"yyyy\", #12/31/1999#, #1/1/2000#)", "1"}, {"DateDiff(\"ww\", #12/25/1999#, #1/1/2000#)", "1"},
          {"DateDiff(\"h\", #1/1/2000 10:59#, #1/1/2000 11:00#)", "1"}, {"DateDiff(\"d\", #1/2/2000#, #1/1/2000#)", "-1"},
          {"DatePart(\"q\", #5/1/2000#)", "2"}, {"DatePart(\"y\", #2/1/2000#)", "32"}, {"DatePart(\"ww\", #1/8/2000#)", "2"},
          {"DatePart(\"w\", #12/24/1999#)", "6"}, {"Year(Null)", "Null"}});
  // The clock functions have no fixed result, so these lines test only how they relate. Date() has
  // no time of day, and Time() falls on day zero, 1899-12-30.
  EXPECT_EQ(db.Eval("Date() <= Now()"), "True");
  EXPECT_EQ(db.Eval("Year(Now()) = Year(Date())"), "True");
  EXPECT_EQ(db.Eval("Hour(Date())"), "0");
  EXPECT_EQ(db.Eval("Year(Time())"), "1899");
  // An unknown interval is error 5; a known one that leads past the last year a date can hold,
  // here to 11000, is error 6.
  EXPECT_EQ(ErrorOf("DateAdd(\"x\", 1, #1/1/2000#)"), 5);
  EXPECT_EQ(ErrorOf("DateAdd(\"yyyy\", 9000, #1/1/2000#)"), 6);
}

TEST_F(JetFunctions, Format) {
  // Semicolons split a format into parts for positive, negative and zero values. The negative part
  // brings its own sign, so -3 with 0;(0) shows as (3) without a minus. A percent sign multiplies
  // by 100. After h, mm means minutes and not months. The @ signs pad on the left, so abc in five
  // places gets two blanks in front. The doubled quotes are Jet's way to write a quote inside a
  // string.
  Expect({{"Format(1234.5, \"#,##0.00\")", "1,234.50"}, {"Format(0.5, \"0%\")", "50%"}, {"Format(12, \"000\")", "012"},
          {"Format(-3, \"0;(0)\")", "(3)"}, {"Format(0, \"0.0;-0.0;\"\"zero\"\"\")", "zero"},
          {"Format(1234.5, \"Currency\")", "$1,234.50"}, {"Format(-1, \"Currency\")", "($1.00)"},
          {"Format(5, \"Fixed\")", "5.00"}, {"Format(1234.567, \"Standard\")", "1,234.57"}, {"Format(0.125, \"Percent\")", "12.50%"},
          {"Format(1234.5, \"Scientific\")", "1.23E+03"}, {"Format(True, \"Yes/No\")", "Yes"}, {"Format(0, \"On/Off\")", "Off"},
          {"Format(1.5)", "1.5"}, {"Format(#12/24/1999#, \"yyyy-mm-dd\")", "1999-12-24"},
          {"Format(#12/24/1999 13:05#, \"Short Time\")", "13:05"}, {"Format(#12/24/1999 13:05#, \"h:mm AM/PM\")", "1:05 PM"},
          {"Format(#12/24/1999#, \"dddd, mmmm d\")", "Friday, December 24"}, {"Format(#12/24/1999#, \"Medium Date\")", "24-Dec-99"},
          {"Format(#12/24/1999#, \"Short Date\")", "12/24/1999"}, {"Format(#12/24/1999 13:05#)", "12/24/1999 1:05:00 PM"},
          {"Format(#12/24/1999#, \"q\")", "4"}, {"Format(\"abc\", \">\")", "ABC"}, {"Format(\"abc\", \"@@@@@\")", "  abc"},
          {"Format(Null, \"0\")", "Null"}});
  // 1E999 is too large for a double, and both a named format and a written pattern must refuse it.
  EXPECT_EQ(ErrorOf("Format(1E999, \"Scientific\")"), 6);
  EXPECT_EQ(ErrorOf("Format(1E999, \"0.00\")"), 6);
}

// The rest of the functions queries use: value, and the result type the query reports.
TEST_F(JetFunctions, MoreFunctionsWithTheirResultTypes) {
  // The type is checked apart from the value, because a result of Null shows nothing of it:
  // Hex(Null) must still be reported as text.
  struct TypedCase {
    const char* expression;
    const char* expected;
    int daoType;
  };
  // Switch and Choose report the type their values share, and kUnknownType when these differ, as 1
  // and "x" do. Choose cuts its index, so 2.9 picks the second value, and an index out of range
  // gives Null. Hex and Oct use 16 bits where the number fits and 32 otherwise: -1 is FFFF, but
  // -32769 is FFFF7FFF. Partition cuts its last range off at the stop value; with the largest
  // 64-bit number as interval, the range from 2 must end at 9 without overflowing. InStrRev
  // searches back from its start but still counts from the left.
  const TypedCase cases[] = {
      {"Switch(1 > 2, \"a\", 2 > 1, \"b\")", "b", kText}, {"Switch(False, 1)", "Null", kLong},
      {"Switch(Null, 1, True, 2)", "2", kLong},          {"Switch(True, 1, True, \"x\")", "1", kUnknownType},
      {"Choose(2, \"a\", \"b\", \"c\")", "b", kText},      {"Choose(2.9, \"a\", \"b\", \"c\")", "b", kText},
      {"Choose(4, \"a\", \"b\")", "Null", kText},          {"Choose(0, 1, 2)", "Null", kLong},
      {"DateValue(\"12/24/1999 13:30\")", "1999-12-24 00:00:00", kDate},
      {"DateValue(#12/24/1999 13:30#)", "1999-12-24 00:00:00", kDate}, {"DateValue(Null)", "Null", kDate},
      {"TimeValue(\"12/24/1999 1:30 PM\")", "1899-12-30 13:30:00", kDate}, {"TimeValue(Null)", "Null", kDate},
      {"MonthName(2)", "February", kText},                 {"MonthName(12, True)", "Dec", kText},
      {"WeekdayName(1)", "Sunday", kText},                 {"WeekdayName(1, True, 2)", "Mon", kText},
      {"Hex(255)", "FF", kText},                           {"Hex(-1)", "FFFF", kText},
      {"Hex(-32769)", "FFFF7FFF", kText},                  {"Hex(Null)", "Null", kText},
      {"Oct(8)", "10", kText},                             {"Oct(-1)", "177777", kText},
      {"IsNumeric(\"1.5\")", "True", kBoolean},            {"IsNumeric(\"&HFF\")", "True", kBoolean},
      {"IsNumeric(\"abc\")", "False", kBoolean},           {"IsNumeric(Null)", "False", kBoolean},
      {"IsNumeric(#1/1/2000#)", "False", kBoolean},        {"IsNumeric(3)", "True", kBoolean},
      {"IsDate(\"12/08/48\")", "True", kBoolean},          {"IsDate(\"31/31/2000\")", "False", kBoolean},
      {"IsDate(#1/1/2000#)", "True", kBoolean},            {"IsDate(Null)", "False", kBoolean},
      {"IsDate(5)", "False", kBoolean},
      {"StrConv(\"hello wORLD\", 3)", "Hello World", kText}, {"StrConv(\"abc\", 1)", "ABC", kText},
      {"StrConv(Null, 2)", "Null", kText},
      {"Left$(\"abc\", 2)", "ab", kText},                  {"Mid$(\"abc\", 2)", "bc", kText},
      {"Right$(\"abc\", 1)", "c", kText},                  {"Trim$(\" a \")", "a", kText},
      {"LTrim$(\" a\")", "a", kText},                      {"RTrim$(\"a \")", "a", kText},
      {"LCase$(\"AB\")", "ab", kText},                     {"UCase$(\"ab\")", "AB", kText},
      {"Format$(1.5, \"0.00\")", "1.50", kText},           {"Format$(Null)", "", kText},
      {"Str$(5)", " 5", kText},                            {"Chr$(65)", "A", kText},
      {"Space$(2)", "  ", kText},                          {"String$(2, \"x\")", "xx", kText},
      {"Hex$(16)", "10", kText},                           {"Oct$(9)", "11", kText},
      {"left$(\"abc\", 1)", "a", kText},                   {"ChrW(66)", "B", kText},
      {"AscW(\"B\")", "66", kInteger},
      {"Partition(15, 0, 99, 10)", " 10: 19", kText},      {"Partition(-1, 0, 99, 5)", "   : -1", kText},
      {"Partition(100, 0, 99, 5)", "100:   ", kText},      {"Partition(97, 0, 98, 5)", " 95: 98", kText},
      {"Partition(Null, 0, 9, 1)", "Null", kText},         {"Partition(5, 2, 9, 922337203685477580 * 10 + 7)", " 2: 9", kText},
      {"Nz(Null)", "", kUnknownType},                      {"CVar(5)", "5", kLong},
      {"CVar(\"x\")", "x", kText},                         {"CByte(254.6)", "255", kByte},
      {"CByte(Null)", "Null", kByte},                      {"CVDate(\"12/08/48\")", "1948-12-08 00:00:00", kDate},
      {"Round(Log(Exp(2)), 10)", "2", kDouble},            {"Log(Null)", "Null", kDouble},
      {"Sin(0)", "0", kDouble},                            {"Cos(0)", "1", kDouble},
      {"Round(Tan(Atn(1)), 10)", "1", kDouble},            {"Round(4 * Atn(1), 5)", "3.14159", kDouble},
      {"Rnd(0) >= 0 And Rnd() < 1", "True", kBoolean},
      {"InStrRev(\"abcabc\", \"b\")", "5", kLong},         {"InStrRev(\"abcabc\", \"B\", 4)", "2", kLong},
      {"InStrRev(\"abcabc\", \"B\", -1, 0)", "0", kLong},  {"InStrRev(\"abc\", \"\")", "3", kLong},
      {"InStrRev(Null, \"a\")", "Null", kLong},
      {"StrReverse(\"abé\")", "éba", kText},
      {"FormatNumber(1234.567)", "1,234.57", kText},       {"FormatNumber(-0.5, 1, 0)", "-.5", kText},
      {"FormatNumber(-1234.4, 0, -1, -1, 0)", "(1234)", kText},
      {"FormatCurrency(-1234.5)", "($1,234.50)", kText},   {"FormatCurrency(2, 0)", "$2", kText},
      {"FormatPercent(0.125)", "12.50%", kText},           {"FormatPercent(0.5, 0)", "50%", kText},
      {"FormatDateTime(#12/24/1999 13:05#)", "12/24/1999 1:05:00 PM", kText},
      {"FormatDateTime(#12/24/1999#, 1)", "Friday, December 24, 1999", kText},
      {"FormatDateTime(#12/24/1999 13:05#, 4)", "13:05", kText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    try {
      EXPECT_EQ(db.Eval(c.expression), c.expected);
      // Translating alone yields the type, so a caller knows it before a row has been read.
      EXPECT_EQ(db.Translate(std::string("SELECT ") + c.expression + " AS X").columns.at(0).daoType, c.daoType);
    } catch (const EOleException& e) {
      ADD_FAILURE() << e.Number() << ": " << e.Description();
    }
  }
  // A negative argument acts as a seed: the same one repeats its number, and another one gives a
  // different number.
  EXPECT_EQ(db.Run("SELECT Rnd(-3) = Rnd(-3), Rnd(-3) = Rnd(-4)"), (Rows{{"True", "False"}}));
}

// The $ forms refuse Null where the plain forms pass it on; the other new functions refuse
// what is out of their range.
TEST_F(JetFunctions, MoreFunctionErrors) {
  struct ErrorCase {
    const char* expression;
    int number;
  };
  // Several cases sit just past a limit: 2147483648 is one more than a 32-bit integer holds, and
  // 256 one more than a byte. Partition needs a stop above its start and an interval of at least
  // 1. Format$ is not among the $ forms that refuse Null; the test above expects empty text from
  // it. Len$ fails like a name that does not exist, with 3085, while a known function with the
  // wrong arguments gives 3075.
  const ErrorCase cases[] = {
      {"Left$(Null, 1)", 94},        {"Trim$(Null)", 94},           {"UCase$(Null)", 94},
      {"Str$(Null)", 94},            {"Chr$(Null)", 94},            {"Hex$(Null)", 94},
      {"Mid$(\"abc\", Null)", 94},   {"Choose(Null, 1, 2)", 94},    {"MonthName(Null)", 94},
      {"MonthName(13)", 5},          {"WeekdayName(0)", 5},         {"StrReverse(Null)", 94},
      {"StrConv(\"a\", 64)", 5},     {"Hex(2147483648)", 6},        {"Log(0)", 5},
      {"Exp(1000)", 6},              {"CByte(256)", 6},             {"Partition(1, 5, 5, 1)", 5},
      {"Partition(1, 0, 9, 0)", 5},  {"InStrRev(\"a\", \"a\", 0)", 5}, {"FormatNumber(Null)", 94},
      {"FormatDateTime(#1/1/2000#, 5)", 5}, {"DateValue(\"x\")", 3464},
      {"Switch(True)", 3075},        {"Choose(1)", 3075},           {"Foo$(1)", 3085},
      {"Len$(\"a\")", 3085},         {"Rnd(Null)", 94},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(ErrorOf(c.expression), c.number);
  }
}

TEST_F(JetFunctions, WrongCallsAreDaoErrors) {
  // An unknown name and a wrong number of arguments have different error numbers, so a caller can
  // tell them apart.
  EXPECT_EQ(ErrorOf("NoSuchFunction(1)"), 3085);
  EXPECT_EQ(ErrorOf("Left(\"abc\")"), 3075);
  EXPECT_EQ(ErrorOf("IIf(True, 1)"), 3075);
  try {
    db.Eval("Mid(\"abc\")");
  } catch (const EOleException& e) {
    // The message quotes the call as it was written in the statement, with its own quotes.
    EXPECT_EQ(e.Description(), "Wrong number of arguments used with function in query expression 'Mid(\"abc\")'.");
  }
}

TEST_F(JetFunctions, Aggregates) {
  db.Run("CREATE TABLE Sales (Region TEXT(10), Amount DOUBLE, Price CURRENCY, Sold DATETIME)");
  db.Run("INSERT INTO Sales VALUES ('East', 10, 1.1, #1/5/2000#)");
  db.Run("INSERT INTO Sales VALUES ('EAST', 20, 2.2, #1/3/2000#)");
  // A Null amount here and a Null date in the next row show which aggregates skip Null. The
  // regions differ only in case and so form two groups, not four.
  db.Run("INSERT INTO Sales VALUES ('west', Null, 3.3, #1/4/2000#)");
  db.Run("INSERT INTO Sales VALUES ('West', 30, 4.4, Null)");
  // Count(*) counts rows and Count(Amount) only the values present. The average is therefore 60 /
  // 3 = 20, not 60 / 4.
  EXPECT_EQ(db.Run("SELECT Count(*), Count(Amount), Sum(Amount), Avg(Amount), Min(Amount), Max(Amount) FROM Sales"),
            (Rows{{"4", "3", "60", "20", "10", "30"}}));
  EXPECT_EQ(db.Run("SELECT Sum(Price), Avg(Price), Min(Sold), Max(Sold) FROM Sales"),
            (Rows{{"11", "2.75", "2000-01-03 00:00:00", "2000-01-05 00:00:00"}}));
  // First and Last depend on the order in which the rows are read, here the order of the inserts.
  EXPECT_EQ(db.Run("SELECT First(Region), Last(Region), First(Amount) FROM Sales"), (Rows{{"East", "West", "10"}}));
  // The amounts 10, 20 and 30 lie around 20 with squared deviations that sum to 200. Var divides
  // by one less than the count, 200 / 2 = 100, and StDev is its root, 10; VarP divides by the
  // count, 200 / 3.
  EXPECT_EQ(db.Run("SELECT StDev(Amount), Var(Amount), VarP(Amount) FROM Sales"), (Rows{{"10", "100", "66.6666666666667"}}));
  EXPECT_EQ(db.Run("SELECT Round(StDevP(Amount), 4) FROM Sales"), (Rows{{"8.165"}}));
  // The prices 1.1 and 2.2 must add up to exactly 3.3, which doubles would miss in the last digit.
  // Each group carries the spelling of its first row.
  EXPECT_EQ(db.Run("SELECT Region, Sum(Price) AS Total FROM Sales GROUP BY Region ORDER BY Region"),
            (Rows{{"East", "3.3"}, {"west", "7.7"}}));
  // With a single value the divisor, count less one, is zero, so the result is Null and not an
  // error.
  EXPECT_EQ(db.Run("SELECT StDev(Amount) FROM Sales WHERE Amount = 10"), (Rows{{"Null"}}));
}

}  // namespace
}  // namespace jetsql::testing
