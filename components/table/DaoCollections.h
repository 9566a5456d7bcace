#pragma once
// Name tests on DAO collections, which name their items without regard to case.

#include <algorithm>
#include <cctype>
#include <string>

#include "components/database/DaoApi.h"

namespace tablecollections {

inline bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// True when a DAO collection holds an item of that name.
inline bool CollectionContains(const Variant& collection, const std::string& name) {
  int32_t count = daoapi::Count(collection);
  for (int32_t i = 0; i < count; ++i) {
    if (SameText(daoapi::Get(daoapi::Item(collection, i), "Name").AsString(), name)) return true;
  }
  return false;
}

}  // namespace tablecollections
