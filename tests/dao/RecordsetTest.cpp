#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tuple>

#include "DaoTestEnvironment.h"
#include "platform/com/RecordCursor.h"

namespace {

// A People table: counter key, required unique name, defaults, a two-field index, five rows.
class RecordsetTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    ws_ = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws_, "CreateDatabase", {Path("people.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE People (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(10) NOT NULL, "
            "City TEXT(20) DEFAULT \"Oslo\", Score DOUBLE, Born DATETIME DEFAULT #12/31/1999#, Photo LONGBINARY)");
    Execute("CREATE UNIQUE INDEX ByName ON People (Name)");
    Execute("CREATE INDEX ByCityName ON People (City, Name DESC)");
    const char* rows[] = {"('Ann', 'Bergen', 7.5)", "('Bob', 'Oslo', 3)", "('Cid', 'Oslo', 9)",
                          "('Dag', 'Bergen', 5)", "('Eva', 'Tromso', 8)"};
    for (const char* row : rows) Execute(std::string("INSERT INTO People (Name, City, Score) VALUES ") + row);
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  Variant Open(const std::string& source, int type) { return Call(db_, "OpenRecordset", {Variant(source), type}); }
  static Variant Field(const Variant& rs, const char* name) { return Get(Get(rs, "Fields", {Variant(name)}), "Value"); }
  static void SetField(const Variant& rs, const char* name, const Variant& value) {
    com::Put(Get(rs, "Fields", {Variant(name)}), "Value", value);
  }
  // The names from the current record to EOF.
  static std::string Names(const Variant& rs) {
    std::string out;
    while (!Get(rs, "EOF").AsBoolean()) {
      out += Field(rs, "Name").AsString() + " ";
      Call(rs, "MoveNext");
    }
    return out;
  }

  Variant ws_, db_;
};

TEST_F(RecordsetTest, MovesAndTheirEndsForEachType) {
  struct Case {
    int type;
    const char* source;
    bool backwards;
  };
  for (const Case& c : {Case{1, "People", true}, Case{2, "People", true}, Case{4, "SELECT * FROM People", true},
                        Case{8, "SELECT * FROM People ORDER BY ID", false}}) {
    SCOPED_TRACE(c.type);
    Variant rs = Open(c.source, c.type);
    EXPECT_EQ(Get(rs, "Type").AsInteger(), c.type);
    EXPECT_FALSE(Get(rs, "BOF").AsBoolean());
    EXPECT_EQ(Names(rs), "Ann Bob Cid Dag Eva ");
    EXPECT_TRUE(Get(rs, "EOF").AsBoolean());
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "MoveNext"); }), 3021);
    EXPECT_EQ(DaoErrorOf([&] { Field(rs, "Name"); }), 3021);
    if (!c.backwards) {
      EXPECT_EQ(DaoErrorOf([&] { Call(rs, "MovePrevious"); }), 3251);
      continue;
    }
    Call(rs, "MoveLast");
    EXPECT_EQ(Field(rs, "Name").AsString(), "Eva");
    Call(rs, "Move", {-2});
    EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
    Call(rs, "MoveFirst");
    Call(rs, "MovePrevious");
    EXPECT_TRUE(Get(rs, "BOF").AsBoolean());
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "MovePrevious"); }), 3021);
    EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Move", {1}); }), 3021);
    Call(rs, "MoveFirst");
    Call(rs, "Move", {10});
    EXPECT_TRUE(Get(rs, "EOF").AsBoolean());
  }
  Variant empty = Open("SELECT * FROM People WHERE Score > 100", 2);
  EXPECT_TRUE(Get(empty, "BOF").AsBoolean());
  EXPECT_TRUE(Get(empty, "EOF").AsBoolean());
  EXPECT_EQ(Get(empty, "RecordCount").AsInteger(), 0);
  EXPECT_EQ(DaoErrorOf([&] { Open("People", 16); }), 3251);
  EXPECT_EQ(DaoErrorOf([&] { Open("SELECT * FROM People", 1); }), 3219);
  EXPECT_EQ(DaoErrorOf([&] { Open("Nobody", 2); }), 3078);
}

TEST_F(RecordsetTest, BookmarksPositionsAndClones) {
  Variant rs = Open("SELECT * FROM People ORDER BY Score", 2);
  std::vector<std::string> marks;
  for (Call(rs, "MoveFirst"); !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) {
    std::string bytes = Get(rs, "Bookmark").AsBytes();
    ASSERT_EQ(bytes.size(), 4u);
    EXPECT_NE(bytes, std::string(4, '\0'));
    if (!marks.empty()) {
      EXPECT_LT(static_cast<uint8_t>(marks.back()[0]), static_cast<uint8_t>(bytes[0]));  // small numbers, low byte first
    }
    marks.push_back(bytes);
  }
  // Record order is Score order: Bob 3, Dag 5, Ann 7.5, Eva 8, Cid 9.
  Put(rs, "Bookmark", Variant::FromBytes(marks[2]));
  EXPECT_EQ(Field(rs, "Name").AsString(), "Ann");
  EXPECT_EQ(Get(rs, "AbsolutePosition").AsInteger(), 2);
  EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), 5);
  EXPECT_NEAR(Get(rs, "PercentPosition").AsDouble(), 60.0, 0.01);
  Put(rs, "AbsolutePosition", Variant(4));
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
  EXPECT_EQ(DaoErrorOf([&] { Put(rs, "AbsolutePosition", Variant(5)); }), 3001);

  Variant clone = Call(rs, "Clone");
  EXPECT_EQ(DaoErrorOf([&] { Field(clone, "Name"); }), 3021);  // a clone starts without a current record
  Put(clone, "Bookmark", Get(rs, "Bookmark"));
  EXPECT_EQ(Field(clone, "Name").AsString(), "Cid");
  Call(clone, "MoveFirst");
  EXPECT_EQ(Field(clone, "Name").AsString(), "Bob");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");  // each keeps its own position

  // A record deleted through the clone: its bookmark answers 3167 and moves skip it.
  Call(clone, "Delete");
  EXPECT_EQ(DaoErrorOf([&] { Field(clone, "Name"); }), 3167);
  EXPECT_EQ(DaoErrorOf([&] { Put(rs, "Bookmark", Variant::FromBytes(marks[0])); }), 3167);
  Call(rs, "MoveFirst");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Dag");
  EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), 4);
  EXPECT_EQ(DaoErrorOf([&] { Put(rs, "Bookmark", Variant::FromBytes(std::string("\x09\0\0\0", 4))); }), 3159);
  // The table's bookmark texts convert as byte strings too.
  Put(rs, "Bookmark", Variant(marks[4]));
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
}

TEST_F(RecordsetTest, EditingAndItsErrors) {
  Variant rs = Open("People", 2);
  Call(rs, "Edit");
  EXPECT_EQ(Get(rs, "EditMode").AsInteger(), 1);
  SetField(rs, "Score", Variant(7.75));
  Call(rs, "Update");
  EXPECT_EQ(Field(Open("SELECT * FROM People WHERE Name = 'Ann'", 4), "Score").AsDouble(), 7.75);

  Call(rs, "AddNew");
  EXPECT_EQ(Field(rs, "City").AsString(), "Oslo");  // the engine applies defaults
  EXPECT_DOUBLE_EQ(Field(rs, "Born").AsDate(), EncodeDate(1999, 12, 31));
  EXPECT_TRUE(Field(rs, "ID").IsNull());
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3314);  // Name is required
  EXPECT_EQ(DaoErrorOf([&] { SetField(rs, "ID", Variant(99)); }), 3164);
  EXPECT_EQ(DaoErrorOf([&] { SetField(rs, "Name", Variant("far too long a name")); }), 3163);
  EXPECT_EQ(DaoErrorOf([&] { SetField(rs, "Score", Variant("lots")); }), 3421);
  SetField(rs, "Name", Variant("bob"));  // unique index, compared without case
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3022);
  SetField(rs, "Name", Variant("Fay"));
  SetField(rs, "Photo", Variant::FromBytes(std::string("\x89PNG\0\x01", 6)));
  Call(rs, "Update");
  Put(rs, "Bookmark", Get(rs, "LastModified"));
  EXPECT_EQ(Field(rs, "Name").AsString(), "Fay");
  EXPECT_GT(Field(rs, "ID").AsInteger(), 5);
  EXPECT_EQ(Field(rs, "Photo").AsBytes(), std::string("\x89PNG\0\x01", 6));
  EXPECT_EQ(Get(Get(rs, "Fields", {Variant("Photo")}), "FieldSize").AsInteger(), 6);
  EXPECT_EQ(Get(rs, "RecordCount").AsInteger(), 6);

  Call(rs, "Edit");
  SetField(rs, "City", Variant("Bodo"));
  Call(rs, "CancelUpdate");
  EXPECT_EQ(Field(rs, "City").AsString(), "Oslo");
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3020);
  EXPECT_EQ(DaoErrorOf([&] { SetField(rs, "City", Variant("x")); }), 3020);

  Variant snapshot = Open("People", 4);
  EXPECT_FALSE(Get(snapshot, "Updatable").AsBoolean());
  EXPECT_EQ(DaoErrorOf([&] { Call(snapshot, "Edit"); }), 3027);
  Variant joined = Open("SELECT Name, Score * 2 AS Twice FROM People WHERE Score > 5", 2);
  EXPECT_FALSE(Get(joined, "Updatable").AsBoolean());
  EXPECT_EQ(Field(joined, "Twice").AsDouble(), 15.5);
}

TEST_F(RecordsetTest, SortAndFilterShapeDerivedRecordsets) {
  Variant rs = Open("People", 2);
  Put(rs, "Filter", Variant("City = 'Oslo' OR City LIKE 'B*'"));
  Variant filtered = Call(rs, "OpenRecordset");
  EXPECT_EQ(Names(filtered), "Ann Bob Cid Dag ");
  Put(filtered, "Sort", Variant("Score DESC"));
  Variant sorted = Call(filtered, "OpenRecordset");
  EXPECT_EQ(Names(sorted), "Cid Ann Dag Bob ");
  Put(sorted, "Filter", Variant("Score < 8"));
  EXPECT_EQ(Names(Call(sorted, "OpenRecordset", {4})), "Ann Dag Bob ");
  EXPECT_EQ(Names(Open("SELECT * FROM People WHERE City = \"Oslo\" ORDER BY Name DESC;", 2)), "Cid Bob ");
  EXPECT_EQ(DaoErrorOf([&] { Put(Open("People", 1), "Sort", Variant("Name")); }), 3251);

  // Requery reads the source again: rows added since appear.
  Variant oslo = Open("SELECT * FROM People WHERE City = 'Oslo'", 2);
  Execute("INSERT INTO People (Name, City) VALUES ('Gro', 'Oslo')");
  EXPECT_EQ(Get(oslo, "RecordCount").AsInteger(), 2);
  Call(oslo, "Requery");
  EXPECT_EQ(Names(oslo), "Bob Cid Gro ");
}

// A table's alias names it in WHERE, ORDER BY and correlated subqueries, and a query of its plain
// fields stays updatable.
TEST_F(RecordsetTest, AliasedTableInEachRecordsetType) {
  struct Case {
    const char* sql;
    const char* names;
  };
  const Case cases[] = {
      {"SELECT Name FROM People AS A WHERE A.ID > 3", "Dag Eva "},
      {"SELECT A.Name FROM People AS A ORDER BY A.ID DESC", "Eva Dag Cid Bob Ann "},
      {"SELECT x.Name FROM People AS x WHERE EXISTS (SELECT * FROM People AS y WHERE y.ID = x.ID + 1) "
       "ORDER BY x.Name DESC",
       "Dag Cid Bob Ann "},
  };
  for (const Case& c : cases) {
    for (int type : {2, 4, 8}) {
      SCOPED_TRACE(std::string(c.sql) + " / type " + std::to_string(type));
      EXPECT_EQ(Names(Open(c.sql, type)), c.names);
    }
    EXPECT_EQ(DaoErrorOf([&] { Open(c.sql, 1); }), 3219);  // table-type opens on tables only
  }
  Variant rs = Open(cases[0].sql, 2);
  EXPECT_TRUE(Get(rs, "Updatable").AsBoolean());
  Call(rs, "Edit");
  SetField(rs, "Name", Variant("Dora"));
  Call(rs, "Update");
  EXPECT_EQ(Names(Open("SELECT Name FROM People WHERE ID = 4", 4)), "Dora ");
}

// A stored join whose tables both have a Name field: the recordset names them after their tables
// and keeps their values apart.
TEST_F(RecordsetTest, SameNamedFieldsOfAStoredJoin) {
  Execute("CREATE TABLE Shippers (ID LONG, Name TEXT(20))");
  Execute("INSERT INTO Shippers VALUES (2, 'Post')");
  Call(db_, "CreateQueryDef",
       {"Shipping", "SELECT People.Name, Shippers.Name FROM People INNER JOIN Shippers ON People.ID = Shippers.ID"});
  for (const char* source : {"Shipping", "SELECT * FROM Shipping"}) {
    SCOPED_TRACE(source);
    Variant rs = Open(source, 4);
    Variant fields = Get(rs, "Fields");
    ASSERT_EQ(Get(fields, "Count").AsInteger(), 2);
    EXPECT_EQ(Get(Get(fields, "Item", {0}), "Name").AsString(), "People.Name");
    EXPECT_EQ(Get(Get(fields, "Item", {1}), "Name").AsString(), "Shippers.Name");
    EXPECT_EQ(Field(rs, "People.Name").AsString(), "Bob");
    EXPECT_EQ(Field(rs, "Shippers.Name").AsString(), "Post");
  }
}

// A Yes/No field appended through TableDefs stores False for a record added without it, and for
// a Null, even when it is Required; its Required and DefaultValue stay as set.
TEST_F(RecordsetTest, YesNoFieldAddedWithoutValueIsFalse) {
  Variant table = Call(db_, "CreateTableDef", {"Flags"});
  Variant key = Call(table, "CreateField", {"ID", 4});
  Variant active = Call(table, "CreateField", {"Active", 1});
  Put(active, "Required", Variant(true));
  Call(Get(table, "Fields"), "Append", {key});
  Call(Get(table, "Fields"), "Append", {active});
  Call(Get(db_, "TableDefs"), "Append", {table});
  Variant rs = Open("Flags", 2);
  for (int id : {1, 2}) {
    Call(rs, "AddNew");
    SetField(rs, "ID", Variant(id));
    if (id == 2) SetField(rs, "Active", Variant::Null());
    Call(rs, "Update");
  }
  Variant falses = Open("SELECT ID, Active FROM Flags WHERE Active = False ORDER BY ID", 4);
  EXPECT_EQ(Get(falses, "RecordCount").AsInteger(), 2);
  EXPECT_EQ(Field(falses, "Active").AsBoolean(), false);
  Variant field = Get(Get(Get(Get(db_, "TableDefs"), "Item", {"Flags"}), "Fields"), "Item", {"Active"});
  EXPECT_TRUE(Get(field, "Required").AsBoolean());
  EXPECT_EQ(Get(field, "DefaultValue").AsString(), "");
}

// A crosstab without an IN list opens with the columns its rows give: from SQL text, from a stored
// query by name, and from a query definition with a parameter.
TEST_F(RecordsetTest, CrosstabColumnsFromTheData) {
  const std::string grid = "TRANSFORM Sum(Score) SELECT City FROM People WHERE Score > 4 GROUP BY City ORDER BY City "
                           "PIVOT Int(Score)";
  Call(db_, "CreateQueryDef", {"Grid", grid});
  Variant byParameter = Call(db_, "CreateQueryDef", {"GridFrom",
      "TRANSFORM Sum(Score) SELECT City FROM People WHERE Score > [Least] GROUP BY City ORDER BY City PIVOT Int(Score)"});
  com::Put(Get(Get(byParameter, "Parameters"), "Item", {"Least"}), "Value", Variant(4));
  for (Variant rs : {Open(grid, 4), Open("Grid", 2), Call(byParameter, "OpenRecordset", {4})}) {
    Variant fields = Get(rs, "Fields");
    std::string names;
    for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) names += Get(Get(fields, "Item", {i}), "Name").AsString() + " ";
    EXPECT_EQ(names, "City 5 7 8 9 ");
    EXPECT_EQ(Field(rs, "City").AsString(), "Bergen");
    EXPECT_EQ(Field(rs, "7").AsDouble(), 7.5);
    EXPECT_TRUE(Field(rs, "8").IsNull());
  }
}

// A saved crosstab is a source like any saved select query: filtered, joined, counted, read by a
// make-table query, with the columns its data gives or its IN list names, its parameters asked
// for by the statement that reads it.
TEST_F(RecordsetTest, SavedCrosstabsAreSources) {
  Call(db_, "CreateQueryDef", {"Grid", "TRANSFORM Sum(Score) SELECT City FROM People WHERE Score > 4 GROUP BY City "
                                       "ORDER BY City PIVOT Int(Score)"});
  Call(db_, "CreateQueryDef", {"Fixed", "TRANSFORM Count(*) SELECT City FROM People GROUP BY City PIVOT City IN ('Oslo', 'Bod')"});
  Call(db_, "CreateQueryDef", {"GridFrom", "TRANSFORM Sum(Score) SELECT City FROM People WHERE Score > [Least] "
                                           "GROUP BY City PIVOT Int(Score)"});
  auto rows = [&](const Variant& rs) {
    std::string out;
    Variant fields = Get(rs, "Fields");
    for (; !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) {
      for (int i = 0; i < Get(fields, "Count").AsInteger(); ++i) {
        Variant value = Get(Get(fields, "Item", {i}), "Value");
        out += (value.IsNull() ? "" : value.AsString()) + (i + 1 < Get(fields, "Count").AsInteger() ? "," : ";");
      }
    }
    return out;
  };
  EXPECT_EQ(rows(Open("SELECT City, [7] FROM Grid WHERE [5] Is Not Null", 4)), "Bergen,7.5;");
  EXPECT_EQ(rows(Open("SELECT p.Name, g.[9] FROM People AS p INNER JOIN Grid AS g ON p.City = g.City "
                      "WHERE g.[9] Is Not Null ORDER BY p.Name", 4)),
            "Bob,9;Cid,9;");
  EXPECT_EQ(rows(Open("SELECT City, Oslo, Bod FROM Fixed WHERE Oslo > 0", 4)), "Oslo,2,0;");
  EXPECT_EQ(rows(Open("SELECT Count(*) FROM Grid", 4)), "3;");

  Variant fromParameter = Call(db_, "CreateQueryDef", {"", "SELECT City FROM GridFrom"});
  com::Put(Get(Get(fromParameter, "Parameters"), "Item", {"Least"}), "Value", Variant(8));
  EXPECT_EQ(rows(Call(fromParameter, "OpenRecordset", {4})), "Oslo;");

  Execute("SELECT * INTO GridCopy FROM Grid");
  EXPECT_EQ(rows(Open("SELECT City, [5], [9] FROM GridCopy ORDER BY City", 4)), "Bergen,5,;Oslo,,9;Tromso,,;");
}

TEST_F(RecordsetTest, FindInFourDirections) {
  Variant rs = Open("SELECT * FROM People ORDER BY ID", 2);
  Call(rs, "FindFirst", {"City = 'Oslo'"});
  EXPECT_FALSE(Get(rs, "NoMatch").AsBoolean());
  EXPECT_EQ(Field(rs, "Name").AsString(), "Bob");
  Call(rs, "FindNext", {"City = 'Oslo'"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
  Call(rs, "FindNext", {"City = 'Oslo'"});
  EXPECT_TRUE(Get(rs, "NoMatch").AsBoolean());
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");  // a failed find leaves the record
  Call(rs, "FindLast", {"Score >= 5"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Eva");
  Call(rs, "FindPrevious", {"Score >= 5 AND City <> 'Oslo'"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Dag");
  Call(rs, "FindFirst", {"Name LIKE '*z*'"});
  EXPECT_TRUE(Get(rs, "NoMatch").AsBoolean());
  EXPECT_NE(DaoErrorOf([&] { Call(rs, "FindFirst", {"NoSuchField = 1"}); }), 0);
}

// A Single field holds a 32-bit float and a text date reads two-digit years as Jet does, also
// when the values come through a recordset's fields.
TEST_F(RecordsetTest, FieldValuesTakeJetsSingleAndDateForms) {
  Execute("CREATE TABLE Rates (ID LONG, Rate SINGLE, Since DATETIME)");
  Variant rs = Open("Rates", 2);
  Call(rs, "AddNew");
  SetField(rs, "ID", Variant(1));
  SetField(rs, "Rate", Variant(0.1));
  EXPECT_EQ(Field(rs, "Rate").AsDouble(), static_cast<double>(0.1f));  // already before Update
  SetField(rs, "Since", Variant("12/08/48"));
  Call(rs, "Update");
  Put(rs, "Bookmark", Get(rs, "LastModified"));
  EXPECT_EQ(Field(rs, "Rate").AsDouble(), static_cast<double>(0.1f));
  Variant check = Open("SELECT CStr(CDbl(Rate)) AS R, Year(Since) AS Y FROM Rates", 4);
  EXPECT_EQ(Field(check, "R").AsString(), "0.100000001490116");
  EXPECT_EQ(Field(check, "Y").AsInteger(), 1948);
  EXPECT_EQ(DaoErrorOf([&] { SetField(Open("Rates", 2), "Since", Variant("no date")); }), 3020);
  Call(rs, "MoveFirst");
  Call(rs, "Edit");
  EXPECT_EQ(DaoErrorOf([&] { SetField(rs, "Since", Variant("no date")); }), 3421);
}

// A record's values read in one call are the values its fields give one by one, of the same
// types, Nulls included, for every recordset type, and follow an edit in progress.
TEST_F(RecordsetTest, RecordValuesMatchTheFieldsOneByOne) {
  Execute("CREATE TABLE Kinds (T TEXT(20), L LONG, D DOUBLE, W DATETIME, C CURRENCY, M MEMO, B LONGBINARY, Y YESNO)");
  Variant add = Open("Kinds", 2);
  Call(add, "AddNew");
  SetField(add, "T", Variant("Ärger"));
  SetField(add, "L", Variant(-7));
  SetField(add, "D", Variant(2.5));
  SetField(add, "W", Variant::FromDate(36518.75));
  SetField(add, "C", Variant(Currency::FromDouble(12.34)));
  SetField(add, "M", Variant(std::string(300, 'm')));
  SetField(add, "B", Variant::FromBytes(std::string("\0\1\2", 3)));
  SetField(add, "Y", Variant(true));
  Call(add, "Update");
  Call(add, "AddNew");
  Call(add, "Update");
  for (const auto& [type, source] : {std::pair{1, "Kinds"}, {2, "Kinds"}, {4, "SELECT * FROM Kinds"}, {8, "SELECT * FROM Kinds"}}) {
    SCOPED_TRACE(type);
    Variant rs = Open(source, type);
    for (int row = 0; row < 2; ++row, Call(rs, "MoveNext")) {
      Variant values = Get(rs, "RecordValues");
      Variant fields = Get(rs, "Fields");
      ASSERT_EQ(values.ArrayHighBound() + 1, Get(fields, "Count").AsInteger());
      for (int32_t i = 0; i <= values.ArrayHighBound(); ++i) {
        Variant one = Get(Get(rs, "Fields", {Variant(i)}), "Value");
        EXPECT_EQ(values.ArrayItem(i), one) << "row " << row << " field " << i;
        // A Yes/No field added without a value is False, not Null.
        EXPECT_EQ(one.IsNull(), row == 1 && i != 7) << "field " << i;
      }
    }
    EXPECT_EQ(DaoErrorOf([&] { Get(rs, "RecordValues"); }), 3021);
  }
  Variant rs = Open("Kinds", 2);
  Call(rs, "Edit");
  SetField(rs, "L", Variant(99));
  EXPECT_EQ(Get(rs, "RecordValues").ArrayItem(1).AsInteger(), 99);
  Call(rs, "CancelUpdate");
  EXPECT_EQ(Get(rs, "RecordValues").ArrayItem(1).AsInteger(), -7);
  Call(rs, "Close");
  EXPECT_EQ(DaoErrorOf([&] { Get(rs, "RecordValues"); }), 3420);
}

TEST_F(RecordsetTest, SeekOnIndexes) {
  Variant rs = Open("People", 1);
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Seek", {"=", "Bob"}); }), 3019);
  Put(rs, "Index", Variant("ByName"));
  Call(rs, "MoveFirst");
  EXPECT_EQ(Names(rs), "Ann Bob Cid Dag Eva ");
  struct Case {
    const char* op;
    const char* key;
    const char* found;  // nullptr: NoMatch
  };
  for (const Case& c : {Case{"=", "cid", "Cid"}, Case{">=", "Bz", "Cid"}, Case{">", "Cid", "Dag"},
                        Case{"<=", "Cz", "Cid"}, Case{"<", "Cid", "Bob"}, Case{"=", "Zed", nullptr},
                        Case{"<", "Ann", nullptr}}) {
    Call(rs, "Seek", {c.op, c.key});
    EXPECT_EQ(Get(rs, "NoMatch").AsBoolean(), c.found == nullptr) << c.op << c.key;
    if (c.found) {
      EXPECT_EQ(Field(rs, "Name").AsString(), c.found) << c.op << c.key;
    }
  }
  // ByCityName is (City, Name DESC): a partial key, and a whole one.
  Put(rs, "Index", Variant("ByCityName"));
  Call(rs, "MoveFirst");
  EXPECT_EQ(Names(rs), "Dag Ann Cid Bob Eva ");
  Call(rs, "Seek", {"=", "Oslo"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
  Call(rs, "Seek", {">=", "Oslo", "Bz"});  // in index order, Name descends
  EXPECT_EQ(Field(rs, "Name").AsString(), "Bob");
  Call(rs, "Seek", {">", "P"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Eva");
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Seek", {"=", "a", "b", "c"}); }), 3001);
  EXPECT_EQ(DaoErrorOf([&] { Put(rs, "Index", Variant("Nope")); }), 3800);
  EXPECT_EQ(DaoErrorOf([&] { Call(Open("People", 2), "Seek", {"=", "Bob"}); }), 3251);
}

// The typed cursor's Seek and forward step give what the members give: the same records, the same
// NoMatch, the same errors.
TEST_F(RecordsetTest, TheTypedCursorSeeksAndStepsAsTheMembersDo) {
  auto outcome = [](auto&& call, const Variant& rs) {
    try {
      call();
    } catch (const Exception& e) {
      return std::string("raised ") + e.what();
    }
    return Get(rs, "NoMatch").AsBoolean() ? std::string("no match") : Field(rs, "Name").AsString();
  };
  const std::vector<std::vector<Variant>> searches = {
      {"=", "Bob"}, {"=", "cid"}, {">=", "Bz"}, {"<", "Ann"}, {"=", "Oslo", "Bz"}, {"=", "a", "b", "c"}, {"~", "x"}, {"="}};
  for (const char* index : {"", "ByName", "ByCityName"}) {
    Variant byMember = Open("People", 1), typed = Open("People", 1);
    if (*index) {
      Put(byMember, "Index", Variant(index));
      Put(typed, "Index", Variant(index));
    }
    auto* cursor = com::QueryInterface<com::IRecordCursor>(typed);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->IndexName(), index);
    for (const std::vector<Variant>& arguments : searches) {
      IDispatch& member = *byMember.AsDispatch();
      std::string expected =
          outcome([&] { member.Invoke(member.GetIDOfName("Seek"), InvokeKind::Method, arguments); }, byMember);
      EXPECT_EQ(outcome([&] { cursor->Seek(arguments); }, typed), expected) << index << " " << arguments[0].AsString();
    }
  }
  // The forward steps walk the records the moves walk, with their bookmarks; at the end and once
  // closed they answer as the members do.
  Variant rs = Open("People", 2);
  auto* cursor = com::QueryInterface<com::IRecordCursor>(rs);
  cursor->MovePrevious();
  std::string stepped;
  com::IRecordCursor::Step step;
  for (int32_t expected = 1; cursor->StepForward(step); ++expected) {
    EXPECT_EQ(step.bookmark, expected);
    ASSERT_TRUE(step.values);
    stepped += (*step.values)[1].AsString() + " ";
  }
  EXPECT_EQ(stepped, Names(Open("People", 2)));
  EXPECT_FALSE(cursor->StepForward(step));
  EXPECT_TRUE(cursor->AtEOF());
  cursor->Close();
  EXPECT_EQ(DaoErrorOf([&] { cursor->StepForward(step); }), 3420);
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "MoveFirst"); }), 3420);
}

// Seek keeps the index's definition between calls, but not past a change another connection made.
TEST_F(RecordsetTest, SeekFollowsAnIndexRedefinedByAnotherConnection) {
  Variant rs = Open("People", 1);
  Put(rs, "Index", Variant("ByCityName"));
  Call(rs, "Seek", {"=", "Oslo"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
  Variant other = Call(Call(Engine(), "CreateWorkspace", {"V", "Admin", "", 2}), "OpenDatabase", {Path("people.mdb")});
  Call(other, "Execute", {"DROP INDEX ByCityName ON People"});
  Call(other, "Execute", {"CREATE INDEX ByCityName ON People (Score)"});
  Call(rs, "Seek", {">=", 8});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Eva");
  // Two keys, more than the index had the last time: not refused on the old definition.
  Call(other, "Execute", {"DROP INDEX ByCityName ON People"});
  Call(other, "Execute", {"CREATE INDEX ByCityName ON People (Score, City)"});
  Call(rs, "Seek", {"=", 9, "Oslo"});
  EXPECT_EQ(Field(rs, "Name").AsString(), "Cid");
}

// Seek asks the index for its record while the keyset keeps the index order: duplicates of a key
// answer with the first (the last for "<" and "<="), rows in an order unlike their row ids, and
// once this recordset has changed keys, added or deleted rows the answer still follows the records.
TEST_F(RecordsetTest, SeekFindsTheFirstRecordInIndexOrder) {
  Execute("CREATE TABLE Parts (Code TEXT(10), Bin LONG)");
  Execute("CREATE INDEX ByCodeBin ON Parts (Code, Bin DESC)");
  for (const char* row : {"('D', 1)", "('B', 2)", "('C', 3)", "('B', 4)", "('A', 5)", "('B', 6)"})
    Execute(std::string("INSERT INTO Parts VALUES ") + row);
  Variant rs = Open("Parts", 1);
  Put(rs, "Index", Variant("ByCodeBin"));
  struct Case {
    std::vector<Variant> args;
    int bin;  // 0: NoMatch
  };
  const auto check = [&](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      std::string text;
      for (const Variant& a : c.args) text += a.AsString() + " ";
      if (c.args.size() == 2) Call(rs, "Seek", {c.args[0], c.args[1]});
      else Call(rs, "Seek", {c.args[0], c.args[1], c.args[2]});
      ASSERT_EQ(Get(rs, "NoMatch").AsBoolean(), c.bin == 0) << text;
      if (c.bin) {
        EXPECT_EQ(Field(rs, "Bin").AsInteger(), c.bin) << text;
      }
    }
  };
  check({{{"=", "b"}, 6}, {{"<=", "B"}, 2}, {{">", "B"}, 3}, {{"<", "B"}, 5}, {{">=", "B", 5}, 4},
         {{">", "B", 4}, 2}, {{"<", "B", 4}, 6}, {{"=", "B", 4}, 4}, {{"=", "E"}, 0}, {{">", "D"}, 0}});

  Call(db_, "Execute", {"INSERT INTO Parts VALUES ('E', 7)"});  // not in this keyset
  check({{{"=", "E"}, 0}, {{">=", "D"}, 1}});

  Call(rs, "Seek", {"=", "A"});
  Call(rs, "Edit");
  SetField(rs, "Code", Variant("Z"));
  Call(rs, "Update");
  Call(rs, "Seek", {"=", "D"});
  Call(rs, "Delete");
  check({{{"=", "Z"}, 5}, {{"=", "D"}, 0}, {{"<", "B"}, 0}, {{"<=", "C"}, 3}});
}

// Accented names in Jet's text order through an index: ORDER BY, the table's index order and
// Seek; a file whose indexes were built in an older text order is reindexed when it opens.
TEST_F(RecordsetTest, AccentedNamesInIndexOrder) {
  Execute("CREATE TABLE Towns (Name TEXT(20))");
  Execute("CREATE INDEX ByName ON Towns (Name)");
  for (const char* town : {"Zürich", "Bruxelles", "École", "Ångström", "Bräcke", "Ecole", "Ærø", "Aalst"})
    Execute(std::string("INSERT INTO Towns VALUES ('") + town + "')");
  const std::string ordered = "Aalst Ærø Ångström Bräcke Bruxelles Ecole École Zürich ";
  const auto checkOrder = [&] {
    EXPECT_EQ(Names(Open("SELECT Name FROM Towns ORDER BY Name", 4)), ordered);
    Variant rs = Open("Towns", 1);
    Put(rs, "Index", Variant("ByName"));
    Call(rs, "MoveFirst");
    EXPECT_EQ(Names(rs), ordered);
    for (const auto& [op, key, found] : {std::tuple{">=", "Bri", "Bruxelles"}, std::tuple{"=", "ÉCOLE", "École"},
                                         std::tuple{"=", "ecole", "Ecole"}, std::tuple{"<", "B", "Ångström"},
                                         std::tuple{">", "Ecole", "École"}}) {
      Call(rs, "Seek", {op, key});
      ASSERT_FALSE(Get(rs, "NoMatch").AsBoolean()) << op << key;
      EXPECT_EQ(Field(rs, "Name").AsString(), found) << op << key;
    }
  };
  checkOrder();

  // Rebuild the index as another SQLite tool does, in its own NOCASE, and forget the recorded order.
  Call(db_, "Close");
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(Path("people.mdb").c_str(), &raw), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(raw, "DELETE FROM MSysDatabase WHERE Property = 'TextOrder'; REINDEX NOCASE", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  sqlite3_close(raw);
  db_ = Call(ws_, "OpenDatabase", {Variant(Path("people.mdb"))});
  checkOrder();
}

TEST_F(RecordsetTest, QueryDefinitionsWithParameters) {
  Variant q = Call(db_, "CreateQueryDef", {"InCity", "PARAMETERS [Town] Text ( 20 ); SELECT * FROM People WHERE City = [Town] AND Score > [Least] ORDER BY Name"});
  EXPECT_EQ(Get(q, "Type").AsInteger(), 0);
  Variant parameters = Get(q, "Parameters");
  ASSERT_EQ(Get(parameters, "Count").AsInteger(), 2);
  EXPECT_EQ(Get(Get(parameters, "Item", {0}), "Name").AsString(), "Town");
  EXPECT_EQ(Get(Get(parameters, "Item", {0}), "Type").AsInteger(), 10);
  EXPECT_EQ(Get(Get(parameters, "Item", {1}), "Name").AsString(), "Least");
  EXPECT_EQ(Get(Get(parameters, "Item", {1}), "Direction").AsInteger(), 1);
  EXPECT_EQ(DaoErrorOf([&] { Call(q, "OpenRecordset", {2}); }), 3061);
  com::Put(Get(parameters, "Item", {"Town"}), "Value", Variant("Oslo"));
  com::Put(Get(parameters, "Item", {"Least"}), "Value", Variant(4));
  EXPECT_EQ(Names(Call(q, "OpenRecordset", {2})), "Cid ");
  Put(q, "MaxRecords", Variant(1));
  com::Put(Get(Get(q, "Parameters"), "Item", {"Least"}), "Value", Variant(0));
  EXPECT_EQ(Names(Call(q, "OpenRecordset", {2})), "Bob ");

  Variant raise = Call(db_, "CreateQueryDef", {"Raise", "UPDATE People SET Score = Score + [Step] WHERE City = 'Bergen'"});
  EXPECT_EQ(Get(raise, "Type").AsInteger(), 48);
  com::Put(Get(Get(raise, "Parameters"), "Item", {0}), "Value", Variant(1));
  Call(raise, "Execute");
  EXPECT_EQ(Get(raise, "RecordsAffected").AsInteger(), 2);
  Execute("DELETE FROM People WHERE Score > 8");
  EXPECT_EQ(Get(db_, "RecordsAffected").AsInteger(), 2);  // Cid 9 and Ann 8.5
  EXPECT_EQ(DaoErrorOf([&] { Execute("SELECT * FROM People"); }), 3065);
}

// Declared types decide how a parameter compares: a Currency value is scaled once, a date is a
// date, in the editable path over the table as in the copied one.
TEST_F(RecordsetTest, DeclaredParameterTypesCompareAsWhatTheyAre) {
  Execute("ALTER TABLE People ADD COLUMN Pay CURRENCY");
  Execute("UPDATE People SET Pay = Score");
  Variant q = Call(db_, "CreateQueryDef", {"Paid", "PARAMETERS [Least] Currency, [Since] DateTime; SELECT * FROM People "
                                                   "WHERE Pay >= [Least] AND Born > [Since] ORDER BY Name"});
  com::Put(Get(Get(q, "Parameters"), "Item", {"Least"}), "Value", Variant(8));
  com::Put(Get(Get(q, "Parameters"), "Item", {"Since"}), "Value", Variant("1/1/1990"));
  for (int type : {2, 4}) EXPECT_EQ(Names(Call(q, "OpenRecordset", {type})), "Cid Eva ") << type;
}

// Runs `work` in a child process with its own engine and connection; returns its exit status.
template <typename F>
int InChild(F&& work) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int status = 1;
    try {
      com::CoInitialize();
      status = work();
    } catch (...) {
      status = 2;
    }
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(RecordsetTest, TwoProcessesOnOneFile) {
  std::string file = Path("people.mdb");
  auto otherConnection = [file] {
    Variant ws = Call(com::CreateOleObject("DAO.PrivateDBEngine.36"), "CreateWorkspace", {"W", "Admin", "", 2});
    return Call(ws, "OpenDatabase", {Variant(file)});
  };
  Variant rs = Open("SELECT * FROM People ORDER BY ID", 2);

  // A row deleted by the other process answers 3167 here when it is reached.
  EXPECT_EQ(InChild([&] {
              Call(otherConnection(), "Execute", {"DELETE FROM People WHERE Name = 'Cid'"});
              return 0;
            }),
            0);
  Call(rs, "Move", {2});
  EXPECT_EQ(DaoErrorOf([&] { Field(rs, "Name"); }), 3167);
  Call(rs, "MoveNext");
  EXPECT_EQ(Field(rs, "Name").AsString(), "Dag");

  // A row changed by the other process since Edit: Update fails with 3197, the first change stays.
  Call(rs, "Edit");
  EXPECT_EQ(InChild([&] {
              Call(otherConnection(), "Execute", {"UPDATE People SET Score = 42 WHERE Name = 'Dag'"});
              return 0;
            }),
            0);
  SetField(rs, "Score", Variant(1));
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3197);
  Call(rs, "CancelUpdate");
  EXPECT_EQ(Field(rs, "Score").AsDouble(), 42);

  // With LockEdits, the other process's Edit is refused while this one holds the lock.
  Put(rs, "LockEdits", Variant(true));
  Call(rs, "Edit");
  EXPECT_EQ(InChild([&] {
              Variant other = Call(otherConnection(), "OpenRecordset", {"SELECT * FROM People WHERE Name = 'Dag'", 2});
              Put(other, "LockEdits", Variant(true));
              return DaoErrorOf([&] { Call(other, "Edit"); }) == 3260 ? 0 : 1;
            }),
            0);
  SetField(rs, "Score", Variant(6));
  Call(rs, "Update");
  EXPECT_EQ(InChild([&] {
              Variant other = Call(otherConnection(), "OpenRecordset", {"SELECT * FROM People WHERE Name = 'Dag'", 2});
              return Field(other, "Score").AsDouble() == 6 ? 0 : 1;
            }),
            0);
}

// "Bookmark = Bookmark" reads the current record again: a change made meanwhile through this
// connection or another shows without moving away and back.
TEST_F(RecordsetTest, GoingToTheCurrentBookmarkReadsTheRecordAgain) {
  Variant other = Call(Call(Engine(), "CreateWorkspace", {"O", "Admin", "", 2}), "OpenDatabase", {Path("people.mdb")});
  int round = 0;
  for (int type : {1, 2}) {
    for (const Variant* db : {&db_, &other}) {
      SCOPED_TRACE(std::to_string(type) + (db == &db_ ? " this connection" : " another connection"));
      Variant rs = Open("People", type);
      EXPECT_EQ(Field(rs, "Name").AsString(), "Ann");
      (void)Field(rs, "City");
      const std::string city = "City" + std::to_string(++round);
      Call(*db, "Execute", {Variant("UPDATE People SET City = '" + city + "' WHERE Name = 'Ann'")});
      com::Put(rs, "Bookmark", Get(rs, "Bookmark"));
      EXPECT_EQ(Field(rs, "City").AsString(), city);
    }
  }
}

}  // namespace
