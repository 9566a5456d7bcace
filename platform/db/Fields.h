#pragma once
// TFields: a dataset's fields in their order. The list does not own its fields: default fields
// belong to their dataset as components, persistent fields to whoever created them (a form).

#include <string_view>
#include <vector>

class TField;

class TFields {
public:
  int Count() const { return static_cast<int>(list_.size()); }
  TField* Fields(int index) const;  // EListError outside 0 .. Count() - 1
  TField* operator[](int index) const { return Fields(index); }
  // The field of that name (without regard to case), or null.
  TField* FindField(std::string_view name) const;
  int IndexOf(const TField* field) const;  // -1 when absent

  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }

private:
  friend class TDataSet;
  friend class TField;
  void add(TField* field) { list_.push_back(field); }
  void remove(const TField* field);
  void move(const TField* field, int index);

  std::vector<TField*> list_;
};
