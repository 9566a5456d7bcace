// The storage forms: exact currency texts, date literals and storage texts, binding and reading
// variants per DAO type, and the NOCASE collation that the connection gets.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <limits>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/DateText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// Currency is a 64-bit integer counting ten-thousandths, so "12.34" is 123400. The ties show
// half-to-even: 0.00015 is 1.5 units and gives 2, while 0.00025 is 2.5 units and also gives 2. The
// digit far out in 0.000250001 breaks the tie and gives 3, so the parser must look at digits
// beyond the fifth decimal.
TEST(CurrencyText, ParsesExactlyAndRoundsHalfToEven) {
  struct Case {
    const char* text;
    std::optional<int64_t> scaled;
  };
  const Case cases[] = {
      {"12.34", 123400},  {" 5 ", 50000},         {"-0.00005", 0},   {"0.00015", 2},       {"0.00025", 2},
      {"0.000250001", 3}, {"1E3", 10000000},      {"1.5e-2", 150},   {"+7", 70000},        {".5", 5000},
      {"922337203685477.5807", std::numeric_limits<int64_t>::max()},
      {"-922337203685477.5808", std::numeric_limits<int64_t>::min()},
      {"922337203685477.5808", std::nullopt},     {"abc", std::nullopt}, {"", std::nullopt}, {"1.2.3", std::nullopt},
      {"1e", std::nullopt}, {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Both sides are optionals, so a refused text equals only nullopt and can't pass for an amount
    // of zero.
    EXPECT_EQ(ParseCurrency(c.text), c.scaled);
  }
  // The second argument is the decimal separator, and the result is scaled as before.
  EXPECT_EQ(ParseCurrency("1,5", ','), 15000);
  EXPECT_EQ(CurrencyText(123400), "12.34");
  // The whole part is zero here, so the minus sign can't come from printing that part alone.
  EXPECT_EQ(CurrencyText(-1), "-0.0001");
  // The smallest int64 has no positive counterpart, so a formatter that simply negates its input
  // would overflow on this amount.
  EXPECT_EQ(CurrencyText(std::numeric_limits<int64_t>::min()), "-922337203685477.5808");
}

TEST(DateTexts, JetLiteralsAndStorageForm) {
  struct Case {
    const char* literal;
    const char* stored;  // nullptr: not a date
  };
  // Numeric dates are read month first unless a four-digit year leads. A time alone falls on day
  // zero, 1899-12-30, and 12 AM is hour 0. The 1850 row lies before day zero, where the day number
  // is negative, and so checks the time of day on that side too. "12/24" names no year, so its
  // result depends on the clock and the row is marked "current".
  const Case cases[] = {
      {"12/24/1999", "1999-12-24 00:00:00"},      {"12-24-1999", "1999-12-24 00:00:00"},
      {"1999-12-24", "1999-12-24 00:00:00"},      {"1999/12/24 23:59:59", "1999-12-24 23:59:59"},
      {"12/24/1999 1:05 pm", "1999-12-24 13:05:00"}, {"12/24/1999 12:00 AM", "1999-12-24 00:00:00"},
      {"24 Dec 1999", "1999-12-24 00:00:00"},     {"December 24, 1999 8:00", "1999-12-24 08:00:00"},
      {"8:30:15", "1899-12-30 08:30:15"},         {"3 PM", "1899-12-30 15:00:00"},
      {"1/1/100", "0100-01-01 00:00:00"},         {"12/31/9999 23:59:59", "9999-12-31 23:59:59"},
      {"6/15/1850 06:00", "1850-06-15 06:00:00"},
      {"2/30/2000", nullptr}, {"13/13/2000", nullptr}, {"1/1/10000", nullptr}, {"25:00", nullptr},
      {"13:00 PM", nullptr},  {"12/24", "current"},    {"", nullptr},          {"hello", nullptr},
      {"1/2/3/4", nullptr},   {"12/24/1999 10:00:00:00", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.literal);
    const auto date = ParseJetDate(c.literal);
    // The null test has to come first, because the next branch builds a std::string from the
    // pointer.
    if (c.stored == nullptr) {
      EXPECT_FALSE(date.has_value());
    } else if (std::string(c.stored) != "current") {
      ASSERT_TRUE(date.has_value());
      EXPECT_EQ(FormatStorageDate(*date), c.stored);
      // Reading the stored text back must give the very value it was written from, so writing and
      // reading lose nothing to each other.
      EXPECT_EQ(ParseStorageDate(c.stored), date);
    } else {
      EXPECT_TRUE(date.has_value());
    }
  }
  // Milliseconds appear only when they aren't zero, and then as three digits: 60 becomes ".060".
  EXPECT_EQ(FormatStorageDate(EncodeDate(2000, 1, 2) + EncodeTime(3, 4, 5, 60)), "2000-01-02 03:04:05.060");
  // Reading is wider than writing: a T may separate date and time, and the seconds may be left
  // out.
  EXPECT_EQ(ParseStorageDate("2000-01-02T03:04"), EncodeDate(2000, 1, 2) + EncodeTime(3, 4, 0, 0));
  EXPECT_FALSE(ParseStorageDate("2000-01-02 03:04:05.1234").has_value());
  EXPECT_FALSE(ParseStorageDate("2000-13-02").has_value());
}

// Every test gets its own empty in-memory database. SQLite refuses to close a connection that
// still has unfinalized statements, so each helper must finalize what it prepares.
class Binding : public ::testing::Test {
 protected:
  Binding() { sqlite3_open(":memory:", &db_); }
  ~Binding() override { sqlite3_close(db_); }

  // Binds `value` as `daoType`, returns what SQLite holds (as text) and what reads back.
  std::pair<std::string, Variant> RoundTrip(const Variant& value, int daoType) {
    sqlite3_stmt* statement = nullptr;
    // Both columns use the same parameter, so a single bind yields the value and the storage class
    // SQLite gave it.
    sqlite3_prepare_v2(db_, "SELECT ?1, typeof(?1)", -1, &statement, nullptr);
    try {
      BindValue(statement, 1, value, daoType);
    } catch (...) {
      // A refused value throws out of BindValue, and the statement must be released before the
      // exception goes on to ErrorOf.
      sqlite3_finalize(statement);
      throw;
    }
    sqlite3_step(statement);
    const auto* raw = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    // The column pointers die with the statement, so the text is copied and the value read before
    // finalizing. The class prefix tells "text:12" from "integer:12".
    std::pair<std::string, Variant> result{std::string(type) + ":" + (raw ? raw : "NULL"), ReadValue(statement, 0, daoType)};
    sqlite3_finalize(statement);
    return result;
  }

  // Returns 0 when the value was accepted. Other exception types aren't caught and fail the test.
  int ErrorOf(const Variant& value, int daoType) {
    try {
      RoundTrip(value, daoType);
    } catch (const EOleException& e) {
      return e.Number();
    }
    return 0;
  }

  sqlite3* db_ = nullptr;
};

TEST_F(Binding, EachTypeStoresItsForm) {
  struct Case {
    Variant value;
    int daoType;
    const char* stored;
    const char* readBack;
  };
  // Anything true is stored as -1, so 5 reads back as True. 2.5 as a Long becomes 2, where
  // rounding halves up would give 3. A plain number bound as a date counts days from 1899-12-30,
  // which makes 36526 the first day of 2000. A GUID gains braces and capitals, and kUnknownType
  // leaves the value in its own form.
  const Case cases[] = {
      {Variant(true), kBoolean, "integer:-1", "True"},
      {Variant(5), kBoolean, "integer:-1", "True"},
      {Variant("False"), kBoolean, "integer:0", "False"},
      {Variant(2.5), kLong, "integer:2", "2"},
      {Variant("300"), kInteger, "integer:300", "300"},
      {Variant(Currency{123400}), kCurrency, "integer:123400", "12.34"},
      {Variant("0.1"), kCurrency, "integer:1000", "0.1"},
      {Variant(0.1), kCurrency, "integer:1000", "0.1"},
      {Variant(1.5), kDouble, "real:1.5", "1.5"},
      {Variant::FromDate(EncodeDate(1999, 12, 24) + EncodeTime(13, 30, 0, 0)), kDate, "text:1999-12-24 13:30:00",
       "1999-12-24 13:30:00"},
      {Variant("12/24/1999"), kDate, "text:1999-12-24 00:00:00", "1999-12-24 00:00:00"},
      {Variant(36526.0), kDate, "text:2000-01-01 00:00:00", "2000-01-01 00:00:00"},
      {Variant(12), kText, "text:12", "12"},
      {Variant::FromBytes(std::string("\x01\x02", 2)), kLongBinary, "blob:\x01\x02", "2 bytes"},
      {Variant::Null(), kLong, "null:NULL", "Null"},
      {Variant("6f9619ff-8b86-d011-b42d-00c04fc964ff"), kGuid, "text:{6F9619FF-8B86-D011-B42D-00C04FC964FF}",
       "{6F9619FF-8B86-D011-B42D-00C04FC964FF}"},
      {Variant(int64_t{1} << 40), kUnknownType, "integer:1099511627776", "1099511627776"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const auto [stored, read] = RoundTrip(c.value, c.daoType);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(Show(read), c.readBack);
  }
}

// Two errors are kept apart: 3349 for a number outside the range of the type, such as 256 for a
// Byte, and 3421 for text that can't be converted at all.
TEST_F(Binding, ValuesThatDoNotFitAreDaoErrors) {
  EXPECT_EQ(ErrorOf(Variant(70000), kInteger), 3349);
  EXPECT_EQ(ErrorOf(Variant(256), kByte), 3349);
  EXPECT_EQ(ErrorOf(Variant("abc"), kLong), 3421);
  EXPECT_EQ(ErrorOf(Variant("abc"), kCurrency), 3421);
  EXPECT_EQ(ErrorOf(Variant("not a date"), kDate), 3421);
  EXPECT_EQ(ErrorOf(Variant(1e300), kCurrency), 3349);
  EXPECT_EQ(ErrorOf(Variant("{123}"), kGuid), 3421);
}

// Jet reads every two-digit year the way its #...# literals do, whichever path the text takes;
// the runtime's sliding window would put 48 in 2048.
TEST(DateTexts, TwoDigitYearsFollowJetsWindowEverywhere) {
  JetDatabase db;
  db.Run("CREATE TABLE D (ID LONG, Placed DATETIME)");
  db.Run("INSERT INTO D VALUES (1, '12/08/48 00:00:00')");
  db.Run("PARAMETERS P DATETIME; INSERT INTO D VALUES (2, P)", {Variant("12/08/48")});
  db.Run("INSERT INTO D VALUES (3, #12/08/48#)");
  // Year 29 lands in 2029 while year 30, checked below, lands in 1930, which pins both sides of
  // the window's edge.
  db.Run("INSERT INTO D VALUES (4, '1/2/29')");
  EXPECT_EQ(db.Run("SELECT Placed FROM D ORDER BY ID"),
            (Rows{{"1948-12-08 00:00:00"}, {"1948-12-08 00:00:00"}, {"1948-12-08 00:00:00"}, {"2029-01-02 00:00:00"}}));
  // The text in the comparison must be converted like the stored ones, although it is written
  // without the leading zero and the time. It matches rows 1 to 3.
  EXPECT_EQ(db.Run("SELECT Count(*) FROM D WHERE Placed = '12/8/48'"), (Rows{{"3"}}));
  EXPECT_EQ(db.Eval("CDate(\"12/08/48\")"), "1948-12-08 00:00:00");
  EXPECT_EQ(db.Eval("Year(\"3/4/30\")"), "1930");
  EXPECT_EQ(ParseDateText("12/08/48 10:00"), EncodeDate(1948, 12, 8) + EncodeTime(10, 0, 0, 0));
}

// A Single field keeps what a 32-bit float holds, whichever way the value arrives, and money
// computed from it uses that value, as in Jet.
TEST(SingleStorage, ValuesAreRoundedToSinglePrecisionByEveryPath) {
  JetDatabase db;
  db.Run("CREATE TABLE S (ID LONG, Discount SINGLE, Price CURRENCY, Qty SHORT)");
  // Row 1 also feeds the money check at the end: 100000 x 10 is 1000000, the discount takes
  // 100000.001490116 of it, and the remaining 899999.998509884 rounds to 899999.9985 at four
  // decimals.
  db.Run("INSERT INTO S VALUES (1, 0.1, 100000, 10)");
  db.Run("INSERT INTO S (ID, Discount) SELECT 2, 0.1");
  db.Run("INSERT INTO S (ID, Discount) VALUES (3, 0)");
  db.Run("UPDATE S SET Discount = 0.1 WHERE ID = 3");
  db.Run("PARAMETERS P SINGLE; INSERT INTO S (ID, Discount) VALUES (4, P)", {Variant(0.1)});
  db.Run("SELECT ID, Discount INTO S2 FROM S");
  const Rows expected = {{"0.100000001490116"}, {"0.100000001490116"}, {"0.100000001490116"}, {"0.100000001490116"}};
  // Widening to Double makes the rounding visible: the float nearest 0.1 prints as
  // 0.100000001490116, whereas an unrounded value would print as 0.1.
  EXPECT_EQ(db.Run("SELECT CStr(CDbl(Discount)) FROM S ORDER BY ID"), expected);
  EXPECT_EQ(db.Run("SELECT CStr(CDbl(Discount)) FROM S2 ORDER BY ID"), expected);
  // The literal 0.1 is a Double and differs from the rounded field, so no row matches until CSng
  // rounds the literal as well.
  EXPECT_EQ(db.Run("SELECT Count(*) FROM S WHERE Discount = 0.1"), (Rows{{"0"}}));
  EXPECT_EQ(db.Run("SELECT Count(*) FROM S WHERE Discount = CSng(0.1)"), (Rows{{"4"}}));
  db.Run("CREATE TABLE Defaults (ID LONG, Rate SINGLE DEFAULT 0.1)");
  db.Run("INSERT INTO Defaults (ID) VALUES (1)");
  EXPECT_EQ(db.Run("SELECT CStr(CDbl(Rate)) FROM Defaults"), (Rows{{"0.100000001490116"}}));
  // A value written before Singles were rounded is rounded when make-table copies it.
  db.Run("CREATE TABLE Old (Rate SINGLE)");
  // This goes in through Raw because Run would round the value on the way.
  db.Raw("INSERT INTO Old VALUES (0.1)");
  db.Run("SELECT Rate INTO Copied FROM Old");
  EXPECT_EQ(db.Run("SELECT CStr(CDbl(Rate)) FROM Copied"), (Rows{{"0.100000001490116"}}));
  // 100000 x 10 x 0.9 would be 900000; the Single discount takes a little off.
  EXPECT_EQ(db.Run("SELECT CCur(Price * Qty * (1 - Discount)) FROM S WHERE ID = 1"), (Rows{{"899999.9985"}}));
}

// Jet's order is the connection's JETTEXT; NOCASE, which the file's columns and indexes name,
// stays SQLite's own, so that other tools keep those indexes in the same order.
TEST(TextOrder, JetTextIsJetsOrderAndNoCaseStaysSqlites) {
  JetDatabase db;
  EXPECT_EQ(db.Raw("SELECT 'É' = 'é' COLLATE JETTEXT, 'a' < 'B' COLLATE JETTEXT, 'Ж' = 'ж' COLLATE JETTEXT"),
            (Rows{{"1", "1", "1"}}));
  // NOCASE folds ASCII letters only. É and é therefore differ, and ä, whose first UTF-8 byte is
  // above every ASCII letter, sorts after b.
  EXPECT_EQ(db.Raw("SELECT 'É' = 'é' COLLATE NOCASE, 'a' < 'B' COLLATE NOCASE, 'ä' < 'b' COLLATE NOCASE"),
            (Rows{{"0", "1", "0"}}));
  // On ASCII the two orders agree.
  const char* words[] = {"_x", "a", "B", "[", "Z", "0", "~", "ab", "A"};
  // "_" and "[" lie between Z and a in ASCII, so they reveal the direction of folding: they come
  // before the letters when folding to lower case, as SQLite does, and after them when folding to
  // upper case.
  for (const char* a : words) {
    for (const char* b : words) {
      // Only the signs are compared, since the two functions needn't return the same magnitudes.
      const int ours = CompareText(a, b);
      const int theirs = sqlite3_stricmp(a, b);
      EXPECT_EQ(ours < 0, theirs < 0) << a << " " << b;
      EXPECT_EQ(ours == 0, theirs == 0) << a << " " << b;
    }
  }
  EXPECT_EQ(LowerText("ÀÉÎÕÜŸĀŁΣЖ"), "àéîõüÿāłσж");
  EXPECT_EQ(UpperText("àéîõüÿāłσж"), "ÀÉÎÕÜŸĀŁΣЖ");
  EXPECT_EQ(LowerText(std::string("A\xff\xc3")), std::string("a\xff\xc3"));  // bytes that are no UTF-8 pass
}

// Accented letters sort with their base letter, ligatures as their letters; ties go to the
// plain letter first, and only texts differing in case alone are equal.
TEST(TextOrder, AccentsSortWithTheirBaseLetter) {
  JetDatabase db;
  db.Run("CREATE TABLE Towns (Name TEXT(20))");
  db.Run("CREATE UNIQUE INDEX ByName ON Towns (Name)");
  // The rows go in unsorted, and Ecole with École and Strasse with Straße must both get past the
  // unique index as different names.
  for (const char* town : {"Zürich", "Bruxelles", "École", "Ångström", "Bräcke", "Ecole", "Ærø", "Aalst", "Straße", "Strasse"})
    db.Run(std::string("INSERT INTO Towns VALUES ('") + town + "')");
  const Rows ordered = {{"Aalst"}, {"Ærø"}, {"Ångström"}, {"Bräcke"}, {"Bruxelles"}, {"Ecole"}, {"École"}, {"Strasse"},
                        {"Straße"}, {"Zürich"}};
  EXPECT_EQ(db.Run("SELECT Name FROM Towns ORDER BY Name"), ordered);
  EXPECT_EQ(db.Raw("PRAGMA integrity_check"), (Rows{{"ok"}})) << "the index is in SQLite's own order";
  EXPECT_EQ(db.Run("SELECT Name FROM Towns WHERE Name BETWEEN 'b' AND 'c' ORDER BY Name"), (Rows{{"Bräcke"}, {"Bruxelles"}}));
  EXPECT_EQ(db.Run("SELECT Name FROM Towns WHERE Name = 'ÉCOLE'"), (Rows{{"École"}}));
  // Ångström has to count as below 'b', though by its bytes it would come after every unaccented
  // name.
  EXPECT_EQ(db.Run("SELECT Min(Name), Max(Name) FROM Towns WHERE Name < 'b'"), (Rows{{"Aalst", "Ångström"}}));
  db.Run("CREATE TABLE Visits (Town TEXT(20))");
  for (const char* town : {"Zürich", "ZÜRICH", "zürich", "Bräcke", "BRÄCKE"})
    db.Run(std::string("INSERT INTO Visits VALUES ('") + town + "')");
  EXPECT_EQ(db.Run("SELECT Count(*) FROM (SELECT DISTINCT Town FROM Visits)"), (Rows{{"2"}}));
  EXPECT_EQ(db.Run("SELECT Count(Town) FROM Visits GROUP BY Town ORDER BY Town"), (Rows{{"2"}, {"3"}}));
  EXPECT_EQ(db.Run("SELECT Count(*) FROM Visits WHERE Town IN ('zÜrich')"), (Rows{{"3"}}));
  try {
    // This differs from the stored Zürich in the case of ü as well, which ASCII folding would not
    // see as equal.
    db.Run("INSERT INTO Towns VALUES ('zÜRICH')");
    ADD_FAILURE() << "a name differing in case only was taken";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3022);
  }
  struct Pair {
    const char* a;
    const char* b;
    int order;
  };
  const Pair pairs[] = {{"é", "e", 1},   {"É", "é", 0},   {"e", "f", -1},  {"é", "f", -1}, {"æ", "ae", 1},
                        {"æ", "af", -1}, {"ß", "ss", 1},  {"ß", "st", -1}, {"Ø", "p", -1}, {"ÿ", "Ÿ", 0},
                        {"ab", "Ab", 0}, {"Émile", "zebra", -1}, {"€", "z", 1}};
  for (const auto& p : pairs) {
    SCOPED_TRACE(std::string(p.a) + " " + p.b);
    const int order = CompareText(p.a, p.b);
    EXPECT_EQ((order > 0) - (order < 0), p.order);
    // Swapping the arguments must flip the sign, since sorting relies on a consistent order.
    const int reverse = CompareText(p.b, p.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -p.order);
  }
}

TEST(FunctionErrors, TravelThroughSqliteAsText) {
  // A number turned into a message must come back with its description, while an ordinary SQLite
  // message decodes to nothing and so isn't mistaken for a function's error.
  const auto error = DecodeFunctionError(FunctionErrorMessage(3464));
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Number(), 3464);
  EXPECT_EQ(error->Description(), "Data type mismatch in criteria expression.");
  EXPECT_FALSE(DecodeFunctionError("no such table: T").has_value());
}

}  // namespace
}  // namespace jetsql::testing
