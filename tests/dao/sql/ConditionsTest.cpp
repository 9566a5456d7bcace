// The conditions, sorts and statements the table component builds, run against real rows: key
// and lookup conditions, master/detail conditions combined with a filter, the detail Select,
// sort texts, and the errors Filter and the find members give for unknown names.

#include <gtest/gtest.h>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// Conditions are checked in two ways: most run against five rows in a real database and are judged
// by the ids that come back, while others are only translated and judged by the error or by the
// SQL produced. The rows are chosen for their edge cases: last names that differ only in case, a
// quote inside a name, an accented first name, nulls, and two births on one day at different
// times. The last test needs no database and works from a list of columns alone.
class ComponentConditions : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Run("CREATE TABLE People (ID LONG, LastName TEXT(50), FirstName TEXT(50), Born DATETIME, Salary CURRENCY, "
           "Active YESNO, Score DOUBLE, CONSTRAINT PrimaryKey PRIMARY KEY (ID))");
    db.Run("INSERT INTO People VALUES (1, 'Smith', 'John', #12/24/1999#, 1000.5, True, 1.5)");
    db.Run("INSERT INTO People VALUES (2, 'smith', 'Anna', #12/24/1999 13:30:00#, 2000, False, 2.5)");
    db.Run("INSERT INTO People VALUES (3, 'O\"Brien', 'Pat', Null, Null, True, Null)");
    db.Run("INSERT INTO People VALUES (4, 'Jones', 'Émile', #01/02/2000#, 0.1, False, 3)");
    db.Run("INSERT INTO People VALUES (5, 'Smithers', Null, #03/04/2001 08:00:00#, 50, True, 4)");
  }

  // Takes the first column of each row, which is ID for a whole row of People, and keeps the order
  // of the rows so that sorts can be checked too.
  std::vector<std::string> Ids(const Rows& rows) {
    std::vector<std::string> ids;
    for (const auto& row : rows) ids.push_back(row.at(0));
    return ids;
  }

  JetDatabase db;
};

TEST_F(ComponentConditions, KeyAndLookupConditionsSelectTheRightRows) {
  struct Case {
    const char* condition;
    std::vector<std::string> ids;
  };
  // Comparisons ignore case, for É as well, so "SMITH" finds rows 1 and 2, and LCASE around a
  // value changes nothing. A date without a time means midnight: #12/24/1999# finds row 1 but not
  // row 2, born at 13:30 that day. True equals -1, so comparing a yes/no field with 1 finds no
  // row. A doubled quote inside a literal stands for a single one.
  const Case cases[] = {
      {"([FirstName] IS NULL)", {"5"}},
      {"(FirstName IS NULL)", {"5"}},
      {"([LastName]  = \"O\"\"Brien\")", {"3"}},
      {"([LastName]  = \"SMITH\")", {"1", "2"}},
      {"([Born]  = #12/24/1999#)", {"1"}},
      {"([Born]  = #12/24/1999 13:30:00#)", {"2"}},
      {"([Born]  = #03/04/2001 08:00:00#)", {"5"}},
      {"([LastName]  LIKE \"Smith*\")", {"1", "2", "5"}},
      {"([LastName]  LIKE \"*ith\")", {"1", "2"}},
      {"([LastName]  LIKE LCASE(\"SMITH*\"))", {"1", "2", "5"}},
      {"([LastName]  = LCASE(\"SMITH\"))", {"1", "2"}},
      {"([FirstName]  = LCASE(\"ÉMILE\"))", {"4"}},
      {"(ID  = 3)", {"3"}},
      {"([Active]  = True)", {"1", "3", "5"}},
      {"([Active]  = -1)", {"1", "3", "5"}},
      {"([Active]  = 1)", {}},
      {"([Salary]  = 1000.5)", {"1"}},
      {"([Salary]  = 0.1)", {"4"}},
      {"([Score]  = 2.5)", {"2"}},
      {"([LastName]  = \"smith\") AND ([FirstName]  = \"anna\")", {"2"}},
      {"([LastName]  = \"Smith\") AND ([Born]  = #12/24/1999#)", {"1"}},
      {"(([ID]  = 1)) AND (Active = True)", {"1"}},
      {"[People].[ID] = 4", {"4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    EXPECT_EQ(Ids(db.Filter("People", c.condition, "ID")), c.ids);
  }
}

TEST_F(ComponentConditions, DetailSelectWithAndWithoutOrderBy) {
  EXPECT_EQ(Ids(db.Run("Select * From [People] Where ([Active]  = True) Order By LastName, FirstName DESC ;")),
            (std::vector<std::string>{"3", "1", "5"}));
  // Without a sort the order of the rows is not promised, so only their number is checked.
  const Rows unsorted = db.Run("Select * From [People] Where ([LastName]  = \"SMITH\");");
  EXPECT_EQ(unsorted.size(), 2u);
  // Equal last names in any case, then the first name descending.
  EXPECT_EQ(Ids(db.Run("Select * From [People] Where (([ID]  < 6)) Order By LastName, FirstName DESC ;")),
            (std::vector<std::string>{"4", "3", "1", "2", "5"}));
}

TEST_F(ComponentConditions, SortTextsOrderAsJetDoes) {
  // The space after DESC is deliberate, as sort texts may end that way. Smith and smith tie on the
  // last name, so the descending first name puts John (1) before Anna (2).
  EXPECT_EQ(Ids(db.Filter("People", "ID > 0", "LastName, FirstName DESC ")),
            (std::vector<std::string>{"4", "3", "1", "2", "5"}));
  // Nulls first; dates in date order, not text order of any regional form.
  EXPECT_EQ(Ids(db.Filter("People", "ID > 0", "FirstName")).front(), "5");
  // Descending order puts the null birth of row 3 last. Rows 2 and 1 share a day and are ordered
  // by their times.
  EXPECT_EQ(Ids(db.Filter("People", "ID > 0", "Born DESC")), (std::vector<std::string>{"5", "4", "2", "1", "3"}));
  // Amounts sort as numbers: 50 (row 5) comes before 1000.5 (row 1), which a text order would
  // reverse.
  EXPECT_EQ(Ids(db.Filter("People", "ID > 0", "Salary")), (std::vector<std::string>{"3", "4", "5", "1", "2"}));
}

TEST_F(ComponentConditions, UnknownNamesAreParametersInFiltersAndErrorsInFinds) {
  const auto columns = db.Catalog().FindTable("People")->columns;
  try {
    // Jet treats a name it cannot resolve as a parameter. No value is supplied for either of the
    // two, so the message counts them instead of naming them.
    db.Filter("People", "[Nope] = 1 AND [Other] = 2");
    FAIL() << "a filter over unknown names ran";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3061);
    EXPECT_EQ(e.Description(), "Too few parameters. Expected 2.");
  }
  try {
    // With AreErrors the same kind of name fails during translation, and the message names it. The
    // sort below does so without being asked, since a sort text has no parameters here.
    TranslateCondition("([Nope]  = 1)", columns, db.Catalog(), "People", UnknownNames::AreErrors);
    FAIL() << "a find over an unknown name translated";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3070);
    EXPECT_NE(e.Description().find("'Nope'"), std::string::npos);
  }
  try {
    TranslateOrderBy("LastName, Nope", columns, "People");
    FAIL() << "a sort on an unknown field translated";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3070);
  }
}

TEST_F(ComponentConditions, MalformedConditionsReportTheExpression) {
  struct Case {
    const char* condition;
    const char* description;
  };
  // All of these share the number 3075, so only the description tells them apart. It quotes the
  // whole condition unchanged, however small the faulty part. An unclosed bracket gives the same
  // message as an unclosed parenthesis, and 45 cannot be a day or a month, so the date fails in
  // either order.
  const Case cases[] = {
      {"[LastName] = \"Smith", "Syntax error in string in query expression '[LastName] = \"Smith'."},
      {"[Born] = #12/45/1999#", "Syntax error in date in query expression '[Born] = #12/45/1999#'."},
      {"[LastName] Smith", "Syntax error (missing operator) in query expression '[LastName] Smith'."},
      {"([ID] = 1", "Missing ), ], or Item in query expression '([ID] = 1'."},
      {"[ID] = 1)", "Extra ) in query expression '[ID] = 1)'."},
      {"[ID] = 1, [ID] = 2", "Syntax error (comma) in query expression '[ID] = 1, [ID] = 2'."},
      {"[Last Name = 1", "Missing ), ], or Item in query expression '[Last Name = 1'."},
  };
  const auto columns = db.Catalog().FindTable("People")->columns;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.condition);
    try {
      TranslateCondition(c.condition, columns, db.Catalog(), "People");
      ADD_FAILURE() << "no error";
    } catch (const EOleException& e) {
      EXPECT_EQ(e.Number(), 3075);
      EXPECT_EQ(e.Description(), c.description);
      EXPECT_EQ(e.Source(), "DAO.Database");
    }
  }
}

}  // namespace
}  // namespace jetsql::testing

namespace jetsql::testing {
namespace {

// Conditions that differ only in their text, date and integer literals translate to one SQL text
// when the literals are bound; the literals follow the parameters' placeholders.
TEST(BoundLiterals, ConditionsDifferingInLiteralsShareOneSql) {
  // The catalogue is empty, so the names are resolved from the field list alone.
  const MemoryCatalog none;
  const std::vector<ColumnInfo> fields{{"ID", kLong}, {"Name", kText}, {"Pay", kCurrency}, {"Born", kDate}};
  // Placeholders are numbered from 3 here. The parameter [Least] takes 3, so the four literals get
  // 4 to 7 in the order they appear in the text.
  const auto bound = [&](const char* condition) {
    return TranslateCondition(condition, fields, none, {}, UnknownNames::AreParameters, 3, {}, Literals::Bound);
  };
  const Condition a = bound("Name = 'x' AND ID > [Least] AND Born < #1/2/2000# AND ID - 1 < 5");
  // Differs from the first condition in quote style, text, time of day and both integers, and none
  // of that may reach the SQL.
  const Condition b = bound("Name = \"O'Hara\" AND ID > [Least] AND Born < #12/31/1999 10:00# AND ID - 7 < 50");
  EXPECT_EQ(a.sql, b.sql);
  ASSERT_EQ(a.parameters.size(), 1u);
  ASSERT_EQ(b.literals.size(), 4u);
  // A bound date travels as text in year-month-day form with its time, and integers as 64-bit
  // values.
  const std::vector<std::pair<int, Variant>> expected{
      {4, Variant("O'Hara")}, {5, Variant("1999-12-31 10:00:00")}, {6, Variant(int64_t{7})}, {7, Variant(int64_t{50})}};
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(b.literals[i].placeholder, expected[i].first);
    EXPECT_EQ(b.literals[i].value.Type(), expected[i].second.Type());
    EXPECT_EQ(b.literals[i].value.AsString(), expected[i].second.AsString());
  }
  EXPECT_EQ(b.sql.find("O'Hara"), std::string::npos);

  // A number met by a Currency is scaled in the SQL, and reals stay there too.
  for (const char* inlined : {"Pay = 2", "ID > 1.5"}) {
    // With nothing to bind, the result must match the SQL made without the Bound option, so asking
    // for it changes nothing here.
    const Condition c = bound(inlined);
    EXPECT_TRUE(c.literals.empty()) << inlined;
    EXPECT_EQ(c.sql, TranslateCondition(inlined, fields, none, {}, UnknownNames::AreParameters, 3).sql);
  }
  // A long IN list binds only the first literals.
  std::string list = "ID IN (0";
  // The list starts with 0 already in place, giving 100 integers in all. The count must stop
  // exactly at the limit, which keeps the number of placeholders bounded however long the list is.
  for (int i = 1; i < 100; ++i) list += ", " + std::to_string(i);
  EXPECT_EQ(bound((list + ")").c_str()).literals.size(), kMaxBoundLiterals);
}

}  // namespace
}  // namespace jetsql::testing
