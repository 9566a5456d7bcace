#pragma once
// TDataSet: a navigable, editable set of records seen through a window of record buffers.
//
// A dataset class fills the hooks (the protected virtual functions below, named for what they
// do) and the framework does the rest: states and their events, the buffer window that data
// links look through, fields, editing sequences, error events, searching, calculated and lookup
// fields. docs/dataset-framework.md tells when the framework calls each hook.
//
// States. Inactive until opened; browse while open; edit and insert while a record is changed;
// set-key, calculate-fields, filter, new/old/current value are temporary states the framework
// enters for a short while (EnterTempState) so that field reads and writes reach the right
// buffer (StateBuffer). Each state change tells the data links (deUpdateState).
//
// The buffer window. The dataset keeps BufferCount record buffers, as many as its most demanding
// data link asks for (a grid of 20 rows asks for 20), holding consecutive records; one of them is
// the active record, which field values read and write. Moving fetches only the records that
// come into the window, so no navigation walks the dataset: only RecordCount and RecNo of a
// dataset that cannot count cheaply, Last of one that cannot jump to its end, and the searches
// walk it, because the program asked for that.
//
// Errors. An operation that the state does not allow (posting while browsing, editing a
// read-only dataset, navigating a closed one, an unknown field) raises EDatabaseError and leaves
// the dataset as it was.

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/db/DataTypes.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Variant.h"

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TStrings;

using TDataSetNotifyEvent = TEvent<TDataSet*>;
// The exception is the one the operation raised (a dataset may hand its own kind, such as an
// automation error); a handler may change its message.
using TDataSetErrorEvent = TEvent<TDataSet*, Exception&, TDataAction&>;
using TFilterRecordEvent = TEvent<TDataSet*, bool&>;

class TDataSet : public TComponent {
  ZEDA_CLASS(TDataSet, TComponent)

public:
  explicit TDataSet(TComponent* owner);
  ~TDataSet() override;

  // ---- Opening and closing -------------------------------------------------------------
  // While a stored form loads, Active is remembered and applied by FinishLoading.
  bool Active() const { return state_ != TDataSetState::dsInactive && state_ != TDataSetState::dsOpening; }
  void SetActive(bool value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  // Calculated fields are recalculated whenever a data field of the record changes (default).
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }
  // True while the fields were created from the field definitions at the last open.
  bool DefaultFields() const { return defaultFields_; }

  // ---- Fields ---------------------------------------------------------------------------
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  TField* FindField(std::string_view name) const { return fields_.FindField(name); }
  TField& FieldByName(std::string_view name) const;  // EDatabaseError when absent
  TField* FieldByNumber(int fieldNo) const;          // the data field of that number, or null
  // The values of the fields named in a ";"-separated list: one value for one name, an array
  // of values for several.
  Variant FieldValues(std::string_view names) const;
  void SetFieldValues(std::string_view names, const Variant& values);
  void GetFieldNames(TStrings& list) const;
  // True once a data field of the record being edited or inserted was changed.
  bool Modified() const { return modified_; }

  // ---- Navigation -----------------------------------------------------------------------
  void First() { GoFirstRecord(); }
  void Last() { GoLastRecord(); }
  void Next() { MoveByRecords(1); }
  void Prior() { MoveByRecords(-1); }
  int MoveBy(int distance) { return MoveByRecords(distance); }
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  // The 1-based number of the current record, or -1 when the dataset cannot tell.
  int RecNo();
  void SetRecNo(int value);
  // The number of records, or -1 when the dataset cannot tell.
  int RecordCount();
  bool IsEmpty() const { return IsEmptyTable(); }
  bool CanModify() { return Active() && AllowsModification(); }

  // ---- Bookmarks (BookmarkSize bytes; empty when the dataset has none) ---------------------
  int BookmarkSize() const { return bookmarkSize_; }
  // The bookmark of the current record; empty on an empty dataset or a new record.
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark);
  // -1, 0 or 1 in record order; an empty bookmark orders after every other.
  int CompareBookmarks(const TBookmark& a, const TBookmark& b);
  TBookmark Bookmark() { return CurrentBookmarkString(); }
  void SetBookmark(const TBookmark& bookmark) { MoveToBookmarkString(bookmark); }

  // ---- Editing --------------------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Post() { CommitRecord(); }
  void Cancel();
  void Delete();
  // A new record with these values, in field order (Empty leaves a field as it was), posted
  // at once at the current place or at the end.
  void InsertRecord(const std::vector<Variant>& values);
  void AppendRecord(const std::vector<Variant>& values);
  void Refresh();
  void CheckBrowseMode() { SettlePendingEdit(); }
  // Asks the data links to write what their controls hold into the record.
  void UpdateRecord();
  void ClearFields();

  // ---- Data-aware controls -----------------------------------------------------------------
  // While disabled (the calls nest), data links hear nothing but requests to write or settle
  // their pending input; enabling again tells them once what changed meanwhile.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // ---- Searching ------------------------------------------------------------------------
  // Makes the first record whose key fields hold the key values current. The default walks
  // the records from the start.
  virtual bool Locate(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);
  // The result fields of the first record matching the keys, without moving; Null when none.
  Variant Lookup(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields) {
    return LookupValues(keyFields, keyValues, resultFields);
  }
  bool FindFirst() { return found_ = FindMatchingRecord(true, true); }
  bool FindLast() { return found_ = FindMatchingRecord(true, false); }
  bool FindNext() { return found_ = FindMatchingRecord(false, true); }
  bool FindPrior() { return found_ = FindMatchingRecord(false, false); }
  bool Found() const { return found_; }

  // ---- Filtering ------------------------------------------------------------------------
  // The framework keeps the switch, the text and the handler; the dataset applies them (a
  // record the handler rejects is skipped while fetching). Changing them on an open dataset
  // shows the first record again.
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool value);
  const std::string& Filter() const { return filter_; }
  virtual void SetFilter(const std::string& text);
  const TFilterRecordEvent& OnFilterRecord() const { return onFilterRecord_; }
  virtual void SetOnFilterRecord(const TFilterRecordEvent& handler);

  // ---- BLOB values ----------------------------------------------------------------------
  // A stream over the value of a BLOB field of the record the state designates.
  std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode);

  // ---- Links ----------------------------------------------------------------------------
  // The data source this dataset takes values from (a detail's master), or null.
  virtual TDataSource* DataSource() const { return nullptr; }
  // True when `source` shows this dataset, directly or through datasets that take their values
  // from data sources of their own; linking such a source as a master would make a circle.
  bool IsLinkedTo(const TDataSource* source) const;
  // Updates, then tells the data sources and their links (see TDataEvent).
  void DataEvent(TDataEvent event, const TDataEventInfo& info = {});

  // The window as data links see it.
  int BufferCount() const { return bufferCount_; }
  int WindowRecordCount() const { return recordCount_; }
  int ActiveRecord() const { return activeRecord_; }

  // ---- Events ---------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;

  // ---- Component model ------------------------------------------------------------------
  void FinishLoading() override;
  void GetChildren(const ChildProc& proc, TComponent* root) override;

  // ---- Framework services, for dataset classes and the framework's own parts --------------
  // Empties the window (no record in it; the cursor's place is unknown).
  void ResetBufferWindow();
  // Declares buffer 0 to hold the cursor's record: the window has one record, active and
  // current. A dataset that reset its window and filled buffer 0 itself calls this.
  void ActivateBufferWindow();
  // Posts a modified record, cancels an unmodified one; nothing in browse state.
  void SettlePendingEdit();
  void GoFirstRecord();
  void GoLastRecord();
  // Moves the active record; returns how far it moved (fewer at either end).
  int MoveByRecords(int distance);
  // Rebuilds the window around the cursor's record.
  void ResyncBuffers(TResyncMode mode);
  // Puts the cursor on the active record when it stands elsewhere (SyncToRecord).
  void SyncCursor();
  // Forgets where the cursor stands, so the next SyncCursor positions it.
  void NotifyCursorMoved() { currentRecord_ = -1; }
  void BeforeScrollEvent() { BeforeScroll(this); }
  void AfterScrollEvent() { AfterScroll(this); }
  // The buffer field values read and write in the current state:
  //   inactive, set-key: none; browse: the active buffer, none when IsEmptyTable;
  //   calculate-fields: the calculation buffer; filter: the filter buffer;
  //   old value: the old-values buffer when set, else the active buffer;
  //   edit, insert, new value, current value: the active buffer.
  virtual TRecordBuffer StateBuffer() const;
  TRecordBuffer CurrentBuffer() const;
  TRecordBuffer CalcBuffer() const { return calcBuffer_; }
  bool IsEmptyTable() const { return recordCount_ == 0; }
  // A temporary state: no events, no notifications; LeaveTempState returns to `previous`.
  TDataSetState EnterTempState(TDataSetState state);
  void LeaveTempState(TDataSetState previous);
  // Computes the calculated and lookup fields of `buffer` in the calculate-fields state.
  void RunCalculations(TRecordBuffer buffer);
  // Field objects: creating the default fields from the field definitions, binding fields to
  // their definitions (numbers, types, sizes) and to the calculation area, and undoing both.
  void CreateDefaultFields();
  void DestroyDefaultFields();
  void BindFieldObjects();
  void UnbindFieldObjects();
  // The size of the calculation area of a record buffer (set by BindFieldObjects): for each
  // calculated or lookup field, at its Offset, one has-value byte and its binary form.
  int CalcFieldsSize() const { return calcFieldsSize_; }
  void SetBookmarkSize(int size) { bookmarkSize_ = size; }
  // Buffers the dataset designates for the filter and old-value states.
  void SetFilterBuffer(TRecordBuffer buffer) { filterBuffer_ = buffer; }
  void SetOldValuesBuffer(TRecordBuffer buffer) { oldValuesBuffer_ = buffer; }

protected:
  // ---- Hooks, in the order of the virtual table -------------------------------------------
  // Zeroes the calculation area of a buffer. Default: nothing.
  virtual void ClearCalculatedArea(TRecordBuffer buffer);
  // A new record was prepared (insert, append). Default: fires OnNewRecord.
  virtual void PrepareNewRecord();
  // The find operations. Default: the first, last, next or prior record that the OnFilterRecord
  // handler accepts (false without a handler), made current.
  virtual bool FindMatchingRecord(bool restart, bool goForward);
  // The bookmark of the record StateBuffer designates. Default: CopyBookmarkOut of it.
  virtual TBookmark CurrentBookmarkString();
  // Whether records may be changed. Default: true.
  virtual bool AllowsModification();
  // Default: -1 (unknown).
  virtual int CountRecords();
  // 1-based number of the active record. Default: -1 (unknown).
  virtual int CurrentRecordNumber();
  // An edit or insert is abandoned (also when an open dataset closes while editing). Default:
  // nothing.
  virtual void DiscardEdit();
  // An edit of the current record begins; the cursor stands on it. Default: nothing.
  virtual void BeginEdit();
  // Re-reads the records and rebuilds the window (Refresh). Default: ResyncBuffers(no mode).
  virtual void RefreshRecords();
  // Bookmark setter. Default: GotoBookmark when the bookmark is not empty.
  virtual void MoveToBookmarkString(const TBookmark& bookmark);
  // RecNo setter. Default: nothing.
  virtual void MoveToRecordNumber(int recNo);
  virtual TRecordBuffer NewRecordBuffer() = 0;
  // Frees a buffer of NewRecordBuffer and sets the reference to null.
  virtual void DisposeRecordBuffer(TRecordBuffer& buffer) = 0;
  // Copies the buffer's bookmark (BookmarkSize bytes). Default: nothing.
  virtual void CopyBookmarkOut(TRecordBuffer buffer, void* bookmark);
  virtual TBookmarkFlag ReadBookmarkFlag(TRecordBuffer buffer) = 0;
  // The field's value in StateBuffer, in its binary form (DataTypes.h), into `destination` when
  // one is given; true when the field has a value.
  virtual bool ReadFieldValue(TField* field, void* destination) = 0;
  // Fills `buffer` with the current, next or prior record, moving the cursor for next and
  // prior. A dataset runs the calculations (RunCalculations) of the record it fills and skips
  // the records its filter rejects. `check` asks to raise errors instead of returning grError.
  virtual TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) = 0;
  virtual uint16_t RecordBufferSize() = 0;
  // Stores the record of `buffer` as a new record, appended or at the cursor (InsertRecord,
  // AppendRecord); the state is insert meanwhile.
  virtual void StoreNewRecord(TRecordBuffer buffer, bool append) = 0;
  // Closes the source (the state is already inactive).
  virtual void ShutRecordset() = 0;
  // Deletes the cursor's record and leaves the cursor on the record that follows it (or the
  // last one).
  virtual void RemoveCurrentRecord() = 0;
  // Puts the cursor before the first record.
  virtual void MoveToStart() = 0;
  // Puts the cursor on the record of a bookmark.
  virtual void InternalGotoBookmark(const void* bookmark) = 0;
  // An exception that no caller can take (one raised while a stored form opens the dataset).
  // Default: the application's exception handler.
  virtual void ReportError(std::exception_ptr error);
  // Fills FieldDefs from the source (also while closed).
  virtual void BuildFieldDefs() = 0;
  // Fills a buffer with a new, empty record (defaults included) flagged bfInserted.
  virtual void BlankRecordBuffer(TRecordBuffer buffer) = 0;
  // Puts the cursor after the last record.
  virtual void MoveToEnd() = 0;
  // Opens the source, describes it (BuildFieldDefs, CreateDefaultFields when DefaultFields,
  // BindFieldObjects, SetBookmarkSize) and leaves the cursor before the first record.
  virtual void ActivateTable() = 0;
  // Stores the record of StateBuffer: the edited record in the edit state, a new one in the
  // insert state; leaves the cursor on the stored record.
  virtual void WriteRecord() = 0;
  // Puts the cursor on the record of a buffer.
  virtual void SyncToRecord(TRecordBuffer buffer) = 0;
  virtual bool RecordsetOpen() = 0;
  virtual void WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) = 0;
  // Stores a bookmark (BookmarkSize bytes) as the buffer's. Default: nothing.
  virtual void CopyBookmarkIn(TRecordBuffer buffer, const void* bookmark);
  // Stores the field's value (binary form, or null for none) into StateBuffer. A dataset runs
  // the field's validation (TField::Validate) first and raises the field-change event after,
  // except in the calculate-fields, filter and new-value states.
  virtual void WriteFieldValue(TField* field, const void* source) = 0;
  // Default: false.
  virtual bool IsBookmarkValid(const void* bookmark);
  // -1, 0, 1 in record order; a missing (null) bookmark orders last. Default: only that rule.
  virtual int OrderBookmarks(const void* a, const void* b);
  // Default: raises (no BLOB streams).
  virtual std::unique_ptr<TStream> OpenBlobStream(TField* field, TBlobStreamMode mode);
  // Copies the record StateBuffer designates into `destination`. Default: false.
  virtual bool CopyActiveRecord(TRecordBuffer destination);
  // (Locate is public, above.)
  // Default: walks the records from the start; the cursor is put back afterwards.
  virtual Variant LookupValues(const std::string& keyFields, const Variant& keyValues, const std::string& resultFields);
  // The post: links write their input, BeforePost, the required-field check, WriteRecord under
  // OnPostError, browse state, the window rebuilt around the stored record, AfterPost.
  virtual void CommitRecord();

  // Raises the framework's error unless the dataset is open / closed / editing.
  void CheckActive() const;
  void CheckInactive() const;

private:
  friend class TField;
  friend class TBlobField;
  friend class TDataSource;
  friend class TDataLink;
  friend class TFieldDefs;
  class Scan;
  class ScratchBuffer;

  static void DeclarePublished(TPublished<TDataSet>& p);

  // Opening and closing (DataSet.cpp).
  void openCursor();
  void closeCursor();
  void setState(TDataSetState state);

  // The window (BufferWindow.cpp).
  void setBufferCount(int count);
  void updateBufferCount();
  void freeBuffers();
  void setCurrentRecord(int index);
  bool getNextRecord(int& scroll);
  bool getPriorRecord(int& scroll);
  int getNextRecords();
  int getPriorRecords();
  bool stepForward(int& scroll);
  bool stepBackward(int& scroll);
  void moveBuffer(int from, int to);
  void setLinkActiveRecord(int index) { activeRecord_ = index; }

  // Editing (Editing.cpp).
  bool checkOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& onError);
  void checkRequiredFields();
  void beginInsertAppend();
  void endInsertAppend();
  void initRecord(TRecordBuffer buffer);
  void insertRecordWithValues(const std::vector<Variant>& values, bool append);
  void checkEditState() const;

  // Fields (DataSetFields.cpp).
  void addField(TField* field);
  void removeField(TField* field);
  void calculateLookups();
  void clearBlobModified();
  void detachFields();

  // Searching (DataSetSearch.cpp).
  bool scanForMatch(const std::string& keyFields, const Variant& keyValues, TLocateOptions options);

  // Data sources (DataSetLinks.cpp).
  void addDataSource(TDataSource* source);
  void removeDataSource(TDataSource* source);
  void notifyDataSources(TDataEvent event, const TDataEventInfo& info);

  TDataSetState state_ = TDataSetState::dsInactive;
  TFieldDefs fieldDefs_{*this};
  TFields fields_;
  std::vector<TDataSource*> dataSources_;

  std::vector<TRecordBuffer> buffers_;  // bufferCount_ + 1: the last one is spare
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;  // the buffer the cursor stands on; -1 unknown
  bool bof_ = true;
  bool eof_ = true;
  int bookmarkSize_ = 0;
  int calcFieldsSize_ = 0;
  TRecordBuffer calcBuffer_ = nullptr;
  TRecordBuffer filterBuffer_ = nullptr;
  TRecordBuffer oldValuesBuffer_ = nullptr;

  bool autoCalcFields_ = true;
  bool defaultFields_ = false;
  bool modified_ = false;
  bool streamedActive_ = false;
  bool found_ = false;
  int disableCount_ = 0;
  TDataSetState disableState_ = TDataSetState::dsInactive;
  TDataEvent enableEvent_ = TDataEvent::deDataSetChange;
  int tempDepth_ = 0;

  bool filtered_ = false;
  std::string filter_;
  TFilterRecordEvent onFilterRecord_;
};
