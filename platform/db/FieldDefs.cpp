/*
 * Keeps a dataset's list of field definitions and turns a definition into a live field. Names are
 * unique without regard to case, because Add refuses a name that IndexOf finds. CreateField picks
 * the class from a table indexed by the type, so the table and TFieldType must change together.
 * Each definition has its own heap allocation, so references handed out survive growth of the
 * list, until Clear.
 */
#include "platform/db/FieldDefs.h"

#include <iterator>

#include "platform/classes/Identifiers.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"
#include "platform/db/DateTimeFields.h"
#include "platform/db/ValueFields.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Wraps a constructor in a plain function, since a table can hold function pointers but not
// constructors.
template <typename F>
TField* make(TComponent* owner) {
  return new F(owner);
}

using FieldFactory = TField* (*)(TComponent*);

// The field class of each type, in the order of TFieldType; unknown types have none.
constexpr FieldFactory kFactories[] = {
    nullptr,           make<TStringField>,   make<TSmallintField>, make<TIntegerField>,
    make<TWordField>,  make<TBooleanField>,  make<TFloatField>,    make<TCurrencyField>,
    make<TBCDField>,   make<TDateField>,     make<TTimeField>,     make<TDateTimeField>,
    make<TBytesField>, make<TVarBytesField>, make<TAutoIncField>,  make<TBlobField>,
    make<TMemoField>,  make<TGraphicField>,
};
// Ties the table's length to ftGraphic as the last type. It notices neither two swapped entries
// nor a type added after ftGraphic.
static_assert(std::size(kFactories) == static_cast<size_t>(TFieldType::ftGraphic) + 1);

}  // namespace

// A type without a field class (ftUnknown) gives no field: the dataset then simply has no field
// for that column.
TField* TFieldDef::CreateField(TComponent* owner, TDataSet& dataSet) const {
  FieldFactory factory = kFactories[static_cast<size_t>(dataType_)];
  if (!factory) return nullptr;
  // Until release(), the pointer deletes the field if a setter raises. The dataset is set last,
  // when name, size and required flag are in place.
  std::unique_ptr<TField> field(factory(owner));
  field->SetFieldName(name_);
  if (size_ > 0) field->SetSize(size_);
  field->SetRequired(required_);
  field->SetDataSet(&dataSet);
  return field.release();
}

const TFieldDef& TFieldDefs::Items(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return *items_[static_cast<size_t>(index)];
}

const TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size, bool required) {
  if (name.empty() || IndexOf(name) >= 0) DatabaseError(dberrors::FieldNameDuplicate(name), &dataSet_);
  if (size < 0) DatabaseError(dberrors::FieldInvalidValue(std::to_string(size), name), &dataSet_);
  if (dataType == TFieldType::ftString && size == 0) size = 20;
  // Count() is read before the item goes in, so the third definition gets FieldNo 3.
  items_.push_back(std::make_unique<TFieldDef>(name, dataType, size, required, Count() + 1));
  return *items_.back();
}

void TFieldDefs::Clear() { items_.clear(); }

int TFieldDefs::IndexOf(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    if (SameName(items_[static_cast<size_t>(i)]->Name(), name)) return i;
  }
  return -1;
}

const TFieldDef* TFieldDefs::Find(std::string_view name) const {
  int index = IndexOf(name);
  return index < 0 ? nullptr : items_[static_cast<size_t>(index)].get();
}

const TFieldDef& TFieldDefs::FieldDef(std::string_view name) const {
  const TFieldDef* definition = Find(name);
  if (!definition) DatabaseError(dberrors::FieldDefNotFound(name), &dataSet_);
  return *definition;
}

// The hook decides what happens to existing definitions: TMemoryDataSet's returns at once while
// the list is not empty.
void TFieldDefs::Update() { dataSet_.BuildFieldDefs(); }
