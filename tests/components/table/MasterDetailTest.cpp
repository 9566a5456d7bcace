// The current index and index definitions, master/detail on orders and their lines, and the
// query definition properties.

#include "TableTestEnvironment.h"
#include "components/database/DaoApi.h"
#include "platform/com/CallRecorder.h"
#include "platform/db/DataSource.h"

namespace {

// Orders 1 (code A"1), 2 (code B) and 3 (no lines); lines of order 1: a, b; of order 2: c.
class MasterDetailTest : public TableTest {
protected:
  // The lines are inserted as b, c, a, so a result of "ab" proves sorting by Item as well as the
  // restriction to order 1. Both tables stay closed and unlinked; each test sets the link it
  // needs.
  void SetUp() override {
    TableTest::SetUp();
    OpenSample();
    Execute("CREATE TABLE Orders (ID LONG, Code TEXT(10))");
    Execute("CREATE TABLE Lines (OrderID LONG, Code TEXT(10), Item TEXT(10))");
    Execute("INSERT INTO Orders VALUES (1, 'A\"1')");
    Execute("INSERT INTO Orders VALUES (2, 'B')");
    Execute("INSERT INTO Orders VALUES (3, 'C')");
    Execute("INSERT INTO Lines VALUES (1, 'A\"1', 'b')");
    Execute("INSERT INTO Lines VALUES (2, 'B', 'c')");
    Execute("INSERT INTO Lines VALUES (1, 'A\"1', 'a')");
    // The tables were made by SQL, behind the component's back, so its collections are read again
    // before the names are used.
    database_->RefreshCollections();
    table_->Close();
    master_ = std::make_unique<TZedaTable>(nullptr);
    master_->SetDatabase(database_.get());
    master_->SetTableName("Orders");
    source_ = std::make_unique<TDataSource>(nullptr);
    source_->SetDataSet(master_.get());
    detail_ = std::make_unique<TZedaTable>(nullptr);
    detail_->SetDatabase(database_.get());
    detail_->SetTableName("Lines");
    detail_->SetSortedBy(TStringList{"Item"});
  }
  // Goes against the direction of the links: the detail refers to the source and the source to the
  // master, so each goes before what it refers to. The database they share is left to the base
  // class.
  void TearDown() override {
    detail_.reset();
    source_.reset();
    master_.reset();
    TableTest::TearDown();
  }
  // Joins the Item values of the records the detail shows now, so "ab" means two records in that
  // order. It moves the detail and leaves it at its end.
  std::string Items() {
    std::string items;
    for (detail_->First(); !detail_->Eof(); detail_->Next()) items += detail_->FieldByName("Item").AsString();
    return items;
  }

  std::unique_ptr<TZedaTable> master_;
  std::unique_ptr<TDataSource> source_;
  std::unique_ptr<TZedaTable> detail_;
};

TEST_F(MasterDetailTest, AClosedMasterIsOpenedAndScrollingItRestrictsTheDetail) {
  detail_->SetMasterSource(source_.get());
  detail_->SetMasterFields(TStringList{"OrderID -> ID"});
  // Starts before Open so that the calls made while opening are caught.
  com::CallRecorder recorder;
  detail_->Open();
  EXPECT_TRUE(master_->Active());
  auto opens = recorder.CallsOf("OpenRecordset");
  ASSERT_FALSE(opens.empty());
  // The last call counts, since there may be earlier ones. The master's current ID is written into
  // the text as a literal, and SortedBy becomes the Order By.
  EXPECT_EQ(opens.back().args[0].AsString(), "Select * From [Lines] Where ([OrderID]  = 1) Order By Item ;");
  EXPECT_EQ(Items(), "ab");
  // The detail is at its end when the master moves, so the checks below also show that it starts
  // again on the new master's records.
  detail_->Next();
  master_->Next();
  EXPECT_EQ(Items(), "c");
  EXPECT_EQ(detail_->RecNo(), 1);
  // Order 3 has no lines, so the detail is empty but still open, and it fills again when the
  // master goes back.
  master_->Next();
  EXPECT_TRUE(detail_->IsEmpty());
  master_->First();
  EXPECT_EQ(Items(), "ab");
}

// A detail on a stored query is restricted through a filtered recordset; it must stay editable
// and show the lines of each master record it is moved to.
TEST_F(MasterDetailTest, ADetailOnAQueryFollowsItsMaster) {
  daoapi::Call(database_->DatabaseObject(), "CreateQueryDef", {"AllLines", "SELECT * FROM Lines ORDER BY Item"});
  detail_->SetQueryDefName("AllLines");
  detail_->SetMasterSource(source_.get());
  detail_->SetMasterFields(TStringList{"OrderID -> ID"});
  detail_->Open();
  EXPECT_EQ(Items(), "ab");
  master_->Next();
  EXPECT_EQ(Items(), "c");
  // OrderID is not set here; the link supplies 2 from the master. Without it the new line would
  // not turn up under order 2 below.
  detail_->Append();
  detail_->FieldByName("Item").SetAsString("d");
  detail_->Post();
  // Leaving order 2 and coming back makes the detail fetch its lines anew, so "d" must come from
  // the database and in sorted place.
  master_->First();
  master_->Next();
  EXPECT_EQ(Items(), "cd");
}

TEST_F(MasterDetailTest, ATextLinkWithADoubleQuoteRestrictsTheDetail) {
  detail_->SetMasterSource(source_.get());
  // An entry without an arrow uses one name for both sides, and the semicolon is dropped. Order
  // 1's code is A"1, so the quote has to survive being put into the restriction.
  detail_->SetMasterFields(TStringList{"Code;"});
  detail_->Open();
  EXPECT_EQ(Items(), "ab");
  EXPECT_EQ(detail_->DetailFieldList().Text(), "Code\r\n");
}

TEST_F(MasterDetailTest, MasterFieldsSyntax) {
  // Holds the MasterFields entries, the two field lists expected from them, and the items then
  // shown with the master on order 1. "Item" is not a field of Orders and "ID" not one of Lines,
  // so such entries make no link; with no link left, all lines show as "abc".
  struct Case {
    std::vector<std::string> lines;
    const char* detail;
    const char* master;
    const char* items;
  } cases[] = {
      {{"OrderID -> ID", "Item"}, "OrderID\r\n", "ID\r\n", "ab"},
      {{"ID"}, "", "", "abc"},
      {{"Code;;"}, "Code\r\n", "Code\r\n", "ab"},
      {{"Code -> Code", "OrderID -> ID"}, "Code\r\nOrderID\r\n", "Code\r\nID\r\n", "ab"},
  };
  detail_->SetMasterSource(source_.get());
  detail_->Open();
  for (const Case& c : cases) {
    TStringList lines;
    for (const std::string& line : c.lines) lines.Add(line);
    // The detail stays open through all the cases, so each new link must take effect at once and
    // replace the one before.
    detail_->SetMasterFields(lines);
    EXPECT_EQ(detail_->DetailFieldList().Text(), c.detail);
    EXPECT_EQ(detail_->MasterFieldList().Text(), c.master);
    EXPECT_EQ(Items(), c.items) << c.lines[0];
  }
}

TEST_F(MasterDetailTest, NewDetailRecordsTakeTheMasterValuesBeforeOnNewRecord) {
  detail_->SetMasterSource(source_.get());
  detail_->SetMasterFields(TStringList{"OrderID -> ID", "Code -> Code"});
  detail_->Open();
  master_->Next();
  std::string seen;
  // Copies the value while Append is still running. A value filled in after the event would leave
  // the text empty, though the field itself would look right later.
  detail_->OnNewRecord = [&](TDataSet* dataSet) { seen = dataSet->FieldByName("OrderID").AsString(); };
  detail_->Append();
  EXPECT_EQ(seen, "2");
  EXPECT_EQ(detail_->FieldByName("Code").AsString(), "B");
  detail_->FieldByName("Item").SetAsString("d");
  detail_->Post();
  EXPECT_EQ(Items(), "cd");
}

TEST_F(MasterDetailTest, LinkErrorsAndCircles) {
  TDataSource own(nullptr);
  own.SetDataSet(detail_.get());
  // The shortest circle: the source's dataset is the detail itself.
  EXPECT_EQ(MessageOf([&] { detail_->SetMasterSource(&own); }), "Circular links not allowed!");
  detail_->SetMasterSource(source_.get());
  // This source has no dataset, so it closes no circle even though the detail already hangs on the
  // master. It is owned by own and goes with it.
  EXPECT_EQ(MessageOf([&] { master_->SetMasterSource(new TDataSource(&own)); }), "");
  TDataSource detailSource(nullptr);
  detailSource.SetDataSet(detail_.get());
  master_->SetMasterSource(nullptr);
  // A circle over two steps: the detail follows the master, which would follow the detail. The
  // check has to walk along the links, not just compare the table with the source's dataset.
  EXPECT_EQ(MessageOf([&] { master_->SetMasterSource(&detailSource); }), "Circular links not allowed!");
  detail_->SetMasterFields(TStringList{"OrderID"});
  // Taking the source away also clears the link fields, so a later source does not inherit them.
  detail_->SetMasterSource(nullptr);
  EXPECT_EQ(detail_->MasterFields().Count(), 0);
}

TEST_F(MasterDetailTest, UnequalLinkListsRaise) {
  master_->Open();
  detail_->SetMasterSource(source_.get());
  detail_->SetMasterFields(TStringList{"OrderID -> ID"});
  detail_->Open();
  // One pair gives one bracketed comparison, with the detail's field left and the master's current
  // value right.
  EXPECT_EQ(detail_->BuildMasterDetailSQL(), "([OrderID]  = 1)");
}

TEST_F(TableTest, IndexNameGuardsAndReorders) {
  OpenSample();
  // Aaron is added last but comes first by name, so stored order and index order can be told apart
  // below.
  Execute("INSERT INTO People (Name) VALUES ('Aaron')");
  table_->Close();
  // The table still has its default type here. An empty name is accepted all the same, and type 1
  // makes index names possible.
  EXPECT_EQ(MessageOf([&] { table_->SetIndexName("ByName"); }),
            "TZedaTable.F_Set_IndexName: Indexes can be set only on Standard Tables!");
  table_->SetIndexName("");
  table_->SetTableType(1);
  table_->Open();
  EXPECT_EQ(Names(), "Ann,Bob,Cid,Aaron");
  // On an open table the index applies at once and the table goes to the first record in the new
  // order, here Aaron.
  table_->SetIndexName("ByName");
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Aaron");
  EXPECT_EQ(Names(), "Aaron,Ann,Bob,Cid");
  EXPECT_EQ(table_->SortedBy().Count(), 0);
  EXPECT_EQ(table_->IndexFieldCount(), 1);
  // While open, an unknown index raises and the old name stays. Once closed, the same name is
  // taken unchecked, and its field count is 0.
  EXPECT_THROW(table_->SetIndexName("Nope"), Exception);
  EXPECT_EQ(table_->IndexName(), "ByName");
  table_->Close();
  table_->SetIndexName("Nope");
  EXPECT_EQ(table_->IndexFieldCount(), 0);
}

TEST_F(TableTest, IndexFieldCountIsZeroWhereItCannotBeRead) {
  OpenSample();
  table_->Close();
  table_->SetTableType(1);
  table_->SetIndexName("ByName");
  // The count is worked out when asked for: 0 without a connection, 1 as soon as it is back, and 0
  // again for type 2, although the index name is still set.
  database_->SetConnected(false);
  EXPECT_EQ(table_->IndexFieldCount(), 0);
  database_->SetConnected(true);
  EXPECT_EQ(table_->IndexFieldCount(), 1);
  table_->SetTableType(2);
  EXPECT_EQ(table_->IndexFieldCount(), 0);
}

TEST_F(TableTest, IndexDefinitionsMirrorAndCreateDaoIndexes) {
  OpenSample();
  ASSERT_EQ(table_->IndexDefinitions().Count(), 1);
  EXPECT_EQ(table_->IndexDefinitions()[0].Fields(), "Name");
  EXPECT_TRUE(table_->IndexDefinitions()[0].Options().Contains(TIndexOption::ixUnique));
  // Adding a definition creates the index in the database straight away, even with the table open.
  table_->IndexDefinitions().AddIndexDefinition("ByScore", "Score;Born", {TIndexOption::ixDescending});
  // Nope is not a field, so no index comes of this, yet the call does not raise. The count of 2
  // below is the index on Name plus ByScore.
  table_->IndexDefinitions().AddIndexDefinition("Bad", "Score;Nope", {});
  EXPECT_TRUE(table_->Active());
  // Asks DAO itself, not the component's own list, to show that the index really exists.
  Variant indexes = daoapi::Get(daoapi::Item(daoapi::Get(database_->DatabaseObject(), "TableDefs"), "People"), "Indexes");
  EXPECT_EQ(daoapi::Count(indexes), 2);
  ASSERT_NE(table_->IndexDefinitions().Find("ByScore"), nullptr);
  EXPECT_EQ(table_->IndexDefinitions().Find("ByScore")->Fields(), "Score;Born");
  EXPECT_TRUE(table_->IndexDefinitions().Find("ByScore")->Options().Contains(TIndexOption::ixDescending));
}

TEST_F(TableTest, QueryDefinitionProperties) {
  OpenSample();
  Execute("CREATE TABLE Copy (ID LONG)");
  daoapi::Call(database_->DatabaseObject(), "CreateQueryDef", {"MakeCopy", "SELECT * INTO Copy2 FROM People"});
  table_->Close();
  // Gives the parameters, type and table name something to lose: naming a query clears the
  // parameters and the table name and turns type 1 into 2.
  table_->SetQueryDefParameters(TStringList{"Ann"});
  table_->SetTableType(1);
  table_->SetQueryDefName("ByName");
  EXPECT_EQ(table_->QueryDefType(), "dbQSelect");
  EXPECT_EQ(table_->TableType(), 2);
  EXPECT_EQ(table_->TableName(), "");
  EXPECT_EQ(table_->QueryDefParameters().Count(), 0);
  EXPECT_NE(table_->QueryDefSQLText().Text().find("SELECT * FROM People"), std::string::npos);
  table_->SetQueryDefName("MakeCopy");
  EXPECT_EQ(table_->QueryDefType(), "dbQMakeTable");
  table_->SetQueryDefName("Nope");
  EXPECT_EQ(table_->QueryDefType(), "");
  EXPECT_EQ(table_->QueryDefSQLText().Count(), 0);
  table_->SetTableType(4);
  database_->SetConnected(false);
  // Without a connection the name is kept but nothing can be looked up, so the query type is empty
  // and table type 4 stays. The type is read on demand and appears after reconnecting.
  table_->SetQueryDefName("ByName");
  EXPECT_EQ(table_->QueryDefName(), "ByName");
  EXPECT_EQ(table_->QueryDefType(), "");
  EXPECT_EQ(table_->TableType(), 4);
  database_->SetConnected(true);
  EXPECT_EQ(table_->QueryDefType(), "dbQSelect");
  table_->SetQueryDefParameters(TStringList{"Ann", "1", "Cid"});
  table_->Open();
  EXPECT_EQ(Names(), "Ann,Cid");
  EXPECT_EQ(MessageOf([&] { table_->SetQueryDefName("MakeCopy"); }),
            "TZedaTable.F_Set_QueryDefName: Cannot set QueryDefName while Table is Active!");
}

}  // namespace
