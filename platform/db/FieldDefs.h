#pragma once
// TFieldDefs: the description of the fields a dataset's source offers (name, type, size,
// required), from which the dataset creates its default fields and against which it checks its
// persistent ones. A dataset fills it in its BuildFieldDefs hook; a program may fill it for a
// dataset that takes its structure from the program (TMemoryDataSet).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/DataTypes.h"

class TComponent;
class TDataSet;
class TField;

class TFieldDef {
public:
  TFieldDef(std::string name, TFieldType dataType, int size, bool required, int fieldNo)
      : name_(std::move(name)), dataType_(dataType), size_(size), required_(required), fieldNo_(fieldNo) {}

  const std::string& Name() const { return name_; }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  bool Required() const { return required_; }
  int FieldNo() const { return fieldNo_; }  // 1-based position

  // Creates the field of this definition's type for `dataSet`, owned by `owner`.
  TField* CreateField(TComponent* owner, TDataSet& dataSet) const;

private:
  std::string name_;
  TFieldType dataType_;
  int size_;
  bool required_;
  int fieldNo_;
};

class TFieldDefs {
public:
  explicit TFieldDefs(TDataSet& dataSet) : dataSet_(dataSet) {}

  int Count() const { return static_cast<int>(items_.size()); }
  const TFieldDef& Items(int index) const;  // EListError outside 0 .. Count() - 1
  const TFieldDef& operator[](int index) const { return Items(index); }
  // A string field without a size gets 20 characters. A name already present raises.
  const TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
  void Clear();
  int IndexOf(std::string_view name) const;  // without regard to case; -1 when absent
  const TFieldDef* Find(std::string_view name) const;
  const TFieldDef& FieldDef(std::string_view name) const;  // EDatabaseError when absent

  // Asks the dataset to describe its source again (its BuildFieldDefs hook).
  void Update();

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  TDataSet& dataSet_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
};
