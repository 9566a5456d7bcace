// A table kept outside SQLite (MemoryTable) served to the engine beside a native table with the
// same definition and rows: every statement and recordset must answer the same on both, changes
// must reach the foreign table, and its failures must come out as DAO's errors.

#include <functional>

#include "DaoTestEnvironment.h"
#include "MemoryTable.h"
#include "dao/Database.h"
#include "dao/store/NativeStore.h"

namespace {

using foreigntest::MemoryLog;
using foreigntest::MemoryRow;
using foreigntest::MemoryTable;

// People with names that differ in case and accents only, Nulls, and a city each.
const char* const kPeople[] = {
    "(1, 'Smith', 34, #5/1/1990#, 1)",  "(2, 'jones', 28, #2/11/1996#, 2)",  "(3, 'Émile', 51, #7/30/1973#, 1)",
    "(4, 'Bräcke', Null, #1/1/2001#, 3)", "(5, 'Zoë', 19, Null, 2)",           "(6, 'adams', 34, #12/24/1999#, Null)",
    "(7, 'SMITH', 40, #3/3/1985#, 1)",  "(8, 'Ecole', 22, #6/15/2004#, 3)",
};

struct Failure {
  int number = 0;
  std::string description;
};

class ForeignTableTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    auto store = dao::store::NativeStore::Create("", 1033);
    store_ = store.get();
    database_ = std::make_shared<dao::DatabaseObject>(std::make_shared<dao::ErrorLog>(), std::move(store), "people", "");
    db_ = Variant(DispatchRef(database_));
    Execute("CREATE TABLE Native (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(20), Age LONG, Born DATETIME, City LONG)");
    Execute("CREATE INDEX ByName ON Native (Name)");
    for (const char* row : kPeople) Execute(std::string("INSERT INTO Native VALUES ") + row);
    Execute("CREATE TABLE Cities (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, CityName TEXT(20))");
    Execute("INSERT INTO Cities VALUES (1, 'Oslo')");
    Execute("INSERT INTO Cities VALUES (2, 'Bergen')");
    Execute("INSERT INTO Cities VALUES (4, 'Molde')");

    // The foreign table: Native's definition under another name, its rows in their storage forms.
    log_ = std::make_shared<MemoryLog>();
    log_->textColumns = {false, true, false, false, false};
    log_->index = {"PrimaryKey", {0}, {false}, true};
    dao::store::Statement rows = store_->Sql().Prepare("SELECT ID, Name, Age, Born, City FROM Native ORDER BY rowid");
    while (rows.Step()) {
      MemoryRow row{log_->nextId++, {}};
      for (int i = 0; i < 5; ++i) {
        if (rows.IsNull(i)) row.values.emplace_back(std::monostate{});
        else if (i == 1 || i == 3) row.values.emplace_back(rows.Text(i));
        else row.values.emplace_back(rows.Int(i));
      }
      log_->rows.push_back(std::move(row));
    }
    dao::store::TableDef definition = *store_->FindTable("Native");
    definition.name = "Foreign";
    store_->CreateForeignTable(definition, std::make_unique<MemoryTable>(log_));
  }
  void TearDown() override {
    db_ = Variant();
    database_.reset();
    DaoTest::TearDown();
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  static std::string On(std::string sql, const char* table) {
    for (size_t at; (at = sql.find("{T}")) != std::string::npos;) sql.replace(at, 3, table);
    return sql;
  }
  // Every record of a recordset from where it stands, as "value|value|...".
  static std::vector<std::string> Records(const Variant& rs) {
    std::vector<std::string> out;
    Variant fields = Get(rs, "Fields");
    const int count = static_cast<int>(Get(fields, "Count").AsInteger());
    while (!Get(rs, "EOF").AsBoolean()) {
      std::string line;
      for (int i = 0; i < count; ++i) {
        Variant v = Get(Get(fields, "Item", {Variant(i)}), "Value");
        line += (i ? "|" : "") + (v.IsNull() ? std::string("<null>") : v.AsString());
      }
      out.push_back(line);
      Call(rs, "MoveNext");
    }
    return out;
  }
  std::vector<std::string> Query(const std::string& sql, int type = 4) {
    return Records(Call(db_, "OpenRecordset", {Variant(sql), Variant(type)}));
  }
  std::vector<std::string> AllOf(const char* table) { return Query(On("SELECT * FROM {T} ORDER BY ID", table)); }
  template <typename F>
  static Failure FailureOf(F&& call) {
    try {
      call();
    } catch (const EOleException& e) {
      return {e.Number(), e.Description()};
    }
    return {};
  }

  dao::store::NativeStore* store_ = nullptr;
  std::shared_ptr<dao::DatabaseObject> database_;
  Variant db_;
  std::shared_ptr<MemoryLog> log_;
};

// Statements over {T}, run on the foreign and the native table: the answers must be the same.
const char* const kStatements[] = {
    "SELECT * FROM {T} ORDER BY ID",
    "SELECT ID, Name FROM {T} WHERE ID = 3",
    "SELECT ID FROM {T} WHERE ID = '4'",
    "SELECT ID FROM {T} WHERE ID > 2 AND ID <= 6 ORDER BY ID",
    "SELECT ID FROM {T} WHERE ID IN (2, 5, 9) ORDER BY ID DESC",
    "SELECT ID FROM {T} WHERE Name = 'smith' ORDER BY ID",
    "SELECT ID FROM {T} WHERE Name = 'émile'",
    "SELECT ID FROM {T} WHERE Name <> 'Emile' AND Name Like 'e*' ORDER BY ID",
    "SELECT Name FROM {T} ORDER BY Name, ID",
    "SELECT Name FROM {T} WHERE Name Like 's*' ORDER BY ID",
    "SELECT Name FROM {T} WHERE Name >= 'B' AND Name < 'F' ORDER BY Name DESC",
    "SELECT Age, Count(*) AS N FROM {T} GROUP BY Age ORDER BY Age",
    "SELECT DISTINCT Name FROM {T} ORDER BY Name",
    "SELECT p.Name, c.CityName FROM {T} AS p INNER JOIN Cities AS c ON p.City = c.ID ORDER BY p.ID",
    "SELECT c.CityName, p.Name FROM Cities AS c LEFT JOIN {T} AS p ON p.City = c.ID ORDER BY c.ID, p.ID",
    "SELECT a.ID, b.ID FROM {T} AS a, {T} AS b WHERE a.Name = b.Name AND a.ID < b.ID",
    "SELECT Name FROM {T} WHERE Age > (SELECT Avg(Age) FROM {T}) ORDER BY ID",
    "SELECT ID FROM {T} WHERE City IN (SELECT ID FROM Cities WHERE CityName = 'Oslo') ORDER BY ID",
    "SELECT ID FROM {T} WHERE Born BETWEEN #1/1/1990# AND #12/31/1999# ORDER BY ID",
    "SELECT TOP 3 ID, Age FROM {T} ORDER BY Age DESC, ID",
    "SELECT ID FROM {T} WHERE Age Is Null OR Born Is Null ORDER BY ID",
    "SELECT Max(Name), Min(Born), Sum(Age), Count(Age) FROM {T}",
    "SELECT City, Max(Age) AS Oldest FROM {T} GROUP BY City HAVING Count(*) > 1 ORDER BY City",
};

TEST_F(ForeignTableTest, StatementsAnswerAsOnTheSameRowsInANativeTable) {
  for (const char* statement : kStatements) {
    EXPECT_EQ(Query(On(statement, "Foreign")), Query(On(statement, "Native"))) << statement;
  }
  // A saved query over the foreign table reads it as well.
  Call(db_, "CreateQueryDef", {"Elders", "SELECT Name FROM Foreign WHERE Age >= 34 ORDER BY Name, ID"});
  EXPECT_EQ(Records(Call(db_, "OpenRecordset", {"Elders", 4})), Query("SELECT Name FROM Native WHERE Age >= 34 ORDER BY Name, ID"));
}

TEST_F(ForeignTableTest, ConditionsOnTheIndexReachTheTableAsAWalk) {
  struct Case {
    const char* where;
    int walks;
    size_t conditions;  // handed to the last Walk
  };
  const Case cases[] = {
      {"ID = 3", 1, 1},
      {"ID > 2 AND ID < 5", 1, 2},
      {"ID >= 7.5", 1, 1},
      {"ID IN (2, 4)", 2, 1},  // one walk per value
      {"ID = 3 AND Name = 'x'", 1, 1},
  };
  for (const Case& c : cases) {
    log_->walks = log_->scans = 0;
    Query(std::string("SELECT ID FROM Foreign WHERE ") + c.where);
    EXPECT_EQ(log_->walks, c.walks) << c.where;
    EXPECT_EQ(log_->scans, 0) << c.where;
    EXPECT_EQ(log_->lastConditions.size(), c.conditions) << c.where;
    for (const auto& condition : log_->lastConditions) EXPECT_EQ(condition.column, 0) << c.where;
  }
}

TEST_F(ForeignTableTest, RecordsetsOfEveryTypeReadTheRows) {
  struct Case {
    const char* source;
    int type;
  };
  const Case cases[] = {
      {"{T}", 1}, {"{T}", 2}, {"{T}", 4}, {"{T}", 8},
      {"SELECT * FROM {T} WHERE Age > 20 ORDER BY Name, ID", 2},
      {"SELECT * FROM {T} WHERE Age > 20 ORDER BY Name, ID", 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Query(On(c.source, "Foreign"), c.type), Query(On(c.source, "Native"), c.type)) << c.source << " " << c.type;
  }

  for (const char* index : {"PrimaryKey", "ByName"}) {
    std::vector<std::string> seen[2];
    for (int i = 0; i < 2; ++i) {
      Variant rs = Call(db_, "OpenRecordset", {i ? "Native" : "Foreign", 1});
      Put(rs, "Index", Variant(index));
      seen[i] = Records(rs);
    }
    EXPECT_EQ(seen[0], seen[1]) << index;
  }

  struct SeekCase {
    const char* index;
    const char* op;
    Variant key;
  };
  const SeekCase seeks[] = {
      {"PrimaryKey", "=", Variant(5)},   {"PrimaryKey", ">=", Variant(5)}, {"PrimaryKey", "<", Variant(3)},
      {"PrimaryKey", "=", Variant(42)},  {"ByName", "=", Variant("smith")}, {"ByName", "=", Variant("ÉMILE")},
      {"ByName", ">", Variant("Ecole")}, {"ByName", "<=", Variant("b")},
  };
  for (const SeekCase& s : seeks) {
    std::string found[2];
    for (int i = 0; i < 2; ++i) {
      Variant rs = Call(db_, "OpenRecordset", {i ? "Native" : "Foreign", 1});
      Put(rs, "Index", Variant(s.index));
      Call(rs, "Seek", {Variant(s.op), s.key});
      found[i] = Get(rs, "NoMatch").AsBoolean() ? "no match" : Get(Get(rs, "Fields", {Variant("ID")}), "Value").AsString();
    }
    EXPECT_EQ(found[0], found[1]) << s.index << " " << s.op << " " << s.key.AsString();
  }
}

TEST_F(ForeignTableTest, SortFilterAndFindWorkOnADynasetOfTheTable) {
  struct Case {
    const char* sort;
    const char* filter;
    const char* find;
  };
  const Case cases[] = {
      {"Age DESC, ID", "", "Name = 'zoë'"},
      {"Name, ID", "Age > 25", "Name Like 'S*'"},
      {"", "City = 1 OR City Is Null", "Age = 40"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> seen[2];
    std::string found[2];
    for (int i = 0; i < 2; ++i) {
      Variant rs = Call(db_, "OpenRecordset", {i ? "Native" : "Foreign", 2});
      if (*c.sort) Put(rs, "Sort", Variant(c.sort));
      if (*c.filter) Put(rs, "Filter", Variant(c.filter));
      Variant derived = Call(rs, "OpenRecordset");
      Call(derived, "FindFirst", {Variant(c.find)});
      found[i] = Get(derived, "NoMatch").AsBoolean() ? "no match" : Get(Get(derived, "Fields", {Variant("ID")}), "Value").AsString();
      Call(derived, "FindNext", {Variant(c.find)});
      found[i] += Get(derived, "NoMatch").AsBoolean() ? "/none" : "/" + Get(Get(derived, "Fields", {Variant("ID")}), "Value").AsString();
      Call(derived, "MoveFirst");
      seen[i] = Records(derived);
    }
    EXPECT_EQ(seen[0], seen[1]) << c.sort << " " << c.filter;
    EXPECT_EQ(found[0], found[1]) << c.find;
  }
}

TEST_F(ForeignTableTest, ChangesReachTheTableAsTheyReachANativeOne) {
  const char* const changes[] = {
      "INSERT INTO {T} (ID, Name, Age) VALUES (9, 'Nils', '60')",
      "UPDATE {T} SET Age = Age + 1 WHERE City = 1",
      "UPDATE {T} SET Name = 'Berg', Born = #1/2/2003# WHERE ID = 2",
      "DELETE FROM {T} WHERE Age < 25",
      "INSERT INTO {T} SELECT ID + 100 AS ID, Name, Age, Born, City FROM Native AS n WHERE ID < 3",
      "UPDATE {T} AS p INNER JOIN Cities AS c ON p.City = c.ID SET p.Name = c.CityName WHERE c.ID = 2",
  };
  for (const char* change : changes) {
    Execute(On(change, "Foreign"));
    const int64_t affected = Get(db_, "RecordsAffected").AsInteger();
    Execute(On(change, "Native"));
    EXPECT_EQ(affected, Get(db_, "RecordsAffected").AsInteger()) << change;
    ASSERT_EQ(AllOf("Foreign"), AllOf("Native")) << change;
  }

  // And through a recordset: AddNew, Edit and Delete.
  for (const char* table : {"Foreign", "Native"}) {
    Variant rs = Call(db_, "OpenRecordset", {table, 2});
    Call(rs, "AddNew");
    Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(50));
    Put(Get(rs, "Fields", {Variant("Name")}), "Value", Variant("Åse"));
    Call(rs, "Update");
    Call(rs, "FindFirst", {"ID = 3"});
    Call(rs, "Edit");
    Put(Get(rs, "Fields", {Variant("Age")}), "Value", Variant(77));
    Call(rs, "Update");
    Call(rs, "FindFirst", {"ID = 101"});
    Call(rs, "Delete");
    Call(rs, "MoveLast");
    EXPECT_EQ(Get(Get(rs, "Fields", {Variant("Name")}), "Value").AsString(), "Åse") << table;
  }
  EXPECT_EQ(AllOf("Foreign"), AllOf("Native"));
}

TEST_F(ForeignTableTest, RefusedChangesComeOutWithDaosNumberAndChangeNothing) {
  const std::vector<std::string> before = AllOf("Foreign");
  struct Case {
    bool refuse;  // the table refuses every change (3027); else its unique index refuses a key
    std::function<void()> change;
    int number;
  };
  const Case cases[] = {
      {false, [&] { Execute("INSERT INTO Foreign (ID, Name) VALUES (1, 'Twin')"); }, 3022},
      {false, [&] { Execute("UPDATE Foreign SET ID = 10 - ID"); }, 3022},  // the second row fails
      {false, [&] {
         Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
         Call(rs, "Edit");
         Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(2));
         Call(rs, "Update");
       }, 3022},
      {true, [&] { Execute("DELETE FROM Foreign WHERE ID = 1"); }, 3027},
      {true, [&] {
         Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
         Call(rs, "AddNew");
         Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(60));
         Call(rs, "Update");
       }, 3027},
  };
  for (const Case& c : cases) {
    log_->refuseChanges = c.refuse;
    Failure f = FailureOf(c.change);
    EXPECT_EQ(f.number, c.number);
    EXPECT_EQ(f.description, dao::DaoErrorText(c.number, {}));
    log_->refuseChanges = false;
    EXPECT_EQ(AllOf("Foreign"), before) << f.number;
  }
  // The native table gives the same for the same statement.
  EXPECT_EQ(FailureOf([&] { Execute("UPDATE Native SET ID = 10 - ID"); }).number, 3022);
  EXPECT_GE(log_->rollbacks, 1);  // the statement that failed half-way was undone by Rollback
}

TEST_F(ForeignTableTest, TransactionsEndInTheTable) {
  const std::vector<std::string> before = AllOf("Foreign");
  database_->BeginTrans(1);
  Execute("INSERT INTO Foreign (ID, Name) VALUES (20, 'Temp')");
  EXPECT_EQ(FailureOf([&] { Execute("INSERT INTO Foreign (ID, Name) VALUES (20, 'Again')"); }).number, 3022);
  Execute("UPDATE Foreign SET Age = 99 WHERE ID = 1");
  EXPECT_EQ(Query("SELECT Name, Age FROM Foreign WHERE ID IN (1, 20) ORDER BY ID"),
            (std::vector<std::string>{"Smith|99", "Temp|<null>"}));
  database_->Rollback(1);
  EXPECT_EQ(AllOf("Foreign"), before);

  const int commits = log_->commits;
  database_->BeginTrans(1);
  database_->BeginTrans(2);
  Execute("INSERT INTO Foreign (ID, Name) VALUES (21, 'Kept')");
  database_->CommitTrans(2);
  database_->BeginTrans(2);
  Execute("INSERT INTO Foreign (ID, Name) VALUES (22, 'Undone')");
  database_->Rollback(2);
  database_->CommitTrans(1);
  EXPECT_EQ(Query("SELECT Name FROM Foreign WHERE ID > 20 ORDER BY ID"), (std::vector<std::string>{"Kept"}));
  EXPECT_EQ(log_->commits, commits + 1);

  // A statement outside a transaction that fails half-way ends in Rollback.
  const int rollbacks = log_->rollbacks;
  EXPECT_EQ(FailureOf([&] { Execute("UPDATE Foreign SET ID = 10 - ID"); }).number, 3022);
  EXPECT_EQ(log_->rollbacks, rollbacks + 1);
}

TEST_F(ForeignTableTest, AFailureInTheMiddleOfAScanSurfacesWithItsText) {
  log_->failScanAfter = 3;
  const std::string text = "Unrecognized database format 'people.dat' (page 7 of table People).";
  const std::function<void()> reads[] = {
      [&] { Query("SELECT * FROM Foreign"); },
      [&] { Query("SELECT Name FROM Foreign WHERE ID > 1"); },  // a walk
      [&] { Query("Foreign", 2); },
      [&] { Query("SELECT c.CityName, Count(*) FROM Foreign AS p INNER JOIN Cities AS c ON p.City = c.ID GROUP BY c.CityName"); },
      [&] { Execute("UPDATE Foreign SET Age = 1"); },
  };
  for (const auto& read : reads) {
    Failure f = FailureOf(read);
    EXPECT_EQ(f.number, 3343);
    EXPECT_EQ(f.description, text);
  }
  log_->failScanAfter.reset();
  EXPECT_EQ(Query("SELECT Count(*) FROM Foreign WHERE Age = 1"), (std::vector<std::string>{"0"}));
}

TEST_F(ForeignTableTest, ASchemaChangeOfTheTableIsRefused) {
  EXPECT_EQ(DaoErrorOf([&] { Execute("ALTER TABLE Foreign ADD COLUMN Extra LONG"); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Execute("CREATE INDEX ByAge ON Foreign (Age)"); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Execute("CREATE TABLE Foreign (X LONG)"); }), 3010);
  // Its definition is DAO's: fields, types and indexes as given.
  Variant def = Get(Get(db_, "TableDefs"), "Item", {"Foreign"});
  EXPECT_EQ(Get(Get(def, "Fields"), "Count").AsInteger(), 5);
  EXPECT_EQ(Get(Get(Get(def, "Fields"), "Item", {"Born"}), "Type").AsInteger(), 8);
  EXPECT_EQ(Get(Get(def, "Indexes"), "Count").AsInteger(), 2);
  Execute("DROP TABLE Foreign");
  EXPECT_EQ(DaoErrorOf([&] { Query("SELECT * FROM Foreign"); }), 3078);
}

}  // namespace
