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

// What a call threw, or number 0 with an empty description when it threw nothing. A test that
// expects an error therefore fails on the number rather than passing unnoticed.
struct Failure {
  int number = 0;
  std::string description;
};

// Holds one database with the same people twice: Native, kept by SQLite, and Foreign, kept by a
// MemoryTable. Tests run one operation on both and compare the answers, and they use the MemoryLog
// shared with the table to count its scans, walks and finds and to switch its failures on. Many
// loops run over two indices, where 0 is the foreign table and 1 the native one.
class ForeignTableTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    auto store = dao::store::NativeStore::Create("", 1033);
    // The raw pointer has to be taken before the next line moves the store into the database
    // object. It owns nothing and may be used only while the database lives.
    store_ = store.get();
    database_ = std::make_shared<dao::DatabaseObject>(std::make_shared<dao::ErrorLog>(), std::move(store), "people", "");
    db_ = Variant(DispatchRef(database_));
    Execute("CREATE TABLE Native (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(20), Age LONG, Born DATETIME, City LONG)");
    Execute("CREATE INDEX ByName ON Native (Name)");
    for (const char* row : kPeople) Execute(std::string("INSERT INTO Native VALUES ") + row);
    // Neither side of the City relation is complete: Bräcke and Ecole name city 3, which has no
    // row, adams has a Null city, and Molde (4) has no people. Inner and outer joins thus give
    // different rows, and a join that drops or invents a match shows up.
    Execute("CREATE TABLE Cities (ID LONG CONSTRAINT PrimaryKey PRIMARY KEY, CityName TEXT(20))");
    Execute("INSERT INTO Cities VALUES (1, 'Oslo')");
    Execute("INSERT INTO Cities VALUES (2, 'Bergen')");
    Execute("INSERT INTO Cities VALUES (4, 'Molde')");

    // Comes last because AddForeign copies the rows Native holds at that moment. Column 0 is ID,
    // so this table can be walked by its primary key alone, although the copied definition also
    // lists ByName.
    log_ = AddForeign("Foreign", {"PrimaryKey", {0}, {false}, true});
  }
  // A foreign table with the definition of native table `source` under another name and its rows
  // in their storage forms, walkable by `index`.
  std::shared_ptr<MemoryLog> AddForeign(const char* name, dao::store::ForeignIndex index, const char* source = "Native") {
    // A copy, so that renaming it leaves the source's own definition as it is.
    dao::store::TableDef definition = *store_->FindTable(source);
    definition.name = name;
    auto log = std::make_shared<MemoryLog>();
    for (const auto& field : definition.fields) {
      // One entry for each field, in field order, so the position in this list is the column
      // number. That is why the counter's column is the size just reached minus one: for Kinds,
      // whose first field is the counter, 1 - 1 = 0.
      log->textColumns.push_back(field.type == dao::store::type::Text || field.type == dao::store::type::Memo);
      if (field.attributes & dao::store::fieldattr::AutoIncrField) log->counterColumn = static_cast<int>(log->textColumns.size() - 1);
    }
    log->index = std::move(index);
    // Rows are read in rowid order and numbered from nextId as they come, so the copies' ids
    // follow the order of the native rowids. Tests that compare conditions on rowid between the
    // two tables depend on this.
    dao::store::Statement rows = store_->Sql().Prepare(std::string("SELECT * FROM ") + source + " ORDER BY rowid");
    while (rows.Step()) {
      MemoryRow row{log->nextId++, {}};
      for (int i = 0; i < rows.ColumnCount(); ++i) {
        // The storage class decides, not the declared field type, so a value enters the foreign
        // table in the form SQLite keeps it in. The class is read before any of the accessors,
        // because SQLite leaves it undefined once an accessor has converted the value.
        switch (sqlite3_column_type(rows.Handle(), i)) {
          case SQLITE_NULL: row.values.emplace_back(std::monostate{}); break;
          case SQLITE_INTEGER: row.values.emplace_back(rows.Int(i)); break;
          case SQLITE_FLOAT: row.values.emplace_back(rows.Real(i)); break;
          case SQLITE_TEXT: row.values.emplace_back(rows.Text(i)); break;
          // SQLite has five storage classes, so what is left here is a blob. Its bytes go into a
          // vector, which keeps it distinct from text in the row's value.
          default: {
            std::string bytes = rows.Blob(i);
            row.values.emplace_back(std::vector<uint8_t>(bytes.begin(), bytes.end()));
          }
        }
      }
      log->rows.push_back(std::move(row));
    }
    // The table and the caller share the log. After the store has taken ownership of the table, a
    // test can still read its counters and set its failure switches through the returned pointer.
    store_->CreateForeignTable(definition, std::make_unique<MemoryTable>(log));
    return log;
  }
  void TearDown() override {
    // The Variant holds a reference to the database object, so it is released before the fixture's
    // own pointer, and both go before the base class tears down its environment.
    db_ = Variant();
    database_.reset();
    DaoTest::TearDown();
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql)}); }
  // Replaces every {T}, so a self join such as "{T} AS a, {T} AS b" gets the name in both places.
  // The search restarts from the beginning each time, so a table name that itself contained {T}
  // would loop forever.
  static std::string On(std::string sql, const char* table) {
    for (size_t at; (at = sql.find("{T}")) != std::string::npos;) sql.replace(at, 3, table);
    return sql;
  }
  // Every record of a recordset from where it stands, as "value|value|...".
  static std::vector<std::string> Records(const Variant& rs) {
    // Reads on until EOF and leaves the recordset there, so a caller that has moved it must go
    // back to the first record to see all of them. A Null is written as <null>, which keeps it
    // apart from an empty string: Temp with no age gives "Temp|<null>".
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
  // The type is DAO's recordset type: 1 table, 2 dynaset, 4 snapshot, 8 forward-only. The same
  // call takes either SQL or a bare table name as its source.
  std::vector<std::string> Query(const std::string& sql, int type = 4) {
    return Records(Call(db_, "OpenRecordset", {Variant(sql), Variant(type)}));
  }
  // The whole table as a value, used to compare the two tables and to take a picture before a
  // change that must leave no trace. Sorting by ID makes it independent of the order in which rows
  // are stored.
  std::vector<std::string> AllOf(const char* table) { return Query(On("SELECT * FROM {T} ORDER BY ID", table)); }
  // Runs the call and turns either of the two exception types into a Failure. Two are needed
  // because a statement run through the Variant raises EOleException, while BeginTrans,
  // CommitTrans and the store are called directly in C++. Any other exception passes through and
  // fails the test.
  template <typename F>
  static Failure FailureOf(F&& call) {
    try {
      call();
    } catch (const EOleException& e) {
      return {e.Number(), e.Description()};
    } catch (const dao::store::DaoFailure& e) {  // from the database object's own members
      return {e.Number(), e.Message()};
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
    "SELECT ID FROM {T} WHERE ID IN (7, 2, 5) ORDER BY ID",
    "SELECT n.Name, f.Age FROM Native AS n INNER JOIN {T} AS f ON f.ID = n.ID + 1 ORDER BY n.ID",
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

// The lists are compared in order, so a statement that can return several rows needs an ORDER BY
// that settles it; those without one return a single row. The self join, for example, finds just
// the pair 1 and 7, Smith and SMITH. Keep to this when adding to kStatements.
TEST_F(ForeignTableTest, StatementsAnswerAsOnTheSameRowsInANativeTable) {
  for (const char* statement : kStatements) {
    EXPECT_EQ(Query(On(statement, "Foreign")), Query(On(statement, "Native"))) << statement;
  }
  // A saved query over the foreign table reads it as well.
  Call(db_, "CreateQueryDef", {"Elders", "SELECT Name FROM Foreign WHERE Age >= 34 ORDER BY Name, ID"});
  EXPECT_EQ(Records(Call(db_, "OpenRecordset", {"Elders", 4})), Query("SELECT Name FROM Native WHERE Age >= 34 ORDER BY Name, ID"));
}

// Walked by a text index, the table answers conditions on text in Jet's order; SQLite's ranges in
// NOCASE and its sorts stay with SQLite.
TEST_F(ForeignTableTest, StatementsAnswerAlikeOverATextIndex) {
  // Columns 1 and 0 are Name and ID, with one direction flag for each, and the last flag says the
  // index is not unique: Smith and SMITH are equal keys.
  auto log = AddForeign("Named", {"ByName", {1, 0}, {false, true}, false});
  for (const char* statement : kStatements) {
    EXPECT_EQ(Query(On(statement, "Named")), Query(On(statement, "Native"))) << statement;
  }
  // An equality on the first index column lets a condition on the second go along with it, so
  // "Name = 'smith' AND ID < 5" hands over two. The two bounds of a range on Name also count as
  // two.
  struct Case {
    const char* where;
    size_t conditions;  // handed to Walk
  };
  const Case cases[] = {
      {"Name = 'SMITH'", 1},
      {"Name = 'ÉMILE'", 1},
      {"Name > 'b' AND Name <= 'e'", 2},
      {"Name = 'smith' AND ID < 5", 2},
  };
  for (const Case& c : cases) {
    // The counters add up over the life of the table, so they are cleared before each query. The
    // query on Native that follows does not touch them.
    log->walks = log->scans = 0;
    EXPECT_EQ(Query(std::string("SELECT ID FROM Named WHERE ") + c.where), Query(std::string("SELECT ID FROM Native WHERE ") + c.where)) << c.where;
    EXPECT_EQ(log->walks, 1) << c.where;
    EXPECT_EQ(log->lastConditions.size(), c.conditions) << c.where;
  }
}

// The engine's own statements are SQLite's, without Jet's collation: the declared columns must
// give a foreign table a native one's collations and affinities.
TEST_F(ForeignTableTest, PlainSqliteStatementsSeeTheColumnsOfANativeTable) {
  AddForeign("Named", {"ByName", {1, 0}, {false, true}, false});
  // Prepares the SQL directly on the store's SQLite connection, past the translation that db_
  // applies to Jet's SQL. Literals, comparisons and sorting are therefore SQLite's own.
  auto rows = [&](const std::string& sql) {
    std::vector<std::string> out;
    dao::store::Statement s = store_->Sql().Prepare(sql);
    while (s.Step()) {
      std::string line;
      for (int i = 0; i < s.ColumnCount(); ++i) line += (i ? "|" : "") + (s.IsNull(i) ? std::string("<null>") : s.Text(i));
      out.push_back(line);
    }
    return out;
  };
  // The values are of mixed types to show whether the column's affinity is applied, and NOCASE
  // folds ASCII letters only. So 'ZOË' does not find 'Zoë' while 'ADAMS' finds 'adams', and of the
  // rowids 5.0, 7.5 and 'x' only the first can match a row.
  const char* const statements[] = {
      "SELECT ID FROM {T} WHERE Name = 'smith' ORDER BY ID",
      "SELECT ID FROM {T} WHERE Name > 'y' ORDER BY ID",  // NOCASE puts 'Émile' after 'y'
      "SELECT ID FROM {T} WHERE Name >= 'b' AND Name < 'f' ORDER BY ID",
      "SELECT Name, ID FROM {T} ORDER BY Name, ID DESC",
      "SELECT Name, Count(*) FROM {T} GROUP BY Name ORDER BY 1",
      "SELECT ID FROM {T} WHERE Name IN ('ZOË', 'jones', 'ADAMS') ORDER BY ID",
      "SELECT ID FROM {T} WHERE Born > '1995' ORDER BY ID",
      "SELECT typeof(ID), typeof(Name), typeof(Born) FROM {T} WHERE ID IN ('3', 5.0)",
      "SELECT ID FROM {T} WHERE rowid = '4'",
      "SELECT ID FROM {T} WHERE rowid IN (5.0, 7.5, 'x') ORDER BY ID",
      "SELECT ID FROM {T} WHERE rowid BETWEEN 2.5 AND '6' ORDER BY rowid",
  };
  for (const char* statement : statements) {
    EXPECT_EQ(rows(On(statement, "Named")), rows(On(statement, "Native"))) << statement;
  }
  // Values written by plain statements take the column's affinity, as in a native table.
  for (const char* table : {"Named", "Native"})
    store_->Sql().Exec(std::string("INSERT INTO ") + table + " (ID, Name, Age, City) VALUES ('30', 5, '61', 2.0)");
  const char* check = "SELECT typeof(ID), typeof(Name), typeof(Age), typeof(City), Name FROM {T} WHERE ID = 30";
  EXPECT_EQ(rows(On(check, "Named")), rows(On(check, "Native")));
  // The comparison above would also hold if both tables were wrong in the same way, so the result
  // is spelled out as well: '30', '61' and 2.0 become integers, and the number 5 becomes text in
  // Name.
  EXPECT_EQ(rows(On(check, "Named")), (std::vector<std::string>{"integer|text|integer|integer|5"}));
}

// Checks how the rows are reached rather than which rows come back; the query's result is ignored.
// A condition on a column outside the index, such as Name, is not handed over and is left for
// SQLite to test, so "ID = 3 AND Name = 'x'" counts one condition.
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
  // Joins put the table where it is read once, or walked by its key per row of the other.
  for (const char* join : {"SELECT p.Name FROM Cities AS c INNER JOIN Foreign AS p ON p.City = c.ID",
                           "SELECT p.Name FROM Native AS n LEFT JOIN Foreign AS p ON p.ID = n.ID WHERE n.Age > 30",
                           "SELECT p.Name FROM Foreign AS p WHERE p.City IN (SELECT ID FROM Cities)"}) {
    log_->walks = log_->scans = 0;
    Query(join);
    // Either plan is accepted: one pass over the table, or walks by its key. What must not happen
    // is a full scan for each row of the other table; with the three rows of Cities on the outside
    // that would count 3.
    EXPECT_LE(log_->scans, 1) << join;
    EXPECT_TRUE(log_->scans == 1 || log_->walks > 0) << join;
  }
  // The key's order comes from the walk, also with the row id a table-type recordset adds as its
  // tie-break (the primary key's values are all different): no scan, so no sort.
  for (const char* source : {"SELECT ID FROM Foreign ORDER BY ID", "Foreign"}) {
    log_->walks = log_->scans = 0;
    // The bare table name is opened as a table-type recordset and the SELECT as a snapshot. The
    // first letter of the source tells them apart, and only the table type has an Index to set.
    Variant rs = Call(db_, "OpenRecordset", {Variant(source), Variant(*source == 'F' ? 1 : 4)});
    if (*source == 'F') Put(rs, "Index", Variant("PrimaryKey"));
    EXPECT_EQ(Records(rs).size(), 8u) << source;
    EXPECT_EQ(log_->scans, 0) << source;
    EXPECT_GE(log_->walks, 1) << source;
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
  // For the bare table names no order is asked for, yet the lists are compared in order. The
  // foreign table must therefore also come out in the native table's default order for every
  // recordset type.
  for (const Case& c : cases) {
    EXPECT_EQ(Query(On(c.source, "Foreign"), c.type), Query(On(c.source, "Native"), c.type)) << c.source << " " << c.type;
  }

  // Foreign can be walked by PrimaryKey only, so its records in ByName order have to be sorted by
  // other means and must still match the native index, ties between Smith and SMITH included.
  for (const char* index : {"PrimaryKey", "ByName"}) {
    std::vector<std::string> seen[2];
    for (int i = 0; i < 2; ++i) {
      Variant rs = Call(db_, "OpenRecordset", {i ? "Native" : "Foreign", 1});
      Put(rs, "Index", Variant(index));
      seen[i] = Records(rs);
    }
    EXPECT_EQ(seen[0], seen[1]) << index;
  }

  // The keys cover a hit, a miss (42) and a key that two records share: "smith" equals both Smith
  // and SMITH, and both tables must stop at the same one.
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
      // Seek searches the current index, so Index is set first. Each case opens a new recordset,
      // which keeps the position left by one Seek from influencing the next.
      Put(rs, "Index", Variant(s.index));
      Call(rs, "Seek", {Variant(s.op), s.key});
      // NoMatch is asked first, because after a failed Seek there is no record whose ID could be
      // read.
      found[i] = Get(rs, "NoMatch").AsBoolean() ? "no match" : Get(Get(rs, "Fields", {Variant("ID")}), "Value").AsString();
    }
    EXPECT_EQ(found[0], found[1]) << s.index << " " << s.op << " " << s.key.AsString();
  }
}

TEST_F(ForeignTableTest, ADynasetReadsItsRecordsByIdAndReportsDeletedOnes) {
  for (int id = 10; id < 210; ++id) Execute("INSERT INTO Foreign (ID, Name) VALUES (" + std::to_string(id) + ", 'n')");
  // Cleared after the inserts, so that only the work of opening and reading the dynaset is
  // counted. The 200 new rows and the 8 people make the 208 records expected below.
  log_->scans = log_->finds = log_->walks = 0;
  Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
  EXPECT_EQ(Records(rs).size(), 208u);
  // One pass for the keyset (a walk of the primary key, which gives the keyset's order by the key
  // and then rowid); the windows of records are read by their ids.
  EXPECT_EQ(log_->scans + log_->walks, 1);
  EXPECT_GE(log_->finds, 190);

  for (const char* table : {"Foreign", "Native"}) {
    // The keyset is built when the dynaset opens, so the record deleted next is still in it.
    // MoveNext goes from ID 1 to the place of ID 2, and the error comes when a field there is
    // read.
    Variant dynaset = Call(db_, "OpenRecordset", {table, 2});
    Execute(std::string("DELETE FROM ") + table + " WHERE ID = 2");
    Call(dynaset, "MoveNext");
    EXPECT_EQ(DaoErrorOf([&] { Get(Get(dynaset, "Fields", {Variant("Name")}), "Value"); }), 3167) << table;
  }
}

// The finds are recorded as a pair, the ID FindFirst reaches and the one FindNext reaches after
// it. In the second case, sorted by Name with ages above 25, 'S*' gives "1/7"; in the first, only
// Zoë matches and the result is "5/none".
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
      // In DAO, Sort and Filter leave the open recordset as it is and apply to one opened from it,
      // so everything after this line reads the derived recordset.
      Variant derived = Call(rs, "OpenRecordset");
      Call(derived, "FindFirst", {Variant(c.find)});
      found[i] = Get(derived, "NoMatch").AsBoolean() ? "no match" : Get(Get(derived, "Fields", {Variant("ID")}), "Value").AsString();
      Call(derived, "FindNext", {Variant(c.find)});
      found[i] += Get(derived, "NoMatch").AsBoolean() ? "/none" : "/" + Get(Get(derived, "Fields", {Variant("ID")}), "Value").AsString();
      // The finds have moved the current record, and Records reads from where the recordset
      // stands.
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
  // The changes build on each other: the last one renames 102, which the INSERT before it created.
  // RecordsAffected is read before the same statement runs on Native and replaces it. A difference
  // stops the test at once, since every later comparison would only repeat it.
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
    // ID 101 exists only because the INSERT ... SELECT above copied person 1 with 100 added to the
    // ID.
    Call(rs, "FindFirst", {"ID = 101"});
    Call(rs, "Delete");
    // A record added through a dynaset stands at its end, whatever its key: the last record is Åse
    // with ID 50, although 102 is still in the table.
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
  // The UPDATE fails when one row has already changed: 1 becomes 9, which is free, then 2 becomes
  // 8, which Ecole holds. It therefore shows that a statement's earlier changes are undone too. In
  // the Edit case the first record, ID 1, is given the ID of the second.
  const Case cases[] = {
      {false, [&] { Execute("INSERT INTO Foreign (ID, Name) VALUES (1, 'Twin')"); }, 3022},
      {false, [&] { Execute("UPDATE Foreign SET ID = 10 - ID"); }, 3022},  // the second row fails
      {false, [&] {
         Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
         Call(rs, "Edit");
         Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(2));
         Call(rs, "Update");
       }, 3022},
      {false, [&] { Execute("INSERT INTO Foreign (Name) VALUES ('Nobody')"); }, 3058},  // a Null primary key
      {true, [&] { Execute("DELETE FROM Foreign WHERE ID = 1"); }, 3027},
      {true, [&] {
         Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
         Call(rs, "AddNew");
         Put(Get(rs, "Fields", {Variant("ID")}), "Value", Variant(60));
         Call(rs, "Update");
       }, 3027},
  };
  for (const Case& c : cases) {
    // The calls in the list run only here, after the switch is set. It is cleared again before the
    // table is compared, so that it holds for this one change alone.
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
  // A statement that fails inside a transaction undoes itself and nothing else: row 20 from before
  // it is still there, and the UPDATE after it works. The query below sees both until the
  // rollback.
  EXPECT_EQ(FailureOf([&] { Execute("INSERT INTO Foreign (ID, Name) VALUES (20, 'Again')"); }).number, 3022);
  Execute("UPDATE Foreign SET Age = 99 WHERE ID = 1");
  EXPECT_EQ(Query("SELECT Name, Age FROM Foreign WHERE ID IN (1, 20) ORDER BY ID"),
            (std::vector<std::string>{"Smith|99", "Temp|<null>"}));
  database_->Rollback(1);
  EXPECT_EQ(AllOf("Foreign"), before);

  // Inner transactions must not commit the table on their own. The inner commit keeps row 21 and
  // the inner rollback drops row 22, but the table counts a single commit, the one of the outer
  // transaction.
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

// The table commits before SQLite does: when it cannot, nothing of the transaction stays, in the
// table or in the native tables beside it.
TEST_F(ForeignTableTest, ACommitTheTableRefusesUndoesTheWholeTransaction) {
  const std::vector<std::string> foreign = AllOf("Foreign"), native = AllOf("Native");
  // Stays set for both halves of the test. First a lone statement, whose own commit is refused,
  // and then an explicit transaction that has changed a native and the foreign table.
  log_->failCommit = true;
  EXPECT_EQ(FailureOf([&] { Execute("INSERT INTO Foreign (ID, Name) VALUES (30, 'Lost')"); }).number, 3026);
  EXPECT_EQ(AllOf("Foreign"), foreign);

  database_->BeginTrans(1);
  Execute("INSERT INTO Native (ID, Name) VALUES (31, 'Lost too')");
  Execute("UPDATE Foreign SET Age = 0");
  Failure f = FailureOf([&] { database_->CommitTrans(1); });
  EXPECT_EQ(f.number, 3026);
  EXPECT_EQ(f.description, dao::DaoErrorText(3026, {}));
  log_->failCommit = false;
  // SQLite returns nonzero here when no transaction is active. Were one left open, the changes
  // would still be pending and later statements would join it.
  EXPECT_TRUE(sqlite3_get_autocommit(store_->Sql().Handle()));  // no transaction left open
  EXPECT_EQ(AllOf("Foreign"), foreign);
  EXPECT_EQ(AllOf("Native"), native);
  // The program's Rollback after the failed commit finds nothing more to undo, and later work lasts.
  database_->Rollback(1);
  Execute("INSERT INTO Native (ID, Name) VALUES (32, 'Kept')");
  EXPECT_TRUE(sqlite3_get_autocommit(store_->Sql().Handle()));
}

TEST_F(ForeignTableTest, AFailureInTheMiddleOfAScanSurfacesWithItsText) {
  log_->failScanAfter = 3;
  // Must be the very text the table raises. It names a page and a table, so a standard message
  // rebuilt from the error number alone would not pass; the text has to travel through SQLite
  // unchanged.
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
  // Nobody has the age 1, so a count of 0 shows that the UPDATE which broke off during its scan
  // left no row changed.
  EXPECT_EQ(Query("SELECT Count(*) FROM Foreign WHERE Age = 1"), (std::vector<std::string>{"0"}));
}

TEST_F(ForeignTableTest, ValuesOfEveryTypeCrossAsInANativeTable) {
  Execute("CREATE TABLE Kinds (ID COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, Flag YESNO, Small BYTE, Price CURRENCY, "
          "Ratio SINGLE, Amount DOUBLE, Stamp DATETIME, Note MEMO, Data LONGBINARY, Tag GUID, Code TEXT(5))");
  AddForeign("ForeignKinds", {"PrimaryKey", {0}, {false}, true}, "Kinds");
  auto field = [](const Variant& rs, const char* name) { return Get(rs, "Fields", {Variant(name)}); };
  // Writes the Variant's type number before each value, so that equal text of different types,
  // such as an integer and a double 5, still counts as a difference. Of an array only the element
  // count is written; a Null has nothing after the colon.
  auto typed = [&](const Variant& rs) {
    std::vector<std::string> out;
    for (Call(rs, "MoveFirst"); !Get(rs, "EOF").AsBoolean(); Call(rs, "MoveNext")) {
      std::string line;
      for (const char* name : {"ID", "Flag", "Small", "Price", "Ratio", "Amount", "Stamp", "Note", "Data", "Tag", "Code"}) {
        Variant v = Get(field(rs, name), "Value");
        line += std::to_string(static_cast<int>(v.Type())) + ":" + (v.IsArray() ? std::to_string(v.Array().Count()) : v.IsNull() ? "" : v.AsString()) + " ";
      }
      out.push_back(line);
    }
    return out;
  };
  std::vector<std::string> seen[2];
  for (int i = 0; i < 2; ++i) {
    Variant rs = Call(db_, "OpenRecordset", {i ? "Kinds" : "ForeignKinds", 2});
    Call(rs, "AddNew");
    Put(field(rs, "Flag"), "Value", Variant(true));
    // Several values are of another type than their field and must be converted alike: text into a
    // BYTE here, a number into TEXT for Code. Ratio rounds 0.1 to single precision, and Amount
    // gets 2^40, too large for 32 bits but exact in a double.
    Put(field(rs, "Small"), "Value", Variant("200"));
    Put(field(rs, "Price"), "Value", Variant(12.34));
    Put(field(rs, "Ratio"), "Value", Variant(0.1));
    Put(field(rs, "Amount"), "Value", Variant(int64_t{1} << 40));
    // The fraction is the time of day: 0.5625 of 24 hours is 13:30, so a date that loses its time
    // on the way would differ.
    Put(field(rs, "Stamp"), "Value", Variant::FromDate(TDateTime(36518.5625)));
    Put(field(rs, "Note"), "Value", Variant(std::string(3000, 'x') + "ü"));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    Put(field(rs, "Data"), "Value", Variant::FromBytes(std::string("\0\1\2\377", 4)));
    Put(field(rs, "Tag"), "Value", Variant("{12345678-ABCD-EF01-2345-6789ABCDEF01}"));
    Put(field(rs, "Code"), "Value", Variant(42));
    Call(rs, "Update");
    Call(rs, "AddNew");  // every field left out: defaults, a Yes/No False, a counter numbered
    Call(rs, "Update");
    seen[i] = typed(rs);
  }
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(Query("SELECT Sum(Price), Sum(Flag), Count(Data) FROM ForeignKinds"), Query("SELECT Sum(Price), Sum(Flag), Count(Data) FROM Kinds"));

  // A plain statement's values take each column's affinity, as in the native table.
  std::string types[2];
  for (int i = 0; i < 2; ++i) {
    const std::string table = i ? "Kinds" : "ForeignKinds";
    store_->Sql().Exec("INSERT INTO " + table + " (ID, Ratio, Amount, Price, Small, Stamp, Code) VALUES (9, 1, '2.5', '3', 4.0, 5, 6.5)");
    // Code is selected as a value and the rest by storage class: 6.5 written to a text column must
    // read back the same from both tables.
    dao::store::Statement s = store_->Sql().Prepare("SELECT typeof(Ratio), typeof(Amount), typeof(Price), typeof(Small), typeof(Stamp), Code FROM " + table + " WHERE ID = 9");
    ASSERT_TRUE(s.Step());
    for (int c = 0; c < s.ColumnCount(); ++c) types[i] += s.Text(c) + " ";
  }
  EXPECT_EQ(types[0], types[1]);
}

TEST_F(ForeignTableTest, AReadOnlyStoreReadsTheTableAndRefusesChanges) {
  const std::vector<std::string> before = AllOf("Foreign");
  store_->ServeReadOnly({});
  EXPECT_EQ(AllOf("Foreign"), AllOf("Native"));
  EXPECT_EQ(DaoErrorOf([&] { Execute("DELETE FROM Foreign"); }), 3027);
  Variant rs = Call(db_, "OpenRecordset", {"Foreign", 2});
  // The dynaset still opens and can be read. It reports that it cannot be updated, and Edit itself
  // is refused, before any value is set.
  EXPECT_FALSE(Get(rs, "Updatable").AsBoolean());
  EXPECT_EQ(DaoErrorOf([&] { Call(rs, "Edit"); }), 3027);
  EXPECT_EQ(AllOf("Foreign"), before);
}

TEST_F(ForeignTableTest, ATableThatFailsToDescribeItselfIsNotRegistered) {
  auto log = std::make_shared<MemoryLog>();
  // Set before the table is handed over, because registering it is what asks for its indexes. The
  // definition is a copy of Native's under a new name, so the table's own failure is the only
  // thing wrong.
  log->failIndexes = true;
  dao::store::TableDef definition = *store_->FindTable("Native");
  definition.name = "Broken";
  Failure f = FailureOf([&] { store_->CreateForeignTable(definition, std::make_unique<MemoryTable>(log)); });
  EXPECT_EQ(f.number, 3343);
  EXPECT_EQ(f.description, dao::DaoErrorText(3343, {"people.dat"}));
  // Nothing may be left half registered: the name is absent from the store's definitions, from
  // SQLite's schema and from what a query can open.
  EXPECT_FALSE(store_->FindTable("Broken"));
  EXPECT_FALSE(store_->Sql().HasTable("Broken"));
  EXPECT_EQ(DaoErrorOf([&] { Query("SELECT * FROM Broken"); }), 3078);
}

TEST_F(ForeignTableTest, ASchemaChangeOfTheTableIsRefused) {
  EXPECT_EQ(DaoErrorOf([&] { Execute("ALTER TABLE Foreign ADD COLUMN Extra LONG"); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Execute("CREATE INDEX ByAge ON Foreign (Age)"); }), 3027);
  EXPECT_EQ(DaoErrorOf([&] { Execute("CREATE TABLE Foreign (X LONG)"); }), 3010);
  // A relation is enforced by triggers, which a foreign table cannot have; one only stored may be.
  auto relate = [&](const char* name, int attributes) {
    Variant relation = Call(db_, "CreateRelation", {Variant(name), "Cities", "Foreign", Variant(attributes)});
    Variant field = Call(relation, "CreateField", {"ID"});
    // Pairs ID in Cities with City in Foreign. The field is added before the relation is appended
    // to the database, since the append is what stores the relation.
    Put(field, "ForeignName", Variant("City"));
    Call(Get(relation, "Fields"), "Append", {field});
    Call(Get(db_, "Relations"), "Append", {relation});
  };
  EXPECT_EQ(DaoErrorOf([&] { relate("Enforced", 0); }), 3027);
  // Attribute 2 is DAO's flag for a relation that is not enforced. The count of 1 afterwards also
  // shows that the refused relation left nothing behind.
  relate("Loose", 2);
  EXPECT_EQ(Get(Get(db_, "Relations"), "Count").AsInteger(), 1);
  Execute("INSERT INTO Foreign (ID, City) VALUES (40, 99)");  // no city 99, and nothing enforces one
  // Takes the extra row out again, because the table is later compared with Native row by row.
  Execute("DELETE FROM Foreign WHERE ID = 40");
  Call(Get(db_, "Relations"), "Delete", {"Loose"});

  // Its definition is DAO's: fields, types and indexes as given.
  Variant def = Get(Get(db_, "TableDefs"), "Item", {"Foreign"});
  EXPECT_EQ(Get(Get(def, "Fields"), "Count").AsInteger(), 5);
  EXPECT_EQ(Get(Get(Get(def, "Fields"), "Item", {"Born"}), "Type").AsInteger(), 8);
  // Both indexes are listed, ByName included, although the table itself can be walked only by the
  // primary key.
  EXPECT_EQ(Get(Get(def, "Indexes"), "Count").AsInteger(), 2);
  // A drop that a transaction's rollback undoes brings the table back, rows and all.
  database_->BeginTrans(1);
  Execute("DROP TABLE Foreign");
  EXPECT_EQ(DaoErrorOf([&] { Query("SELECT * FROM Foreign"); }), 3078);
  database_->Rollback(1);
  EXPECT_EQ(AllOf("Foreign"), AllOf("Native"));
  // Fetched again because the earlier object was obtained before the table was dropped and brought
  // back. Setting Name on it renames the table, and the rows come along: IDs 5 to 8 give the count
  // of 4.
  def = Get(Get(db_, "TableDefs"), "Item", {"Foreign"});

  Put(def, "Name", Variant("Renamed"));
  EXPECT_EQ(Query("SELECT Count(*) FROM Renamed WHERE ID > 4"), (std::vector<std::string>{"4"}));
  Execute("DROP TABLE Renamed");
  EXPECT_EQ(DaoErrorOf([&] { Query("SELECT * FROM Renamed"); }), 3078);
}

}  // namespace
