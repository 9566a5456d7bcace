/*
 * Builds the fixtures the database tests share: it fills a memory dataset with numbered people,
 * turns dataset events into a list of names, and reads back the rows a link shows. Viewed defines
 * the records first, then connects dataset, source and link, and leaves the dataset closed, so a
 * test opens it itself.
 */
#include "DbTestSupport.h"

namespace dbtest {

void DefinePeople(TMemoryDataSet& people, int count) {
  people.FieldDefs().Add("ID", TFieldType::ftInteger);
  people.FieldDefs().Add("Name", TFieldType::ftString, 20, true);
  people.FieldDefs().Add("City", TFieldType::ftString, 20);
  people.FieldDefs().Add("Photo", TFieldType::ftBlob);
  const char* cities[] = {"Rome", "Oslo", "Lima"};
  for (int id = 1; id <= count; ++id) {
    // Photo gets no value. The cycle starts at Oslo, not Rome: ID 1 gives Oslo, 2 Lima, 3 Rome.
    people.AddRecord({id, "Name" + std::to_string(id), cities[id % 3]});
  }
}

EventLog::EventLog(TDataSet& dataSet) {
  auto hook = [this](TDataSetNotifyEvent& event, const char* name) {
    // The handler holds the address of this log, so a copy of the log would not receive later
    // entries.
    event = [this, name](TDataSet*) { entries.push_back(name); };
  };
  hook(dataSet.BeforeOpen, "BeforeOpen");
  hook(dataSet.AfterOpen, "AfterOpen");
  hook(dataSet.BeforeClose, "BeforeClose");
  hook(dataSet.AfterClose, "AfterClose");
  hook(dataSet.BeforeInsert, "BeforeInsert");
  hook(dataSet.AfterInsert, "AfterInsert");
  hook(dataSet.BeforeEdit, "BeforeEdit");
  hook(dataSet.AfterEdit, "AfterEdit");
  hook(dataSet.BeforePost, "BeforePost");
  hook(dataSet.AfterPost, "AfterPost");
  hook(dataSet.BeforeCancel, "BeforeCancel");
  hook(dataSet.AfterCancel, "AfterCancel");
  hook(dataSet.BeforeDelete, "BeforeDelete");
  hook(dataSet.AfterDelete, "AfterDelete");
  hook(dataSet.BeforeScroll, "BeforeScroll");
  hook(dataSet.AfterScroll, "AfterScroll");
  hook(dataSet.OnNewRecord, "OnNewRecord");
}

std::vector<int> RecordingLink::RowIds() {
  std::vector<int> ids;
  int saved = ActiveRecord();
  for (int row = 0; row < RecordCount(); ++row) {
    SetActiveRecord(row);
    ids.push_back(DataSet()->FieldByName("ID").AsInteger());
  }
  // The loop moved the active row, so it is put back; an empty link has no row to return to.
  if (RecordCount() > 0) SetActiveRecord(saved);
  return ids;
}

Viewed::Viewed(int count, int rows) {
  DefinePeople(people, count);
  source.SetDataSet(&people);
  link.SetBufferCount(rows);
  link.SetDataSource(&source);
}

int CurrentId(const TDataSet& dataSet) { return dataSet.FieldByName("ID").AsInteger(); }

}  // namespace dbtest
