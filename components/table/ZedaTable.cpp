// TZedaTable: its published properties with their writers and guards, construction and
// destruction, loading and the removal of components it refers to.

#include "components/table/ZedaTable.h"

#include "components/database/DaoApi.h"
#include "components/table/TableMessages.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/com/ClassRegistry.h"
#include "platform/rtl/DateTime.h"

using daoapi::Call;
using daoapi::Get;
using daoapi::Put;

// The table is built on the first call and shared by later ones. The unnamed parameter only
// selects this overload by type. The twelve names stand in the order of DAO's option bits, so
// inserting or reordering a name shifts the ones after it.
const TEnumInfo& TypeInfoOf(TOO) {
  static const TEnumInfo info("TOO", {"dbDenyWrite", "dbDenyRead", "dbReadOnly", "dbAppendOnly", "dbInconsistent",
                                      "dbConsistent", "dbSQLPassThrough", "dbFailOnError", "dbForwardOnly",
                                      "dbSeeChanges", "dbRunAsync", "dbExecDirect"});
  return info;
}

// The mask keeps the low twelve bits, one for each of the twelve option names, so nothing above
// them reaches DAO.
int32_t DaoOptionsOf(TOOSet options) { return static_cast<int32_t>(options.Mask() & 0xFFFu); }

void TZedaTable::DeclarePublished(TPublished<TZedaTable>& p) {
  using T = TZedaTable;
  // A writer that accepts a value and drops it. A form that stores ComponentVersion therefore
  // still loads, and the value read back stays the component's own.
  auto ignoreText = [](T&, const std::string&) {};
  p.Property("ComponentVersion", &T::ComponentVersion, ignoreText);
  p.Property("CacheBlobs", &T::CacheBlobs, &T::SetCacheBlobs);
  p.Property("CacheMemos", &T::CacheMemos, &T::SetCacheMemos);
  p.Property("CacheLookups", &T::CacheLookups, &T::SetCacheLookups);
  p.Property("Database", &T::Database, &T::SetDatabase);
  p.Property("Encrypter", &T::Encrypter, &T::SetEncrypter);
  p.Property("TableName", &T::TableName, &T::SetTableName);
  p.Property("SortedBy", [](T& t) -> TStrings& { return t.SortedBy(); }, &T::SetSortedBy);
  // SortedByText and SortedBy are two names for one list, with the same reader and writer. A
  // change through either shows in both, as with the QueryDefParameters pair below.
  p.Property("SortedByText", [](T& t) -> TStrings& { return t.SortedBy(); }, &T::SetSortedBy);
  p.Property("QueryDefName", &T::QueryDefName, &T::SetQueryDefName);
  p.Property("QueryDefParameters", [](T& t) -> TStrings& { return t.QueryDefParameters(); },
             &T::SetQueryDefParameters);
  p.Property("QueryDefParametersText", [](T& t) -> TStrings& { return t.QueryDefParameters(); },
             &T::SetQueryDefParameters);
  // The text follows from the query definition, so a value assigned here is ignored;
  // SetQueryDefName fills it.
  p.Property("QueryDefSQLText", [](T& t) -> TStrings& { return t.QueryDefSQLText(); }, [](T&, const TStrings&) {});
  p.Property("QueryDefODBCMaxRecords", &T::QueryDefODBCMaxRecords, &T::SetQueryDefODBCMaxRecords);
  p.Property("QueryDefType", &T::QueryDefType, &T::SetQueryDefType);
  p.Property("SQL", [](T& t) -> TStrings& { return t.SQL(); }, &T::SetSQL);
  p.Property("TableType", &T::TableType, &T::SetTableType);
  p.Property("TableDateCreated", &T::TableDateCreated, &T::SetTableDateCreated);
  p.Property("TableLastUpdated", &T::TableLastUpdated, &T::SetTableLastUpdated);
  p.Property("LockType", &T::LockType, &T::SetLockType);
  p.Property("OpenOptions", &T::OpenOptions, &T::SetOpenOptions);
  p.Property("IndexFieldCount", &T::IndexFieldCount, [](T&, int32_t) {});
  p.Property("IndexName", &T::IndexName, &T::SetIndexName);
  p.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly);
  p.Property("LockEdits", &T::LockEdits, &T::SetLockEdits);
  p.Property("MasterSource", &T::MasterSource, &T::SetMasterSource);
  p.Property("MasterFields", [](T& t) -> TStrings& { return t.MasterFields(); }, &T::SetMasterFields);
  p.Property("MasterAutoActivate", &T::MasterAutoActivate, &T::SetMasterAutoActivate);
  p.Property("DatabaseAutoActivate", &T::DatabaseAutoActivate, &T::SetDatabaseAutoActivate);
  p.Property("UseBrackets", &T::UseBrackets, &T::SetUseBrackets);
  p.Property("UseCaptions", &T::UseCaptions, &T::SetUseCaptions);
  p.Property("UseDaoProperties", &T::UseDaoProperties, &T::SetUseDaoProperties);
  p.Property("UseGetRecNo", &T::UseGetRecNo, &T::SetUseGetRecNo);
  p.Property("UseRecordCount", &T::UseRecordCount, &T::SetUseRecordCount);
  p.Property("WarnOnBadDatabase", &T::WarnOnBadDatabase, &T::SetWarnOnBadDatabase);
  p.Property("Filtered", &T::Filtered, &T::SetFiltered);
  p.Property("Filter", &T::Filter, &T::SetFilter);
  p.Property("OnExportProgress", &T::OnExportProgress);
  p.Property("OnImportProgress", &T::OnImportProgress);
  p.Property("OnFilterRecord", &T::OnFilterRecord, &T::SetOnFilterRecord);
  p.Property("ProcessMessages", &T::ProcessMessages, &T::SetProcessMessages);
  // The framework's events and switches come last, in this order, as stored forms expect.
  p.Property("BeforeOpen", &T::BeforeOpen);
  p.Property("AfterOpen", &T::AfterOpen);
  p.Property("BeforeClose", &T::BeforeClose);
  p.Property("AfterClose", &T::AfterClose);
  p.Property("BeforeInsert", &T::BeforeInsert);
  p.Property("AfterInsert", &T::AfterInsert);
  p.Property("BeforeEdit", &T::BeforeEdit);
  p.Property("AfterEdit", &T::AfterEdit);
  p.Property("BeforePost", &T::BeforePost);
  p.Property("AfterPost", &T::AfterPost);
  p.Property("BeforeCancel", &T::BeforeCancel);
  p.Property("AfterCancel", &T::AfterCancel);
  p.Property("BeforeDelete", &T::BeforeDelete);
  p.Property("AfterDelete", &T::AfterDelete);
  p.Property("BeforeScroll", &T::BeforeScroll);
  p.Property("AfterScroll", &T::AfterScroll);
  p.Property("OnCalcFields", &T::OnCalcFields);
  p.Property("OnDeleteError", &T::OnDeleteError);
  p.Property("OnEditError", &T::OnEditError);
  p.Property("OnNewRecord", &T::OnNewRecord);
  p.Property("OnPostError", &T::OnPostError);
  p.Property("AutoCalcFields", &T::AutoCalcFields, &T::SetAutoCalcFields).Default(true);
  // Active is declared after the sources and types, whose writers include several that throw once
  // the table is active.
  p.Property("Active", &T::Active, &T::SetActive).Default(false);
}

// ---- Construction and destruction ------------------------------------------------------------

TZedaTable::TZedaTable(TComponent* owner)
    : TDataSet(owner), masterLink_(std::make_unique<TMasterDataLink>(this)), indexDefinitions_(this) {
  // S_FALSE means COM was already initialised on this thread. It counts as success and needs its
  // own CoUninitialize just like S_OK. Any other result throws, and since the destructor does not
  // run for an object whose constructor threw, no unmatched CoUninitialize follows.
  com::HRESULT result = com::CoInitialize();
  if (result != com::S_OK && result != com::S_FALSE) throw EDatabaseError(tablemsg::kOleInit);
  oleInitialized_ = true;
  // Both handlers capture this. That holds because the table owns the link, which therefore cannot
  // outlive it.
  masterLink_->OnMasterChange = [this](TObject*) { HandleMasterChange(); };
  masterLink_->OnMasterDisable = [this](TObject*) { HandleMasterDisable(); };
  fieldObjects_ = Variant::CreateArray(0, 2, VarType::Empty);
}

// Teardown runs from the outside in: close the cursor, drop the DAO references, leave the other
// components' notification lists, then release COM.
TZedaTable::~TZedaTable() {
  Destroying();
  try {
    // An exception leaving a destructor would end the program, so a failing close is reported and
    // the rest of the teardown still runs.
    if (cursorOpen_) Close();
  } catch (...) {
    ReportError(std::current_exception());
  }
  cursorOpen_ = false;
  // The variants are emptied here rather than by their own destructors, because members are
  // destroyed after this body, when CoUninitialize has already run. An automation object released
  // that late could crash.
  fieldObjects_ = Variant::Null();
  bookmarkTemplate_ = Variant::Null();
  setRecordset(Variant::Null());
  baseRecordset_ = Variant::Null();
  // Without this, the database or encrypter would later notify a table that no longer exists. A
  // component that went first has already had its pointer cleared by ComponentNotice.
  if (database_) database_->RemoveFreeNotification(this);
  if (encrypter_) encrypter_->RemoveFreeNotification(this);
  if (oleInitialized_) com::CoUninitialize();
}

// ---- Loading and notifications ---------------------------------------------------------------

// A table that cannot open must not stop its form from loading: the framework's own step hands
// an open failure to ReportError, which shows it.
void TZedaTable::FinishLoading() {
  try {
    TDataSet::FinishLoading();
  } catch (...) {
    ReportError(std::current_exception());
  }
}

// Hands the error to the application's handler instead of rethrowing, so callers such as the
// destructor and FinishLoading can carry on.
void TZedaTable::ReportError(std::exception_ptr error) { HandleApplicationException(error, this); }

void TZedaTable::ComponentNotice(TComponent* component, TOperation operation) {
  if (operation == TOperation::opRemove) {
    if (component == database_) database_ = nullptr;
    if (component == encrypter_) {
      // The close comes while encrypter_ is still set; only then are the ready flag and the
      // pointer cleared. The table stays closed afterwards.
      if (cursorOpen_) Close();
      encrypterReady_ = false;
      encrypter_ = nullptr;
    }
  }
  TDataSet::ComponentNotice(component, operation);
}

// ---- Writers ---------------------------------------------------------------------------------

void TZedaTable::guardInactive(const char* message) const {
  // Runs first in the writers that use it, so a refused change leaves the property as it was.
  if (Active()) throw EDatabaseError(message);
}

void TZedaTable::SetDatabase(TZedaDatabase* database) {
  guardInactive(tablemsg::kSetDatabase);
  // Assigning the same database again skips the removal. Null is accepted and simply ends the
  // link.
  if (database_ && database_ != database) database_->RemoveFreeNotification(this);
  database_ = database;
  if (database_) database_->FreeNotification(this);
}

void TZedaTable::SetEncrypter(TComponent* encrypter) {
  if (encrypter_ && encrypter_ != encrypter) encrypter_->RemoveFreeNotification(this);
  encrypter_ = encrypter;
  if (encrypter_) encrypter_->FreeNotification(this);
  // The new encrypter must be stored before this call, since an open table is closed and opened
  // again here.
  reopenAtFirst();
}

// The field definitions describe the old source; a new source needs new ones.
void TZedaTable::clearSources() {
  fieldCaptions_.Clear();
  FieldDefs().Clear();
}

void TZedaTable::SetTableName(const std::string& name) {
  guardInactive(tablemsg::kSetTableName);
  tableName_ = name;
  // An empty name clears only itself. With SQL set, SetTableName("") leaves the SQL in place,
  // while a real name removes the other sources. They are cleared directly, not through their
  // writers, so the writers do not call each other in a circle.
  if (name.empty()) return;
  indexName_.clear();
  sql_.Clear();
  queryDefName_.clear();
  queryDefSQLText_.Clear();
  queryDefParameters_.Clear();
  sortedBy_.Clear();
  clearSources();
}

void TZedaTable::SetSQL(const TStrings& lines) {
  sql_.Assign(lines);
  // The test comes after the assignment: empty SQL is stored, but the table or query name chosen
  // earlier survives.
  if (sql_.Text().empty()) return;
  queryDefParameters_.Clear();
  queryDefSQLText_.Clear();
  queryDefName_.clear();
  indexName_.clear();
  tableName_.clear();
  clearSources();
}

// A stored query replaces every other source; its SQL text and type are read when connected.
void TZedaTable::SetQueryDefName(const std::string& name) {
  if (cursorOpen_) throw EDatabaseError(tablemsg::kSetQueryDefName);
  if (database_ && database_->Connected()) {
    try {
      // Cleared before the read, so if DAO cannot supply the SQL the text stays empty instead of
      // showing the previous query's. The name is accepted all the same.
      queryDefSQLText_.Clear();
      if (!name.empty()) queryDefSQLText_.SetText(database_->QueryDefSQL(name));
    } catch (const Exception&) {
    }
  }
  queryDefName_ = name;
  // QueryDefType looks the query up by queryDefName_, so the name has to be stored first.
  queryDefType_ = QueryDefType();
  if (name.empty()) return;
  indexName_.clear();
  tableName_.clear();
  sql_.Clear();
  queryDefParameters_.Clear();
  detailFieldList_.Clear();
  masterFieldList_.Clear();
  masterFields_.Clear();
  clearSources();
  // A stored query turns types 1 and 16 into 2; a type such as 4 stays. The field is set directly,
  // which skips SetTableType's clearing, but indexName_ is already empty here.
  if (tableType_ == 1 || tableType_ == 16) tableType_ = 2;
}

std::string TZedaTable::QueryDefType() {
  static const std::pair<int32_t, const char*> kTypeNames[] = {
      {0, "dbQSelect"},    {16, "dbQCrosstab"},       {32, "dbQDelete"},        {48, "dbQUpdate"},
      {64, "dbQAppend"},   {80, "dbQMakeTable"},      {96, "dbQDDL"},           {112, "dbQSQLPassThrough"},
      {128, "dbQSetOperation"}, {144, "dbQSPTBulk"}, {160, "dbQCompound"},     {224, "dbQProcedure"},
      {240, "dbQAction"}};
  if (!database_ || !database_->Connected() || queryDefName_.empty()) return {};
  try {
    int32_t type = Get(daoapi::Item(Get(database_->DatabaseObject(), "QueryDefs"), queryDefName_), "Type").AsInteger();
    // Code 112 gives "dbQSQLPassThrough". A code not listed falls out of the loop and returns
    // empty text, as do a failed lookup, a missing connection and an empty name.
    for (const auto& [code, name] : kTypeNames) {
      if (code == type) return name;
    }
  } catch (const Exception&) {
  }
  return {};
}

void TZedaTable::SetTableType(int32_t value) {
  guardInactive(tablemsg::kSetTableType);
  tableType_ = value;
  // Type 1 keeps the index name and drops the sort list. The others drop the index name, and 8
  // drops the sort list as well, so index and sort order never both survive a change of type.
  if (value == 1) {
    sortedBy_.Clear();
    return;
  }
  indexName_.clear();
  if (value == 8) sortedBy_.Clear();
}

void TZedaTable::SetLockType(int32_t value) {
  guardInactive(tablemsg::kSetLockType);
  lockType_ = value;
}

void TZedaTable::SetReadOnly(bool value) {
  guardInactive(tablemsg::kSetReadOnly);
  // A connected read-only database wins: SetReadOnly(false) then still stores true. The database
  // is consulted only at this moment, not when it connects later.
  readOnly_ = value || (database_ && database_->Connected() && database_->ReadOnly());
}

void TZedaTable::SetLockEdits(bool value) {
  // DAO is told first. If it refuses, the exception leaves lockEdits_ at its old value.
  if (Active()) Put(recordset_, "LockEdits", daoapi::DaoBool(value));
  lockEdits_ = value;
}

// The options shape the recordset; changing them on an open table opens it again in place.
void TZedaTable::SetOpenOptions(TOOSet options) {
  openOptions_ = options;
  if (!cursorOpen_) return;
  Close();
  Open();
}

void TZedaTable::setCacheOption(bool& option, bool value) {
  // The option is a reference to the caller's member and is set before the reopening, so that Open
  // sees the new value.
  option = value;
  reopenAtFirst();
}

// What is read with each record and how fields show depend on these options, which the open
// applies: an open table opens again.
void TZedaTable::reopenAtFirst() {
  // While a form loads, or with no open cursor, the new value is only stored and takes effect at
  // the next open.
  if (IsLoading() || !cursorOpen_) return;
  Close();
  Open();
  GoFirstRecord();
}

// ---- Readers ---------------------------------------------------------------------------------

std::string TZedaTable::tableDate(const char* member) {
  if (!cursorOpen_) return {};
  try {
    Variant value;
    // Type 1 reads the date from the recordset, other types from the stored query. A table of
    // another type without a query leaves the variant empty and gives empty text, as does a DAO
    // failure.
    if (tableType_ == 1) {
      value = Get(recordset_, member);
    } else if (!queryDefName_.empty()) {
      value = Get(daoapi::Item(Get(database_->DatabaseObject(), "QueryDefs"), queryDefName_), member);
    }
    return value.IsEmptyOrNull() ? std::string() : DateTimeToStr(value.AsDate());
  } catch (const Exception&) {
    return {};
  }
}

bool TZedaTable::FieldUpdatable(int index) const {
  // The bounds are tested before the cast, so -1 or an index past the end gives false instead of
  // reading outside the vector.
  return index >= 0 && index < static_cast<int>(fieldUpdatable_.size()) && fieldUpdatable_[static_cast<size_t>(index)] != 0;
}

TDaoErrRec TZedaTable::daoError() {
  // Without a connected database the result is a default record, not an exception.
  if (database_ && database_->Connected()) return database_->FirstDaoError();
  return {};
}

// Compares only the first DAO error, so a number further down the list is not found.
bool TZedaTable::daoErrorNumberIs(int32_t number) { return daoError().Number == number; }
