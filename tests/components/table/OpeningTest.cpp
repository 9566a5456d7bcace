// Opening a table: its three sources, query parameters, options and types passed to DAO, field
// definitions and properties from DAO, registration with the database, and the open errors.

#include <filesystem>

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "dao/security/PasswordHash.h"
#include "platform/com/CallRecorder.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

namespace {

TEST_F(TableTest, OpensOnATableAQueryDefinitionAndAnSqlText) {
  OpenSample();
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
  table_->Close();

  // The two entries form a single statement. Only Bob has a negative score, and one selected
  // column means one field.
  table_->SetSQL(TStringList{"SELECT Name FROM People", "WHERE Score < 0"});
  table_->Open();
  EXPECT_EQ(Names(), "Bob");
  EXPECT_EQ(table_->FieldCount(), 1);
  table_->Close();

  // The SQL text is not cleared first, yet the query definition is what opens: the SQL would have
  // given Bob alone.
  table_->SetQueryDefName("ByName");
  // One line per parameter, in the query's order: First is Cid, Middle 0 and Last Ann.
  table_->QueryDefParameters().SetText("Cid\n0\nAnn");
  table_->Open();
  EXPECT_EQ(Names(), "Ann,Cid");
  EXPECT_NE(table_->QueryDefSQLText().Text().find("PARAMETERS"), std::string::npos);
}

// The default login (Admin, no password) needs no password hash: a program that connects and
// opens a table pays no memory-hard hash at all.
TEST_F(TableTest, ConnectingAndOpeningATableAsAdminHashesNoPassword) {
  // The count is taken as a difference, since earlier tests in the same process may already have
  // raised it.
  const int64_t before = dao::security::PasswordVerificationCount();
  OpenSample();
  EXPECT_EQ(Names(), "Ann,Bob,Cid");
  EXPECT_EQ(dao::security::PasswordVerificationCount() - before, 0);
}

// Parameters First (input), Middle (made an output parameter), Last (input): the two entries go
// to the input parameters; "NULL" passes Null, "null" passes the text.
TEST_F(TableTest, QueryParametersFeedOnlyInputParameters) {
  OpenSample();
  table_->Close();
  Variant middle = Get(Get(Get(database_->DatabaseObject(), "QueryDefs", {"ByName"}), "Parameters"), "Item", {"Middle"});
  Put(middle, "Direction", Variant(int16_t{2}));
  table_->SetQueryDefName("ByName");
  table_->QueryDefParameters().SetText("NULL\nnull");
  // The recorder has to exist before Open to see its calls. The type name is checked because other
  // DAO objects have a Value property as well; the last argument of a property put is the value
  // assigned.
  com::CallRecorder recorder;
  table_->Open();
  std::vector<Variant> passed;
  for (const auto& call : recorder.CallsOf("Value", InvokeKind::PropertyPut)) {
    if (call.typeName == "Parameter") passed.push_back(call.args.back());
  }
  ASSERT_EQ(passed.size(), 2u);
  EXPECT_TRUE(passed[0].IsNull());
  EXPECT_EQ(passed[1], Variant("null"));
  EXPECT_TRUE(table_->IsEmpty());
  table_->Close();

  // One entry for two input parameters: the open is refused and the table stays closed.
  table_->QueryDefParameters().SetText("Ann");
  try {
    table_->Open();
    ADD_FAILURE() << "a missing parameter entry opened the query";
  } catch (const EDatabaseError& error) {
    EXPECT_EQ(error.Message(),
              "TZedaTable.OpenDaoRecordset: Invalid number of QueryDef parameters or parameter is not in valid format!");
  }
  EXPECT_FALSE(table_->Active());
}

TEST_F(TableTest, OpenOptionsReachOpenRecordsetAsDaoValues) {
  OpenSample();
  struct Case {
    TOOSet options;
    int32_t expected;
  };
  // The options add up as bits: dbForwardOnly is 256 and dbAppendOnly contributes 8, which gives
  // 264.
  const Case cases[] = {{TOOSet{TOO::dbForwardOnly}, 256}, {TOOSet{TOO::dbAppendOnly, TOO::dbForwardOnly}, 264}};
  for (const Case& c : cases) {
    // A new recorder for each case, created before the options change, so that opens[0] belongs to
    // this case's reopening.
    com::CallRecorder recorder;
    table_->SetOpenOptions(c.options);  // reopens the open table
    auto opens = recorder.CallsOf("OpenRecordset");
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens[0].args[2], Variant(c.expected));
    EXPECT_EQ(DaoOptionsOf(c.options), c.expected);
  }
}

TEST_F(TableTest, SnapshotsAndForwardOnlyTablesAreReadOnly) {
  for (int32_t type : {4, 8}) {
    table_ = std::make_unique<TZedaTable>(nullptr);
    // The type is set before OpenSample, as it decides how the recordset is opened.
    table_->SetTableType(type);
    OpenSample();
    EXPECT_TRUE(table_->ReadOnly()) << type;
    EXPECT_FALSE(table_->CanModify()) << type;
    EXPECT_THROW(table_->Edit(), EDatabaseError);
    // The table goes before the database it refers to, and both before the file is removed, so
    // that the next round can create the sample anew at the same path.
    table_.reset();
    database_.reset();
    std::filesystem::remove(Path("sample.mdb"));
  }
}

TEST_F(TableTest, FieldDefinitionsFollowTheTypeRules) {
  OpenSample();
  struct Case {
    const char* name;
    TFieldType type;
    int size;
    bool updatable;
  };
  const Case cases[] = {
      {"ID", TFieldType::ftAutoInc, 0, false},   {"Name", TFieldType::ftString, 50, true},
      {"Born", TFieldType::ftDate, 0, true},     {"Alarm", TFieldType::ftTime, 0, true},
      {"Stamp", TFieldType::ftDateTime, 0, true}, {"Active", TFieldType::ftBoolean, 0, true},
      {"Score", TFieldType::ftFloat, 0, true},   {"Notes", TFieldType::ftMemo, 0, true},
      {"Photo", TFieldType::ftBlob, 0, true},
  };
  for (const Case& c : cases) {
    const TFieldDef& def = table_->FieldDefs().FieldDef(c.name);
    EXPECT_EQ(def.DataType(), c.type) << c.name;
    // A size of 0 in the list means the size is not checked.
    if (c.size) {
      EXPECT_EQ(def.Size(), c.size) << c.name;
    }
    // FieldNo counts from 1 and FieldUpdatable from 0, so field number 1 is asked for as index 0.
    EXPECT_EQ(table_->FieldUpdatable(def.FieldNo() - 1), c.updatable) << c.name;
  }
  EXPECT_TRUE(table_->FieldByName("ID").ReadOnly());
}

TEST_F(TableTest, DefaultTextsFromDao) {
  OpenSample();
  const TStrings& defaults = table_->DefaultValues();
  // The default texts lie in field order, one per field, with the same shift from FieldNo to
  // index. A field without a default, such as Nick, holds an empty text there.
  auto at = [&](const char* name) { return defaults.Strings(table_->FieldDefs().FieldDef(name).FieldNo() - 1); };
  EXPECT_EQ(at("Name"), "abc");
  EXPECT_EQ(at("Born"), "730119 0");
  EXPECT_EQ(at("Nick"), "");
}

TEST_F(TableTest, CaptionsFromDaoWhenAsked) {
  table_ = std::make_unique<TZedaTable>(nullptr);
  // Set before opening, when the fields get their labels. Name shows that a field without a
  // caption keeps its own name as label.
  table_->SetUseCaptions(true);
  OpenSample();
  EXPECT_EQ(table_->FieldByName("Born").DisplayLabel(), "Date of birth");
  EXPECT_EQ(table_->FieldByName("Name").DisplayLabel(), "Name");
}

TEST_F(TableTest, AnUnnamedTableIsNamedAndRegisteredWhileOpen) {
  OpenSample();
  // rfind with position 0 can match only at the start, so this tests the prefix and leaves the
  // rest of the generated name open.
  EXPECT_EQ(table_->Name().rfind("ZedaTable_", 0), 0u);
  EXPECT_EQ(database_->ActiveTables().IndexOfObject(table_.get()), 0);
  table_->Close();
  EXPECT_EQ(database_->ActiveTables().Count(), 0);
  table_->Open();
  // Disconnecting the database closes the tables that are open on it.
  database_->SetConnected(false);
  EXPECT_FALSE(table_->Active());
}

// Each step removes one cause and expects the next, so the sequence also fixes the order of the
// checks: database, source, connection, then table type.
TEST_F(TableTest, OpenErrorsNameTheirCause) {
  CreateSampleDatabase(Path("sample.mdb"));
  database_ = std::make_unique<TZedaDatabase>(nullptr);
  database_->SetDatabase(Path("sample.mdb"));
  table_ = std::make_unique<TZedaTable>(nullptr);
  auto openError = [&]() -> std::string {
    try {
      table_->Open();
    } catch (const EDatabaseError& error) {
      return error.Message();
    }
    return "opened";
  };
  EXPECT_EQ(openError(), "TZedaTable.OpenDaoRecordset: Missing Database Property");
  table_->SetDatabase(database_.get());
  EXPECT_EQ(openError(), "TZedaTable.OpenDaoRecordset: Missing TableName or QueryDefName, or SQL is empty!");
  table_->SetTableName("People");
  EXPECT_EQ(openError(), "TZedaTable.OpenDaoRecordset: Database is NOT connected");
  table_->SetTableType(16);
  // The table now connects the database itself. The type check comes after that, which is why the
  // database stays connected although the open failed.
  table_->SetDatabaseAutoActivate(true);
  EXPECT_EQ(openError(), "TZedaTable.OpenDaoRecordset: DynamicTables are for ODBC connections only!");
  EXPECT_TRUE(database_->Connected());
  table_->SetTableType(2);
  EXPECT_EQ(openError(), "opened");
  table_->Close();
  table_->SetTableName("Missing");
  // A missing table is reported by DAO, so an EOleException arrives instead of one of the
  // component's own messages. The failed open must not leave the table registered with the
  // database.
  EXPECT_THROW(table_->Open(), EOleException);
  EXPECT_FALSE(table_->Active());
  EXPECT_EQ(database_->ActiveTables().Count(), 0);
}

}  // namespace
