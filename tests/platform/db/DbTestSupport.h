#pragma once
// Test helpers: a people dataset in memory, an event recorder and a recording data link.

#include <memory>
#include <string>
#include <vector>

#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"

namespace dbtest {

// A memory dataset that exposes the framework services tests drive directly, and counts the
// records it fetches.
class TPeople : public TMemoryDataSet {
public:
  explicit TPeople(TComponent* owner = nullptr) : TMemoryDataSet(owner) {}
  ~TPeople() override = default;
  using TDataSet::ResyncBuffers;
  using TDataSet::StateBuffer;
  int fetches = 0;

protected:
  TGetResult FetchRecord(TRecordBuffer buffer, TGetMode mode, bool check) override {
    ++fetches;
    return TMemoryDataSet::FetchRecord(buffer, mode, check);
  }
};

// Fields: ID (integer, 1..count), Name ("Name<ID>", required), City (ID % 3: "Rome", "Oslo",
// "Lima"), Photo (BLOB, empty). Closed.
void DefinePeople(TMemoryDataSet& people, int count);

// "BeforeOpen", "AfterScroll", ... for every dataset event, in order.
class EventLog {
public:
  explicit EventLog(TDataSet& dataSet);
  std::vector<std::string> entries;
};

// Records what a link hears, as "Active", "Inactive", "Changed", "Scrolled <n>", "Record <field>",
// "Editing <0|1>", "Layout", "Update", "CheckBrowse".
class RecordingLink : public TDataLink {
public:
  std::vector<std::string> heard;
  // The ID of each row, read through SetActiveRecord the way a grid paints.
  std::vector<int> RowIds();

protected:
  void ActiveChanged() override { heard.push_back(Active() ? "Active" : "Inactive"); }
  void DataSetChanged() override { heard.push_back("Changed"); }
  void DataSetScrolled(int distance) override { heard.push_back("Scrolled " + std::to_string(distance)); }
  void RecordChanged(TField* field) override {
    heard.push_back("Record " + (field ? field->FieldName() : std::string()));
  }
  void EditingChanged() override { heard.push_back(std::string("Editing ") + (Editing() ? "1" : "0")); }
  void LayoutChanged() override { heard.push_back("Layout"); }
  void UpdateData() override { heard.push_back("Update"); }
  void CheckBrowseMode() override { heard.push_back("CheckBrowse"); }
};

// A dataset with a data source and a link of `rows` rows.
struct Viewed {
  explicit Viewed(int count, int rows = 1);
  TPeople people;
  TDataSource source{nullptr};
  RecordingLink link;
};

int CurrentId(const TDataSet& dataSet);

}  // namespace dbtest
