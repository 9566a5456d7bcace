/*
 * Keeps raw pointers in a vector and raises EListError when an index passed to it is out of range.
 * Deleting or clearing drops pointers only; the objects stay with their owner.
 */
#pragma once
// TList: an ordered list of object references (not owned), with the class library's checks.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/TObject.h"

template <typename T = TObject>
class TList {
public:
  int Count() const { return static_cast<int>(items_.size()); }
  T* Items(int index) const {
    check(index);
    return items_[index];
  }
  int Add(T* item) {
    items_.push_back(item);
    return Count() - 1;
  }
  void Insert(int index, T* item) {
    // Unlike check, this allows index == Count(), which appends.
    if (index < 0 || index > Count()) fail(index);
    items_.insert(items_.begin() + index, item);
  }
  void Delete(int index) {
    check(index);
    items_.erase(items_.begin() + index);
  }
  // Removes the first occurrence; returns its former index or -1.
  int Remove(const T* item) {
    int index = IndexOf(item);
    // The test keeps an absent item from reaching Delete, which would throw for -1.
    if (index >= 0) Delete(index);
    return index;
  }
  int IndexOf(const T* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
  }
  void Clear() { items_.clear(); }
  T* First() const { return Items(0); }
  // On an empty list this asks for index -1 and so raises EListError.
  T* Last() const { return Items(Count() - 1); }

  // Plain vector iterators: adding or deleting items during a loop can invalidate them.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  void check(int index) const {
    if (index < 0 || index >= Count()) fail(index);
  }
  [[noreturn]] static void fail(int index) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  std::vector<T*> items_;
};
