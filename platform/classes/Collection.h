#pragma once
// TCollection and TCollectionItem: an owned, ordered list of items of one class, stored in a form
// description as `Columns = < item ... end item ... end >` (a grid's columns, say).
//
// The collection owns its items; deleting an item directly also removes it from its collection.
// Items publish their properties like any class (ZEDA_CLASS, DeclarePublished) and are created
// through their class description, so an item class needs a constructor taking TCollection&.

#include <memory>
#include <vector>

#include "platform/classes/Persistent.h"
#include "platform/classes/Published.h"

class TCollection;

class TCollectionItem : public TPersistent {
  ZEDA_CLASS(TCollectionItem, TPersistent)

public:
  // Appends the item to `collection`, which owns it from then on.
  explicit TCollectionItem(TCollection& collection);
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection& Collection() const { return *collection_; }
  int Index() const;
  void SetIndex(int index);  // moves the item; EListError outside the collection

protected:
  // Tells the collection that this item's contents changed (TCollection::Update).
  void Changed();

private:
  friend class TCollection;
  TCollection* collection_;
};

class TCollection : public TPersistent {
  ZEDA_CLASS(TCollection, TPersistent)

public:
  // `itemClass` must describe a TCollectionItem subclass with a TCollection& constructor.
  explicit TCollection(const TClassInfo& itemClass);
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  const TClassInfo& ItemClass() const { return itemClass_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const;  // EListError outside 0 .. Count() - 1
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();

  // Update(nullptr) runs once when the outermost EndUpdate ends a batch of changes.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();

  // Replaces the items with new items assigned from the source collection's ones.
  void Assign(const TPersistent& source) override;

protected:
  // A change: `item` changed, or (null) the list itself or several items did. Default: nothing.
  virtual void Update(TCollectionItem* item);

private:
  friend class TCollectionItem;
  void changed(TCollectionItem* item);
  void checkIndex(int index) const;

  const TClassInfo& itemClass_;
  // Owned; raw because an item may be deleted directly and then removes itself.
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
};
