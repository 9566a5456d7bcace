/*
 * Exposes one column of an open recordset as a DAO Field object. The object stores no value or
 * definition itself, only a column index and a weak link to the recordset, so a Field kept by a
 * caller follows the recordset as it moves between records. Member calls are dispatched through a
 * shared table whose handlers first obtain the live, open recordset and then ask it for the
 * column's definition or the current record's value. Writes to Value go back through the
 * recordset's SetValue, under its editing rules.
 */
#include "dao/recordset/RecordsetField.h"

#include "dao/Property.h"
#include "dao/SchemaObjects.h"

namespace dao::recordset {

// The link back is weak because the recordset holds its field objects in fieldObjects_; a strong
// one would form a cycle that keeps both alive.
RecordsetField::RecordsetField(std::shared_ptr<ErrorLog> errors, std::weak_ptr<RecordsetObject> recordset, int index)
    : DaoObject(std::move(errors)), recordset_(std::move(recordset)), index_(index) {}

// Returns a strong reference, so the recordset cannot be destroyed while the caller's expression
// is still using it.
std::shared_ptr<RecordsetObject> RecordsetField::recordset() const {
  auto rs = recordset_.lock();
  // The recordset is already gone here, so this test must come before RequireOpen, which covers
  // one that still exists but was closed.
  if (!rs) Raise(err::ObjectInvalid);
  rs->RequireOpen();
  return rs;
}

Variant RecordsetField::properties() {
  auto rs = recordset();
  // This is a reference, not a copy; rs stays in scope to the end of the method to keep its owner
  // alive.
  const store::FieldDef& def = rs->Column(index_).def;
  const auto& e = ErrorLogPtr();
  // The property's DAO type is derived from the value's own type, so the casts in the list below
  // decide what type is reported.
  auto prop = [&](const char* name, const Variant& value) -> DispatchRef {
    return std::make_shared<Property>(e, name, DaoTypeOfValue(value), value);
  };
  // A column with no source table reports an empty SourceField as well, instead of its column
  // name.
  std::vector<DispatchRef> builtIns = {prop("Name", Variant(def.name)),
                                       prop("Type", Variant(static_cast<int16_t>(def.type))),
                                       prop("Size", Variant(def.size)),
                                       prop("Attributes", Variant(def.attributes)),
                                       prop("Required", DaoBool(def.required)),
                                       prop("DefaultValue", Variant(def.defaultValue)),
                                       prop("SourceTable", Variant(rs->Column(index_).sourceTable)),
                                       prop("SourceField", Variant(rs->Column(index_).sourceTable.empty() ? "" : rs->Column(index_).column))};
  // Properties of a recordset field are read here; they are changed on the table definition.
  return MakePropertiesCollection(e, builtIns, def.properties, [this](const store::PropertyDef&) { Raise(err::NotSupported); });
}

const com::MemberTable& RecordsetField::Table() const {
  using F = RecordsetField;
  // Built once, on the first call, and shared by every field; handlers therefore receive the field
  // as a parameter and capture nothing.
  static const com::MemberTable table =
      com::MemberTableBuilder<F>("Field")
          .Property("Value", [](F& f, const com::Args&) { return f.recordset()->Value(f.index_); },
                    [](F& f, const com::Args&, const Variant& v) { f.recordset()->SetValue(f.index_, v); })
          .Property("Name", [](F& f, const com::Args&) { return Variant(f.recordset()->Column(f.index_).def.name); })
          .Property("Type", [](F& f, const com::Args&) {
                      return Variant(static_cast<int16_t>(f.recordset()->Column(f.index_).def.type));
                    })
          .Property("Size", [](F& f, const com::Args&) { return Variant(f.recordset()->Column(f.index_).def.size); })
          .Property("Attributes", [](F& f, const com::Args&) { return Variant(f.recordset()->Column(f.index_).def.attributes); })
          .Property("Required", [](F& f, const com::Args&) { return DaoBool(f.recordset()->Column(f.index_).def.required); })
          .Property("AllowZeroLength", [](F& f, const com::Args&) {
                      return DaoBool(f.recordset()->Column(f.index_).def.allowZeroLength);
                    })
          .Property("DefaultValue", [](F& f, const com::Args&) { return Variant(f.recordset()->Column(f.index_).def.defaultValue); })
          .Property("OrdinalPosition", [](F& f, const com::Args&) { return Variant(static_cast<int16_t>(f.index_)); })
          .Property("SourceTable", [](F& f, const com::Args&) { return Variant(f.recordset()->Column(f.index_).sourceTable); })
          .Property("FieldSize", [](F& f, const com::Args&) { return Variant(static_cast<int32_t>(f.recordset()->ValueSize(f.index_))); })
          .Property("Properties", [](F& f, const com::Args&) { return f.properties(); })
          .Default("Value")
          .Build();
  return table;
}

}  // namespace dao::recordset
