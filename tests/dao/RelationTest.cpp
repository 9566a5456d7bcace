/*
 * Checks how the database engine keeps two tables consistent when a relation links them: what it
 * refuses, what it cascades, what it stores in the file and what it leaves behind after a failure.
 * The fixture builds a small shop database before a test runs, and the test then adds its
 * relation, either with a CONSTRAINT or REFERENCES clause in SQL or by building a Relation object
 * and appending it. Objects are reached by name through Call, Get and Put, starting from db_. SQL
 * failures come back through Failure, failures of object calls through DaoErrorOf, and Column
 * turns the rows left in a table into a string to compare.
 */
#include <sqlite3.h>

#include "DaoTestEnvironment.h"

namespace {

// Customers 1 and 2, and orders: two of customer 1, none of customer 2, one without a customer.
class RelationTest : public DaoTest {
protected:
  // The three orders get their OrderID from the counter in insertion order, so orders 1 and 2
  // belong to customer 1 and order 3 has a Null customer. Tests rely on this, for example when one
  // deletes OrderID 1. No relation exists yet, so a test can first add rows that would break one.
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("shop.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE Customers (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(20))");
    Execute("CREATE TABLE Orders (OrderID COUNTER PRIMARY KEY, CustomerID LONG, Amount DOUBLE)");
    Execute("INSERT INTO Customers VALUES (1, 'Ann')");
    Execute("INSERT INTO Customers VALUES (2, 'Bob')");
    for (const char* customer : {"1", "1", "Null"})
      Execute(std::string("INSERT INTO Orders (CustomerID, Amount) VALUES (") + customer + ", 10)");
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  // The number and description of a statement that must fail.
  std::pair<int, std::string> Failure(const std::string& sql) {
    // Only EOleException is turned into a result; another kind of exception passes through and
    // fails the test. A statement that succeeds gives number 0, so comparing with an expected
    // error number fails too.
    try {
      Execute(sql);
    } catch (const EOleException& e) {
      return {e.Number(), e.Description()};
    }
    return {0, ""};
  }
  // Reads the first field of each row through a snapshot (type 4) and adds a space after each
  // value. A Null adds the space alone, so it still shows in the result: customers 1, 1, Null give
  // "1 1  " with two spaces at the end.
  std::string Column(const std::string& sql) {
    Variant rs = Call(db_, "OpenRecordset", {Variant(sql), 4});
    std::string out;
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) {
      Variant value = Get(Get(rs, "Fields", {0}), "Value");
      out += (value.IsEmptyOrNull() ? "" : value.AsString()) + " ";
    }
    return out;
  }
  std::string OrderCustomers() { return Column("SELECT CustomerID FROM Orders ORDER BY OrderID"); }
  // Looks the relation up through db_ at each call, so it also works after a test has closed and
  // reopened the database.
  Variant Relation(const char* name) { return Get(Get(db_, "Relations"), "Item", {name}); }
  // A missing index makes the Item lookup raise 3265, which tests use to show that an index does
  // not exist.
  Variant Index(const char* table, const char* name) {
    return Get(Get(Get(Get(db_, "TableDefs"), "Item", {table}), "Indexes"), "Item", {name});
  }

  // ws_ stays open when a test closes db_, and the test then assigns db_ again from ws_.
  Variant ws_, db_;
};

// The message names the primary table, the one that lacks the record, while the next one names the
// foreign table that still refers to it.
const std::string kRequired = "You cannot add or change a record because a related record is required in table 'Customers'.";
const std::string kRelated = "The record cannot be deleted or changed because table 'Orders' includes related records.";

TEST_F(RelationTest, StatementsThatBreakAnEnforcedRelationFailAndChangeNothing) {
  Execute("ALTER TABLE Orders ADD CONSTRAINT CustomerOrders FOREIGN KEY (CustomerID) REFERENCES Customers (ID)");
  struct Case {
    const char* sql;
    int number;
    const std::string* description;
  };
  // The INSERT from SELECT would add customers 6 and 7, neither of which exists. DELETE without
  // WHERE also covers customer 2, who has no orders, but the statement must fail as a whole, so
  // the check after it still expects "1 2 ".
  const Case cases[] = {
      {"INSERT INTO Orders (CustomerID, Amount) VALUES (9, 1)", 3201, &kRequired},
      {"UPDATE Orders SET CustomerID = 9 WHERE CustomerID = 1", 3201, &kRequired},
      {"INSERT INTO Orders (CustomerID) SELECT ID + 5 FROM Customers", 3201, &kRequired},
      {"DELETE FROM Customers WHERE ID = 1", 3200, &kRelated},
      {"DELETE FROM Customers", 3200, &kRelated},
      {"UPDATE Customers SET ID = 7 WHERE ID = 1", 3200, &kRelated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    auto [number, description] = Failure(c.sql);
    EXPECT_EQ(number, c.number);
    EXPECT_EQ(description, *c.description);
    EXPECT_EQ(OrderCustomers(), "1 1  ");
    EXPECT_EQ(Column("SELECT ID FROM Customers ORDER BY ID"), "1 2 ");
  }
  // Nulls in the foreign key, matching keys, and customers nobody refers to are fine.
  Execute("INSERT INTO Orders (CustomerID, Amount) VALUES (Null, 1)");
  Execute("INSERT INTO Orders (CustomerID, Amount) VALUES (2, 1)");
  Execute("UPDATE Customers SET Name = 'Anne' WHERE ID = 1");
  Execute("INSERT INTO Customers VALUES (3, 'Cid')");
  // Changing a primary key is allowed here without a cascade because no order refers to customer
  // 3.
  Execute("UPDATE Customers SET ID = 4 WHERE ID = 3");
  Execute("DELETE FROM Customers WHERE ID = 4");
  // Orders 1 and 2 give "1 1 ", the two Null customers give one space each, and the last order
  // gives "2 ".
  EXPECT_EQ(OrderCustomers(), "1 1   2 ");
}

TEST_F(RelationTest, RecordsetChangesAreCheckedToo) {
  Execute("ALTER TABLE Orders ADD CONSTRAINT CustomerOrders FOREIGN KEY (CustomerID) REFERENCES Customers (ID)");
  Variant orders = Call(db_, "OpenRecordset", {"Orders", 2});
  Call(orders, "AddNew");
  Put(Get(orders, "Fields", {"CustomerID"}), "Value", Variant(9));
  EXPECT_EQ(DaoErrorOf([&] { Call(orders, "Update"); }), 3201);
  // A refused Update leaves the edit pending, so it is cancelled before the recordset moves on.
  Call(orders, "CancelUpdate");
  Call(orders, "MoveFirst");
  Call(orders, "Edit");
  Put(Get(orders, "Fields", {"CustomerID"}), "Value", Variant(9));
  EXPECT_EQ(DaoErrorOf([&] { Call(orders, "Update"); }), 3201);
  Call(orders, "CancelUpdate");

  Variant customers = Call(db_, "OpenRecordset", {"SELECT * FROM Customers ORDER BY ID", 2});
  // The recordset opens on its first record, customer 1, who has two orders.
  EXPECT_EQ(DaoErrorOf([&] { Call(customers, "Delete"); }), 3200);
  Call(customers, "Edit");
  Put(Get(customers, "Fields", {"ID"}), "Value", Variant(5));
  EXPECT_EQ(DaoErrorOf([&] { Call(customers, "Update"); }), 3200);
  Call(customers, "CancelUpdate");
  Call(customers, "MoveNext");
  Call(customers, "Delete");  // customer 2 has no orders
  EXPECT_EQ(OrderCustomers(), "1 1  ");
  EXPECT_EQ(Column("SELECT ID FROM Customers"), "1 ");
}

TEST_F(RelationTest, CascadesFollowTheAttributes) {
  Execute("ALTER TABLE Orders ADD CONSTRAINT CustomerOrders FOREIGN KEY (CustomerID) REFERENCES Customers (ID) "
          "ON UPDATE CASCADE ON DELETE CASCADE");
  // 256 stands for cascading updates and 4096 for cascading deletes, so the SQL clauses end up as
  // the same bits that CreateRelation takes as its last argument.
  EXPECT_EQ(Get(Relation("CustomerOrders"), "Attributes").AsInteger(), 256 | 4096);
  Execute("UPDATE Customers SET ID = 5 WHERE ID = 1");
  EXPECT_EQ(OrderCustomers(), "5 5  ");
  Variant customers = Call(db_, "OpenRecordset", {"SELECT * FROM Customers WHERE ID = 5", 2});
  Call(customers, "Delete");
  // Both orders of customer 5 went with the customer. The order with a Null customer matches no
  // key and stays.
  EXPECT_EQ(OrderCustomers(), " ");

  // Cascading updates only: deleting is still refused.
  Execute("ALTER TABLE Orders DROP CONSTRAINT CustomerOrders");
  Execute("INSERT INTO Orders (CustomerID) VALUES (2)");
  // The order of calls matters: the field is named after the primary table's field, ForeignName
  // pairs it with the field in Orders, and the relation takes effect only when it is appended to
  // Relations with its field already in it.
  Variant relation = Call(db_, "CreateRelation", {"ByCustomer", "Customers", "Orders", 256});
  Variant field = Call(relation, "CreateField", {"ID"});
  Put(field, "ForeignName", Variant("CustomerID"));
  Call(Get(relation, "Fields"), "Append", {field});
  Call(Get(db_, "Relations"), "Append", {relation});
  Execute("UPDATE Customers SET ID = 6 WHERE ID = 2");
  EXPECT_EQ(OrderCustomers(), " 6 ");
  EXPECT_EQ(Failure("DELETE FROM Customers WHERE ID = 6").first, 3200);
}

TEST_F(RelationTest, CascadeDeleteOfATableWithItselfReachesEveryLevel) {
  Execute("CREATE TABLE Staff (ID LONG PRIMARY KEY, Boss LONG, "
          "CONSTRAINT Reports FOREIGN KEY (Boss) REFERENCES Staff (ID) ON UPDATE NO ACTION ON DELETE CASCADE)");
  // Staff 2, 3 and 4 form a chain under 1, while 5 stands alone. Deleting 2 must take 3 and then 4
  // along, which leaves "1 5 ".
  for (const char* row : {"1, Null", "2, 1", "3, 2", "4, 3", "5, Null"})
    Execute(std::string("INSERT INTO Staff VALUES (") + row + ")");
  EXPECT_EQ(Failure("INSERT INTO Staff VALUES (6, 9)").first, 3201);
  Execute("DELETE FROM Staff WHERE ID = 2");
  EXPECT_EQ(Column("SELECT ID FROM Staff ORDER BY ID"), "1 5 ");
}

TEST_F(RelationTest, KeyOfSeveralFieldsIsCheckedOnlyWhenWhole) {
  Execute("CREATE TABLE Lines (OrderNo LONG, LineNo LONG, CONSTRAINT PrimaryKey PRIMARY KEY (OrderNo, LineNo))");
  Execute("CREATE TABLE Shipments (ID COUNTER PRIMARY KEY, OrderNo LONG, LineNo LONG, "
          "CONSTRAINT ShippedLine FOREIGN KEY (OrderNo, LineNo) REFERENCES Lines (OrderNo, LineNo))");
  Execute("INSERT INTO Lines VALUES (1, 1)");
  Execute("INSERT INTO Lines VALUES (1, 2)");
  Execute("INSERT INTO Shipments (OrderNo, LineNo) VALUES (1, 2)");
  // No line has OrderNo 2, but one Null in the key is enough to skip the check. The next insert
  // fills both fields with (2, 1) and is refused.
  Execute("INSERT INTO Shipments (OrderNo, LineNo) VALUES (2, Null)");
  EXPECT_EQ(Failure("INSERT INTO Shipments (OrderNo, LineNo) VALUES (2, 1)").first, 3201);
  // This would turn the shipment's key (1, 2) into (1, 3), which is not in Lines. Line (1, 2) is
  // in use by that shipment, so it cannot be deleted, whereas line (1, 1) can.
  EXPECT_EQ(Failure("UPDATE Shipments SET LineNo = 3 WHERE OrderNo = 1").first, 3201);
  EXPECT_EQ(Failure("DELETE FROM Lines WHERE LineNo = 2").first, 3200);
  Execute("DELETE FROM Lines WHERE LineNo = 1");
  EXPECT_EQ(Column("SELECT LineNo FROM Lines"), "2 ");
}

TEST_F(RelationTest, RelationsAreObjectsOfTheFile) {
  Variant relation = Call(db_, "CreateRelation", {"CustomerOrders", "Customers", "Orders", 1 << 24});
  Variant field = Call(relation, "CreateField", {"ID"});
  Put(field, "ForeignName", Variant("CustomerID"));
  Call(Get(relation, "Fields"), "Append", {field});
  Call(Get(db_, "Relations"), "Append", {relation});
  // Attributes can be set only until the relation is appended.
  EXPECT_EQ(DaoErrorOf([&] { Put(relation, "Attributes", Variant(0)); }), 3219);
  Execute("CREATE TABLE Notes (NoteID COUNTER PRIMARY KEY, Customer LONG REFERENCES Customers, Text TEXT(50))");
  Call(db_, "Close");

  db_ = Call(ws_, "OpenDatabase", {Path("shop.mdb")});
  Variant relations = Get(db_, "Relations");
  ASSERT_EQ(Get(relations, "Count").AsInteger(), 2);
  // The name is given in lower case on purpose: lookup ignores case, and Name returns the spelling
  // it was created with.
  Variant saved = Relation("customerorders");
  EXPECT_EQ(Get(saved, "Name").AsString(), "CustomerOrders");
  EXPECT_EQ(Get(saved, "Table").AsString(), "Customers");
  EXPECT_EQ(Get(saved, "ForeignTable").AsString(), "Orders");
  EXPECT_EQ(Get(saved, "Attributes").AsInteger(), 1 << 24);
  Variant fields = Get(saved, "Fields");
  ASSERT_EQ(Get(fields, "Count").AsInteger(), 1);
  EXPECT_EQ(Get(Get(fields, "Item", {0}), "Name").AsString(), "ID");
  EXPECT_EQ(Get(Get(fields, "Item", {0}), "ForeignName").AsString(), "CustomerID");
  // An enforced relation adds an index of its own name to the foreign table, marked Foreign,
  // beside the table's own primary key.
  EXPECT_TRUE(Get(Index("Orders", "CustomerOrders"), "Foreign").AsBoolean());
  EXPECT_FALSE(Get(Index("Orders", "PrimaryKey"), "Foreign").AsBoolean());

  // The unnamed REFERENCES is named after its tables and refers to the primary key.
  Variant notes = Get(Get(relations, "Item", {1}), "Fields");
  EXPECT_EQ(Get(Get(relations, "Item", {1}), "Name").AsString(), "CustomersNotes");
  EXPECT_EQ(Get(Get(notes, "Item", {0}), "Name").AsString(), "ID");
  EXPECT_EQ(Get(Get(notes, "Item", {0}), "ForeignName").AsString(), "Customer");
  EXPECT_EQ(Failure("INSERT INTO Notes (Customer) VALUES (8)").first, 3201);
  // The attribute 1 << 24 is stored but does not switch enforcement off, and the check still works
  // after the file is reopened.
  EXPECT_EQ(Failure("INSERT INTO Orders (CustomerID) VALUES (8)").first, 3201);

  Call(relations, "Delete", {"CustomerOrders"});
  EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 1);
  // Deleting the relation removes its index as well. The two statements after this would both have
  // been refused before; the relation from Notes does not stop the delete, since Notes has no
  // rows.
  EXPECT_EQ(DaoErrorOf([&] { Index("Orders", "CustomerOrders"); }), 3265);
  Execute("INSERT INTO Orders (CustomerID) VALUES (8)");
  Execute("DELETE FROM Customers WHERE ID = 1");
}

TEST_F(RelationTest, UnenforcedRelationIsOnlyStored) {
  // Attribute 2 marks the relation as not enforced, so an order for the missing customer 9 is
  // accepted, a customer with orders can be deleted, and no foreign index is made.
  Variant relation = Call(db_, "CreateRelation", {"Loose", "Customers", "Orders", 2});
  Variant field = Call(relation, "CreateField", {"ID"});
  Put(field, "ForeignName", Variant("CustomerID"));
  Call(Get(relation, "Fields"), "Append", {field});
  Call(Get(db_, "Relations"), "Append", {relation});
  Execute("INSERT INTO Orders (CustomerID) VALUES (9)");
  Execute("DELETE FROM Customers WHERE ID = 1");
  EXPECT_EQ(Get(Relation("Loose"), "Attributes").AsInteger(), 2);
  EXPECT_EQ(DaoErrorOf([&] { Index("Orders", "Loose"); }), 3265);
}

TEST_F(RelationTest, OneToOneRelationHasAUniqueForeignIndex) {
  // Attribute 1 asks for a unique relation. Each call builds a new Relation object, so the same
  // steps can be tried again after the first append fails.
  auto makeUnique = [&] {
    Variant relation = Call(db_, "CreateRelation", {"CustomerOrder", "Customers", "Orders", 1});
    Variant field = Call(relation, "CreateField", {"ID"});
    Put(field, "ForeignName", Variant("CustomerID"));
    Call(Get(relation, "Fields"), "Append", {field});
    Call(Get(db_, "Relations"), "Append", {relation});
  };
  EXPECT_EQ(DaoErrorOf(makeUnique), 3022);  // customer 1 has two orders
  // The failed append must leave nothing in Relations, or the second attempt would meet its own
  // name.
  EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 0);
  Execute("DELETE FROM Orders WHERE OrderID = 1");
  makeUnique();
  EXPECT_TRUE(Get(Index("Orders", "CustomerOrder"), "Unique").AsBoolean());
  EXPECT_EQ(Failure("INSERT INTO Orders (CustomerID) VALUES (1)").first, 3022);
  Execute("INSERT INTO Orders (CustomerID) VALUES (2)");
}

TEST_F(RelationTest, BadRelationsAreRefusedAndLeaveNoTrace) {
  Execute("CREATE TABLE Tags (Label TEXT(10), Code TEXT(10))");
  Execute("INSERT INTO Orders (CustomerID) VALUES (9)");
  struct Case {
    const char* sql;
    int number;
  };
  // The two cases with 3368 differ: one pairs a number with a text field, the other pairs two
  // fields with one. With 3372 both fields are text, but Customers.Name has no unique index to
  // refer to.
  const Case cases[] = {
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (CustomerID) REFERENCES Customers (ID)", 3201},  // order of 9
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (CustomerID) REFERENCES Customers (Name)", 3368},
      {"ALTER TABLE Tags ADD CONSTRAINT C FOREIGN KEY (Code) REFERENCES Customers (Name)", 3372},
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (CustomerID) REFERENCES Nowhere (ID)", 3376},
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (Missing) REFERENCES Customers (ID)", 3265},
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (CustomerID, Amount) REFERENCES Customers (ID)", 3368},
      {"ALTER TABLE Orders ADD CONSTRAINT C FOREIGN KEY (CustomerID) REFERENCES Customers (ID) ON DELETE SET NULL", 3289},
      {"CREATE TABLE Lines (ID LONG, OrderID LONG REFERENCES Nowhere)", 3376},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    EXPECT_EQ(Failure(c.sql).first, c.number);
    EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 0);
    // The one index is the primary key of Orders, so a refused constraint has not left its foreign
    // index behind.
    EXPECT_EQ(Get(Get(Get(Get(db_, "TableDefs"), "Item", {"Orders"}), "Indexes"), "Count").AsInteger(), 1);
  }
  // A bad REFERENCES inside CREATE TABLE must undo the table too.
  EXPECT_EQ(DaoErrorOf([&] { Get(Get(db_, "TableDefs"), "Item", {"Lines"}); }), 3265);
  // A relation without fields can be created as an object, but appending it is refused.
  Variant empty = Call(db_, "CreateRelation", {"Empty", "Customers", "Orders"});
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(db_, "Relations"), "Append", {empty}); }), 3366);
}

TEST_F(RelationTest, SchemaChangesThatWouldBreakARelationAreRefused) {
  Execute("ALTER TABLE Orders ADD CONSTRAINT CustomerOrders FOREIGN KEY (CustomerID) REFERENCES Customers (ID)");
  // Tables on both sides and the indexes on both sides are protected while the relation exists.
  // The last lines of the test drop the constraint first, and then the primary table can go.
  EXPECT_EQ(Failure("DROP TABLE Customers").first, 3281);
  EXPECT_EQ(Failure("DROP TABLE Orders").first, 3281);
  EXPECT_EQ(Failure("DROP INDEX CustomerOrders ON Orders").first, 3281);
  EXPECT_EQ(Failure("DROP INDEX PrimaryKey ON Customers").first, 3281);
  EXPECT_EQ(Failure("ALTER TABLE Orders DROP COLUMN CustomerID").first, 3303);
  // A renamed primary table keeps the relation, and the error names it anew.
  Put(Get(Get(db_, "TableDefs"), "Item", {"Customers"}), "Name", Variant("Clients"));
  EXPECT_EQ(Get(Relation("CustomerOrders"), "Table").AsString(), "Clients");
  EXPECT_EQ(Failure("INSERT INTO Orders (CustomerID) VALUES (9)").second,
            "You cannot add or change a record because a related record is required in table 'Clients'.");
  Execute("ALTER TABLE Orders DROP CONSTRAINT CustomerOrders");
  Execute("DROP TABLE Clients");
}

TEST_F(RelationTest, FileWithoutTheRelationsTableOpensAndTakesRelations) {
  // The connection is closed before SQLite opens the same file directly, and the raw handle is
  // closed before the engine opens it again.
  Call(db_, "Close");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path("shop.mdb").c_str(), &raw), SQLITE_OK);
  // Both the table and its row in MSysTables are removed, so the file's own list of tables does
  // not mention it either.
  ASSERT_EQ(sqlite3_exec(raw, "DROP TABLE MSysRelationships; DELETE FROM MSysTables WHERE Name = 'MSysRelationships'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(raw);

  db_ = Call(ws_, "OpenDatabase", {Path("shop.mdb")});
  EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 0);
  Execute("ALTER TABLE Orders ADD CONSTRAINT CustomerOrders FOREIGN KEY (CustomerID) REFERENCES Customers");
  EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 1);
  // The relations table is back and carries the system object attribute. The constant does not fit
  // a signed 32-bit int, so the cast gives the negative number with the same bits, as AsInteger
  // returns it.
  EXPECT_EQ(Get(Get(Get(db_, "TableDefs"), "Item", {"MSysRelationships"}), "Attributes").AsInteger(),
            static_cast<int>(0x80000002u));
  EXPECT_EQ(Failure("INSERT INTO Orders (CustomerID) VALUES (9)").first, 3201);
}

}  // namespace
