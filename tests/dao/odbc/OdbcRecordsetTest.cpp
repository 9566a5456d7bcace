// Recordsets on both test servers: reading every cursor type, editing through the keyset with
// optimistic checks against a second connection, filters, sorts and finds in Jet SQL, and values
// that never become SQL text.

#include "OdbcTestEnvironment.h"

namespace {

// Runs the same recordset tests through DAO against a PostgreSQL and a SQLite data source. Before
// each test the fixture rebuilds one table of five rows with the server's own DDL, opens a
// recordset through a Jet workspace and then drives it by name with the Call, Get and Put helpers.
// Where a test needs another user, it opens a second connection and sends that user's change
// straight to the server. Failures are compared as DAO error numbers, with 0 standing for a call
// that raised nothing.
constexpr int kDynaset = 2, kSnapshot = 4, kForwardOnly = 8, kDynamic = 16;

class OdbcRecordsetTest : public OdbcTest, public ::testing::WithParamInterface<const char*> {
protected:
  // The base SetUp has to run first, since it sets up the engine that Open uses. Dropping and
  // creating the table restarts its numbering, so the tests can rely on ids 1 to 5.
  void SetUp() override {
    OdbcTest::SetUp();
    postgres_ = std::string(GetParam()) == kPostgresDsn;
    db_ = Open(GetParam());
    Server(db_, "DROP TABLE IF EXISTS items");
    Server(db_, postgres_ ? "CREATE TABLE items (id SERIAL PRIMARY KEY, name VARCHAR(40), qty INTEGER, added TIMESTAMP)"
                          : "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR(40), qty INTEGER, "
                            "added TIMESTAMP)");
    // Ids follow the order of insertion: apple is 1, banana 2, blueberry 3, cherry 4 and O'Brien
    // 5. Later tests address rows by these numbers, so a new row belongs at the end. Only apple
    // has a date.
    Server(db_, "INSERT INTO items (name, qty, added) VALUES ('apple', 5, '2001-02-03 04:05:06'), ('banana', 2, NULL), "
                "('blueberry', 9, NULL), ('cherry', 7, NULL), ('O''Brien', 1, NULL)");
  }

  // Leaves the recordset at EOF, so a caller must move before it reads a current record again.
  std::vector<std::string> Names(const Variant& rs) {
    std::vector<std::string> names;
    for (Call(rs, "MoveFirst"); !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) names.push_back(Value(rs, "name").AsString());
    return names;
  }
  // The source may be a table name or a SELECT. The default sorts by id, which puts apple first on
  // both servers.
  Variant Items(int type, const std::string& source = "SELECT * FROM items ORDER BY id") {
    return Call(db_, "OpenRecordset", {source, type});
  }

  bool postgres_ = false;
  Variant db_;
};

TEST_P(OdbcRecordsetTest, SnapshotsAndForwardOnlyRecordsetsRead) {
  Variant snapshot = Items(kSnapshot);
  EXPECT_EQ(Get(snapshot, "RecordCount").AsInteger(), 5);
  EXPECT_FALSE(Get(snapshot, "Updatable").AsBoolean());
  EXPECT_EQ(Value(snapshot, "qty").AsInteger(), 5);
  EXPECT_EQ(Value(snapshot, "added").Type(), VarType::Date);
  // The whole part counts days and the fraction is the time: 36925 is 3 February 2001, and
  // 04:05:06 is 14706 seconds out of 86400.
  EXPECT_DOUBLE_EQ(Value(snapshot, "added").AsDouble(), 36925 + (4 * 3600 + 5 * 60 + 6) / 86400.0);
  Call(snapshot, "MoveLast");
  Variant last = Get(snapshot, "Bookmark");
  Call(snapshot, "MovePrevious");
  EXPECT_EQ(Value(snapshot, "name").AsString(), "cherry");
  // The bookmark was taken on the last row, so setting it undoes the MovePrevious that led to
  // cherry.
  Put(snapshot, "Bookmark", last);
  EXPECT_EQ(Value(snapshot, "name").AsString(), "O'Brien");
  EXPECT_TRUE(Value(snapshot, "added").IsNull());
  EXPECT_EQ(DaoErrorOf([&] { Call(snapshot, "Edit"); }), 3027);

  Variant forward = Items(kForwardOnly);
  // Reading all the rows comes first because this recordset cannot go back; the two calls after it
  // are refused with 3251.
  EXPECT_EQ(Names(forward), (std::vector<std::string>{"apple", "banana", "blueberry", "cherry", "O'Brien"}));
  EXPECT_EQ(DaoErrorOf([&] { Call(forward, "MovePrevious"); }), 3251);
  EXPECT_EQ(DaoErrorOf([&] { Get(forward, "Bookmark"); }), 3251);
}

TEST_P(OdbcRecordsetTest, DynasetsEditAddAndDeleteThroughTheKey) {
  Variant rs = Items(kDynaset, "items");
  ASSERT_TRUE(Get(rs, "Updatable").AsBoolean());
  // Edit itself succeeds and the assignment raises the error. The edit is therefore still open
  // afterwards and has to be cancelled before the next one starts.
  EXPECT_EQ(DaoErrorOf([&] {
              Call(rs, "Edit");
              SetValue(rs, "id", 99);
            }),
            3164);  // the server numbers the rows
  Call(rs, "CancelUpdate");
  Call(rs, "Edit");
  // The quote would end a string literal if the value were pasted into the statement. The snapshot
  // below expects the name back letter for letter, in a table that still exists.
  SetValue(rs, "name", "'; DROP TABLE items; --");
  Call(rs, "Update");
  Call(rs, "AddNew");
  SetValue(rs, "name", "damson");
  SetValue(rs, "qty", 3);
  Call(rs, "Update");
  // In a Jet workspace the new record does not become the current one after Update, so the test
  // goes to it through LastModified.
  Put(rs, "Bookmark", Get(rs, "LastModified"));
  EXPECT_EQ(Value(rs, "id").AsInteger(), 6);  // the key the server gave
  EXPECT_EQ(Value(rs, "name").AsString(), "damson");
  Call(rs, "FindFirst", {"name = 'banana'"});
  Call(rs, "Delete");
  // The deleted row stays current until a move, and reading it gives 3167. The count is 5 again:
  // five rows, one added, one deleted.
  EXPECT_EQ(DaoErrorOf([&] { Value(rs, "name"); }), 3167);
  EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), 5);

  EXPECT_EQ(Names(Items(kSnapshot)),
            (std::vector<std::string>{"'; DROP TABLE items; --", "blueberry", "cherry", "O'Brien", "damson"}));
  Call(rs, "MoveFirst");
  // The column is VARCHAR(40), so 41 characters is the first length refused, and it is refused at
  // the assignment, before any Update.
  EXPECT_EQ(DaoErrorOf([&] {
              Call(rs, "Edit");
              SetValue(rs, "name", std::string(41, 'x'));
            }),
            3163);
}

TEST_P(OdbcRecordsetTest, AChangeByAnotherConnectionGivesThePostError) {
  Variant other = Open(GetParam());
  Variant rs = Items(kDynaset);
  // Order matters here: Edit takes the row with qty 5, the other connection then writes 6, and
  // Update finds that the row no longer matches what was read.
  Call(rs, "Edit");
  SetValue(rs, "qty", 50);
  Server(other, "UPDATE items SET qty = 6 WHERE id = 1");
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3197);
  Call(rs, "CancelUpdate");
  EXPECT_EQ(Value(rs, "qty").AsInteger(), 6);  // the other connection's value, read again

  // A field the other connection did not touch does not count as a conflict of its own, but the
  // row as read must still be there.
  Call(rs, "MoveNext");
  Call(rs, "Edit");
  SetValue(rs, "qty", 20);
  Server(other, "DELETE FROM items WHERE id = 2");
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3167);
  Call(rs, "CancelUpdate");

  // Nobody else touched row 3, so its Update goes through. It is read back over the other
  // connection to show that the value reached the server.
  Call(rs, "MoveNext");
  Call(rs, "Edit");
  SetValue(rs, "qty", 90);
  Call(rs, "Update");
  Variant check = Call(other, "OpenRecordset", {"SELECT qty FROM items WHERE id = 3", kSnapshot});
  EXPECT_EQ(Value(check, "qty").AsInteger(), 90);
}

TEST_P(OdbcRecordsetTest, FiltersSortsAndFindsAreJetSql) {
  Variant rs = Items(kDynaset, "items");
  // Filter and Sort take effect in the recordset opened from this one. The names with b and
  // O'Brien remain, and their quantities 9, 2 and 1 give the order.
  Put(rs, "Filter", "name LIKE 'b*' OR name = 'O''Brien'");
  Put(rs, "Sort", "qty DESC");
  Variant filtered = Call(rs, "OpenRecordset");
  EXPECT_EQ(Names(filtered), (std::vector<std::string>{"blueberry", "banana", "O'Brien"}));
  EXPECT_TRUE(Get(filtered, "Updatable").AsBoolean());

  // Blueberry has 9 and fails the test, so the first match is banana with 2. FindNext then
  // searches on from the current row and reaches O'Brien with 1.
  Call(filtered, "FindFirst", {"qty < 5 AND name <> 'x'"});
  EXPECT_FALSE(Get(filtered, "NoMatch").AsBoolean());
  EXPECT_EQ(Value(filtered, "name").AsString(), "banana");
  Call(filtered, "FindNext", {"qty < 5"});
  EXPECT_EQ(Value(filtered, "name").AsString(), "O'Brien");
  // No row is left to match: NoMatch turns True and the current record stays where it was.
  Call(filtered, "FindNext", {"qty < 5"});
  EXPECT_TRUE(Get(filtered, "NoMatch").AsBoolean());
  EXPECT_EQ(Value(filtered, "name").AsString(), "O'Brien");
  EXPECT_EQ(DaoErrorOf([&] { Call(filtered, "FindFirst", {"qty <"}); }), 3075);

  // Jet date literals put the month first, so 2/3/2001 is 3 February, the date stored for apple.
  Variant dated = Items(kSnapshot, "SELECT name FROM items WHERE added = #2/3/2001 4:05:06#");
  EXPECT_EQ(Names(dated), (std::vector<std::string>{"apple"}));
}

TEST_P(OdbcRecordsetTest, DynamicRecordsetsSeeRowsOthersAdd) {
  Variant other = Open(GetParam());
  // Both recordsets are open before the insert. The dynamic one finds the sixth row on MoveFirst,
  // while the dynaset keeps its five until Requery.
  Variant dynamic = Items(kDynamic);
  Variant dynaset = Items(kDynaset);
  Server(other, "INSERT INTO items (name, qty) VALUES ('elder', 4)");
  Call(dynamic, "MoveFirst");
  EXPECT_EQ(Get(dynamic, "RecordCount").AsInteger(), 6);
  Call(dynaset, "MoveFirst");
  EXPECT_EQ(Get(dynaset, "RecordCount").AsInteger(), 5);
  Call(dynaset, "Requery");
  EXPECT_EQ(Get(dynaset, "RecordCount").AsInteger(), 6);
}

TEST_P(OdbcRecordsetTest, AnOdbcDirectInsertStandsOnTheNewRecord) {
  // In an ODBCDirect workspace Update leaves the new record current, so name and id can be read
  // without going through LastModified.
  Variant connection = Open(GetParam(), kWorkspaceOdbc);
  Variant rs = Call(connection, "OpenRecordset", {"SELECT * FROM items ORDER BY id", kDynaset});
  Call(rs, "AddNew");
  SetValue(rs, "name", "fig");
  Call(rs, "Update");
  EXPECT_EQ(Value(rs, "name").AsString(), "fig");
  EXPECT_EQ(Value(rs, "id").AsInteger(), 6);
  // A Jet workspace stays where it was.
  Variant jet = Items(kDynaset);
  Call(jet, "AddNew");
  SetValue(jet, "name", "grape");
  Call(jet, "Update");
  EXPECT_EQ(Value(jet, "name").AsString(), "apple");
}

// "Bookmark = Bookmark" reads the current record from the server again.
TEST_P(OdbcRecordsetTest, GoingToTheCurrentBookmarkReadsTheRecordAgain) {
  Variant other = Open(GetParam());
  Variant rs = Items(kDynaset);
  EXPECT_EQ(Value(rs, "qty").AsInteger(), 5);
  Server(other, "UPDATE items SET qty = 6 WHERE id = 1");
  EXPECT_EQ(Value(rs, "qty").AsInteger(), 5);  // the values of this visit
  Put(rs, "Bookmark", Get(rs, "Bookmark"));
  EXPECT_EQ(Value(rs, "qty").AsInteger(), 6);
}

// A value its field cannot hold is refused when it is given, before anything reaches the server,
// and the record stays as it was; a value Jet converts is sent converted.
TEST_P(OdbcRecordsetTest, AValueItsFieldCannotHoldIsRefusedWhenGiven) {
  Server(db_, "DROP TABLE IF EXISTS sized");
  Server(db_, postgres_ ? "CREATE TABLE sized (id SERIAL PRIMARY KEY, small SMALLINT, whole INTEGER, single REAL, day TIMESTAMP, "
                          "label VARCHAR(10))"
                        : "CREATE TABLE sized (id INTEGER PRIMARY KEY AUTOINCREMENT, small SMALLINT, whole INTEGER, single REAL, "
                          "day TIMESTAMP, label VARCHAR(10))");
  Server(db_, "INSERT INTO sized (small, whole, single, label) VALUES (1, 2, 3, 'four')");
  // Each value is one its column cannot take: 40000 exceeds the SMALLINT limit of 32767, and
  // 3000000000 the INTEGER limit of 2147483647. Text that is too long has its own number, 3163;
  // the other cases give 3421.
  const struct {
    const char* field;
    Variant value;
    int error;
  } refused[] = {
      {"small", Variant(40000), 3421},           {"whole", Variant(int64_t{3000000000}), 3421},
      {"whole", Variant("notanumber"), 3421},    {"single", Variant("3e"), 3421},
      {"day", Variant("not a date"), 3421},      {"label", Variant(std::string(11, 'x')), 3163},
      {"label", Variant::FromBytes("ab"), 3421},
  };
  Variant rs = Call(db_, "OpenRecordset", {"sized", kDynaset});
  for (const auto& c : refused) {
    SCOPED_TRACE(c.field);
    Call(rs, "Edit");
    EXPECT_EQ(DaoErrorOf([&] { SetValue(rs, c.field, c.value); }), c.error);
    // The refused value was not kept, so this Update has nothing to change and must succeed. It
    // also closes the edit before the next case opens one.
    Call(rs, "Update");
  }
  // PostgreSQL's REAL is a Single; SQLite's is a Double.
  Call(rs, "Edit");
  // A Single reaches only about 3.4e38, whereas a Double holds 1e39 easily. The CancelUpdate that
  // follows drops the accepted value, so the stored 3 survives on both servers.
  EXPECT_EQ(DaoErrorOf([&] { SetValue(rs, "single", Variant(1e39)); }), postgres_ ? 3421 : 0);
  Call(rs, "CancelUpdate");
  Call(rs, "Edit");
  SetValue(rs, "whole", Variant(" 42 "));
  // Halves round to the even neighbour, so "4.5" is stored as 4, not 5.
  SetValue(rs, "small", Variant("4.5"));
  Call(rs, "Update");
  Variant stored = Call(db_, "OpenRecordset", {"SELECT small, whole, single, label FROM sized", kSnapshot});
  EXPECT_EQ(Value(stored, "small").AsInteger(), 4);
  EXPECT_EQ(Value(stored, "whole").AsInteger(), 42);
  EXPECT_EQ(Value(stored, "single").AsDouble(), 3.0);
  EXPECT_EQ(Value(stored, "label").AsString(), "four");

  // A statement is the server's to check: PostgreSQL refuses too long a text (3146 with its
  // reason), SQLite keeps it whole; neither cuts it.
  const std::string eleven(11, 'y');
  const int error = DaoErrorOf([&] { Call(db_, "Execute", {Variant("UPDATE sized SET label = '" + eleven + "'")}); });
  EXPECT_EQ(error, postgres_ ? 3146 : 0);
  stored = Call(db_, "OpenRecordset", {"SELECT label FROM sized", kSnapshot});
  EXPECT_EQ(Value(stored, "label").AsString(), postgres_ ? "four" : eleven);
}

// Each test runs once per data source, and GetParam gives the name of the source in use.
INSTANTIATE_TEST_SUITE_P(Servers, OdbcRecordsetTest, ::testing::Values(kPostgresDsn, kSqliteDsn));

}  // namespace
