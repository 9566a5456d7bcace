#pragma once
// TZedaTable: the dataset component over one DAO recordset, opened on a table, a stored query
// definition or an SQL text of a TZedaDatabase, and presented to the dataset framework as a
// navigable, editable set of records. TZedaBlobStream serves its memo and BLOB fields.
//
// Values. Every field value of a record buffer has a text form (the table's text form): the
// text itself for strings, decimal integers, "True"/"False", numbers in the system's number
// format, and for dates and times the day number, one blank and the milliseconds since
// midnight. The empty text is null. Numbers and dates read from DAO are kept in their own type
// beside it, the text made only when asked for, so the framework's typed reads need no parse;
// they read exactly what the text form would give. Each value carries a changed flag; only changed values of
// updatable fields are written to DAO when a record is posted.
//
// DAO is touched only at the edges: Edit when an edit starts (the record it reads again fills the
// buffer), AddNew + field writes + Update when a record is posted, CancelUpdate when an edit is
// abandoned, Delete. DAO errors of these calls are offered to OnEditError, OnPostError and
// OnDeleteError; DAO's 3167 (the record was deleted by another user) always makes the table
// re-read its records. A post whose Update succeeded never raises, also when another user deletes
// the record before the table stands on it again.
//
// Costs. Fetching a record reads each field's value once (memo and BLOB values only with
// CacheMemos / CacheBlobs; otherwise the BLOB stream reads them on demand). RecordCount, RecNo
// and Last take what the engine's keyset knows, so they cost no walk once the recordset is open,
// except with an OnFilterRecord handler, whose accepted records must be walked.
//
// Errors are EDatabaseError with the texts of TableMessages.h, or DAO's own EOleException. A
// guarded property writer that refuses changes nothing.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "components/database/ZedaDataBase.h"
#include "platform/classes/Set.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/MasterDataLink.h"
#include "platform/com/RecordCursor.h"
#include "platform/db/IndexDefs.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"

class TBlobField;
// The text with every letter in lower case, not only ASCII ones.
std::string LowerCaseText(const std::string& text);
class TPropInfo;
class TZedaBlobStream;

// DAO's recordset options, in the order of their bits (dbDenyWrite = 1 ... dbExecDirect = 2048).
enum class TOO : uint8_t {
  dbDenyWrite,
  dbDenyRead,
  dbReadOnly,
  dbAppendOnly,
  dbInconsistent,
  dbConsistent,
  dbSQLPassThrough,
  dbFailOnError,
  dbForwardOnly,
  dbSeeChanges,
  dbRunAsync,
  dbExecDirect,
};
const TEnumInfo& TypeInfoOf(TOO);
using TOOSet = TSet<TOO>;
// The DAO options value of a set: the sum of 2^ordinal of its members.
int32_t DaoOptionsOf(TOOSet options);

using TExportProgressEvent = TEvent<TObject*, int32_t, int32_t>;
using TImportProgressEvent = TEvent<TObject*, int32_t>;

// The record header at the start of every record buffer of the table; the calculated-field area
// follows it.
struct TZedaRecordHeader {
  // One field's value. A value read from DAO in a type the field reads without conversion (a
  // number, a date) is kept as that variant, and its text form is made only when something asks
  // for it (TZedaTable::TextOf); every other value - strings, memos and BLOBs, Booleans, whatever
  // the program or a default wrote - is its text alone.
  struct Value {
    Variant read;                 // Empty unless the value is kept in its own type
    mutable std::string text;     // the text form, once made
    mutable bool textMade = true;
    bool changed = false;
    void SetText(std::string value) {
      if (!read.IsEmpty()) read = Variant();
      text = std::move(value);
      textMade = true;
    }
  };
  int32_t recNo = -1;                // CurrentRecNo when fetched; -1 for a new record
  std::vector<Value> values;         // one per field definition
  TBookmarkFlag flag = TBookmarkFlag::bfCurrent;
  int32_t bookmark = 0;              // first four bytes of the DAO bookmark; 0 for none
};

class TZedaTable;

// The index definitions of a table on TableName, as DAO knows them; adding one that the DAO table
// lacks creates it there.
class TZedaIndexDefs : public TIndexDefs {
public:
  explicit TZedaIndexDefs(TZedaTable* table);
  // Adds the definition (fields ";"-separated). When TableName's DAO table has no index of that
  // name and has every named field, the index is created (an open table is closed for it and
  // opened again, also when DAO raises).
  void AddIndexDefinition(const std::string& name, const std::string& fields, TIndexOptions options);

private:
  void createDaoIndex(const Variant& tableDef, const std::string& name, const TStrings& fields,
                      TIndexOptions options);
  TZedaTable* table_;
};

class TZedaTable : public TDataSet, public IZedaDatabaseTable {
  ZEDA_CLASS(TZedaTable, TDataSet)

public:
  // Initialises COM for the thread ("Unable to init OLE objects!" when it cannot).
  explicit TZedaTable(TComponent* owner);
  ~TZedaTable() override;

  // ---- Published properties ------------------------------------------------------------------
  std::string ComponentVersion() const { return componentVersion_; }
  bool CacheBlobs() const { return cacheBlobs_; }
  void SetCacheBlobs(bool value) { setCacheOption(cacheBlobs_, value); }
  bool CacheMemos() const { return cacheMemos_; }
  void SetCacheMemos(bool value) { setCacheOption(cacheMemos_, value); }
  bool CacheLookups() const { return cacheLookups_; }
  void SetCacheLookups(bool value) { setCacheOption(cacheLookups_, value); }
  TZedaDatabase* Database() const { return database_; }
  void SetDatabase(TZedaDatabase* database);
  TComponent* Encrypter() const { return encrypter_; }
  void SetEncrypter(TComponent* encrypter);
  const std::string& TableName() const { return tableName_; }
  void SetTableName(const std::string& name);
  TStrings& SortedBy() { return sortedBy_; }
  // Clears IndexName (an order and an index exclude each other); an open table opens again.
  void SetSortedBy(const TStrings& lines);
  const std::string& QueryDefName() const { return queryDefName_; }
  void SetQueryDefName(const std::string& name);
  TStrings& QueryDefParameters() { return queryDefParameters_; }
  void SetQueryDefParameters(const TStrings& lines) { queryDefParameters_.Assign(lines); }
  TStrings& QueryDefSQLText() { return queryDefSQLText_; }
  int32_t QueryDefODBCMaxRecords() const { return queryDefODBCMaxRecords_; }
  void SetQueryDefODBCMaxRecords(int32_t value) { queryDefODBCMaxRecords_ = value; }
  // The name of the stored query's type ("dbQSelect" ...); empty when it cannot be read. The
  // written text is kept but never read back.
  std::string QueryDefType();
  void SetQueryDefType(const std::string& value) { queryDefType_ = value; }
  TStrings& SQL() { return sql_; }
  void SetSQL(const TStrings& lines);
  int32_t TableType() const { return tableType_; }
  void SetTableType(int32_t value);
  // The creation and last-update dates of the table or query definition while open; empty
  // otherwise. Written values are kept but never read back.
  std::string TableDateCreated() { return tableDate("DateCreated"); }
  void SetTableDateCreated(const std::string& value) { tableDateCreated_ = value; }
  std::string TableLastUpdated() { return tableDate("LastUpdated"); }
  void SetTableLastUpdated(const std::string& value) { tableLastUpdated_ = value; }
  int32_t LockType() const { return lockType_; }
  void SetLockType(int32_t value);
  TOOSet OpenOptions() const { return openOptions_; }
  void SetOpenOptions(TOOSet options);
  // The number of fields of the current index of a table-type table; 0 when it cannot be read.
  int32_t IndexFieldCount();
  const std::string& IndexName() const { return indexName_; }
  void SetIndexName(const std::string& name);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);
  bool LockEdits() const { return lockEdits_; }
  void SetLockEdits(bool value);
  TDataSource* MasterSource() const { return masterLink_->DataSource(); }
  void SetMasterSource(TDataSource* source);
  TStrings& MasterFields() { return masterFields_; }
  void SetMasterFields(const TStrings& lines);
  bool MasterAutoActivate() const { return masterAutoActivate_; }
  void SetMasterAutoActivate(bool value) { masterAutoActivate_ = value; }
  bool DatabaseAutoActivate() const { return databaseAutoActivate_; }
  void SetDatabaseAutoActivate(bool value) { databaseAutoActivate_ = value; }
  bool UseBrackets() const { return useBrackets_; }
  void SetUseBrackets(bool value) { useBrackets_ = value; }
  bool UseCaptions() const { return useCaptions_; }
  void SetUseCaptions(bool value) { useCaptions_ = value; }
  bool UseDaoProperties() const { return useDaoProperties_; }
  void SetUseDaoProperties(bool value) { useDaoProperties_ = value; }
  bool UseGetRecNo() const { return useGetRecNo_; }
  void SetUseGetRecNo(bool value) { useGetRecNo_ = value; }
  bool UseRecordCount() const { return useRecordCount_; }
  void SetUseRecordCount(bool value) { useRecordCount_ = value; }
  bool WarnOnBadDatabase() const { return warnOnBadDatabase_; }
  void SetWarnOnBadDatabase(bool value) { warnOnBadDatabase_ = value; }
  bool ProcessMessages() const { return processMessages_; }
  void SetProcessMessages(bool value) { processMessages_ = value; }
  // Stored for programs that assign them; the table never fires them.
  TExportProgressEvent OnExportProgress;
  TImportProgressEvent OnImportProgress;

  // ---- Public state ----------------------------------------------------------------------------
  const Variant& Recordset() const { return recordset_; }
  // The output parameter values of the last opened query definition: one value, or an array
  // indexed by parameter position when there are several; Empty or Null when none.
  const Variant& OutputParameters() const { return outputParameters_; }
  int32_t RecordsAffected() const { return recordsAffected_; }
  const TStrings& DefaultValues() const { return defaultValues_; }
  const TStrings& FieldCaptions() const { return fieldCaptions_; }
  // Per DAO field: whether the table writes it.
  bool FieldUpdatable(int index) const;
  bool Bookmarkable() const { return bookmarkable_; }
  // True while the public post (Post) runs.
  bool Posting() const { return posting_; }
  TZedaIndexDefs& IndexDefinitions() { return indexDefinitions_; }
  // The master's data source, for the framework's circle test.
  TDataSource* DataSource() const override { return MasterSource(); }
  // The detail and master field lists of MasterFields at the last open.
  const TStrings& DetailFieldList() const { return detailFieldList_; }
  const TStrings& MasterFieldList() const { return masterFieldList_; }
  void SetClosedByDatabase(bool value) override { closedByDatabase_ = value; }

  // ---- Sorting and filtering (TableConditions.cpp, TableFiltering.cpp) ---------------------------
  // Filtered, Filter and OnFilterRecord reopen an open table when they change what it shows.
  void SetFiltered(bool value) override;
  void SetFilter(const std::string& text) override;
  void SetOnFilterRecord(const TFilterRecordEvent& handler) override;
  // The sort expression applied at the last open ("A, B DESC " with its final blank); empty when
  // SortedBy was empty or the table is closed.
  const std::string& SortText() const { return sortText_; }
  // Closes and opens the recordset again with the current properties; the table stays active and
  // shows its first record. When the open fails the table is closed and the error raised.
  void ReopenInPlace();
  // "A; B;;C" -> A, B, "", C: items split at ";", trimmed.
  static void SplitNameList(const std::string& text, TStrings& list);
  // One line per key value ("NULL" for Null), from one value or a one-dimensional array.
  static void KeyValuesToText(const Variant& values, TStrings& list);
  // Jet SQL conditions "(name  = value) AND ..." over the table's fields (the key builders) or the
  // master's link fields. Values are written as literals: numbers must read as numbers, dates as
  // dates, and texts are quoted with their quotes doubled. The key builders write cleaned date
  // texts and lower-cased texts back into `values`.
  std::string BuildKeySQL(const TStrings& fields, TStrings& values);
  std::string BuildLookupKeySQL(const TStrings& fields, TStrings& values, TLocateOptions options);
  std::string BuildMasterDetailSQL();
  // The condition joined with the Filter text when Filtered.
  std::string CombineWithFilter(const std::string& condition) const;
  // The Select statement of a detail table on TableName for the condition, ordered by SortText.
  std::string DetailSelectSQL(const std::string& condition) const;

  // ---- Searching (TableSearching.cpp) ------------------------------------------------------------
  bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options) override;
  bool FindFirstByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  bool FindLastByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  bool FindNextByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  bool FindPriorByKey(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  // The criteria of the framework's FindFirst, FindLast, FindNext and FindPrior; empty at first,
  // and with empty criteria they find nothing.
  void SetFindCriteria(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);

  // Opens Recordset from the properties (also while the dataset is closed, for BuildFieldDefs).
  void OpenDaoRecordset();
  // The memo text handler of CacheMemos: the first line of the cached memo.
  void MemoDisplayText(TField* field, std::string& text, bool displayText);
  // A BLOB value of DAO as the table's text (one character per byte; a memo's text).
  static std::string BlobValueToText(const TBlobField& field, const Variant& value, int32_t count);
  static Variant TextToBlobValue(const TBlobField& field, const std::string& text);
  // The text form of a value of `field`, made now if the value is kept in its own type.
  static const std::string& TextOf(const TZedaRecordHeader::Value& value, const TField& field);
  // The record header of one of this table's buffers.
  static TZedaRecordHeader& Header(TRecordBuffer buffer) { return *reinterpret_cast<TZedaRecordHeader*>(buffer); }

  void FinishLoading() override;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

  // ---- Hooks (see docs/dataset-framework.md) -----------------------------------------------------
  void ClearCalculatedArea(TRecordBuffer buffer) override;
  TBookmark CurrentBookmarkString() override;
  bool AllowsModification() override { return cursorOpen_ && !readOnly_; }
  int CountRecords() override;
  int CurrentRecordNumber() override;
  void DiscardEdit() override;
  void BeginEdit() override;
  void RefreshRecords() override;
  void MoveToBookmarkString(const TBookmark& bookmark) override;
  void MoveToRecordNumber(int recNo) override;
  TRecordBuffer NewRecordBuffer() override;
  void DisposeRecordBuffer(TRecordBuffer& buffer) override;
  void CopyBookmarkOut(TRecordBuffer buffer, void* bookmark) override;
  TBookmarkFlag ReadBookmarkFlag(TRecordBuffer buffer) override { return Header(buffer).flag; }
  bool ReadFieldValue(TField* field, void* destination) override;
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override;
  uint16_t RecordBufferSize() override { return static_cast<uint16_t>(bufferLength_); }
  void StoreNewRecord(TRecordBuffer buffer, bool append) override;
  void ShutRecordset() override;
  void RemoveCurrentRecord() override;
  void MoveToStart() override;
  void InternalGotoBookmark(const void* bookmark) override;
  void ReportError(std::exception_ptr error) override;
  void BuildFieldDefs() override;
  void BlankRecordBuffer(TRecordBuffer buffer) override;
  void MoveToEnd() override;
  void ActivateTable() override;
  void WriteRecord() override;
  void SyncToRecord(TRecordBuffer buffer) override;
  bool RecordsetOpen() override { return cursorOpen_; }
  void WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override { Header(buffer).flag = flag; }
  void CopyBookmarkIn(TRecordBuffer buffer, const void* bookmark) override;
  void WriteFieldValue(TField* field, const void* source) override;
  bool IsBookmarkValid(const void* bookmark) override;
  int OrderBookmarks(const void* a, const void* b) override;
  std::unique_ptr<TStream> OpenBlobStream(TField* field, TBlobStreamMode mode) override;
  bool CopyActiveRecord(TRecordBuffer destination) override;
  void CommitRecord() override;
  void PrepareNewRecord() override;
  Variant LookupValues(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) override;
  bool FindMatchingRecord(bool restart, bool goForward) override;

private:
  friend class TZedaBlobStream;
  static void DeclarePublished(TPublished<TZedaTable>& p);

  // Properties (ZedaTable.cpp).
  void guardInactive(const char* message) const;
  void setCacheOption(bool& option, bool value);
  void reopenAtFirst();
  std::string tableDate(const char* member);
  bool daoErrorNumberIs(int32_t number);
  TDaoErrRec daoError();
  void clearSources();

  // Opening (TableOpening.cpp).
  void checkOpenPreconditions();
  void forceReadOnly();
  void passQueryParameters(const Variant& queryDef);
  void openFromQueryDef();
  void collectOutputParameters(const Variant& queryDef);
  void readFieldProperties();
  std::string defaultTextOf(const Variant& field, int32_t type);
  void cacheFieldObjects();
  // Makes `recordset` the table's recordset, with its typed cursor when it offers one.
  void setRecordset(Variant recordset);
  const std::vector<Variant>& daoFields();  // the recordset's field objects, fetched on first use
  void closeDaoRecordset();
  void describeFields();
  void prepareFieldComponents();
  void findEncrypterProperties();
  void idle();

  // Records and bookmarks (RecordBuffers.cpp).
  // A step forward through the typed cursor fills `step` with the record it reached.
  TGetResult fetchOne(TGetMode mode, com::IRecordCursor::Step& step, bool& stepped);
  bool acceptRecord(TRecordBuffer buffer);
  bool filterHandlerActive() { return Filtered() && static_cast<bool>(OnFilterRecord()); }
  int32_t BookmarkValueOf(const Variant& recordset);
  void GotoBookmarkValue(int32_t value);
  bool standsOn(int32_t value);
  Variant daoBookmark(int32_t value) const;
  void rememberBookmark(const TZedaRecordHeader& header);
  int32_t recountOnSnapshot();
  void raiseRepairMessage();
  int walkAcceptedRecords(int32_t untilBookmark);
  void RecoverAfterDelete();
  int32_t RecNoOfBookmark(const Variant& recordset, int32_t value);
  void rereadCurrentRecord();
  void resyncOrReopen();
  void reopenNearCurrent();
  void renewStaleKeyset();
  bool recordsetEmpty();
  // BOF, EOF and the steps of the table's own recordset, through its typed cursor where it has one.
  bool daoBOF();
  bool daoEOF();
  void daoMoveFirst();
  void daoMoveNext();
  void daoMovePrevious();
  int32_t daoRecordCount();
  void daoClose();
  // NoMatch and AbsolutePosition of `recordset`, through the typed cursor when it is the table's own.
  bool daoNoMatch(const Variant& recordset);
  int32_t daoAbsolutePosition(const Variant& recordset);
  bool forwardOnly() const { return tableType_ == 8; }
  void copyHeader(const TZedaRecordHeader& from, TZedaRecordHeader& to) const;

  // Values (FieldValues.cpp).
  // With `step`, the record the typed cursor's step reached, as the step handed it over.
  bool FillRecordBuffer(const Variant& source, TRecordBuffer buffer, const com::IRecordCursor::Step* step = nullptr);
  bool readWholeRecord(const Variant& source, Variant& held, const std::vector<Variant>*& values);
  std::string decrypt(const std::string& text);
  std::string encrypt(const std::string& text);
  bool passesEncrypter(const TField& field) const;
  Variant daoValueOf(int index, const TZedaRecordHeader::Value& value);
  TZedaRecordHeader::Value* valueOf(TRecordBuffer buffer, const TField& field);
  void bindFieldComponents();

  // Sorting, filtering and conditions (TableConditions.cpp, TableFiltering.cpp).
  void applySortAndFilter();
  void reopenFromCurrent();
  std::string itemFor(const std::string& name, const std::string& comparison) const;
  std::string keyComparison(const TField& field, std::string& value, const char* message);
  std::string lookupTextComparison(std::string& value, TLocateOptions options) const;
  std::string masterComparison(const TField& masterField) const;

  // Indexes and master/detail (TableMasterDetail.cpp).
  void applyMasterRestriction();
  void ParseMasterFields(const TStrings& lines);
  void HandleMasterChange();
  void HandleMasterDisable();
  void RefreshDetail();
  void RequeryDetail();
  void CopyMasterValues();
  void ReadIndexDefs();

  // Searching (TableSearching.cpp).
  enum class FindDirection { first, last, next, prior };
  bool FindByKeyValues(const std::string& keyFields, const Variant& keyValues, TLocateOptions options,
                       FindDirection direction);
  bool searchesBlocked() const;
  void splitKeys(const std::string& keyFields, const Variant& keyValues, TStringList& fields, TStringList& values);
  void seekOnIndex(Variant& searched, const TStringList& fields, const TStringList& values, const Variant& keyValues,
                   bool inPlace);
  // Index and Seek of `recordset`, through the typed cursor when it is the table's own.
  std::string daoIndex(const Variant& recordset);
  void daoSeek(const Variant& recordset, const std::vector<Variant>& arguments);
  // The field names of the current index, in index order.
  const std::vector<std::string>& currentIndexFields();
  bool walkForMatch(const TStringList& fields, const TStringList& values, TLocateOptions options);
  void positionOnMatch(const Variant& found, TResyncMode mode, int32_t startBookmark = 0);
  bool seeksInPlace();
  bool seekInPlace(const TStringList& fields, const TStringList& values, const Variant& keyValues,
                   int32_t startBookmark);
  Variant lookupResult(const Variant& snapshot, const std::vector<TField*>& results, bool calculate);

  // Editing (TableEditing.cpp).
  void writeChangedValues(TRecordBuffer buffer);
  bool offerPostError(Exception& error, bool inserting);
  int32_t editedRecordNumber();
  void afterSuccessfulPost(TRecordBuffer buffer, bool inserting);
  void returnToPostedRecord(int32_t bookmark);
  void takeOldValues();
  void dropOldValues();
  Exception describedError(const Exception& error);

  int32_t currentRecNo_ = -1;
  int32_t forwardRecNo_ = -1;
  int32_t highestRecNo_ = -1;
  bool countStale_ = false;
  bool keysetStale_ = false;  // a fetch stepped over a record another user deleted
  int32_t cachedRecordCount_ = -1;
  bool recNoUnknown_ = false;
  bool posting_ = false;
  TRecordBuffer oldValuesBuffer_ = nullptr;
  std::vector<int32_t> bookmarkRecNos_;
  std::vector<int32_t> bookmarkValues_;
  bool bookmarkable_ = false;
  Variant bookmarkTemplate_ = Variant::Null();
  int32_t bufferLength_ = 0;
  int32_t calcOffset_ = 0;
  std::vector<uint8_t> fieldUpdatable_;
  TZedaDatabase* database_ = nullptr;
  bool cursorOpen_ = false;
  bool readOnly_ = false;
  bool lockEdits_ = false;
  bool processMessages_ = false;
  Variant recordset_;
  // The typed interface of recordset_ (null for a recordset without one, as ODBC-direct ones are),
  // called instead of its members on the record-by-record paths.
  com::IRecordCursor* cursor_ = nullptr;
  Variant baseRecordset_ = Variant::Null();
  TStringList sql_;
  TStringList sortedBy_;
  std::string sortText_;
  std::string findKeyFields_;
  Variant findKeyValues_ = Variant(1);
  TLocateOptions findOptions_;
  TStringList defaultValues_;
  TStringList fieldCaptions_;
  int32_t queryDefODBCMaxRecords_ = 0;
  std::string queryDefType_;
  std::unique_ptr<TMasterDataLink> masterLink_;
  TStringList masterFields_;
  TStringList detailFieldList_;
  TStringList masterFieldList_;
  bool masterInactive_ = true;
  bool useBrackets_ = true;
  bool masterAutoActivate_ = true;
  bool databaseAutoActivate_ = false;
  bool useRecordCount_ = true;
  bool useGetRecNo_ = true;
  bool useCaptions_ = false;
  bool useDaoProperties_ = true;
  TZedaIndexDefs indexDefinitions_;
  std::string tableName_;
  std::string queryDefName_;
  TStringList queryDefParameters_;
  TStringList queryDefSQLText_;
  std::string indexName_;
  // The fields currentIndexFields read, under the index name they were read for; forgotten at
  // every opening.
  std::optional<std::pair<std::string, std::vector<std::string>>> indexFields_;
  int32_t tableType_ = 2;
  int32_t lockType_ = 3;
  TOOSet openOptions_;
  std::string tableDateCreated_;
  std::string tableLastUpdated_;
  bool oleInitialized_ = false;
  std::string componentVersion_ = "7.00";
  bool warnOnBadDatabase_ = false;
  bool cacheMemos_ = false;
  bool cacheBlobs_ = false;
  bool cacheLookups_ = false;
  TComponent* encrypter_ = nullptr;
  const TPropInfo* encoderProperty_ = nullptr;
  const TPropInfo* decoderProperty_ = nullptr;
  bool encrypterReady_ = false;
  Variant fieldObjects_;
  std::vector<Variant> daoFields_;       // the same field objects, for the per-record reads
  bool fieldObjectsPending_ = false;     // the recordset's field objects are still to be fetched
  bool readsWholeRecords_ = false;       // the recordset hands over a record's values in one call
  std::vector<TField*> fieldOfDef_;      // the field component of each field definition, or null
  int32_t daoOpenOptions_ = 0;
  bool definingFields_ = false;
  bool closedByDatabase_ = false;
  Variant outputParameters_;
  int32_t recordsAffected_ = 0;
};

// The stream over one memo or BLOB value of one record buffer: the whole value in memory, taken
// from the buffer, the field's default (a new record) or DAO, and every change written straight
// back into the buffer with its changed flag set, so the post stores it. A write truncates
// everything after its end.
class TZedaBlobStream : public TStream {
public:
  // Raises "Cannot write to ReadOnly table!" for a write stream on a read-only table.
  TZedaBlobStream(TBlobField& field, TBlobStreamMode mode);
  // Announces a change to the field's links; a failure is shown, not raised.
  ~TZedaBlobStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;
  int64_t Size() override { return static_cast<int64_t>(data_.size()); }

private:
  void readValue();
  std::string readFromDao(TZedaRecordHeader::Value& value);
  void store();

  TBlobField& field_;
  TZedaTable& table_;
  TRecordBuffer buffer_ = nullptr;
  bool open_ = true;
  bool modified_ = false;
  int64_t position_ = 0;
  std::string data_;
};
