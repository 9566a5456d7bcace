#pragma once
// DAO's Property object (Name, Value, Type, Inherited) and the helpers that build the Properties
// collection of an object: its built-in properties first, then those stored for it.

#include <functional>

#include "dao/Collection.h"

namespace dao {

class Property : public DaoObject {
public:
  using Writer = std::function<void(const Variant&)>;  // empty: the property is read-only
  Property(std::shared_ptr<ErrorLog> errors, std::string name, int type, Variant value, Writer writer = {});

  const std::string& Name() const { return name_; }
  const Variant& Value() const { return value_; }
  void SetValue(const Variant& value);

protected:
  const com::MemberTable& Table() const override;

private:
  std::string name_;
  int type_;
  Variant value_;
  Writer writer_;
};

// DAO's type code for a variant's value (dbText for texts, dbBoolean, dbLong, ...).
int DaoTypeOfValue(const Variant& value);
// A stored property's text as a variant of its DAO type.
Variant PropertyValueFromText(int daoType, const std::string& text);

}  // namespace dao
