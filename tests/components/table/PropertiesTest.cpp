// TZedaTable's published properties: their stored order, the writers' guards and clearing rules,
// the options that reopen an open table, loading from a stored form, and removed components.

#include <algorithm>

#include "TableTestEnvironment.h"
#include "platform/classes/ClassRegistry.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/classes/FormReader.h"
#include "platform/classes/PropertyAccess.h"

namespace {

// The stored form depends on the order in which properties are published, so moving or inserting
// one in the list below is a change to that form and fails here.
TEST_F(TableTest, PublishesItsPropertiesInStoredOrder) {
  TZedaTable table(nullptr);
  std::vector<std::string> names;
  for (const TPropInfo* info : table.ClassInfo().Properties()) names.push_back(info->Name());
  // Whatever is published ahead of ComponentVersion is skipped. The comparison runs from there to
  // the end, so a property added after the last one fails as surely as a reordered one. The ASSERT
  // stops the test when the starting name is gone.
  auto first = std::find(names.begin(), names.end(), "ComponentVersion");
  ASSERT_NE(first, names.end());
  const std::vector<std::string> expected = {
      "ComponentVersion", "CacheBlobs", "CacheMemos", "CacheLookups", "Database", "Encrypter", "TableName",
      "SortedBy", "SortedByText", "QueryDefName", "QueryDefParameters", "QueryDefParametersText",
      "QueryDefSQLText", "QueryDefODBCMaxRecords", "QueryDefType", "SQL", "TableType", "TableDateCreated",
      "TableLastUpdated", "LockType", "OpenOptions", "IndexFieldCount", "IndexName", "ReadOnly", "LockEdits",
      "MasterSource", "MasterFields", "MasterAutoActivate", "DatabaseAutoActivate", "UseBrackets", "UseCaptions",
      "UseDaoProperties", "UseGetRecNo", "UseRecordCount", "WarnOnBadDatabase", "Filtered", "Filter",
      "OnExportProgress", "OnImportProgress", "OnFilterRecord", "ProcessMessages", "BeforeOpen", "AfterOpen",
      "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert", "BeforeEdit", "AfterEdit", "BeforePost",
      "AfterPost", "BeforeCancel", "AfterCancel", "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll",
      "OnCalcFields", "OnDeleteError", "OnEditError", "OnNewRecord", "OnPostError", "AutoCalcFields", "Active"};
  EXPECT_EQ(std::vector<std::string>(first, names.end()), expected);
  // A table that has had nothing set is of type 2 with lock type 3. Other tests rely on these
  // starting values without setting them.
  EXPECT_EQ(table.TableType(), 2);
  EXPECT_EQ(table.LockType(), 3);
  EXPECT_TRUE(table.UseBrackets() && table.MasterAutoActivate() && table.UseRecordCount() && table.UseGetRecNo() &&
              table.UseDaoProperties());
  EXPECT_FALSE(table.DatabaseAutoActivate() || table.UseCaptions() || table.ReadOnly() || table.CacheBlobs());
}

// A non-empty table name or SQL text displaces the competing sources, while an empty one displaces
// nothing. The sources are therefore refilled before each group of checks.
TEST_F(TableTest, SourceWritersClearTheOtherSources) {
  TZedaTable table(nullptr);
  // A query definition name clears the index, so it comes first.
  auto fill = [&] {
    table.SetQueryDefName("ByName");
    // Type 1 has to be in place before the index name, which other types refuse, and before the
    // sort order, which writing the type clears.
    table.SetTableType(1);
    table.SetIndexName("ByName");
    table.SortedBy().SetText("Name");
    TStringList sql{"SELECT * FROM People"};
    // The lines go into the list itself, not through SetSQL, whose clearing would drop the query
    // definition and index names just set.
    table.SQL().Assign(sql);
  };
  fill();
  // The empty name leaves the single SQL line, the query definition and the sort order as they
  // were.
  table.SetTableName("");
  EXPECT_EQ(table.SQL().Count(), 1);
  EXPECT_EQ(table.QueryDefName(), "ByName");
  EXPECT_EQ(table.SortedBy().Count(), 1);
  table.SetTableName("People");
  EXPECT_EQ(table.SQL().Count(), 0);
  EXPECT_EQ(table.QueryDefName(), "");
  EXPECT_EQ(table.SortedBy().Count(), 0);
  EXPECT_EQ(table.IndexName(), "");

  fill();
  // An empty list is treated like an empty name, so both names survive. The one-line list further
  // down clears them.
  table.SetSQL(TStringList{});
  EXPECT_EQ(table.QueryDefName(), "ByName");
  EXPECT_EQ(table.IndexName(), "ByName");
  table.SetSQL(TStringList{"SELECT Name FROM People"});
  EXPECT_EQ(table.QueryDefName(), "");
  EXPECT_EQ(table.IndexName(), "");
  EXPECT_EQ(table.TableName(), "");

  fill();
  // Writing the type clears the sort order even when the value is the same. The index name stays,
  // because type 1 still allows an index.
  table.SetTableType(1);
  EXPECT_EQ(table.SortedBy().Count(), 0);
  EXPECT_EQ(table.IndexName(), "ByName");
  // Leaving type 1 drops the index name, and a new one is then refused although the table is
  // closed.
  table.SetTableType(2);
  EXPECT_EQ(table.IndexName(), "");
  EXPECT_THROW(table.SetIndexName("ByName"), EDatabaseError);

  // Read-only properties keep their values when written by name, as a stored form writes them.
  SetStrProp(table, "ComponentVersion", "1.0");
  SetOrdProp(table, "IndexFieldCount", 5);
  // The list's own text may change. What the published property refuses is to have its contents
  // replaced by another object, so "kept" must survive the assignment of "other".
  table.QueryDefSQLText().SetText("kept");
  TStringList replacement{"other"};
  SetObjectProp(table, "QueryDefSQLText", &replacement);
  EXPECT_EQ(table.ComponentVersion(), "7.00");
  EXPECT_EQ(table.IndexFieldCount(), 0);
  EXPECT_EQ(table.QueryDefSQLText().Strings(0), "kept");
}

// Each writer is called on an open table and must raise its exact message. Comparing only the
// exception class would not show which guard had answered.
TEST_F(TableTest, GuardedWritersRefuseWhileActiveAndChangeNothing) {
  OpenSample();
  struct Case {
    const char* message;
    std::function<void()> write;
  };
  TZedaTable& t = *table_;
  // The last case differs from the rest: the open table is of type 2, so the index is refused for
  // the table type and not for being active.
  const Case cases[] = {
      {"TZedaTable.F_Set_Database: Cannot set Database while Table is Active!", [&] { t.SetDatabase(nullptr); }},
      {"TZedaTable.F_Set_TableName: Cannot set TableName while Table is active!", [&] { t.SetTableName("Empty"); }},
      {"TZedaTable.F_Set_TableType: Cannot set TableType while Table is active!", [&] { t.SetTableType(4); }},
      {"TZedaTable.F_Set_LockType: Cannot set LockType while Table is active!", [&] { t.SetLockType(2); }},
      {"TZedaTable.F_Set_ReadOnly: Cannot set ReadOnly while table is Active!", [&] { t.SetReadOnly(true); }},
      {"TZedaTable.F_Set_QueryDefName: Cannot set QueryDefName while Table is Active!", [&] { t.SetQueryDefName("ByName"); }},
      {"TZedaTable.F_Set_IndexName: Indexes can be set only on Standard Tables!", [&] { t.SetIndexName("ByName"); }},
  };
  for (const Case& c : cases) {
    try {
      c.write();
      // Reached only when a writer returns normally. Without it, a guard that had stopped raising
      // would pass unnoticed.
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const EDatabaseError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
  // These are the values OpenSample and the defaults gave the table. They show that a refused
  // writer raised before it stored anything, for instance that TableType is still 2 and not 4.
  EXPECT_EQ(t.Database(), database_.get());
  EXPECT_EQ(t.TableName(), "People");
  EXPECT_EQ(t.TableType(), 2);
  EXPECT_EQ(t.LockType(), 3);
  EXPECT_FALSE(t.ReadOnly());
  EXPECT_EQ(t.QueryDefName(), "");
}

TEST_F(TableTest, ReadOnlyIsForcedOnAReadOnlyDatabase) {
  CreateSampleDatabase(Path("sample.mdb"));
  TZedaDatabase database(nullptr);
  database.SetDatabase(Path("sample.mdb"));
  // The database is made read-only before it connects, and the table is attached before its own
  // flag is written. The false written below is then overridden by the database, with the table
  // still closed.
  database.SetReadOnly(true);
  database.SetConnected(true);
  TZedaTable table(nullptr);
  table.SetDatabase(&database);
  table.SetReadOnly(false);
  EXPECT_TRUE(table.ReadOnly());
}

// A cache option changes how records are read, so setting it on an open table opens the table
// anew. Starting from Cid, the last record, makes the return to Ann visible.
TEST_F(TableTest, CacheOptionsReopenAnOpenTableAtTheFirstRecord) {
  OpenSample();
  table_->Last();
  ASSERT_EQ(table_->FieldByName("Name").AsString(), "Cid");
  table_->SetCacheMemos(true);
  EXPECT_TRUE(table_->Active());
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "Ann");
  // The memo holds two lines. Seeing the first of them shows that the new option was in force when
  // the record was read again.
  EXPECT_EQ(table_->FieldByName("Notes").DisplayText(), "line one");
}

// An encrypter that stores texts reversed.
class TReverser : public TComponent {
  ZEDA_CLASS(TReverser, TComponent)

public:
  explicit TReverser(TComponent* owner) : TComponent(owner) {}
  std::string encoded, decoded;
  // Either writer fills both strings, so a caller writes one property and reads the result from
  // the other: writing "Ann" as EncodedString leaves "nnA" in DecodedString.
  void SetEncoded(const std::string& text) { encoded = text, decoded.assign(text.rbegin(), text.rend()); }
  void SetDecoded(const std::string& text) { decoded = text, encoded.assign(text.rbegin(), text.rend()); }

private:
  // The pair is published by name, because the class has no base in common with other encrypters
  // beyond TComponent.
  static void DeclarePublished(TPublished<TReverser>& p) {
    p.Property("EncodedString", [](TReverser& r) { return r.encoded; }, &TReverser::SetEncoded);
    p.Property("DecodedString", [](TReverser& r) { return r.decoded; }, &TReverser::SetDecoded);
  }
};

TEST_F(TableTest, RemovingTheEncrypterClosesTheTable) {
  auto reverser = std::make_unique<TReverser>(nullptr);
  // The table is made here so that the encrypter is already set when OpenSample opens it;
  // OpenSample keeps a table that exists.
  table_ = std::make_unique<TZedaTable>(nullptr);
  table_->SetEncrypter(reverser.get());
  OpenSample();
  EXPECT_EQ(table_->FieldByName("Name").AsString(), "nnA");
  // Destroying the encrypter must both close the table and empty its pointer, or the table would
  // go on decoding through a destroyed object.
  reverser.reset();
  EXPECT_FALSE(table_->Active());
  EXPECT_EQ(table_->Encrypter(), nullptr);
}

// A bare root for the stored text below. It adds only its class name, which the text's first line
// refers to.
class TTableForm : public TComponent {
  ZEDA_CLASS(TTableForm, TComponent)

public:
  explicit TTableForm(TComponent* owner) : TComponent(owner) {}
};

// Active = True is stored without a Database, so opening has to fail. The error goes to the
// application handler instead of leaving ReadRootComponent, and the component is still created.
TEST_F(TableTest, AFormWhoseTableCannotOpenStillLoadsAndShowsTheErrorOnce) {
  RegisterClasses<TTableForm>();
  std::vector<std::string> shown;
  // The handler replaces the application's own and holds a reference to the local list, so the
  // earlier one is kept here and put back as soon as loading is done.
  auto previous = SetApplicationExceptionHandler(
      [&](std::exception_ptr error, TObject*) { shown.push_back(ExceptionMessage(error)); });
  TTableForm form(nullptr);
  ReadRootComponent(form, R"(object Form1: TTableForm
  object ZedaTable1: TZedaTable
    TableName = 'People'
    Active = True
  end
end
)");
  SetApplicationExceptionHandler(previous);
  auto* table = dynamic_cast<TZedaTable*>(form.FindComponent("ZedaTable1"));
  ASSERT_NE(table, nullptr);
  EXPECT_FALSE(table->Active());
  // The whole list is compared, so a second report of the same failure would fail the test too.
  EXPECT_EQ(shown, std::vector<std::string>{"TZedaTable.OpenDaoRecordset: Missing Database Property"});
}

}  // namespace
