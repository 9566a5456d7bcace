/*
 * Connects one dataset to a list of links and relays its events to them. SetDataSet, SetEnabled
 * and the dataset's deUpdateState event all lead to updateState, which keeps in state_ the state
 * the links may see. DataEvent consults state_ and drops other events while it is inactive. Both
 * tell the links first and fire the program's event afterwards.
 */
#include "platform/db/DataSource.h"

#include <algorithm>
#include <set>

#include "platform/db/DBErrors.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"

void TDataSource::DeclarePublished(TPublished<TDataSource>& p) {
  p.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
  p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
  p.Property("OnDataChange", &TDataSource::OnDataChange);
  p.Property("OnStateChange", &TDataSource::OnStateChange);
  p.Property("OnUpdateData", &TDataSource::OnUpdateData);
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// The loop ends only because each detached link takes itself off links_. The dataset goes last,
// when no link is left to hear of the state change.
TDataSource::~TDataSource() {
  Destroying();
  while (!links_.empty()) links_.back()->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

// Follows the chain from dataset to source to dataset. If detail D reads from this source,
// SetDataSet(D) finds this source at the first step and is refused. The `seen` set ends the walk
// on a loop that does not pass through here.
bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  std::set<const TDataSet*> seen;
  while (dataSet && seen.insert(dataSet).second) {
    const TDataSource* source = dataSet->DataSource();
    if (!source) return false;
    if (source == this) return true;
    dataSet = source->DataSet();
  }
  return false;
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // Checked before anything is changed, so a refusal leaves the old connection intact.
  if (dataSet && IsLinkedTo(dataSet)) DatabaseError(dberrors::kCircularDataLink, this);
  if (dataSet_) {
    dataSet_->removeDataSource(this);
    dataSet_->RemoveFreeNotification(this);
  }
  dataSet_ = dataSet;
  if (dataSet_) {
    dataSet_->FreeNotification(this);
    dataSet_->addDataSource(this);
  }
  updateState();
}

void TDataSource::SetEnabled(bool value) {
  if (value == enabled_) return;
  enabled_ = value;
  updateState();
}

void TDataSource::Edit() {
  // No null test is needed: updateState yields dsInactive without a dataset, so dsBrowse implies
  // one.
  if (autoEdit_ && state_ == TDataSetState::dsBrowse) dataSet_->Edit();
}

void TDataSource::ComponentNotice(TComponent* component, TOperation operation) {
  TComponent::ComponentNotice(component, operation);
  if (operation == TOperation::opRemove && component == dataSet_) SetDataSet(nullptr);
}

void TDataSource::addDataLink(TDataLink* link) {
  links_.push_back(link);
  if (dataSet_) dataSet_->updateBufferCount();
}

void TDataSource::removeDataLink(TDataLink* link) {
  std::erase(links_, link);
  if (dataSet_) dataSet_->updateBufferCount();
}

void TDataSource::updateState() {
  TDataSetState state = enabled_ && dataSet_ ? dataSet_->State() : TDataSetState::dsInactive;
  // Links see no opening phase, only the change from inactive to the state that follows it.
  if (state == TDataSetState::dsOpening) state = TDataSetState::dsInactive;
  if (state == state_) return;
  state_ = state;
  // A link may attach or detach links while being told, which would invalidate iterators into
  // links_. The copy is walked instead, and a link no longer in links_ is skipped because it may
  // already be destroyed.
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->updateState();
  }
  OnStateChange(this);
}

void TDataSource::DataEvent(TDataEvent event, const TDataEventInfo& info) {
  // Handled before the inactive test, otherwise an inactive source could never learn that its
  // dataset opened.
  if (event == TDataEvent::deUpdateState) {
    updateState();
    return;
  }
  if (state_ == TDataSetState::dsInactive) return;
  std::vector<TDataLink*> links = links_;
  for (TDataLink* link : links) {
    if (std::find(links_.begin(), links_.end(), link) != links_.end()) link->DataEvent(event, info);
  }
  switch (event) {
    case TDataEvent::deFieldChange:
      OnDataChange(this, info.field);
      break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
    case TDataEvent::deLayoutChange:
      OnDataChange(this, nullptr);
      break;
    case TDataEvent::deUpdateRecord:
      OnUpdateData(this);
      break;
    // The remaining events, such as deCheckBrowseMode and deFocusControl, concern only the links.
    default:
      break;
  }
}
