#pragma once
// TMemoryDataSet: a dataset whose records live in memory, for programs and tests that need a
// dataset without a database (a grid of computed rows, a picture control under test).
//
// Its structure is FieldDefs as the program fills it, or, when FieldDefs is empty at open, the
// data fields the program created. Records stay when the dataset closes; AddRecord loads them
// quickly while it is closed, EmptyDataSet removes them all. Each record gets a 4-byte bookmark
// that stays valid while the record exists. The OnFilterRecord handler filters the records while
// Filtered is true (the Filter text is not interpreted). An ftAutoInc field left null in a new
// record is numbered 1, 2, 3, ... Writing a read-only field raises.
//
// Costs: navigation, editing and RecNo/RecordCount without a filter take constant time (an
// insert or delete moves the records after it); a bookmark, Locate and Lookup search the records
// in order, and with a filter RecordCount and RecNo walk the records.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"

class TMemoryDataSet : public TDataSet {
  ZEDA_CLASS(TMemoryDataSet, TDataSet)

public:
  explicit TMemoryDataSet(TComponent* owner);
  ~TMemoryDataSet() override;

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  // The records held, whatever the filter says.
  int StoredRecordCount() const { return static_cast<int>(rows_.size()); }
  // Appends a record while the dataset is closed: values in the order of FieldDefs (fewer leave
  // the rest null; Null and Empty are null). A value that does not convert raises and adds
  // nothing.
  void AddRecord(const std::vector<Variant>& values);
  void EmptyDataSet();

protected:
  void ClearCalculatedArea(TRecordBuffer buffer) override;
  bool AllowsModification() override { return !readOnly_; }
  int CountRecords() override;
  int CurrentRecordNumber() override;
  void DiscardEdit() override;
  void BeginEdit() override;
  void MoveToRecordNumber(int recNo) override;
  TRecordBuffer NewRecordBuffer() override;
  void DisposeRecordBuffer(TRecordBuffer& buffer) override;
  void CopyBookmarkOut(TRecordBuffer buffer, void* bookmark) override;
  TBookmarkFlag ReadBookmarkFlag(TRecordBuffer buffer) override;
  bool ReadFieldValue(TField* field, void* destination) override;
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override;
  uint16_t RecordBufferSize() override;
  void StoreNewRecord(TRecordBuffer buffer, bool append) override;
  void ShutRecordset() override;
  void RemoveCurrentRecord() override;
  void MoveToStart() override { cursor_ = -1; }
  void InternalGotoBookmark(const void* bookmark) override;
  void BuildFieldDefs() override;
  void BlankRecordBuffer(TRecordBuffer buffer) override;
  void MoveToEnd() override { cursor_ = static_cast<int>(rows_.size()); }
  void ActivateTable() override;
  void WriteRecord() override;
  void SyncToRecord(TRecordBuffer buffer) override;
  bool RecordsetOpen() override { return open_; }
  void WriteBookmarkFlag(TRecordBuffer buffer, TBookmarkFlag flag) override;
  void CopyBookmarkIn(TRecordBuffer buffer, const void* bookmark) override;
  void WriteFieldValue(TField* field, const void* source) override;
  bool IsBookmarkValid(const void* bookmark) override;
  int OrderBookmarks(const void* a, const void* b) override;
  std::unique_ptr<TStream> OpenBlobStream(TField* field, TBlobStreamMode mode) override;
  bool CopyActiveRecord(TRecordBuffer destination) override;

private:
  class BlobStream;
  friend class BlobStream;
  // Where a column's value lies in a record: a has-value byte and the binary form at `offset`
  // of the record's data, or the record's BLOB values at `blobIndex`.
  struct Slot {
    std::string name;
    TFieldType type;
    int size;
    int offset = 0;
    int dataSize = 0;
    int blobIndex = -1;
  };
  struct Row {
    uint32_t id;
    std::unique_ptr<uint8_t[]> data;
    std::vector<std::string> blobs;
  };
  // The start of every record buffer; the record's data and the calculation area follow.
  struct BufferHeader {
    uint32_t id = 0;        // the record's bookmark; 0 for none
    int32_t position = -1;  // where the record was when it was fetched
    TBookmarkFlag flag = TBookmarkFlag::bfCurrent;
    std::vector<std::string> blobs;
  };
  static constexpr size_t kDataOffset = (sizeof(BufferHeader) + 15) / 16 * 16;

  static void DeclarePublished(TPublished<TMemoryDataSet>& p);

  // Layout (MemoryRecords.cpp).
  void buildLayout();
  static void storeValue(const Slot& slot, const Variant& value, uint8_t* data, std::vector<std::string>& blobs);
  Row newRow(uint32_t id) const;

  static BufferHeader& header(TRecordBuffer buffer) { return *reinterpret_cast<BufferHeader*>(buffer); }
  static uint8_t* dataOf(TRecordBuffer buffer) { return reinterpret_cast<uint8_t*>(buffer) + kDataOffset; }
  uint8_t* calcAreaOf(TRecordBuffer buffer) const { return dataOf(buffer) + rowSize_; }
  const Slot* slotOf(const TField* field) const;
  int positionOf(uint32_t id, int hint) const;
  void fillBuffer(TRecordBuffer buffer, int position);
  void copyBuffer(TRecordBuffer source, TRecordBuffer target) const;
  bool acceptRecord(TRecordBuffer buffer);
  void insertRow(TRecordBuffer buffer);
  void numberAutoIncrements(Row& row);
  int walkCount(uint32_t untilId);

  bool readOnly_ = false;
  bool open_ = false;
  std::vector<Slot> slots_;
  int rowSize_ = 0;
  int blobCount_ = 0;
  std::vector<Row> rows_;
  uint32_t nextId_ = 1;
  int32_t lastAutoInc_ = 0;
  int cursor_ = -1;  // -1 before the first record, rows_.size() after the last
  size_t bufferSize_ = 0;
  TRecordBuffer oldValues_ = nullptr;
};
