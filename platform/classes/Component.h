#pragma once
// TComponent: the component model's unit of ownership, naming and notification.
//
// Ownership. A component created with an owner is owned by it: the owner deletes it when the
// owner is deleted (last created first). A component may also be deleted directly; it then leaves
// its owner's list. Components without an owner belong to whoever created them.
//
// Names. A name is empty or an identifier (letters, digits, '_', not starting with a digit), and
// unique among the components of one owner, without regard to case. FindComponent looks a name up
// among the owned components. When a named component joins an owner whose class publishes a
// component field of that name (TPublished::Field), the field points at it until it leaves.
//
// Notification. When a component is inserted into or removed from an owner (opInsert, opRemove;
// deleting an owned component removes it), ComponentNotice(component, operation) is called on the
// owner and on every component the owner owns, recursively. Components linked by FreeNotification
// also hear (opRemove) when the other one is deleted, whoever owns it. Each component hears of one
// removal once. A component that keeps a pointer to another clears it there.
//
// States. csLoading while a stored description is being applied (until FinishLoading),
// csReading while the component's own stored properties are being set, csWriting while it is
// being stored, csDesigning under a designer, csDestroying from the start of its deletion.
//
// Nothing here needs a window or a display.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Published.h"
#include "platform/classes/Set.h"

enum class TOperation { opInsert, opRemove };

enum class TComponentStateItem { csLoading, csReading, csWriting, csDestroying, csDesigning };
using TComponentState = TSet<TComponentStateItem>;

namespace classes {
struct StreamingAccess;
}

class TComponent : public TPersistent {
  ZEDA_CLASS(TComponent, TPersistent)

public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  // Ownership.
  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const;  // EListError outside 0 .. ComponentCount() - 1
  int ComponentIndex() const;               // position in the owner's list; -1 without owner
  TComponent* FindComponent(std::string_view name) const;  // null when none; "" finds none
  // Takes over a component that has no owner; EComponentError when it has one or its name clashes.
  void InsertComponent(TComponent& component);
  // Gives up an owned component, which then belongs to the caller.
  void RemoveComponent(TComponent& component);
  // Deletes the owned components, the last one first.
  void DestroyComponents();

  // Name and tag. SetName raises EComponentError for an invalid name, a name another component
  // of the same owner has, or a name whose published field in the owner is of another class.
  const std::string& Name() const { return name_; }
  virtual void SetName(const std::string& name);
  int32_t Tag() const { return tag_; }
  void SetTag(int32_t tag) { tag_ = tag; }

  // Links this component and `component` so that each hears (ComponentNotice, opRemove) when the
  // other is deleted; the usual call is referenced->FreeNotification(referrer). Undone by
  // RemoveFreeNotification or by the deletion of either.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  TComponentState ComponentState() const { return state_; }
  bool IsLoading() const { return state_.Contains(TComponentStateItem::csLoading); }
  bool IsDesigning() const { return state_.Contains(TComponentStateItem::csDesigning); }
  bool IsDestroying() const { return state_.Contains(TComponentStateItem::csDestroying); }
  void SetDesigning(bool designing, bool includeOwned = true);

  // Where a designer showed a component that has no parent control; stored as Left and Top.
  int DesignLeft() const { return designLeft_; }
  int DesignTop() const { return designTop_; }
  void SetDesignPosition(int left, int top) { designLeft_ = left, designTop_ = top; }

  // The loaded notification: called by the form reader for every component a description
  // created or changed, in creation order, once all properties and references are set. The
  // default clears csLoading; overrides call it first, then act on their stored state.
  virtual void FinishLoading();

  // Visual containment, which descriptions express by nesting (ownership stays with the root).
  // The defaults describe a component that has no parent.
  virtual bool HasParent() const { return false; }
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent);
  // The components stored inside this one when `root` is written, in stored order. The default
  // gives, for the root itself, its owned components that have no parent.
  using ChildProc = std::function<void(TComponent&)>;
  virtual void GetChildren(const ChildProc& proc, TComponent* root);

  void DefineProperties(TFiler& filer) override;

protected:
  // See "Notification" above. The default does nothing; the model keeps its own lists.
  virtual void ComponentNotice(TComponent* component, TOperation operation);
  // Sets csDestroying on this component and the ones it owns. The destructor calls it; a
  // subclass destructor may call it first, so owned components see the state early.
  void Destroying();

private:
  friend struct classes::StreamingAccess;
  static void DeclarePublished(TPublished<TComponent>& p);

  void setState(TComponentStateItem item, bool on);
  void checkName(const std::string& name, const TComponent* exclude) const;
  void notifyTree(TComponent* component, TOperation operation);
  bool isWithin(const TComponent* root) const;
  void setField(const std::string& name, TComponent* component);
  void detach(TComponent& component);

  TComponent* owner_ = nullptr;
  // Owned, but not through unique_ptr: an owned component may be deleted directly, and then
  // removes itself from this list.
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  std::string name_;
  int32_t tag_ = 0;
  TComponentState state_;
  int designLeft_ = 0;
  int designTop_ = 0;
};
