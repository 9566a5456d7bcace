/*
 * Looks up and reorders a dataset's fields by linear search over plain pointers; removing or
 * moving a field never deletes it.
 */
#include "platform/db/Fields.h"

#include <algorithm>
#include <string>

#include "platform/classes/Identifiers.h"
#include "platform/db/Field.h"
#include "platform/rtl/Exceptions.h"

TField* TFields::Fields(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return list_[static_cast<size_t>(index)];
}

TField* TFields::FindField(std::string_view name) const {
  for (TField* field : list_) {
    if (SameName(field->FieldName(), name)) return field;
  }
  return nullptr;
}

int TFields::IndexOf(const TField* field) const {
  auto it = std::find(list_.begin(), list_.end(), field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// A field that is not in the list is ignored.
void TFields::remove(const TField* field) { std::erase(list_, field); }

void TFields::move(const TField* field, int index) {
  int from = IndexOf(field);
  if (from < 0) return;
  index = std::clamp(index, 0, Count() - 1);
  TField* moved = list_[static_cast<size_t>(from)];
  list_.erase(list_.begin() + from);
  // The index counts positions after the removal: moving A to 2 in A, B, C gives B, C, A.
  list_.insert(list_.begin() + index, moved);
}
