#pragma once
// TIndexDefs: the indexes a dataset's source offers, each with a name, its fields (";"-separated)
// and its options. Datasets fill the list when they describe their source; a dataset class may
// derive from it to create indexes as well.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classes/Set.h"
#include "platform/classes/TypeInfo.h"

class TDataSet;

enum class TIndexOption : uint8_t { ixPrimary, ixUnique, ixDescending };
using TIndexOptions = TSet<TIndexOption>;
const TEnumInfo& TypeInfoOf(TIndexOption);

class TIndexDef {
public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  const std::string& Fields() const { return fields_; }
  TIndexOptions Options() const { return options_; }

private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
};

class TIndexDefs {
public:
  explicit TIndexDefs(TDataSet* dataSet) : dataSet_(dataSet) {}
  virtual ~TIndexDefs() = default;
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;

  TDataSet* DataSet() const { return dataSet_; }
  int Count() const { return static_cast<int>(items_.size()); }
  const TIndexDef& Items(int index) const;  // EListError outside 0 .. Count() - 1
  const TIndexDef& operator[](int index) const { return Items(index); }
  // A name already present raises.
  const TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options);
  void Clear() { items_.clear(); }
  int IndexOf(std::string_view name) const;  // without regard to case; -1 when absent
  const TIndexDef* Find(std::string_view name) const;
  const TIndexDef& IndexDef(std::string_view name) const;  // EDatabaseError when absent
  // The first index whose leading fields are `fields` (names compared without regard to case,
  // blanks ignored), or null.
  const TIndexDef* FindIndexForFields(std::string_view fields) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

private:
  TDataSet* dataSet_;
  std::vector<std::unique_ptr<TIndexDef>> items_;
};
