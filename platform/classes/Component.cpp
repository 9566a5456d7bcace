/*
 * Keeps a tree of components consistent through raw pointers that run both ways: owner and owned
 * list, a published field in the owner, and mutual free-notification links. Joining checks the
 * name, sets the field, links and then announces; leaving announces first and unlinks afterwards,
 * so listeners find the component still in its owner's list. The destructor keeps that order after
 * deleting the owned components, and also tells linked components outside the owner's tree.
 */
#include "platform/classes/Component.h"

#include <algorithm>

#include "platform/classes/Errors.h"
#include "platform/classes/Identifiers.h"

namespace {

bool contains(const std::vector<TComponent*>& list, const TComponent* component) {
  return std::find(list.begin(), list.end(), component) != list.end();
}

void unlink(std::vector<TComponent*>& list, const TComponent* component) {
  std::erase(list, component);
}

}  // namespace

void TComponent::DeclarePublished(TPublished<TComponent>& p) {
  // The name is stored in the object's header line, not as a property.
  p.Property("Name", &TComponent::Name, &TComponent::SetName).NotStored();
  p.Property("Tag", &TComponent::Tag, &TComponent::SetTag).Default(0);
}

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(*this);
}

TComponent::~TComponent() {
  // Owned components are marked before the first one is deleted, so notifications sent during the
  // teardown find the state already set. Subclass parts of this object are gone by now: an
  // opRemove from an owned component's destructor reaches the empty base ComponentNotice, not an
  // override.
  Destroying();
  DestroyComponents();
  // Remembered because a notified component may call RemoveComponent, which nulls owner_; the loop
  // below still has to know which tree was told.
  TComponent* tree = owner_;
  if (owner_) owner_->notifyTree(this, TOperation::opRemove);
  std::vector<TComponent*> subscribers = freeNotifies_;
  for (TComponent* subscriber : subscribers) {
    // A notified component may have unlinked or deleted others meanwhile.
    if (!contains(freeNotifies_, subscriber)) continue;
    if (tree && subscriber->isWithin(tree)) continue;  // already told as part of the owner tree
    subscriber->ComponentNotice(this, TOperation::opRemove);
  }
  for (TComponent* subscriber : freeNotifies_) unlink(subscriber->freeNotifies_, this);
  freeNotifies_.clear();
  if (owner_) owner_->detach(*this);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
  return static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* component : components_) {
    if (SameName(component->name_, name)) return component;
  }
  return nullptr;
}

void TComponent::checkName(const std::string& name, const TComponent* exclude) const {
  TComponent* other = FindComponent(name);
  if (other && other != exclude) {
    throw EComponentError("A component named " + name + " already exists in " +
                          (name_.empty() ? ClassName() : name_));
  }
}

void TComponent::InsertComponent(TComponent& component) {
  if (component.owner_) {
    throw EComponentError("Component " + component.name_ + " already has an owner");
  }
  // This check and setField run before the lists change, so a name clash or a field of the wrong
  // class throws with the component still unowned. During construction name_ is empty and neither
  // has any effect.
  checkName(component.name_, nullptr);
  setField(component.name_, &component);
  components_.push_back(&component);
  component.owner_ = this;
  notifyTree(&component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent& component) {
  if (component.owner_ != this) return;
  notifyTree(&component, TOperation::opRemove);
  detach(component);
}

void TComponent::detach(TComponent& component) {
  // Must come before unlink, because FindComponent searches components_. The comparison leaves the
  // field alone when the name resolves to another component.
  if (!component.name_.empty() && FindComponent(component.name_) == &component) {
    setField(component.name_, nullptr);
  }
  unlink(components_, &component);
  component.owner_ = nullptr;
}

// Ends because each destructor detaches its component from components_; reading the back afresh
// each round also allows a destructor to delete siblings.
void TComponent::DestroyComponents() {
  while (!components_.empty()) delete components_.back();
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name)) {
    throw EComponentError("'" + name + "' is not a valid component name");
  }
  if (owner_) {
    // Excluding this component lets a change of case through: edit1 can become Edit1 although
    // FindComponent finds the component itself.
    owner_->checkName(name, this);
    std::string old = name_;
    // Cleared before the new name's field is set, so that if both names lead to one field it ends
    // up pointing here. If the new field refuses the component, the old one is restored and name_
    // is still unchanged.
    owner_->setField(old, nullptr);
    try {
      owner_->setField(name, this);
    } catch (...) {
      owner_->setField(old, this);
      throw;
    }
  }
  name_ = name;
}

void TComponent::setField(const std::string& name, TComponent* component) {
  if (name.empty()) return;
  const TFieldInfo* field = ClassInfo().FindField(name);
  if (field && !field->assign(*this, component)) {
    throw EComponentError("Field " + field->name + " of " + ClassName() + " cannot hold a " +
                          component->ClassName());
  }
}

void TComponent::FreeNotification(TComponent* component) {
  if (!component || component == this) return;
  // Entered on both sides so that whichever is deleted first can reach the other; the contains
  // tests keep repeated calls from adding duplicates.
  if (!contains(freeNotifies_, component)) freeNotifies_.push_back(component);
  if (!contains(component->freeNotifies_, this)) component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
  if (!component) return;
  unlink(freeNotifies_, component);
  unlink(component->freeNotifies_, this);
}

void TComponent::notifyTree(TComponent* component, TOperation operation) {
  if (this != component) ComponentNotice(component, operation);
  // By index: a notified component may delete one of its siblings.
  for (size_t i = 0; i < components_.size(); ++i) {
    if (components_[i] != component) components_[i]->notifyTree(component, operation);
  }
}

bool TComponent::isWithin(const TComponent* root) const {
  // Starts at the component itself, so a root counts as within itself; the destructor relies on
  // this when the owner is also a subscriber.
  for (const TComponent* c = this; c; c = c->owner_) {
    if (c == root) return true;
  }
  return false;
}

void TComponent::ComponentNotice(TComponent*, TOperation) {}

void TComponent::setState(TComponentStateItem item, bool on) {
  if (on) {
    state_.Include(item);
  } else {
    state_.Exclude(item);
  }
}

void TComponent::Destroying() {
  if (IsDestroying()) return;
  setState(TComponentStateItem::csDestroying, true);
  for (TComponent* component : components_) component->Destroying();
}

void TComponent::SetDesigning(bool designing, bool includeOwned) {
  setState(TComponentStateItem::csDesigning, designing);
  if (!includeOwned) return;
  for (TComponent* component : components_) component->SetDesigning(designing, true);
}

void TComponent::FinishLoading() { setState(TComponentStateItem::csLoading, false); }

void TComponent::SetParentComponent(TComponent*) {}

void TComponent::GetChildren(const ChildProc& proc, TComponent* root) {
  if (root != this) return;
  for (size_t i = 0; i < components_.size(); ++i) {
    if (!components_[i]->HasParent()) proc(*components_[i]);
  }
}

void TComponent::DefineProperties(TFiler& filer) {
  TPersistent::DefineProperties(filer);
  bool hasPosition = designLeft_ != 0 || designTop_ != 0;
  auto coordinate = [](const FormValue& value) {
    int64_t v = value.AsInteger();
    if (v < INT32_MIN || v > INT32_MAX) throw EConvertError(std::to_string(v) + " is out of range");
    return static_cast<int>(v);
  };
  // The reader holds a reference to the local coordinate, so the filer has to call it before
  // DefineProperties returns.
  filer.DefineProperty(
      "Left", [&](const FormValue& value) { designLeft_ = coordinate(value); },
      [&] { return FormValue::Integer(designLeft_); }, hasPosition);
  filer.DefineProperty(
      "Top", [&](const FormValue& value) { designTop_ = coordinate(value); },
      [&] { return FormValue::Integer(designTop_); }, hasPosition);
}
