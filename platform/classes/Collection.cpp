/*
 * Implements an owning, ordered collection whose items enter and leave its list in their own
 * constructor and destructor, so deleting an item is enough to remove it. Changes reach the
 * virtual Update through changed(), which stays silent while updateCount_ is above zero. The
 * EndUpdate that brings the count back to zero sends one notification with a null item, meaning
 * the collection as a whole.
 */
#include "platform/classes/Collection.h"

#include <algorithm>

#include "platform/classes/Errors.h"

TCollectionItem::TCollectionItem(TCollection& collection) : collection_(&collection) {
  collection.items_.push_back(this);
}

TCollectionItem::~TCollectionItem() {
  std::erase(collection_->items_, this);
  collection_->changed(nullptr);
}

int TCollectionItem::Index() const {
  const auto& items = collection_->items_;
  return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int index) {
  collection_->checkIndex(index);
  auto& items = collection_->items_;
  // The index is the final position, counted after the removal: moving A to 2 in A, B, C leaves B,
  // C, then gives B, C, A.
  items.erase(items.begin() + Index());
  items.insert(items.begin() + index, this);
  collection_->changed(nullptr);
}

void TCollectionItem::Changed() { collection_->changed(this); }

TCollection::TCollection(const TClassInfo& itemClass) : itemClass_(itemClass) {
  if (!itemClass.InheritsFrom(TCollectionItem::StaticClassInfo()) || !itemClass.CanCreateItem()) {
    throw EComponentError(itemClass.Name() + " is not a collection item class");
  }
}

TCollection::~TCollection() {
  ++updateCount_;  // no change notifications while the collection goes away
  while (!items_.empty()) delete items_.back();
}

void TCollection::checkIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

TCollectionItem* TCollection::Items(int index) const {
  checkIndex(index);
  return items_[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add() {
  TCollectionItem* item = itemClass_.CreateItem(*this);
  changed(nullptr);
  return item;
}

TCollectionItem* TCollection::Insert(int index) {
  // Count() itself is allowed here and appends. Checking before Add means a bad index creates no
  // item.
  if (index < 0 || index > Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  BeginUpdate();
  TCollectionItem* item = Add();
  item->SetIndex(index);
  EndUpdate();
  return item;
}

void TCollection::Delete(int index) { delete Items(index); }

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  EndUpdate();
}

void TCollection::EndUpdate() {
  // The test for a positive count keeps an unmatched call from driving it below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) changed(nullptr);
}

void TCollection::changed(TCollectionItem* item) {
  if (updateCount_ == 0) Update(item);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TCollection*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  // Assigning to itself would otherwise clear the very items to be copied.
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    for (const TCollectionItem* item : other->items_) Add()->Assign(*item);
  } catch (...) {
    // The old items are already gone and those copied so far remain; ending the update lets
    // notifications flow again.
    EndUpdate();
    throw;
  }
  EndUpdate();
}
