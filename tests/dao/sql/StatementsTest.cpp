// Each statement kind translated and run: SELECT with joins, grouping, unions, TOP and
// subqueries; stored queries; parameters; INSERT, UPDATE, DELETE (also over joins); make-table;
// the DDL; TRANSFORM; and the query type of each.

#include <gtest/gtest.h>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/TextCollation.h"
#include "tests/dao/sql/JetDatabase.h"

namespace jetsql::testing {
namespace {

// Translates Jet SQL statements of each kind, runs them in SQLite and checks rows, column names,
// types and error numbers. The fixture fills a small database of customers and orders afresh for
// each test, so the expected rows can be worked out from its few inserts. Translate is used where
// only the description of a statement matters and does not change the data; Run executes the
// statement and keeps the catalogue in step with any DDL. Raw reads what SQLite really stores. A
// final group of cases determines query types from the text alone, without a database.
class Statements : public ::testing::Test {
 protected:
  // The counter numbers the customers in order: Ann is 1, Bob 2, Cid 3 and Dee 4. Oslo and oslo
  // count as the same city, and Dee has neither a city nor an order. Most expected rows below
  // depend on these values.
  void SetUp() override {
    db.Run("CREATE TABLE Customers (ID COUNTER, Name TEXT(40), City TEXT(40), CONSTRAINT PrimaryKey PRIMARY KEY (ID))");
    db.Run("CREATE TABLE Orders (OrderID LONG, CustomerID LONG, Item TEXT(20), Qty SHORT, Price CURRENCY, Placed DATETIME)");
    for (const char* c : {"'Ann', 'Oslo'", "'Bob', 'Rome'", "'Cid', 'oslo'", "'Dee', Null"})
      db.Run(std::string("INSERT INTO Customers (Name, City) VALUES (") + c + ")");
    db.Run("INSERT INTO Orders VALUES (10, 1, 'Pen', 2, 1.5, #1/5/2000#)");
    db.Run("INSERT INTO Orders VALUES (11, 1, 'Ink', 1, 4, #1/6/2000#)");
    db.Run("INSERT INTO Orders VALUES (12, 2, 'Pen', 5, 1.5, #2/1/2000#)");
    db.Run("INSERT INTO Orders VALUES (13, 3, 'Pad', 3, 2.25, #2/2/2000#)");
  }

  // Returns 0 when the statement ran, in which case its changes stay in the database for the rest
  // of the test.
  int ErrorOf(const std::string& jet) {
    try {
      db.Run(jet);
    } catch (const EOleException& e) {
      return e.Number();
    }
    return 0;
  }

  JetDatabase db;
};

TEST_F(Statements, SelectShapes) {
  // Oslo and oslo fold into one value, which leaves two cities.
  EXPECT_EQ(db.Run("SELECT DISTINCT City FROM Customers WHERE City Is Not Null").size(), 2u);
  EXPECT_EQ(db.Run("SELECT TOP 2 Name FROM Customers ORDER BY Name DESC"), (Rows{{"Dee"}, {"Cid"}}));
  EXPECT_EQ(db.Run("SELECT TOP 50 PERCENT Name FROM Customers ORDER BY Name"), (Rows{{"Ann"}, {"Bob"}}));
  // Without the tie rule: no order, DISTINCT, and as a subquery.
  EXPECT_EQ(db.Run("SELECT TOP 50 PERCENT Name, City FROM Customers"), (Rows{{"Ann", "Oslo"}, {"Bob", "Rome"}}));
  // A share that is not whole is rounded up: three customers remain, 60 percent of them is 1.8,
  // and two are returned.
  EXPECT_EQ(db.Run("SELECT TOP 60 PERCENT Name FROM Customers WHERE ID > 1"), (Rows{{"Bob"}, {"Cid"}}));
  // The percentage is taken after duplicates are removed: three distinct items, of which half is
  // 1.5, hence two rows.
  EXPECT_EQ(db.Run("SELECT DISTINCT TOP 50 PERCENT Item FROM Orders ORDER BY Item DESC"), (Rows{{"Pen"}, {"Pad"}}));
  // 34 percent of three items is 1.02, and even that small excess brings in a second row.
  EXPECT_EQ(db.Run("SELECT DISTINCT TOP 34 PERCENT Item, 1 AS One FROM Orders"), (Rows{{"Pen", "1"}, {"Ink", "1"}}));
  // Half of the four orders is the first two, both placed by customer 1, so only Ann is found.
  EXPECT_EQ(db.Run("SELECT Name FROM Customers WHERE ID IN (SELECT TOP 50 PERCENT CustomerID FROM Orders)"),
            (Rows{{"Ann"}}));
  EXPECT_EQ(db.Run("SELECT TOP 10 PERCENT Name FROM Customers WHERE ID > 9"), (Rows{}));
  // TOP keeps the rows tied with the last one, as Jet does: two orders share the lowest price.
  EXPECT_EQ(db.Run("SELECT TOP 1 OrderID, Price FROM Orders ORDER BY Price, OrderID DESC"), (Rows{{"12", "1.5"}}));
  // Sorting by Price alone leaves orders 10 and 12 tied at 1.5, so both come back. In the case
  // above, OrderID as a second key breaks the tie and one row is left.
  EXPECT_EQ(db.Run("SELECT TOP 1 OrderID FROM Orders ORDER BY Price"), (Rows{{"10"}, {"12"}}));
  EXPECT_EQ(db.Run("SELECT TOP 2 Item, Sum(Qty) AS Total FROM Orders GROUP BY Item ORDER BY Sum(Qty) DESC"),
            (Rows{{"Pen", "7"}, {"Pad", "3"}}));
  EXPECT_EQ(db.Run("SELECT TOP 3 Name FROM Customers"), (Rows{{"Ann"}, {"Bob"}, {"Cid"}}));
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Name FROM Customers WHERE ID = 1"), (Rows{{"Ann"}}));
  // An alias may be used by a later column of the same select list; Bob/Rome has 8 characters.
  EXPECT_EQ(db.Run("SELECT Name & '/' & City AS Label, Len(Label) AS N FROM Customers WHERE ID = 2"), (Rows{{"Bob/Rome", "8"}}));
  EXPECT_EQ(db.Run("SELECT 1 + 1, 'x' AS Y"), (Rows{{"2", "x"}}));
  const Translation t = db.Translate(
      "SELECT C.*, Sum(Qty) AS Total, Count(Item), Qty * 2 FROM Customers AS C, Orders GROUP BY C.ID, C.Name, C.City, Qty");
  // C.* expands to the three customer fields, so Total is at index 3 and the two columns without
  // an alias, which get generated names, follow at 4 and 5.
  ASSERT_EQ(t.columns.size(), 6u);
  EXPECT_EQ(t.columns[0].name, "ID");
  EXPECT_EQ(t.columns[4].name, "CountOfItem");
  EXPECT_EQ(t.columns[5].name, "Expr1000");
  EXPECT_EQ(t.columns[3].daoType, kDouble);  // the sum of a Short
  EXPECT_EQ(t.columns[5].daoType, kLong);
}

TEST_F(Statements, JoinsNestedInParentheses) {
  db.Run("CREATE TABLE Cities (City TEXT(40), Country TEXT(40))");
  db.Run("INSERT INTO Cities VALUES ('OSLO', 'Norway')");
  // OSLO in Cities matches both spellings among the customers. Rome has no row there, so the LEFT
  // JOIN keeps Bob with a Null country.
  EXPECT_EQ(db.Run("SELECT Customers.Name, Orders.Item, Cities.Country FROM (Customers INNER JOIN Orders ON "
                   "Customers.ID = Orders.CustomerID) LEFT JOIN Cities ON Customers.City = Cities.City "
                   "ORDER BY Orders.OrderID"),
            (Rows{{"Ann", "Pen", "Norway"}, {"Ann", "Ink", "Norway"}, {"Bob", "Pen", "Null"}, {"Cid", "Pad", "Norway"}}));
  // The RIGHT JOIN keeps customers without an order, and testing the order's key for Null singles
  // them out.
  EXPECT_EQ(db.Run("SELECT Name, OrderID FROM Orders RIGHT JOIN Customers ON Orders.CustomerID = Customers.ID "
                   "WHERE OrderID Is Null"),
            (Rows{{"Dee", "Null"}}));
  // Columns of the same name in two sources are named after their source, as Jet names them.
  const Translation t = db.Translate("SELECT * FROM Customers INNER JOIN Cities ON Customers.City = Cities.City");
  EXPECT_EQ(t.columns[2].name, "Customers.City");
  EXPECT_EQ(t.columns[3].name, "Cities.City");
  // A join without ON gives 3135. A bare field name that both tables have gives 3079.
  EXPECT_EQ(ErrorOf("SELECT * FROM Customers INNER JOIN Cities WHERE 1 = 1"), 3135);
  EXPECT_EQ(ErrorOf("SELECT City FROM Customers INNER JOIN Cities ON Customers.City = Cities.City"), 3079);
}

TEST_F(Statements, GroupingUnionAndSubqueries) {
  EXPECT_EQ(db.Run("SELECT Item, Sum(Qty) AS Total FROM Orders GROUP BY Item HAVING Sum(Qty) > 2 ORDER BY Item"),
            (Rows{{"Pad", "3"}, {"Pen", "7"}}));
  // Sorting applies to the whole union and uses the column name of the first SELECT, even for rows
  // that come from Item.
  EXPECT_EQ(db.Run("SELECT Name FROM Customers WHERE City = 'Rome' UNION SELECT Item FROM Orders WHERE Qty > 2 "
                   "ORDER BY Name DESC"),
            (Rows{{"Pen"}, {"Pad"}, {"Bob"}}));
  // Each half finds both Pen orders, whatever the case of the literal, and UNION ALL keeps the
  // repeats: 2 + 2 = 4.
  EXPECT_EQ(db.Run("SELECT Item FROM Orders WHERE Item = 'pen' UNION ALL SELECT Item FROM Orders WHERE Item = 'PEN'").size(), 4u);
  EXPECT_EQ(db.Run("SELECT Name FROM Customers WHERE ID In (SELECT CustomerID FROM Orders WHERE Item = 'Pen') ORDER BY Name"),
            (Rows{{"Ann"}, {"Bob"}}));
  EXPECT_EQ(db.Run("SELECT Name FROM Customers AS C WHERE Not Exists (SELECT * FROM Orders WHERE Orders.CustomerID = C.ID)"),
            (Rows{{"Dee"}}));
  // The first subquery yields only the quantity 2 and the second only 5, so a quantity strictly
  // between them is wanted: order 13 with 3.
  EXPECT_EQ(db.Run("SELECT OrderID FROM Orders WHERE Qty > All (SELECT Qty FROM Orders WHERE Item = 'Pen' AND Qty < 5)"
                   " AND Qty < Any (SELECT Qty FROM Orders WHERE Qty > 3)"),
            (Rows{{"13"}}));
  EXPECT_EQ(db.Run("SELECT X.N FROM (SELECT Count(*) AS N FROM Orders) AS X"), (Rows{{"4"}}));
  EXPECT_EQ(db.Translate("SELECT 1 FROM Orders UNION SELECT 2 FROM Orders").queryType, kUnionQuery);
  EXPECT_EQ(ErrorOf("SELECT Item, Qty FROM Orders UNION SELECT Item FROM Orders"), 3307);
}

// A grouped query uses its fields only inside aggregates or as grouped; anything else is 3122,
// naming the expression that breaks the rule.
TEST_F(Statements, GroupedQueriesUseFieldsOnlyAsGrouped) {
  struct Case {
    const char* jet;
    const char* refused;  // the expression the error names; nullptr: the query runs
  };
  // For Orders.* the error names the first field that is not grouped: OrderID is, so CustomerID is
  // reported. [Bonus] is no field but a parameter, the same for every group, and so is allowed.
  // The Count in the last case belongs to the subquery and does not make the outer query a grouped
  // one.
  const Case cases[] = {
      {"SELECT OrderID, Count(*) FROM Orders", "OrderID"},
      {"SELECT OrderID + 1, Sum(Qty) FROM Orders", "OrderID + 1"},
      {"SELECT Item FROM Orders GROUP BY Item HAVING Qty > 1", "Qty > 1"},
      {"SELECT Item, Sum(Qty) FROM Orders GROUP BY Item ORDER BY Price", "Price"},
      {"SELECT Orders.*, Count(*) FROM Orders GROUP BY OrderID", "Orders.CustomerID"},
      {"SELECT Year(Placed), Sum(Qty) FROM Orders GROUP BY Month(Placed)", "Year(Placed)"},
      {"SELECT Count(*) + 1 FROM Orders", nullptr},
      {"SELECT Year(Placed) AS Y, Sum(Qty) FROM Orders GROUP BY Year(Placed) ORDER BY Year(Placed)", nullptr},
      {"SELECT Orders.Item, Sum(Qty) * 2, [Bonus] FROM Orders GROUP BY Item HAVING Max(Qty) > 1 ORDER BY Item", nullptr},
      {"SELECT Name FROM Customers AS C WHERE (SELECT Count(*) FROM Orders WHERE CustomerID = C.ID) > 1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jet);
    try {
      // The value is there for [Bonus]. The other queries have no parameter and are given it all
      // the same.
      db.Run(c.jet, {Variant(1)});
      EXPECT_EQ(c.refused, nullptr) << "ran";
    } catch (const EOleException& e) {
      ASSERT_NE(c.refused, nullptr) << e.Description();
      EXPECT_EQ(e.Number(), 3122);
      EXPECT_EQ(e.Description(), std::string("You tried to execute a query that does not include the specified "
                                             "expression '") + c.refused + "' as part of an aggregate function.");
    }
  }
  // All four orders fall in 2000, and their quantities 2 + 1 + 5 + 3 make 11.
  EXPECT_EQ(db.Run("SELECT Year(Placed) AS Y, Sum(Qty) FROM Orders GROUP BY Year(Placed)"), (Rows{{"2000", "11"}}));
}

// DISTINCTROW over a join gives each row of the tables whose fields are selected once; when all
// its tables are selected, or over one table, it is ALL.
TEST_F(Statements, DistinctRowKeepsRowsOfTheSelectedTables) {
  // A second customer named Ann, with ID 5 and an order of her own, makes the difference from
  // DISTINCT visible: equal names from different rows must both appear.
  db.Run("INSERT INTO Customers (Name, City) VALUES ('Ann', 'Bergen')");
  db.Run("INSERT INTO Orders VALUES (14, 5, 'Pen', 1, 1.5, #3/1/2000#)");
  const std::string join = " FROM Customers INNER JOIN Orders ON Customers.ID = Orders.CustomerID";
  // Five joined rows come down to four customers. The first Ann appears once despite her two
  // orders, and the second Ann stays separate.
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Name" + join + " ORDER BY Name"), (Rows{{"Ann"}, {"Ann"}, {"Bob"}, {"Cid"}}));
  // Orders 10, 11, 13 and 14 have a quantity below 5 and belong to customers 1, 3 and 5.
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Customers.*" + join + " WHERE Qty < 5").size(), 3u);
  EXPECT_EQ(db.Run("SELECT DISTINCTROW TOP 1 Name" + join + " ORDER BY City DESC"), (Rows{{"Bob"}}));
  // Fields of both tables are selected, so all five joined rows stay.
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Name, Item" + join).size(), 5u);
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Item FROM Orders").size(), 5u);
  // Grouping counts the joined rows, not the distinct customers: the two Anns share one group with
  // 2 + 1 orders.
  EXPECT_EQ(db.Run("SELECT DISTINCTROW Name, Count(*)" + join + " GROUP BY Name ORDER BY Name"),
            (Rows{{"Ann", "3"}, {"Bob", "1"}, {"Cid", "1"}}));
}

TEST_F(Statements, StoredQueriesAreSources) {
  db.Catalog().AddQuery({"BigOrders", "PARAMETERS [Least] Short; SELECT OrderID, Qty FROM Orders WHERE Qty >= [Least]"});
  // These two queries refer to each other. Using either must end with error 3103 instead of
  // expanding without end.
  db.Catalog().AddQuery({"Loop A", "SELECT * FROM [Loop B]"});
  db.Catalog().AddQuery({"Loop B", "SELECT * FROM [Loop A]"});
  const Translation t = db.Translate("SELECT Count(*) FROM BigOrders");
  // The parameter of the stored query becomes a parameter of the statement that uses it, and keeps
  // its declared type.
  ASSERT_EQ(t.parameters.size(), 1u);
  EXPECT_EQ(t.parameters[0].name, "Least");
  EXPECT_EQ(t.parameters[0].daoType, kInteger);
  // The value is given as text and must act as the declared Short: quantities 5 and 3 are at least
  // 3, which makes two orders.
  EXPECT_EQ(db.Run("SELECT Count(*) FROM BigOrders", {Variant("3")}), (Rows{{"2"}}));
  EXPECT_EQ(ErrorOf("SELECT * FROM [Loop A]"), 3103);
  try {
    db.Run("SELECT * FROM Nowhere");
    FAIL() << "an unknown table ran";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3078);
    EXPECT_NE(e.Description().find("'Nowhere'"), std::string::npos);
  }
}

// Same-named fields of two tables keep their own values through a derived table and a stored
// query, under their source-qualified names.
TEST_F(Statements, SameNamedFieldsOfASourceStayApart) {
  db.Run("CREATE TABLE Shippers (ID LONG, Name TEXT(20))");
  db.Run("INSERT INTO Shippers VALUES (2, 'Post')");
  const std::string join =
      "SELECT Customers.Name, Shippers.Name FROM Customers INNER JOIN Shippers ON Customers.ID = Shippers.ID";
  db.Catalog().AddQuery({"Shipping", join});
  // The same join is used once as a derived table and once as a stored query, and both must behave
  // alike. Only ID 2 is in both tables, so the single row is Bob with Post.
  for (const std::string& source : {"(" + join + ") AS X", std::string("Shipping")}) {
    SCOPED_TRACE(source);
    const Translation t = db.Translate("SELECT * FROM " + source);
    ASSERT_EQ(t.columns.size(), 2u);
    EXPECT_EQ(t.columns[0].name, "Customers.Name");
    EXPECT_EQ(t.columns[1].name, "Shippers.Name");
    EXPECT_EQ(db.Run("SELECT * FROM " + source), (Rows{{"Bob", "Post"}}));
    // Inside the brackets the dot is part of the field's name. Asking for the fields in reverse
    // order shows that each name finds its own value.
    EXPECT_EQ(db.Run("SELECT [Shippers.Name], [Customers.Name] FROM " + source), (Rows{{"Post", "Bob"}}));
  }
  // A name only one selected field has stays bare.
  EXPECT_EQ(db.Translate("SELECT Shippers.Name, Customers.City FROM Customers, Shippers").columns[0].name, "Name");
}

TEST_F(Statements, ParametersDeclaredAndImplicit) {
  const std::string jet =
      "PARAMETERS [Since] DateTime, Unused Long; SELECT OrderID FROM Orders "
      "WHERE Placed >= [Since] AND Item = [Which Item] AND Qty < [Which Item] + 10 AND Price > [Forms]![F]![Least]";
  const Translation t = db.Translate(jet);
  // Declared parameters come first, in their order and even if unused. The others follow as they
  // first appear, and a name used twice is listed once. Values are bound in this order.
  ASSERT_EQ(t.parameters.size(), 4u);
  EXPECT_EQ(t.parameters[0].name, "Since");
  EXPECT_EQ(t.parameters[0].daoType, kDate);
  EXPECT_EQ(t.parameters[1].name, "Unused");
  EXPECT_EQ(t.parameters[2].name, "Which Item");
  EXPECT_EQ(t.parameters[2].daoType, kText);
  EXPECT_EQ(t.parameters[3].name, "Forms!F!Least");
  // Order 12 is the only Pen placed on or after 6 January 2000, and its price of 1.5 is above
  // 1.25.
  EXPECT_EQ(db.Run(jet, {Variant("1/6/2000"), Variant(0), Variant("pen"), Variant("1.25")}), (Rows{{"12"}}));
  try {
    // The message counts the values still missing: four parameters less the one given leaves 3,
    // with the unused one included.
    db.Run(jet, {Variant("1/6/2000")});
    FAIL() << "ran with missing parameter values";
  } catch (const EOleException& e) {
    EXPECT_EQ(e.Number(), 3061);
    EXPECT_EQ(e.Description(), "Too few parameters. Expected 3.");
  }
  // An alias is no field outside the select list: Jet asks for it as a parameter.
  EXPECT_EQ(db.Translate("SELECT Qty * 2 AS Double FROM Orders WHERE Double > 4").parameters.size(), 1u);
}

TEST_F(Statements, InsertUpdateDelete) {
  db.Run("INSERT INTO Orders (OrderID, CustomerID, Item, Qty, Price) VALUES (14, 4, 'Cup', '7', 3)");
  // Text '7' is stored as a number in the Short field, and a price of 3 as 30000, the scaled
  // integer of a Currency field.
  EXPECT_EQ(db.Raw("SELECT Qty, Price FROM Orders WHERE OrderID = 14"), (Rows{{"7", "30000"}}));
  db.Run("CREATE TABLE Archive (Item TEXT(20), Qty LONG, Placed DATETIME)");
  EXPECT_EQ(db.Translate("INSERT INTO Archive SELECT Item, Qty FROM Orders").queryType, kAppendQuery);
  // Without a field list the selected columns fill the table by position. The new order 14 has no
  // date, so the comparison leaves it out.
  db.Run("INSERT INTO Archive SELECT Item, Qty, Placed FROM Orders WHERE Placed < #2/1/2000#");
  EXPECT_EQ(db.Run("SELECT Item, Qty, Placed FROM Archive ORDER BY Placed"),
            (Rows{{"Pen", "2", "2000-01-05 00:00:00"}, {"Ink", "1", "2000-01-06 00:00:00"}}));
  // An unknown field gives 3127. Two fields with only one value give 3346.
  EXPECT_EQ(ErrorOf("INSERT INTO Archive (Nope) VALUES (1)"), 3127);
  EXPECT_EQ(ErrorOf("INSERT INTO Archive (Item, Qty) VALUES (1)"), 3346);

  db.Run("UPDATE Orders SET Price = Price * 2, Item = UCase(Item) WHERE OrderID = 10");
  EXPECT_EQ(db.Run("SELECT Item, Price FROM Orders WHERE OrderID = 10"), (Rows{{"PEN", "3"}}));
  // Only fields of Orders are set; the join merely chooses the rows. Customers 1 and 3 live in
  // Oslo, which selects orders 10, 11 and 13.
  db.Run("UPDATE Orders INNER JOIN Customers ON Orders.CustomerID = Customers.ID SET Orders.Qty = Orders.Qty + 100 "
         "WHERE Customers.City = 'OSLO'");
  EXPECT_EQ(db.Run("SELECT OrderID FROM Orders WHERE Qty > 100 ORDER BY OrderID"), (Rows{{"10"}, {"11"}, {"13"}}));
  EXPECT_EQ(db.Translate("UPDATE Orders SET Qty = 1").queryType, kUpdateQuery);

  // Orders.* says which of the joined tables loses its rows. Without it a DELETE over a join is
  // refused with 3128, as the end of this test shows.
  db.Run("DELETE Orders.* FROM Orders INNER JOIN Customers ON Orders.CustomerID = Customers.ID WHERE Customers.Name = 'Ann'");
  EXPECT_EQ(db.Run("SELECT OrderID FROM Orders ORDER BY OrderID"), (Rows{{"12"}, {"13"}, {"14"}}));
  // This removes orders 12 and 14. Order 13 now has a quantity of 103 and remains for the next
  // statement, whose 'pad' matches Pad.
  db.Run("DELETE * FROM Orders WHERE Qty < 10");
  db.Run("DELETE FROM Orders WHERE Item = 'pad'");
  EXPECT_EQ(db.Run("SELECT Count(*) FROM Orders"), (Rows{{"0"}}));
  EXPECT_EQ(db.Translate("DELETE FROM Orders").queryType, kDeleteQuery);
  EXPECT_EQ(ErrorOf("DELETE FROM Orders INNER JOIN Customers ON Orders.CustomerID = Customers.ID"), 3128);
}

TEST_F(Statements, MakeTable) {
  // Translating does not create the table, so the same statement can still be run below.
  const Translation t = db.Translate("SELECT Item, Sum(Price) AS Total, Max(Placed) AS Last INTO Summary FROM Orders GROUP BY Item");
  EXPECT_EQ(t.queryType, kMakeTableQuery);
  EXPECT_EQ(t.schema.action, SchemaChange::Action::CreateTable);
  db.Run("SELECT Item, Sum(Price) AS Total, Max(Placed) AS Last INTO Summary FROM Orders GROUP BY Item");
  EXPECT_EQ(db.Run("SELECT Item, Total, Last FROM Summary WHERE Item = 'PEN'"), (Rows{{"Pen", "3", "2000-02-01 00:00:00"}}));
  // A text field selected into a new table becomes VARCHAR(255) whatever its length in the source,
  // here 20. The sum of a Currency field stays Currency.
  EXPECT_EQ(db.Raw("SELECT type FROM pragma_table_info('Summary')"), (Rows{{"VARCHAR(255)"}, {"CURRENCY"}, {"DATETIME"}}));
  // The target exists by now, and a make-table query does not replace it.
  EXPECT_EQ(ErrorOf("SELECT Item INTO Summary FROM Orders"), 3010);
}

// A Yes/No field never holds Null: an omitted value takes the field's default (False without
// one), and a Null written by a statement is False, on tables made by DDL and by make-table.
TEST_F(Statements, YesNoFieldsNeverHoldNull) {
  db.Run("CREATE TABLE Flags (ID LONG, Active YESNO, Keen BIT DEFAULT True)");
  db.Run("INSERT INTO Flags (ID) VALUES (1)");
  // A Null that is written out is not an omitted value: Keen becomes False here despite its
  // default of True, whereas row 1, which leaves Keen out, gets -1.
  db.Run("INSERT INTO Flags VALUES (2, Null, Null)");
  db.Run("INSERT INTO Flags (ID, Active) SELECT OrderID, Null FROM Orders WHERE OrderID = 10");
  db.Run("INSERT INTO Flags (ID, Active, Keen) VALUES (4, True, True)");
  // The Null in Keen comes from a subquery, so it is known only when the statement runs, and it
  // must still be stored as 0.
  db.Run("UPDATE Flags SET Active = Null, Keen = (SELECT Null FROM Orders WHERE OrderID = 11) WHERE ID = 4");
  EXPECT_EQ(db.Raw("SELECT ID, Active, Keen FROM Flags ORDER BY ID"),
            (Rows{{"1", "0", "-1"}, {"2", "0", "0"}, {"4", "0", "0"}, {"10", "0", "-1"}}));
  EXPECT_EQ(db.Run("SELECT Count(*) FROM Flags WHERE Active = False"), (Rows{{"4"}}));

  // Writers other than the translator (the engine's recordsets) meet the column's own rule.
  db.Run("SELECT ID, Active INTO Copy FROM Flags");
  db.Run("ALTER TABLE Copy ADD COLUMN Late YESNO");
  // Raw bypasses the translator, so the rule has to be in the table itself. The copy has four rows
  // and this adds a fifth; Late must be 0 in all of them, including those older than the column.
  db.Raw("INSERT INTO Copy (ID, Active) VALUES (5, NULL)");
  db.Raw("UPDATE Copy SET Active = NULL, Late = NULL WHERE ID = 1");
  EXPECT_EQ(db.Raw("SELECT count(*) FROM Copy WHERE Active = 0 AND Late = 0"), (Rows{{"5"}}));
}

TEST_F(Statements, DataDefinition) {
  db.Run("CREATE TABLE Kinds (A COUNTER, B TEXT(10) NOT NULL DEFAULT 'x', C MEMO, D BYTE, E SHORT, F LONG, G SINGLE, "
         "H DOUBLE, I CURRENCY, J DATETIME DEFAULT #1/1/2000#, K YESNO DEFAULT True, L LONGBINARY, M BINARY(8), "
         "N GUID, O DECIMAL(18, 4), P BIT, CONSTRAINT pk PRIMARY KEY (A), CONSTRAINT uq UNIQUE (B, D))");
  // The declared types come back in the order of the fields A to P. COUNTER and LONG are both
  // INTEGER, YESNO and BIT are both BOOLEAN, and DECIMAL appears without its precision.
  EXPECT_EQ(db.Raw("SELECT type FROM pragma_table_info('Kinds') ORDER BY cid"),
            (Rows{{"INTEGER"}, {"VARCHAR(10)"}, {"LONGTEXT"}, {"TINYINT"}, {"SMALLINT"}, {"INTEGER"}, {"REAL"},
                  {"DOUBLE"}, {"CURRENCY"}, {"DATETIME"}, {"BOOLEAN"}, {"BLOB"}, {"VARBINARY(8)"}, {"GUID"},
                  {"DECIMAL"}, {"BOOLEAN"}}));
  // Only D is given: the counter supplies 1, and B, J and K take their defaults, with the date and
  // True in storage form.
  db.Run("INSERT INTO Kinds (D) VALUES (1)");
  EXPECT_EQ(db.Raw("SELECT A, B, J, K FROM Kinds"), (Rows{{"1", "x", "2000-01-01 00:00:00", "-1"}}));
  // The unique constraint compares text without case, as Jet's indexes do.
  EXPECT_EQ(ErrorOf("INSERT INTO Kinds (B, D) VALUES ('X', 1)"), 3022);
  // The written Null is not replaced by the default 'x', so it breaks the NOT NULL rule.
  EXPECT_EQ(ErrorOf("INSERT INTO Kinds (B, D) VALUES (Null, 2)"), 3314);
  EXPECT_EQ(ErrorOf("CREATE TABLE Kinds (A LONG)"), 3010);

  const Translation index = db.Translate("CREATE UNIQUE INDEX ByName ON Customers (Name DESC) WITH DISALLOW NULL");
  EXPECT_EQ(index.schema.action, SchemaChange::Action::CreateIndex);
  ASSERT_EQ(index.schema.table.indexes.size(), 1u);
  EXPECT_TRUE(index.schema.table.indexes[0].required);
  // The Translate above only described the index; this creates it. DISALLOW NULL then refuses the
  // Null name with 3058.
  db.Run("CREATE UNIQUE INDEX ByName ON Customers (Name DESC) WITH DISALLOW NULL");
  EXPECT_EQ(ErrorOf("INSERT INTO Customers (Name) VALUES (Null)"), 3058);
  db.Run("DROP INDEX ByName ON Customers");
  // The same insert passes once the index is gone. If it still failed, the exception would end the
  // test.
  db.Run("INSERT INTO Customers (Name) VALUES (Null)");

  db.Run("ALTER TABLE Customers ADD COLUMN Phone TEXT(20)");
  // Writing to the new field shows that both the table and the catalogue know it. After the DROP
  // COLUMN the original three fields remain.
  db.Run("UPDATE Customers SET Phone = '555' WHERE ID = 1");
  db.Run("ALTER TABLE Customers DROP COLUMN Phone");
  EXPECT_EQ(db.Raw("SELECT count(*) FROM pragma_table_info('Customers')"), (Rows{{"3"}}));
  db.Run("DROP TABLE Kinds");
  EXPECT_EQ(db.Raw("SELECT count(*) FROM sqlite_master WHERE name = 'Kinds'"), (Rows{{"0"}}));
  EXPECT_EQ(ErrorOf("DROP TABLE Kinds2"), 3376);
  // Orders has no index X, yet the statement is translated and typed; nothing is run here.
  EXPECT_EQ(db.Translate("DROP INDEX X ON Orders").queryType, kDdlQuery);
}

TEST_F(Statements, Crosstab) {
  // The IN list fixes the pivot columns in advance: Item and the three customers make four
  // columns, each pivot column named after its value.
  const std::string jet = "TRANSFORM Sum(Qty) AS S SELECT Item FROM Orders GROUP BY Item ORDER BY Item PIVOT CustomerID IN (1, 2, 3)";
  const Translation t = db.Translate(jet);
  EXPECT_EQ(t.queryType, kCrosstabQuery);
  ASSERT_EQ(t.columns.size(), 4u);
  EXPECT_EQ(t.columns[1].name, "1");
  // An item and customer without an order show Null, not 0.
  EXPECT_EQ(db.Run(jet), (Rows{{"Ink", "1", "Null", "Null"}, {"Pad", "Null", "Null", "3"}, {"Pen", "2", "5", "Null"}}));
  // The pivot may be an expression. The Pen orders have quantities 2 and 5, so one falls under
  // False and one under True.
  EXPECT_EQ(db.Run("TRANSFORM Count(*) SELECT Item FROM Orders WHERE Item = 'Pen' GROUP BY Item PIVOT Qty > 3 IN (True, False)"),
            (Rows{{"Pen", "1", "1"}}));
  EXPECT_EQ(QueryTypeOf("TRANSFORM Sum(Qty) SELECT Item FROM Orders GROUP BY Item PIVOT CustomerID"), kCrosstabQuery);
  // The orders contain exactly the customers 1, 2 and 3, so taking the columns from the data must
  // give the same result as the list.
  EXPECT_EQ(db.Run("TRANSFORM Sum(Qty) AS S SELECT Item FROM Orders GROUP BY Item ORDER BY Item PIVOT CustomerID"),
            db.Run(jet));
  // The value after TRANSFORM has to be an aggregate; a bare field is refused.
  EXPECT_EQ(ErrorOf("TRANSFORM Qty SELECT Item FROM Orders GROUP BY Item PIVOT CustomerID"), 3251);
}

// Without an IN list a crosstab's columns are the pivot values of its rows, in their own type's
// order (text without case), a Null first as "<>".
TEST_F(Statements, CrosstabColumnsFromTheData) {
  db.Run("CREATE TABLE Sales (Region TEXT(10), N LONG, Day DATETIME, Kind TEXT(10), Amount LONG)");
  for (const char* row : {"'East', 10, #2/1/2000#, 'b', 1", "'East', 9, #1/15/2000#, 'B', 2",
                          "'West', Null, Null, Null, 4", "'West', 9, #1/15/2000#, 'a', 8"})
    db.Run(std::string("INSERT INTO Sales VALUES (") + row + ")");
  struct Case {
    const char* pivot;
    std::vector<std::string> names;
    Rows rows;
  };
  // N puts 9 before 10, which an ordering as text would reverse. For Kind, b and B share a column,
  // so East shows 1 + 2 = 3. The West row with Nulls supplies the amount 4 under "<>".
  const Case cases[] = {
      {"N", {"Region", "<>", "9", "10"}, {{"East", "Null", "2", "1"}, {"West", "4", "8", "Null"}}},
      {"Day", {"Region", "<>", "1/15/2000", "2/1/2000"}, {{"East", "Null", "2", "1"}, {"West", "4", "8", "Null"}}},
      {"Kind", {"Region", "<>", "a", "b"}, {{"East", "Null", "Null", "3"}, {"West", "4", "8", "Null"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pivot);
    const std::string jet = std::string("TRANSFORM Sum(Amount) SELECT Region FROM Sales GROUP BY Region PIVOT ") + c.pivot;
    const Translation first = db.Translate(jet);
    // Translation alone does not read the data, so it gives only the row heading and no statement
    // to run. Prepare looks up the pivot values and completes the columns.
    EXPECT_TRUE(first.statements.empty());
    EXPECT_EQ(first.columns.size(), 1u);
    std::vector<std::string> names;
    // The data holds both b and B, and either spelling may name the shared column, so the
    // comparison settles on one.
    for (const auto& column : db.Prepare(jet).columns) names.push_back(NamesEqual(column.name, "b") ? "b" : column.name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(db.Run(jet), c.rows);
  }
  const std::string withParameter =
      "PARAMETERS [Least] Long; TRANSFORM Sum(Amount) SELECT Region FROM Sales WHERE Amount >= [Least] "
      "GROUP BY Region PIVOT N";
  // The parameter applies to finding the columns as well. With at least 2, the East row of amount
  // 1 drops out, and the column 10 that only it supplied goes too.
  EXPECT_EQ(db.Run(withParameter, {Variant(2)}), (Rows{{"East", "Null", "2"}, {"West", "4", "8"}}));
}

TEST(QueryTypes, FromTheTextAlone) {
  struct Case {
    const char* sql;
    int type;
  };
  // The tables named here exist nowhere, since only the wording decides. A PARAMETERS clause in
  // front is passed over, and INTO or UNION changes the type of what begins as a SELECT.
  const Case cases[] = {
      {"SELECT * FROM T", kSelectQuery},           {"PARAMETERS X Long; SELECT X FROM T;", kSelectQuery},
      {"SELECT A INTO B FROM T", kMakeTableQuery}, {"SELECT A FROM T UNION SELECT B FROM U", kUnionQuery},
      {"INSERT INTO T VALUES (1)", kAppendQuery},  {"UPDATE T SET A = 1", kUpdateQuery},
      {"DELETE FROM T", kDeleteQuery},             {"CREATE TABLE T (A LONG)", kDdlQuery},
      {"CREATE INDEX I ON T (A)", kDdlQuery},      {"DROP TABLE T", kDdlQuery},
      {"ALTER TABLE T DROP COLUMN A", kDdlQuery},  {"TRANSFORM Count(*) SELECT A FROM T GROUP BY A PIVOT B", kCrosstabQuery},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(QueryTypeOf(c.sql), c.type);
  }
}

}  // namespace
}  // namespace jetsql::testing
