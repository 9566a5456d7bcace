#pragma once
// TDataLink: a consumer's view of a dataset through a data source. A link is active while its
// data source is enabled and the dataset open; it hears the dataset's data events through the
// virtual handlers below, which consumers override.
//
// A link shows BufferCount consecutive records (a grid's rows; 1 for a single-record control).
// The dataset's window holds at least that many, and the link's rows are a part of it that
// always contains the active record: ActiveRecord is the active record's row, RecordCount the
// number of rows that hold records. A grid paints row i by SetActiveRecord(i), reading the
// fields, and setting the active record back.

#include "platform/db/DataTypes.h"
#include "platform/rtl/TObject.h"

class TDataSet;
class TDataSource;
class TField;

class TDataLink : public TObject {
public:
  TDataLink() = default;
  ~TDataLink() override;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  // The data source's dataset, or null.
  TDataSet* DataSet() const;
  bool Active() const { return active_; }
  // True while the dataset edits or inserts and the link is not read-only.
  virtual bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value);

  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int count);  // at least 1
  int ActiveRecord() const;
  // EListError outside 0 .. RecordCount() - 1.
  void SetActiveRecord(int row);
  int RecordCount() const;

  // Asks the data source to put the dataset into edit state; true when it is editing now.
  bool Edit();
  // Runs UpdateData (the link writes its control's value into the record).
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // The link's rows moved by `distance` records (positive: towards the end).
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  // The field's control should take the focus; the link that takes it clears *field.
  virtual void FocusControl(TField**) {}
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  // A field's value changed (or, for null, the record).
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent event, const TDataEventInfo& info);
  void updateState();
  void setActive(bool value);
  void setEditing(bool value);
  void updateRange();

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  int bufferCount_ = 1;
  int firstRecord_ = 0;  // the window index of the link's first row
};
