// Searches of a text column for a key: the column's NOCASE index finds the candidates, Jet's
// order (JETTEXT) decides, and the answer is the one Jet's order alone gives, Nulls included.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "dao/sql/TextCollation.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

using Ids = std::vector<std::string>;

class TextKeySearch : public ::testing::Test {
 protected:
  void SetUp() override {
    db.Run("CREATE TABLE Products (ID LONG, ProductName TEXT(40), Notes MEMO)");
    db.Run("CREATE INDEX ByName ON Products (ProductName)");
    const char* names[] = {"Chai", "CHAI", "chai ", "Chang", "Rössle Sauerkraut", "RÖSSLE SAUERKRAUT",
                           "Rossle Sauerkraut", "Røgede sild", "RØGEDE SILD", "Rogede sild", "Ölfass", "ölfass",
                           "Olfass", "Ärger", "Zürich", "zÜRICH", "Zurich", "Σίσυφος", "ΣΊΣΥΦΟΣ"};
    int id = 1;
    for (const char* name : names)
      db.Run("INSERT INTO Products VALUES (" + std::to_string(id++) + ", '" + name + "', '" + name + "')");
    db.Run("INSERT INTO Products VALUES (" + std::to_string(id) + ", Null, Null)");
    // Enough rows that a full read of the table costs more than a search of the index.
    db.Raw("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) "
           "INSERT INTO Products (ID, ProductName) SELECT i, 'Filler ' || i FROM n");
    db.Raw("ANALYZE");
  }

  // The plan SQLite chooses for `sql`, its lines joined.
  std::string Plan(const std::string& sql) {
    std::string plan;
    for (const Row& row : db.Raw("EXPLAIN QUERY PLAN " + sql)) plan += row.back() + "\n";
    return plan;
  }

  Ids Found(const std::string& condition, const std::vector<Variant>& values = {}) {
    Ids ids;
    for (const Row& row : db.Run("SELECT ID FROM Products WHERE " + condition + " ORDER BY ID", values))
      ids.push_back(row[0]);
    return ids;
  }

  JetDatabase db;
};

// SQLite uses an index only for a comparison in the index's own collation; the search in Jet's
// order gets a NOCASE term beside it that the index serves.
TEST_F(TextKeySearch, EqualityAndInListsOfKeysUseTheIndex) {
  const char* searches[] = {
      "ProductName = 'Chai'",
      "'CHAI' = P.ProductName",
      "ProductName = 'Rössle Sauerkraut'",  // beyond ASCII: the range of its ASCII beginning
      "ProductName = 'Ölfass'",              // nothing ASCII before the accent: the texts beyond ASCII
      "ProductName = [Which]",
      "ProductName IN ('Chai', 'Røgede sild', 'Chang')",
      "ProductName = 'Chai' AND ID > 0",
  };
  for (const char* search : searches) {
    const std::string sql = db.Translate(std::string("SELECT ID FROM Products AS P WHERE ") + search).statements.at(0);
    const std::string plan = Plan(sql);
    EXPECT_NE(plan.find("INDEX"), std::string::npos) << search << "\n" << sql << "\n" << plan;
    EXPECT_EQ(plan.find("SCAN"), std::string::npos) << search << "\n" << sql << "\n" << plan;
  }
  // A Filter and a find condition, with their literals bound: one SQL for every key.
  const auto fields = db.Catalog().FindTable("Products")->columns;
  const auto bound = [&](const char* condition) {
    return TranslateCondition(condition, fields, db.Catalog(), "Products", UnknownNames::AreParameters, 1, {},
                              Literals::Bound);
  };
  const Condition ascii = bound("ProductName = 'Chai'");
  EXPECT_EQ(ascii.sql, bound("ProductName = 'Røgede sild'").sql) << "the SQL may not depend on the key";
  const std::string plan = Plan("SELECT ID FROM Products WHERE " + ascii.sql);
  EXPECT_NE(plan.find("INDEX"), std::string::npos) << ascii.sql << "\n" << plan;

  // Others stay as they were: a search of the table finds them.
  for (const char* scan : {"ProductName <> 'Chai'", "ProductName NOT IN ('Chai')", "ProductName = Notes",
                           "Trim(ProductName) = 'Chai'"}) {
    const std::string sql = db.Translate(std::string("SELECT ID FROM Products WHERE ") + scan).statements.at(0);
    EXPECT_EQ(sql.find("jet_nocase"), std::string::npos) << scan << "\n" << sql;
  }
}

// What Jet's order finds equal: case variants only; accented letters are not their base letters.
TEST_F(TextKeySearch, FindsWhatJetsOrderFinds) {
  const std::vector<std::pair<std::string, Ids>> cases = {
      {"ProductName = 'chai'", {"1", "2"}},
      {"ProductName = 'CHAI '", {"3"}},
      {"ProductName = 'Rössle Sauerkraut'", {"5", "6"}},
      {"ProductName = 'rossle sauerkraut'", {"7"}},
      {"ProductName = 'røgede SILD'", {"8", "9"}},
      {"ProductName = 'ÖLFASS'", {"11", "12"}},
      {"ProductName = 'olfass'", {"13"}},
      {"ProductName = 'zürich'", {"15", "16"}},
      {"ProductName = 'σΊσυφος'", {"18"}},  // a final ς is no σ
      {"ProductName = ''", {}},
      {"Notes = 'Chai'", {"1", "2"}},
      {"ProductName = Null", {}},
      {"ProductName IN ('chai', 'RØGEDE sild', 'ölfass')", {"1", "2", "8", "9", "11", "12"}},
      {"ProductName IN ('Rogede sild', Null)", {"10"}},
      {"ProductName IN ('Ärger')", {"14"}},
      {"ProductName IN ()", {}},
      {"NOT (ProductName = 'chai') AND ID < 100", {"3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
                                                  "12", "13", "14", "15", "16", "17", "18", "19"}},
      {"NOT (ProductName IN ('x', Null)) AND ID < 100", {}},
      {"IIf(ProductName = 'CHANG', True, False)", {"4"}},
  };
  for (const auto& [condition, expected] : cases) EXPECT_EQ(Found(condition), expected) << condition;
  EXPECT_EQ(Found("ProductName = [Which]", {Variant("rössle sauerkraut")}), (Ids{"5", "6"}));
  EXPECT_EQ(Found("ProductName = [Which]", {Variant("CHAI")}), (Ids{"1", "2"}));
  EXPECT_EQ(Found("ProductName = [Which]", {Variant()}), Ids{});
}

// Every form gives the value of the comparison in Jet's order alone, which the same test of a
// value that is not a bare column still is: True, False or Null on each row, wherever it stands.
TEST_F(TextKeySearch, ValuesAreThoseOfJetsComparison) {
  const char* forms[] = {
      "X = 'chai'", "'Zürich' = X", "X = 'Røgede sild'", "X IN ('chai', 'ölfass', Null)", "X IN ('ΣΊΣΥΦΟΣ', 'Chang')",
      "NOT (X = 'rössle sauerkraut')", "X = Null", "(X = 'chai') = (X = 'CHAI')", "X IN ('Chai')",
  };
  for (const char* form : forms) {
    const auto with = [&](const std::string& x) {
      std::string text = form;
      for (size_t at = text.find('X'); at != std::string::npos; at = text.find('X', at + x.size()))
        text.replace(at, 1, x);
      return text;
    };
    const std::string plain = with("IIf(True, ProductName, Null)");
    const std::string searched = with("ProductName");
    const std::string select = "SELECT ID, (" + searched + ") AS A, (" + plain +
                               ") AS B FROM Products WHERE ID < 100 ORDER BY ID";
    for (const Row& row : db.Run(select)) EXPECT_EQ(row[1], row[2]) << searched << " on row " << row[0];
    // In a join's ON, as in a WHERE.
    EXPECT_EQ(db.Run("SELECT P.ID FROM Products AS P INNER JOIN Products AS Q ON P.ID = Q.ID AND " + with("P.ProductName") +
                     " WHERE P.ID < 100 ORDER BY P.ID"),
              db.Run("SELECT ID FROM Products WHERE " + plain + " AND ID < 100 ORDER BY ID"))
        << form;
    // In HAVING, where a Null test keeps no group.
    EXPECT_EQ(db.Run("SELECT ProductName FROM Products WHERE ID < 100 GROUP BY ProductName HAVING NOT (" +
                     searched + ") ORDER BY ProductName"),
              db.Run("SELECT ProductName FROM Products WHERE ID < 100 GROUP BY ProductName HAVING NOT (" + plain +
                     ") ORDER BY ProductName"))
        << form;
  }
}

// The range of a key holds every text that equals the key in Jet's order, whatever its script,
// case, bytes that are no UTF-8 or NULs. This rests on two facts of the case folding, checked for
// every code point (and the bytes that are no UTF-8): no character beyond ASCII folds to one
// within it, and a letter has at most one other case.
TEST(NocaseRange, HoldsEveryTextJetFindsEqual) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    const char32_t lower = LowerCodePoint(c);
    ASSERT_EQ(lower < 0x80, c < 0x80) << std::hex << static_cast<uint32_t>(c);
    ASSERT_TRUE(c == lower || c == UpperCodePoint(lower)) << std::hex << static_cast<uint32_t>(c);
  }
  using namespace std::string_literals;
  const std::vector<std::string> texts = {
      ""s,       "a"s,       "A"s,       "ab"s,       "aB"s,       "a\0b"s,    "A\0B"s,   "a\0c"s,    "a\0"s,
      "a\0ä"s,   "A\0Ä"s,    "Ä"s,       "ä"s,        "Äb"s,       "äB"s,      "aä"s,     "AÄ"s,      "@ä"s,
      "@Ä"s,     "`ä"s,      "Zä"s,      "zÄ"s,       "12ü"s,      "12Ü"s,     "Rössle"s, "RÖSSLE"s,  "Rossle"s,
      "Røgede"s, "RØGEDE"s,  "Rogede"s,  "ß"s,        "ss"s,       "\xff"s,    "a\xff"s,  "A\xff"s,   "\x80"s,
      "~ä"s,     "~Ä"s,      "\x7fä"s,   "\x7fÄ"s,    "σ"s,        "Σ"s,       "ς"s,      "Ж"s,       "ж"s,
      "İ"s,      "i"s,       "ı"s,       "\u212a"s,   "k"s,        "K"s,       "æ"s,      "Æ"s,       "ae"s,
      "€"s,      "a€Ä"s,     "A€ä"s,     "a€"s,       "€ä"s,       "€Ä"s,      "€\0Ä"s,   "€\0ä"s,   "Rö"s,
      "RÖ"s,     "rÖs"s,     "Rø"s,      "Rä"s,       "\xffä"s,    "\xffÄ"s,   "ÿ"s,      "Ÿ"s,       "ÿa"s,
      "ŸA"s,     "\xc3"s,    "\xc3Ä"s,   "ÄÖ"s,       "äö"s,       "Äö"s,
  };
  JetDatabase db;
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db.Handle(),
                               "SELECT ?1 >= jet_nocaselow(?2) COLLATE NOCASE AND ?1 <= jet_nocasehigh(?2) COLLATE NOCASE",
                               -1, &s, nullptr),
            SQLITE_OK);
  int equalPairs = 0;
  for (const std::string& key : texts) {
    for (const std::string& text : texts) {
      if (CompareText(key, text) != 0) continue;
      ++equalPairs;
      sqlite3_reset(s);
      sqlite3_bind_text(s, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(s), SQLITE_ROW);
      EXPECT_EQ(sqlite3_column_int(s, 0), 1) << "key '" << key << "', text '" << text << "'";
    }
  }
  sqlite3_finalize(s);
  EXPECT_GT(equalPairs, static_cast<int>(texts.size()) + 20) << "the case variants meet";
  // An ASCII key's range is the key; a Null or a number is its own; a key whose first character
  // is a NUL has no text above its range.
  EXPECT_EQ(db.Raw("SELECT jet_nocaselow('Chai'), jet_nocasehigh('Chai'), jet_nocaselow(NULL) IS NULL, "
                   "typeof(jet_nocasehigh(12)), typeof(jet_nocasehigh(char(0) || 'Öl'))"),
            (Rows{{"Chai", "Chai", "1", "integer", "blob"}}));
  // Other keys: up to the first letter with two cases, between its two.
  const NocaseRange rossle = NocaseRangeOfKey("Rössle");
  EXPECT_EQ(rossle.low, "RÖ");
  EXPECT_EQ(rossle.high, std::optional<std::string>("r\xc3\xb7\x80"));
  const NocaseRange euro = NocaseRangeOfKey("5 € ab");
  EXPECT_EQ(euro.low, "5 € ab");
  EXPECT_EQ(euro.high, std::optional<std::string>("5 € ab"));
}

}  // namespace
}  // namespace jetsql::testing
