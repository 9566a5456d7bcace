/*
 * Presents fields, indexes and table definitions as dispatch objects that answer property calls
 * from definitions they hold in memory. A table definition builds its field and index objects anew
 * at each request, an index does the same for its key fields, and the caller's error log is handed
 * down to each of them. A field given a live value source belongs to a recordset and passes value
 * reads and writes to it by ordinal, while a field without one only describes a column. Member
 * names are resolved through static tables shared by all objects of a class.
 */
#include "dao/odbc/OdbcSchema.h"

#include "dao/Property.h"
#include "dao/SchemaObjects.h"

namespace dao::odbc {

// The load hook owns the list and returns a copy of it, so repeated loads of one collection give
// the same objects, which live at least as long as the hook.
Variant FixedCollection(const std::shared_ptr<ErrorLog>& errors, const char* name, std::vector<DispatchRef> items) {
  Collection::Hooks hooks;
  hooks.load = [items = std::move(items)] { return items; };
  return Variant(DispatchRef(MakeCollection(errors, name, hooks)));
}

// Whether the field belongs to a recordset is settled here, because an expired pointer later could
// not be told from one never set. The test reads the member, as the parameter has already been
// moved from, so values_ must be declared before ofRecordset_ in the class.
OdbcField::OdbcField(std::shared_ptr<ErrorLog> errors, store::FieldDef def, int ordinal, std::string sourceTable,
                     std::weak_ptr<FieldValues> values)
    : OdbcObject(std::move(errors)),
      def_(std::move(def)),
      ordinal_(ordinal),
      sourceTable_(std::move(sourceTable)),
      values_(std::move(values)),
      ofRecordset_(!values_.expired()) {}

// Separates two failures: a field that never had a value source raises InvalidOperation, and one
// whose recordset has since been destroyed raises ObjectInvalid. The returned pointer keeps the
// recordset alive until the caller's expression ends.
std::shared_ptr<FieldValues> OdbcField::values() const {
  if (!ofRecordset_) Raise(err::InvalidOperation);
  auto values = values_.lock();
  if (!values) Raise(err::ObjectInvalid);
  return values;
}

// Takes its values when called and leaves out Value, so it also works on a field with no
// recordset. SourceField is empty when there is no source table: a column named Total with no base
// table gives Name "Total" and SourceField "".
Variant OdbcField::properties() {
  const auto& e = ErrorLogPtr();
  auto prop = [&](const char* name, const Variant& value) -> DispatchRef {
    return std::make_shared<Property>(e, name, DaoTypeOfValue(value), value);
  };
  std::vector<DispatchRef> builtIns = {prop("Name", Variant(def_.name)),
                                       prop("Type", Variant(static_cast<int16_t>(def_.type))),
                                       prop("Size", Variant(def_.size)),
                                       prop("Attributes", Variant(def_.attributes)),
                                       prop("Required", DaoBool(def_.required)),
                                       prop("SourceTable", Variant(sourceTable_)),
                                       prop("SourceField", Variant(sourceTable_.empty() ? "" : def_.name))};
  return MakePropertiesCollection(e, builtIns, {}, [this](const store::PropertyDef&) { Raise(err::NotSupported); });
}

const com::MemberTable& OdbcField::Table() const {
  using F = OdbcField;
  // Built on the first call and then shared, so the handlers capture nothing and receive the field
  // as an argument. Value and FieldSize go through values() and can raise its errors; the others
  // read stored members.
  static const com::MemberTable table =
      com::MemberTableBuilder<F>("Field")
          .Property("Value", [](F& f, const com::Args&) { return f.values()->Value(f.ordinal_); },
                    [](F& f, const com::Args&, const Variant& v) { f.values()->SetValue(f.ordinal_, v); })
          .Property("Name", [](F& f, const com::Args&) { return Variant(f.def_.name); })
          .Property("Type", [](F& f, const com::Args&) { return Variant(static_cast<int16_t>(f.def_.type)); })
          .Property("Size", [](F& f, const com::Args&) { return Variant(f.def_.size); })
          .Property("Attributes", [](F& f, const com::Args&) { return Variant(f.def_.attributes); })
          .Property("Required", [](F& f, const com::Args&) { return DaoBool(f.def_.required); })
          .Property("AllowZeroLength", [](F& f, const com::Args&) { return DaoBool(f.def_.allowZeroLength); })
          .Property("DefaultValue", [](F& f, const com::Args&) { return Variant(f.def_.defaultValue); })
          .Property("OrdinalPosition", [](F& f, const com::Args&) { return Variant(static_cast<int16_t>(f.ordinal_)); })
          .Property("SourceTable", [](F& f, const com::Args&) { return Variant(f.sourceTable_); })
          .Property("SourceField", [](F& f, const com::Args&) { return Variant(f.sourceTable_.empty() ? "" : f.def_.name); })
          .Property("FieldSize", [](F& f, const com::Args&) { return Variant(static_cast<int32_t>(f.values()->ValueSize(f.ordinal_))); })
          .Property("Properties", [](F& f, const com::Args&) { return f.properties(); })
          .Default("Value")
          .Build();
  return table;
}

OdbcIndex::OdbcIndex(std::shared_ptr<ErrorLog> errors, store::IndexDef def, std::string table)
    : OdbcObject(std::move(errors)), def_(std::move(def)), table_(std::move(table)) {}

const com::MemberTable& OdbcIndex::Table() const {
  using I = OdbcIndex;
  // Foreign and Clustered are constants here and do not reflect the server's index.
  static const com::MemberTable table =
      com::MemberTableBuilder<I>("Index")
          .Property("Name", [](I& i, const com::Args&) { return Variant(i.def_.name); })
          .Property("Primary", [](I& i, const com::Args&) { return DaoBool(i.def_.primary); })
          .Property("Unique", [](I& i, const com::Args&) { return DaoBool(i.def_.unique); })
          .Property("Required", [](I& i, const com::Args&) { return DaoBool(i.def_.required); })
          .Property("IgnoreNulls", [](I& i, const com::Args&) { return DaoBool(i.def_.ignoreNulls); })
          .Property("Foreign", [](I&, const com::Args&) { return DaoBool(false); })
          .Property("Clustered", [](I&, const com::Args&) { return DaoBool(false); })
          .Property("Fields", [](I& i, const com::Args&) {
                      std::vector<DispatchRef> items;
                      // An ordinal is the list's size before the push, so it counts from zero: for
                      // a key on A, then B descending, A gets 0 with no attributes and B gets 1
                      // with Descending.
                      for (const auto& f : i.def_.fields) {
                        // Just the name and the direction are filled in, so the field's type, size
                        // and other properties report the defaults of FieldDef, not those of the
                        // table's column.
                        store::FieldDef def;
                        def.name = f.name;
                        def.attributes = f.descending ? store::fieldattr::Descending : 0;
                        items.push_back(std::make_shared<OdbcField>(i.ErrorLogPtr(), def, static_cast<int>(items.size()), i.table_));
                      }
                      return FixedCollection(i.ErrorLogPtr(), "Fields", items);
                    })
          .Build();
  return table;
}

OdbcTableDef::OdbcTableDef(std::shared_ptr<ErrorLog> errors, store::TableDef def, std::string connect)
    : OdbcObject(std::move(errors)), def_(std::move(def)), connect_(std::move(connect)) {}

// These fields get no value source, so reading Value or FieldSize on them raises InvalidOperation.
// Definition order gives the ordinals.
Variant OdbcTableDef::fields() {
  std::vector<DispatchRef> items;
  for (const auto& f : def_.fields)
    items.push_back(std::make_shared<OdbcField>(ErrorLogPtr(), f, static_cast<int>(items.size()), def_.name));
  return FixedCollection(ErrorLogPtr(), "Fields", items);
}

Variant OdbcTableDef::indexes() {
  std::vector<DispatchRef> items;
  // The table name goes along so that the index's own fields can report it as their SourceTable.
  for (const auto& i : def_.indexes) items.push_back(std::make_shared<OdbcIndex>(ErrorLogPtr(), i, def_.name));
  return FixedCollection(ErrorLogPtr(), "Indexes", items);
}

const com::MemberTable& OdbcTableDef::Table() const {
  using T = OdbcTableDef;
  // Updatable is false for every table, and SourceTableName repeats Name.
  static const com::MemberTable table =
      com::MemberTableBuilder<T>("TableDef")
          .Property("Name", [](T& t, const com::Args&) { return Variant(t.def_.name); })
          .Property("Attributes", [](T& t, const com::Args&) { return Variant(t.def_.attributes); })
          .Property("Connect", [](T& t, const com::Args&) { return Variant(t.connect_); })
          .Property("SourceTableName", [](T& t, const com::Args&) { return Variant(t.def_.name); })
          .Property("Updatable", [](T&, const com::Args&) { return DaoBool(false); })
          .Property("Fields", [](T& t, const com::Args&) { return t.fields(); })
          .Property("Indexes", [](T& t, const com::Args&) { return t.indexes(); })
          .Property("Properties", [](T& t, const com::Args&) {
                      auto e = t.ErrorLogPtr();
                      // Name is the sole entry; the other members are reachable only as direct
                      // properties.
                      std::vector<DispatchRef> items = {std::make_shared<Property>(e, "Name", store::type::Text, Variant(t.def_.name))};
                      return FixedCollection(e, "Properties", items);
                    })
          .Build();
  return table;
}

}  // namespace dao::odbc
