// Values a field cannot hold as given are refused on every write path of the native store (a
// recordset's Value, INSERT and UPDATE through Execute and through stored queries with
// parameters, make-table) with Jet's error, and the file is left as it was; values Jet converts
// are stored converted.

#include <string>
#include <vector>

#include "DaoTestEnvironment.h"

namespace {

class RefusedValuesTest : public DaoTest {
protected:
  void SetUp() override {
    DaoTest::SetUp();
    Variant ws = Call(Engine(), "CreateWorkspace", {"W", "Admin", "", 2});
    db_ = Call(ws, "CreateDatabase", {Path("values.mdb"), ";LANGID=0x0409"});
    Execute("CREATE TABLE Items (ID COUNTER, B BYTE, I SHORT, L LONG, S SINGLE, C CURRENCY, D DATETIME, "
            "T TEXT(20), M MEMO, F DOUBLE)");
    Execute("INSERT INTO Items (B, I, L, S, C, D, T, M, F) VALUES (1, 2, 3, 4, 5, #1/2/2000#, 'seven', 'eight', 9)");
  }

  void Execute(const std::string& sql) { Call(db_, "Execute", {Variant(sql), 128}); }
  Variant Stored(const char* field) {
    Variant rs = Call(db_, "OpenRecordset", {Variant("SELECT " + std::string(field) + " FROM Items"), 4});
    return Get(Get(rs, "Fields", {Variant(field)}), "Value");
  }
  int64_t Rows() {
    Variant rs = Call(db_, "OpenRecordset", {Variant("SELECT Count(*) AS N FROM Items"), 4});
    return Get(Get(rs, "Fields", {Variant("N")}), "Value").AsInt64();
  }
  // What the first row holds in every field, as text: "changes nothing" compares these.
  std::string Row() {
    std::string text;
    for (const char* field : {"B", "I", "L", "S", "C", "D", "T", "M", "F"}) text += Stored(field).AsString() + "|";
    return text;
  }

  Variant db_;
};

std::string Repeated(char c, size_t n) { return std::string(n, c); }

struct Refused {
  const char* field;
  Variant value;       // given to the recordset's Value
  std::string sql;     // the same value as a Jet SQL literal
  int valueError;      // on the Value assignment
  int sqlError;        // of a statement: 6 out of range, 3464 no number or date, 3163 too long
};

std::vector<Refused> RefusedCases() {
  return {
      {"B", Variant(300), "300", 3421, 6},
      {"B", Variant(-1), "-1", 3421, 6},
      {"I", Variant(40000), "40000", 3421, 6},
      {"L", Variant(int64_t{3000000000}), "3000000000", 3421, 6},
      {"S", Variant(1e39), "1E+39", 3421, 6},
      {"C", Variant(1e15), "1E+15", 3421, 6},
      {"L", Variant("notanumber"), "'notanumber'", 3421, 3464},
      {"S", Variant("12abc"), "'12abc'", 3421, 3464},
      {"C", Variant("ten"), "'ten'", 3421, 3464},
      {"D", Variant("not a date"), "'not a date'", 3421, 3464},
      {"D", Variant("2/30/2000"), "'2/30/2000'", 3421, 3464},
      {"T", Variant(Repeated('x', 30)), "'" + Repeated('x', 30) + "'", 3163, 3163},
      {"T", Variant(Repeated('x', 21)), "'" + Repeated('x', 21) + "'", 3163, 3163},
      {"T", Variant::FromBytes(std::string("A\xff", 2)), "", 3421, 0},
  };
}

TEST_F(RefusedValuesTest, ARecordsetRefusesAValueItsFieldCannotHoldAndKeepsTheRecord) {
  const std::string before = Row();
  for (const Refused& c : RefusedCases()) {
    SCOPED_TRACE(std::string(c.field) + " <- " + (c.sql.empty() ? "bytes" : c.sql));
    for (int type : {1, 2}) {
      Variant rs = Call(db_, "OpenRecordset", {Variant("Items"), type});
      Call(rs, "Edit");
      EXPECT_EQ(DaoErrorOf([&] { com::Put(Get(rs, "Fields", {Variant(c.field)}), "Value", c.value); }), c.valueError);
      Call(rs, "Update");
      Call(rs, "AddNew");
      EXPECT_EQ(DaoErrorOf([&] { com::Put(Get(rs, "Fields", {Variant(c.field)}), "Value", c.value); }), c.valueError);
      Call(rs, "CancelUpdate");
    }
  }
  EXPECT_EQ(Row(), before);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(RefusedValuesTest, SqlStatementsFailOnAValueTheFieldCannotHoldAndChangeNothing) {
  const std::string before = Row();
  int saved = 0;
  for (const Refused& c : RefusedCases()) {
    if (c.sql.empty()) continue;
    SCOPED_TRACE(std::string(c.field) + " <- " + c.sql);
    const std::string field = c.field;
    EXPECT_EQ(DaoErrorOf([&] { Execute("UPDATE Items SET " + field + " = " + c.sql); }), c.sqlError);
    EXPECT_EQ(DaoErrorOf([&] { Execute("INSERT INTO Items (" + field + ") VALUES (" + c.sql + ")"); }), c.sqlError);
    EXPECT_EQ(DaoErrorOf([&] { Execute("INSERT INTO Items (" + field + ") SELECT " + c.sql + " AS V FROM Items"); }),
              c.sqlError);
    Variant stored = Call(db_, "CreateQueryDef",
                          {Variant("Refused" + std::to_string(++saved)), Variant("UPDATE Items SET " + field + " = " + c.sql)});
    EXPECT_EQ(DaoErrorOf([&] { Call(stored, "Execute", {128}); }), c.sqlError);
    Variant given = Call(db_, "CreateQueryDef", {"", Variant("PARAMETERS v Text(255); INSERT INTO Items (" + field + ") VALUES (v)")});
    com::Put(Get(Get(given, "Parameters"), "Item", {"v"}), "Value", c.value);
    EXPECT_EQ(DaoErrorOf([&] { Call(given, "Execute", {128}); }), c.sqlError);
  }
  EXPECT_EQ(Row(), before);
  EXPECT_EQ(Rows(), 1);
}

struct Converted {
  const char* field;
  Variant value;          // given as a recordset's Value, and as the text of a Text parameter
  const char* stored;     // the stored value's text
};

TEST_F(RefusedValuesTest, ValuesJetConvertsAreStoredConvertedOnEveryPath) {
  const Converted cases[] = {
      {"L", Variant("42"), "42"},        {"L", Variant("4.5"), "4"},         {"L", Variant("5.5"), "6"},
      {"B", Variant("255"), "255"},      {"I", Variant(" -7 "), "-7"},      {"C", Variant("12.34"), "12.34"},
      {"S", Variant("0.5"), "0.5"},      {"T", Variant(12), "12"},           {"T", Variant(std::string(20, 'y')), "yyyyyyyyyyyyyyyyyyyy"},
      {"T", Variant("\xc3\xa6\xc3\xb8\xc3\xa5" + std::string(17, 'z')), "\xc3\xa6\xc3\xb8\xc3\xa5zzzzzzzzzzzzzzzzz"},
  };
  for (const Converted& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " <- " + c.value.AsString());
    Variant rs = Call(db_, "OpenRecordset", {Variant("Items"), 2});
    Call(rs, "Edit");
    com::Put(Get(rs, "Fields", {Variant(c.field)}), "Value", c.value);
    Call(rs, "Update");
    EXPECT_EQ(Stored(c.field).AsString(), c.stored);
    Execute("UPDATE Items SET " + std::string(c.field) + " = Null");
    Variant given = Call(db_, "CreateQueryDef", {"", Variant("PARAMETERS v Text(255); UPDATE Items SET " + std::string(c.field) + " = v")});
    com::Put(Get(Get(given, "Parameters"), "Item", {"v"}), "Value", c.value);
    Call(given, "Execute", {128});
    EXPECT_EQ(Stored(c.field).AsString(), c.stored);
  }
}

// A make-table's text fields are Text(255): a longer result fails the statement, which leaves no
// table behind.
TEST_F(RefusedValuesTest, AMakeTableRefusesATextLongerThanItsField) {
  EXPECT_EQ(DaoErrorOf([&] { Execute("SELECT String(300, 'x') AS Wide INTO Copied FROM Items"); }), 3163);
  EXPECT_EQ(DaoErrorOf([&] { Call(db_, "OpenRecordset", {"Copied"}); }), 3078);
  Execute("SELECT String(255, 'x') AS Wide, T INTO Copied FROM Items");
  Variant rs = Call(db_, "OpenRecordset", {"Copied"});
  EXPECT_EQ(Get(Get(rs, "Fields", {"Wide"}), "Value").AsString().size(), 255u);
}

// A parameter takes its value in its declared type when it is given, used or not.
TEST_F(RefusedValuesTest, AParameterRefusesAValueNotOfItsType) {
  Variant query = Call(db_, "CreateQueryDef", {"", "PARAMETERS Wanted Long, Unused Long, Day DateTime; SELECT * FROM Items WHERE L = Wanted"});
  Variant parameters = Get(query, "Parameters");
  const struct {
    const char* name;
    Variant value;
    int error;
  } cases[] = {
      {"Wanted", Variant("notanumber"), 3421}, {"Unused", Variant("notanumber"), 3421},
      {"Wanted", Variant(int64_t{3000000000}), 3421}, {"Day", Variant("2/30/2000"), 3421},
      {"Wanted", Variant(" 3 "), 0},           {"Day", Variant("1/2/2000"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " <- " + c.value.AsString());
    EXPECT_EQ(DaoErrorOf([&] { com::Put(Get(parameters, "Item", {Variant(c.name)}), "Value", c.value); }), c.error);
  }
  Variant rs = Call(query, "OpenRecordset");
  EXPECT_EQ(Get(Get(rs, "Fields", {"T"}), "Value").AsString(), "seven");
}

// Bytes are no text: a binary field's value written into a text field fails the statement.
TEST_F(RefusedValuesTest, BytesIntoATextFieldFailTheStatement) {
  Execute("CREATE TABLE Bin (ID COUNTER, P LONGBINARY, T TEXT(20))");
  Variant rs = Call(db_, "OpenRecordset", {Variant("Bin"), 2});
  Call(rs, "AddNew");
  com::Put(Get(rs, "Fields", {Variant("P")}), "Value", Variant::FromBytes(std::string("A\xff", 2)));
  Call(rs, "Update");
  EXPECT_EQ(DaoErrorOf([&] { Execute("UPDATE Bin SET T = P"); }), 3464);
  EXPECT_EQ(DaoErrorOf([&] { Execute("INSERT INTO Bin (T) SELECT P FROM Bin"); }), 3464);
  Variant stored = Call(db_, "OpenRecordset", {Variant("SELECT T FROM Bin"), 4});
  EXPECT_EQ(Get(stored, "RecordCount").AsInteger(), 1);
  EXPECT_TRUE(Get(Get(stored, "Fields", {Variant("T")}), "Value").IsNull());
}

}  // namespace
