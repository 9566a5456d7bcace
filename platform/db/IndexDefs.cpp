/*
 * Keeps the index descriptions of a dataset and finds them by name or by leading fields. Add
 * refuses a name that IndexOf already finds, so a name lookup has one possible answer. Returned
 * references and pointers stay valid while the list grows, until Clear.
 */
#include "platform/db/IndexDefs.h"

#include "platform/classes/Identifiers.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldNames.h"
#include "platform/rtl/Exceptions.h"

const TEnumInfo& TypeInfoOf(TIndexOption) {
  // The names stand in the order of the enumeration's values and must keep it.
  static const TEnumInfo info("TIndexOption", {"ixPrimary", "ixUnique", "ixDescending"});
  return info;
}

const TIndexDef& TIndexDefs::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return *items_[static_cast<size_t>(index)];
}

const TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields, TIndexOptions options) {
  if (IndexOf(name) >= 0) DatabaseError("Duplicate index name '" + name + "'", dataSet_);
  items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
  return *items_.back();
}

int TIndexDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameName(items_[static_cast<size_t>(i)]->Name(), name)) return i;
  }
  return -1;
}

const TIndexDef* TIndexDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  return index < 0 ? nullptr : items_[static_cast<size_t>(index)].get();
}

const TIndexDef& TIndexDefs::IndexDef(std::string_view name) const {
  const TIndexDef* definition = Find(name);
  if (!definition) DatabaseError(dberrors::IndexNotFound(name), dataSet_);
  return *definition;
}

const TIndexDef* TIndexDefs::FindIndexForFields(std::string_view fields) const {
  std::vector<std::string> wanted = SplitFieldNames(fields);
  // Without this check an empty list would match the first index, since there would be nothing to
  // compare.
  if (wanted.empty()) return nullptr;
  for (const auto& index : items_) {
    std::vector<std::string> own = SplitFieldNames(index->Fields());
    // A shorter index cannot match, and own[i] below relies on this length check. "City" matches
    // an index on "City;Name"; "Name" does not.
    if (own.size() < wanted.size()) continue;
    bool leading = true;
    for (size_t i = 0; i < wanted.size() && leading; ++i) leading = SameName(own[i], wanted[i]);
    if (leading) return index.get();
  }
  return nullptr;
}
