#pragma once
// TDataSource: the meeting point of a dataset and the data links of its consumers (grids,
// data-aware controls, detail datasets). It passes the dataset's data events on to its links
// while it is enabled and the dataset is open, and fires its own events for programs.
//
// A data source refuses a dataset that takes its values from this very data source, directly or
// through other datasets ("Circular data links are not allowed").

#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Event.h"
#include "platform/db/DataTypes.h"

class TDataLink;
class TDataSet;
class TField;

// (Sender, Field): the field that changed, or null when the record or the whole view changed.
using TDataChangeEvent = TEvent<TObject*, TField*>;

class TDataSource : public TComponent {
  ZEDA_CLASS(TDataSource, TComponent)

public:
  explicit TDataSource(TComponent* owner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* dataSet);
  // A disabled data source tells its links nothing; they see an inactive dataset.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool value);
  // Whether a link's edit request (a user typing into a control) may put the dataset into edit
  // state.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool value) { autoEdit_ = value; }
  // The dataset's state as the links see it: inactive while disabled or without a dataset.
  TDataSetState State() const { return state_; }
  // Puts a browsing dataset into edit state when AutoEdit allows it.
  void Edit();
  // True when `dataSet` takes its values from this data source, directly or through others.
  bool IsLinkedTo(const TDataSet* dataSet) const;
  int DataLinkCount() const { return static_cast<int>(links_.size()); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

protected:
  void ComponentNotice(TComponent* component, TOperation operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  static void DeclarePublished(TPublished<TDataSource>& p);

  void addDataLink(TDataLink* link);
  void removeDataLink(TDataLink* link);
  void DataEvent(TDataEvent event, const TDataEventInfo& info);
  void updateState();

  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = TDataSetState::dsInactive;
  std::vector<TDataLink*> links_;
};
