/*
 * Drives a DAO engine through late-bound calls and checks that table, index and query definitions
 * are stored, read back, refused and shared as DAO does it. Definitions are built as detached
 * objects and take effect when appended to their collection, so the order is create, fill in,
 * append. Four of the tests start from the same sample table, and the last builds its own with
 * SQL. Collections hold what they last read, which is why the checks reopen the file, call Refresh
 * or call Idle before they look again.
 */
#include "DaoTestEnvironment.h"

namespace {

// GoogleTest makes a new fixture object for each test, so tests share only these helpers; each one
// creates a database file under its own name.
class SchemaTest : public DaoTest {
protected:
  Variant Workspace() { return Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2}); }

  // Builds the sample table through DAO objects: every field type, defaults, a required field,
  // properties and three indexes.
  void CreateSampleTable(const Variant& db) {
    // The table stays detached until the Append to TableDefs at the end, so fields, defaults and
    // indexes are all in place when the definition is stored.
    Variant table = Call(db, "CreateTableDef", {"Sample"});
    struct FieldCase {
      const char* name;
      int type;
      int size;
    };
    // EverythingSurvivesCloseAndReopen repeats these type codes by position and expects 16 fields,
    // so a change in order or number here must be made there too. A size of 0 means that Size is
    // left unset.
    const FieldCase fields[] = {{"Flag", 1, 0},   {"Tiny", 2, 0},     {"Small", 3, 0},  {"ID", 4, 0},
                                {"Price", 5, 0},  {"Ratio", 6, 0},    {"Amount", 7, 0}, {"Born", 8, 0},
                                {"Raw", 9, 20},   {"Title", 10, 50},  {"Photo", 11, 0}, {"Notes", 12, 0},
                                {"Key", 15, 0},   {"Big", 16, 0},     {"Num", 19, 0},   {"Dec", 20, 0}};
    for (const FieldCase& f : fields) {
      Variant field = Call(table, "CreateField", {f.name, f.type});
      if (f.size) Put(field, "Size", Variant(f.size));
      // The std::string makes this a comparison of characters; two const char* would compare
      // addresses.
      if (std::string(f.name) == "ID") Put(field, "Attributes", Variant(16));  // auto-increment
      Call(Get(table, "Fields"), "Append", {field});
    }
    // Looked up in lower case on purpose: names in DAO collections match without case.
    Variant title = Get(Get(table, "Fields"), "Item", {"title"});
    Put(title, "Required", Variant(true));
    // DefaultValue holds an expression, not a plain value, so a text default carries its own
    // quotes (five characters here) and a date its # signs.
    Put(title, "DefaultValue", Variant("\"abc\""));
    Put(Get(Get(table, "Fields"), "Item", {"Born"}), "DefaultValue", Variant("#12/31/1999#"));
    Put(Get(Get(table, "Fields"), "Item", {"Amount"}), "DefaultValue", Variant("0"));
    Variant born = Get(Get(table, "Fields"), "Item", {"Born"});
    // Format and Caption are not built in: each must be created on the field and appended before
    // it exists. Title gets neither, and the reopen test relies on that.
    Call(Get(born, "Properties"), "Append", {Call(born, "CreateProperty", {"Format", 10, "Short Date"})});
    Call(Get(born, "Properties"), "Append", {Call(born, "CreateProperty", {"Caption", 10, "Date of birth"})});

    Variant primary = Call(table, "CreateIndex", {"PrimaryKey"});
    // Only Primary is set; the reopen test expects Unique to follow from it.
    Put(primary, "Primary", Variant(true));
    Call(Get(primary, "Fields"), "Append", {Call(primary, "CreateField", {"ID"})});
    Call(Get(table, "Indexes"), "Append", {primary});
    Variant byTitle = Call(table, "CreateIndex", {"ByTitleDesc"});
    Put(byTitle, "Unique", Variant(true));
    Variant titleKey = Call(byTitle, "CreateField", {"Title"});
    // This attribute belongs to the index's own key field, not to the table's Title field, which
    // keeps its attributes.
    Put(titleKey, "Attributes", Variant(1));  // descending
    Call(Get(byTitle, "Fields"), "Append", {titleKey});
    // Append order is key order: Title first, then Born, which stays ascending with Attributes 0.
    Call(Get(byTitle, "Fields"), "Append", {Call(byTitle, "CreateField", {"Born"})});
    Call(Get(table, "Indexes"), "Append", {byTitle});
    Call(Get(db, "TableDefs"), "Append", {table});
  }
};

TEST_F(SchemaTest, EverythingSurvivesCloseAndReopen) {
  Variant ws = Workspace();
  Variant db = Call(ws, "CreateDatabase", {Path("sample.mdb"), ";LANGID=0x0409;CP=1252;COUNTRY=0"});
  CreateSampleTable(db);
  // A query created with a name is stored at once, with no Append.
  Call(db, "CreateQueryDef", {"Recent", "PARAMETERS [Since] DateTime; SELECT * FROM Sample WHERE Born > [Since]"});
  // Closing first makes the checks below read what the file holds, not the objects built above.
  Call(db, "Close");

  db = Call(ws, "OpenDatabase", {Path("sample.mdb")});
  Variant table = Get(Get(db, "TableDefs"), "Item", {"SAMPLE"});
  Variant fields = Get(table, "Fields");
  ASSERT_EQ(Get(fields, "Count").AsInteger(), 16);
  const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 19, 20};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Get(Get(fields, "Item", {i}), "Type").AsInteger(), types[i]) << i;
  Variant title = Get(fields, "Item", {"Title"});
  EXPECT_EQ(Get(title, "Size").AsInteger(), 50);
  EXPECT_EQ(Get(title, "Required").AsInteger(), -1);  // DAO's True
  EXPECT_EQ(Get(title, "DefaultValue").AsString(), "\"abc\"");
  EXPECT_EQ(Get(title, "Attributes").AsInteger() & 32, 32);  // updatable
  EXPECT_EQ(Get(Get(fields, "Item", {"Raw"}), "Size").AsInteger(), 20);
  EXPECT_EQ(Get(Get(fields, "Item", {"ID"}), "Size").AsInteger(), 4);
  // The mask keeps two bits and wants just the first: 17 gives 16 and passes, 49 gives 48 and
  // fails.
  EXPECT_EQ(Get(Get(fields, "Item", {"ID"}), "Attributes").AsInteger() & (16 | 32), 16);  // counter, not updatable
  Variant born = Get(fields, "Item", {"Born"});
  EXPECT_EQ(Get(born, "DefaultValue").AsString(), "#12/31/1999#");
  EXPECT_EQ(Get(Get(Get(born, "Properties"), "Item", {"format"}), "Value").AsString(), "Short Date");
  EXPECT_EQ(Get(Get(Get(born, "Properties"), "Item", {"Caption"}), "Value").AsString(), "Date of birth");
  // A property added to Born must not show up on Title; the error is the one for a missing
  // collection item.
  EXPECT_EQ(DaoErrorOf([&] { Get(Get(Get(fields, "Item", {"Title"}), "Properties"), "Item", {"Format"}); }), 3265);

  Variant indexes = Get(table, "Indexes");
  ASSERT_EQ(Get(indexes, "Count").AsInteger(), 2);
  Variant primary = Get(indexes, "Item", {"PrimaryKey"});
  EXPECT_TRUE(Get(primary, "Primary").AsBoolean());
  EXPECT_TRUE(Get(primary, "Unique").AsBoolean());
  // Position 1 also pins the order: sorted by name, ByTitleDesc would come before PrimaryKey.
  Variant byTitle = Get(indexes, "Item", {1});
  EXPECT_FALSE(Get(byTitle, "Primary").AsBoolean());
  EXPECT_TRUE(Get(byTitle, "Unique").AsBoolean());
  Variant keyFields = Get(byTitle, "Fields");
  ASSERT_EQ(Get(keyFields, "Count").AsInteger(), 2);
  EXPECT_EQ(Get(Get(keyFields, "Item", {0}), "Name").AsString(), "Title");
  EXPECT_EQ(Get(Get(keyFields, "Item", {0}), "Attributes").AsInteger(), 1);
  EXPECT_EQ(Get(Get(keyFields, "Item", {1}), "Attributes").AsInteger(), 0);

  Variant query = Get(Get(db, "QueryDefs"), "Item", {"recent"});
  EXPECT_EQ(Get(query, "SQL").AsString(), "PARAMETERS [Since] DateTime; SELECT * FROM Sample WHERE Born > [Since]");
  // Dates count days from 30 December 1899, so 40000 falls in July 2009 and a zero or unset stamp
  // fails.
  EXPECT_GT(Get(query, "DateCreated").AsDate(), 40000);
  EXPECT_EQ(Get(query, "MaxRecords").AsInteger(), 0);
}

TEST_F(SchemaTest, SystemTablesCarryTheSystemObjectBits) {
  Variant db = Call(Workspace(), "CreateDatabase", {Path("sys.mdb"), ";LANGID=0x0409"});
  CreateSampleTable(db);
  Variant tables = Get(db, "TableDefs");
  int system = 0, user = 0;
  for (int i = 0; i < Get(tables, "Count").AsInteger(); ++i) {
    Variant t = Get(tables, "Item", {i});
    // Either bit marks a system table. The mask includes the sign bit, so the result can be
    // negative and is tested against 0, not for being greater.
    bool isSystem = (Get(t, "Attributes").AsInteger() & static_cast<int>(0x80000002u)) != 0;
    std::string name = Get(t, "Name").AsString();
    // Checks both directions: an MSys name without the bits fails, and so does another name with
    // them.
    EXPECT_EQ(isSystem, name.rfind("MSys", 0) == 0) << name;
    (isSystem ? system : user)++;
  }
  EXPECT_GE(system, 5);
  EXPECT_EQ(user, 1);
}

TEST_F(SchemaTest, BadDefinitionsGiveDaoErrorsAndChangeNothing) {
  Variant db = Call(Workspace(), "CreateDatabase", {Path("bad.mdb"), ";LANGID=0x0409"});
  CreateSampleTable(db);
  Variant tableDefs = Get(db, "TableDefs");
  // Builds a detached table. It runs inside the DaoErrorOf lambdas below, so an expected error may
  // come from building the table as well as from appending it.
  auto tableWith = [&](const char* name, std::initializer_list<std::pair<const char*, int>> fields) {
    Variant t = Call(db, "CreateTableDef", {name});
    for (const auto& [field, type] : fields) Call(Get(t, "Fields"), "Append", {Call(t, "CreateField", {field, type})});
    return t;
  };
  // Clashes with Sample although the case differs. The same clash through CREATE TABLE below gives
  // 3010 instead.
  EXPECT_EQ(DaoErrorOf([&] { Call(tableDefs, "Append", {tableWith("sample", {{"x", 4}})}); }), 3367);
  EXPECT_EQ(DaoErrorOf([&] { Call(tableDefs, "Append", {tableWith("Empty", {})}); }), 3264);
  EXPECT_EQ(DaoErrorOf([&] { Call(tableDefs, "Append", {tableWith("Bad[Name]", {{"x", 4}})}); }), 3125);
  EXPECT_EQ(DaoErrorOf([&] { Call(tableDefs, "Append", {tableWith("Twice", {{"x", 4}, {"X", 10}})}); }), 3191);
  EXPECT_EQ(DaoErrorOf([&] { Call(tableDefs, "Append", {tableWith("OddType", {{"x", 99}})}); }), 3259);
  EXPECT_EQ(DaoErrorOf([&] { Get(tableDefs, "Item", {"Missing"}); }), 3265);
  // Refresh reads the collection again, so the count shows what is stored and would reveal a table
  // left by a failed Append.
  Call(tableDefs, "Refresh");
  EXPECT_EQ(Get(tableDefs, "Count").AsInteger(), 9);  // eight system tables and Sample

  Variant sample = Get(tableDefs, "Item", {"Sample"});
  Variant second = Call(sample, "CreateIndex", {"Second"});
  // Sample already has PrimaryKey as its primary index, and a table can have only one.
  Put(second, "Primary", Variant(true));
  Call(Get(second, "Fields"), "Append", {Call(second, "CreateField", {"Title"})});
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(sample, "Indexes"), "Append", {second}); }), 3283);
  // Title is a key of ByTitleDesc, so it cannot be deleted while that index exists.
  EXPECT_EQ(DaoErrorOf([&] { Call(Get(sample, "Fields"), "Delete", {"Title"}); }), 3280);
  // Type can be set only before a field is appended to a stored table.
  EXPECT_EQ(DaoErrorOf([&] { Put(Get(Get(sample, "Fields"), "Item", {"Title"}), "Type", Variant(4)); }), 3219);

  // The same through DDL: each statement fails with DAO's number and the schema stays.
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"CREATE TABLE Sample (x LONG)"}); }), 3010);
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"CREATE TABLE"}); }), 3290);
  EXPECT_EQ(DaoErrorOf([&] { Call(db, "Execute", {"DROP TABLE Nowhere"}); }), 3376);
  Call(tableDefs, "Refresh");
  EXPECT_EQ(Get(tableDefs, "Count").AsInteger(), 9);
  // After all the failures a valid statement must still work on the same database.
  Call(db, "Execute", {"ALTER TABLE Sample ADD COLUMN Extra TEXT(5)"});
  Call(tableDefs, "Refresh");
  EXPECT_EQ(Get(Get(Get(Get(tableDefs, "Item", {"Sample"}), "Fields"), "Item", {"Extra"}), "Size").AsInteger(), 5);
}

TEST_F(SchemaTest, AnotherConnectionSeesASchemaChangeAfterIdle) {
  Variant first = Call(Workspace(), "CreateDatabase", {Path("shared.mdb"), ";LANGID=0x0409"});
  Variant secondEngine = Engine();
  Variant second = Call(Call(secondEngine, "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Path("shared.mdb")});
  Variant secondTables = Get(second, "TableDefs");
  int before = Get(secondTables, "Count").AsInteger();
  CreateSampleTable(first);
  EXPECT_EQ(Get(secondTables, "Count").AsInteger(), before);  // cached until told
  Call(secondEngine, "Idle", {8});
  // secondTables is the object fetched before the change, so Idle must bring the existing
  // collection up to date, not just later ones.
  EXPECT_EQ(Get(secondTables, "Count").AsInteger(), before + 1);
  EXPECT_EQ(Get(Get(secondTables, "Item", {"Sample"}), "Name").AsString(), "Sample");
}

// Recordsets opened one after another on the same connection keep the table's definition; a
// change another connection commits, to the SQLite schema or only to the stored DAO facts, must
// still show in the next one.
TEST_F(SchemaTest, RecordsetSeesDefinitionChangedByAnotherConnection) {
  Variant first = Call(Workspace(), "CreateDatabase", {Path("changed.mdb"), ";LANGID=0x0409"});
  Call(first, "Execute", {"CREATE TABLE Items (ID LONG, Name TEXT(10))"});
  Variant second = Call(Call(Engine(), "CreateWorkspace", {"W2", "Admin", "", 2}), "OpenDatabase", {Path("changed.mdb")});
  // Opens a new recordset on the first connection at each call, so each count comes from a fresh
  // open.
  auto fieldCount = [&] { return Get(Get(Call(first, "OpenRecordset", {"Items", 2}), "Fields"), "Count").AsInteger(); };
  EXPECT_EQ(fieldCount(), 2);

  Call(second, "Execute", {"ALTER TABLE Items ADD COLUMN Extra TEXT(10)"});
  EXPECT_EQ(fieldCount(), 3);
  // The kept definition names a column that is gone: the open does not fail on it.
  Call(second, "Execute", {"ALTER TABLE Items DROP COLUMN Extra"});
  EXPECT_EQ(fieldCount(), 2);

  // This change leaves the field count at 2, so counting could not reveal it; only the refused row
  // below does.
  Variant name = Get(Get(Get(Get(second, "TableDefs"), "Item", {"Items"}), "Fields"), "Item", {"Name"});
  Put(name, "Required", Variant(true));
  Variant rs = Call(first, "OpenRecordset", {"Items", 2});
  Call(rs, "AddNew");
  // Name is left without a value, which is what Update must now refuse.
  Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(1));
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Update"); }), 3314);
  // The kept definition names a table that is gone: DAO's error for a missing table, not SQLite's.
  rs = Variant();
  // rs was emptied first, so it no longer holds Items open on the first connection when the second
  // drops the table.
  Call(second, "Execute", {"DROP TABLE Items"});
  EXPECT_EQ(DaoErrorOf([&] { Call(first, "OpenRecordset", {"Items", 2}); }), 3078);
}

}  // namespace

