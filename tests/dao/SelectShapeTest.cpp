// Selects that differ only in their literals share one translation and one prepared keyset
// statement (the literals are bound). Each must still give its own rows, compare its literals as
// Jet compares them with the field's type, and see schema changes made between two opens.

#include "DaoTestEnvironment.h"
#include "dao/recordset/SourceShapes.h"
#include "dao/sql/JetSql.h"

namespace {

// Items with a text code, a Long, a Currency and a date, so a literal meets each kind of field.
class SelectShapeTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("shapes.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE Items (Name TEXT(10), Code TEXT(10), Ref TEXT(10), Qty LONG, Price CURRENCY, Made DATETIME)");
    Execute("CREATE INDEX ByQty ON Items (Qty)");
    const char* rows[] = {"('a', 'x', '17', 17, 2, #1/2/2000#)", "('b', 'y', '017', 18, 2.5, #1/3/2000#)",
                          "('c', 'X', '17.0', 17, 3, #1/2/2000 10:30#)", "('d', 'z', '18', 3, 18, #2/1/2001#)",
                          "('e', 'Y', '3', 18, 3.0001, #1/3/2000#)"};
    for (const char* row : rows) Execute(std::string("INSERT INTO Items VALUES ") + row);
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  // The names of the rows `sql` selects, in order.
  std::string Names(const std::string& sql, const Variant& db) {
    Variant rs = Call(db, "OpenRecordset", {Variant(sql), 2});
    std::string out;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) out += Get(Get(rs, "Fields", {"Name"}), "Value").AsString();
    return out;
  }
  std::string Names(const std::string& sql) { return Names(sql, db_); }

  Variant ws_, db_;
};

// Each pair is one shape: the second text must not get the first one's rows, and opening the
// first again (now from what was kept) gives its rows again. A stored query of the same text,
// whose literals stay in its SQL, must agree with each.
TEST_F(SelectShapeTest, EachLiteralSelectsItsOwnRowsAsJetComparesIt) {
  struct Case {
    const char* first;
    const char* firstRows;
    const char* second;
    const char* secondRows;
  };
  const Case cases[] = {
      // Number field against a number literal, through its index.
      {"SELECT * FROM Items WHERE Qty = 17", "ac", "SELECT * FROM Items WHERE Qty = 18", "be"},
      // Text field against a number: compared as numbers, so '017' and '17.0' are 17.
      {"SELECT * FROM Items WHERE Ref = 17", "abc", "SELECT * FROM Items WHERE Ref = 18", "d"},
      // Text field against a text: compared as texts without case.
      {"SELECT * FROM Items WHERE Ref = '17'", "a", "SELECT * FROM Items WHERE Code = \"x\"", "ac"},
      // Number field against a text: the text is read as a number.
      {"SELECT * FROM Items WHERE Qty = '17'", "ac", "SELECT * FROM Items WHERE Qty = '3'", "d"},
      // Dates: a date literal, and a text compared with a date field.
      {"SELECT * FROM Items WHERE Made = #1/2/2000#", "a", "SELECT * FROM Items WHERE Made = #1/3/2000#", "be"},
      {"SELECT * FROM Items WHERE Made > '1/2/2000' AND Made < '1/3/2000'", "c",
       "SELECT * FROM Items WHERE Made > '1/3/2000' AND Made < '2/1/2001 1:00'", "d"},
      // Currency against an integer is scaled exactly in the SQL itself.
      {"SELECT * FROM Items WHERE Price = 2", "a", "SELECT * FROM Items WHERE Price = 3", "c"},
      {"SELECT * FROM Items WHERE Price >= 3 AND Qty > 10 ORDER BY Name DESC", "ec",
       "SELECT * FROM Items WHERE Price >= 2 AND Qty > 17 ORDER BY Name DESC", "eb"},
      // Patterns, IN lists, BETWEEN and negative numbers.
      {"SELECT * FROM Items WHERE Name LIKE 'a*' OR Code LIKE 'y*'", "abe",
       "SELECT * FROM Items WHERE Name LIKE 'd*' OR Code LIKE 'X*'", "acd"},
      {"SELECT * FROM Items WHERE Qty IN (3, 18) AND Name <> 'e'", "bd",
       "SELECT * FROM Items WHERE Qty IN (17, 3) AND Name <> 'a'", "cd"},
      {"SELECT * FROM Items WHERE Qty BETWEEN -1 AND 17 AND Qty - 20 < -16", "d",
       "SELECT * FROM Items WHERE Qty BETWEEN 17 AND 18 AND Qty - 20 < -2", "ac"},
  };
  int stored = 0;
  const auto storedRows = [&](const char* sql) {
    std::string name("Q");
    name += std::to_string(++stored);
    Call(db_, "CreateQueryDef", {Variant(name), Variant(sql)});
    return Names(name);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(Names(c.first), c.firstRows);
    EXPECT_EQ(Names(c.second), c.secondRows);
    EXPECT_EQ(Names(c.first), c.firstRows);
    EXPECT_EQ(storedRows(c.first), c.firstRows);
    EXPECT_EQ(storedRows(c.second), c.secondRows);
  }
}

// A search of an indexed text field carries a NOCASE range worked out from the key as the
// statement runs, so one kept statement serves ASCII keys and keys beyond ASCII alike: each
// finds what Jet's order finds equal, in either order of opening.
TEST_F(SelectShapeTest, TextKeysOfOneShapeBeyondAsciiAndWithin) {
  Execute("CREATE TABLE Towns (Name TEXT(20))");
  Execute("CREATE INDEX ByName ON Towns (Name)");
  for (const char* town : {"Zürich", "ZÜRICH", "Zurich", "zurich ", "Ærø"}) Execute(std::string("INSERT INTO Towns VALUES ('") + town + "')");
  const auto towns = [&](const std::string& condition) {
    Variant rs = Call(db_, "OpenRecordset", {Variant("SELECT * FROM Towns WHERE " + condition + " ORDER BY Name"), 2});
    std::string out;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) out += Get(Get(rs, "Fields", {"Name"}), "Value").AsString() + ";";
    return out;
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(towns("Name = 'ZURICH'"), "Zurich;");
    EXPECT_EQ(towns("Name = 'zürich'"), "Zürich;ZÜRICH;");
    EXPECT_EQ(towns("Name = 'æRØ'"), "Ærø;");
    EXPECT_EQ(towns("Name IN ('zurich ', 'ærø')"), "Ærø;zurich ;");  // æ sorts as ae
    EXPECT_EQ(towns("Name IN ('ZÜRICH', 'x')"), "Zürich;ZÜRICH;");
  }
}

// The statement's parameters keep their places before the bound literals, and a Filter's after
// them.
TEST_F(SelectShapeTest, ParametersAndFiltersAroundBoundLiterals) {
  Variant q = Call(db_, "CreateQueryDef", {"", "PARAMETERS [Least] Long; SELECT * FROM Items WHERE Code <> 'x' AND Qty <= [Least]"});
  for (auto [least, rows] : {std::pair{18, "bde"}, std::pair{17, "d"}, std::pair{18, "bde"}}) {
    com::Put(Get(Get(q, "Parameters"), "Item", {"Least"}), "Value", Variant(least));
    Variant rs = Call(q, "OpenRecordset", {2});
    std::string names;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) names += Get(Get(rs, "Fields", {"Name"}), "Value").AsString();
    EXPECT_EQ(names, rows) << least;
  }

  for (auto [sql, rows] : {std::pair{"SELECT * FROM Items WHERE Qty = 17", "c"}, std::pair{"SELECT * FROM Items WHERE Qty = 18", "e"}}) {
    Variant rs = Call(db_, "OpenRecordset", {Variant(sql), 2});
    Put(rs, "Filter", Variant("Price > 2.5"));
    Variant filtered = Call(rs, "OpenRecordset");
    std::string names;
    for (; !Get(filtered, "EOF").AsBoolean(); Call(filtered, "MoveNext"))
      names += Get(Get(filtered, "Fields", {"Name"}), "Value").AsString();
    EXPECT_EQ(names, rows) << sql;
  }
}

// A shape opened before is read again after the schema changed, through this database or
// another connection to the file, and after the data changed.
TEST_F(SelectShapeTest, ChangesBetweenTwoOpensOfOneShapeAreSeen) {
  const auto fieldCount = [&](const char* sql) {
    return Get(Get(Call(db_, "OpenRecordset", {Variant(sql), 2}), "Fields"), "Count").AsInteger();
  };
  EXPECT_EQ(fieldCount("SELECT * FROM Items WHERE Qty = 17"), 6);
  Execute("ALTER TABLE Items ADD COLUMN Note TEXT(20)");
  EXPECT_EQ(fieldCount("SELECT * FROM Items WHERE Qty = 18"), 7);

  Variant other = Call(Call(Engine(), "CreateWorkspace", {"V", "Admin", "", 2}), "OpenDatabase", {Path("shapes.mdb")});
  EXPECT_EQ(Names("SELECT * FROM Items WHERE Qty = 3"), "d");
  Call(other, "Execute", {"ALTER TABLE Items DROP COLUMN Note"});
  Call(other, "Execute", {"INSERT INTO Items (Name, Qty) VALUES ('f', 3)"});
  EXPECT_EQ(fieldCount("SELECT * FROM Items WHERE Qty = 17"), 6);
  EXPECT_EQ(Names("SELECT * FROM Items WHERE Qty = 3"), "df");

  Execute("DROP TABLE Items");
  EXPECT_EQ(DaoErrorOf([&] { Names("SELECT * FROM Items WHERE Qty = 18"); }), 3078);
  EXPECT_EQ(DaoErrorOf([&] { Names("SELECT * FROM Items WHERE Qty = 17", other); }), 3078);
}

// Literals that cannot be read fail as before, also in a shape kept from a good text.
TEST_F(SelectShapeTest, BadLiteralsInAKeptShapeFailAsBefore) {
  EXPECT_EQ(Names("SELECT * FROM Items WHERE Made = #1/2/2000#"), "a");
  EXPECT_EQ(DaoErrorOf([&] { Names("SELECT * FROM Items WHERE Made = #13/45/2000#"); }), 3075);
  EXPECT_EQ(DaoErrorOf([&] { Names("SELECT * FROM Items WHERE Name LIKE '[a'"); }), 93);
  EXPECT_EQ(DaoErrorOf([&] { Names("SELECT * FROM Items WHERE Code = 'x' AND Qty = [Wanted]"); }), 3061);
}

// The next text of a remembered one, recognised without tokenizing: only where it differs in
// integer literals alone, and then with exactly the shape the tokenizer gives it.
TEST(RecentShapeTest, ATextDifferingOnlyInIntegersHasTheTokenizersShape) {
  struct Case {
    const char* first;
    const char* next;
    bool recognised;
  };
  const Case cases[] = {
      {"SELECT * FROM Lines WHERE OrderID = 17", "SELECT * FROM Lines WHERE OrderID = 18", true},
      {"SELECT * FROM Lines WHERE OrderID = 9", "SELECT * FROM Lines WHERE OrderID = 123456", true},
      {"SELECT * FROM Lines WHERE OrderID = 17", "SELECT * FROM Lines WHERE OrderID = 017", true},
      {"SELECT * FROM T WHERE (A = 1 AND B = 22) ORDER BY A", "SELECT * FROM T WHERE (A = 333 AND B = 4) ORDER BY A", true},
      {"SELECT * FROM T WHERE A = 1", "SELECT * FROM T WHERE A = 1", true},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = 17.5", false},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = 1e5", false},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = 'x'", false},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = 17 OR 1 = 1", false},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = 1234567890123456789", false},
      {"SELECT * FROM T WHERE A = 17", "SELECT * FROM T WHERE A = -17", false},
      {"SELECT * FROM T WHERE A = 17", "select * FROM T WHERE A = 18", false},
      {"SELECT * FROM T WHERE N = 'a' AND A = 1", "SELECT * FROM T WHERE N = 'b' AND A = 2", false},
      {"SELECT * FROM T WHERE A = 17 AND D = #1/2/2000#", "SELECT * FROM T WHERE A = 18 AND D = #1/2/2000#", false},
  };
  for (const Case& c : cases) {
    dao::recordset::SourceShapes shapes;
    auto first = jetsql::ShapeOf(c.first);
    ASSERT_TRUE(first) << c.first;
    shapes.Remember(c.first, *first);
    auto recognised = shapes.ShapeLikeRecent(c.next);
    ASSERT_EQ(recognised.has_value(), c.recognised) << c.next;
    if (!recognised) continue;
    auto tokenized = jetsql::ShapeOf(c.next);
    ASSERT_TRUE(tokenized) << c.next;
    EXPECT_EQ(recognised->key, tokenized->key) << c.next;
    ASSERT_EQ(recognised->literals.size(), tokenized->literals.size()) << c.next;
    for (size_t i = 0; i < tokenized->literals.size(); ++i) {
      EXPECT_EQ(recognised->literals[i].first, tokenized->literals[i].first) << c.next;
      EXPECT_TRUE(recognised->literals[i].second == tokenized->literals[i].second) << c.next;
    }
  }
}

}  // namespace
