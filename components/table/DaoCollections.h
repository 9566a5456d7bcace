#pragma once
// Name tests on DAO collections, which name their items without regard to case.

#include <string>

#include "components/database/DaoApi.h"

namespace tablecollections {

// True when a DAO collection holds an item of that name.
inline bool CollectionContains(const Variant& collection, const std::string& name) {
  int32_t count = daoapi::Count(collection);
  for (int32_t i = 0; i < count; ++i) {
    if (daoapi::SameText(daoapi::Get(daoapi::Item(collection, i), "Name").AsString(), name)) return true;
  }
  return false;
}

}  // namespace tablecollections
