/*
 * Presents tables, fields, indexes and their properties as DAO objects over the store's
 * definitions. An object starts new and detached, and is edited in memory until it is attached to
 * a database and table. After that some properties are refused, and the changes still allowed go
 * to the store first and to the in-memory copy second, so a store error leaves the object as it
 * was. Def() on a table or index gathers the children back into one definition for the store.
 * Collections reach their owner through hooks that hold it strongly, so a collection remains
 * usable after its owner's other references are gone.
 */
#include "dao/SchemaObjects.h"

#include <algorithm>

#include "dao/Property.h"

namespace dao {

namespace st = store;

namespace {

// Passing no writer makes the property read-only. Its DAO type is derived from the value, so the
// cast chosen by the caller, such as int16_t, decides the reported type.
DispatchRef builtIn(const std::shared_ptr<ErrorLog>& errors, const char* name, const Variant& value) {
  return std::make_shared<Property>(errors, name, DaoTypeOfValue(value), value);
}

// Gives the text form in which property values are stored; PropertyValueFromText is its
// counterpart for reading. True becomes "-1", the numeric value of True in Jet and COM.
std::string valueText(const Variant& value) {
  // One fixed set of format settings is used for all numbers, so the stored text does not depend
  // on who writes it.
  static const TFormatSettings invariant;
  switch (value.Type()) {
    case VarType::Boolean: return value.AsBoolean() ? "-1" : "0";
    // Dates are written as their serial number, not as a formatted date, and currency also goes
    // through a double.
    case VarType::Double: case VarType::Single: case VarType::Date: case VarType::Currency:
      return FloatToStr(value.AsDouble(), invariant);
    default: return value.AsString();
  }
}

}  // namespace

// Joins the built-in properties and the stored ones, in that order. The append callback serves two
// purposes: adding a new property and writing back a changed one. It must therefore replace an
// entry of the same name and not just add to the list.
Variant MakePropertiesCollection(std::shared_ptr<ErrorLog> errors, std::vector<DispatchRef> builtIns,
                                 std::vector<st::PropertyDef> stored,
                                 std::function<void(const st::PropertyDef&)> append) {
  std::vector<DispatchRef> items = std::move(builtIns);
  for (const st::PropertyDef& p : stored)
    items.push_back(std::make_shared<Property>(errors, p.name, p.type, PropertyValueFromText(p.type, p.value),
                                               [append, p](const Variant& v) {
                                                 // Starts from a copy of the stored definition, so
                                                 // the name and type stay the same and only the text
                                                 // changes.
                                                 st::PropertyDef changed = p;
                                                 changed.value = valueText(v);
                                                 append(changed);
                                               }));
  Collection::Hooks hooks;
  // The collection works on the items built here. Values changed on the owner later show up when
  // its Properties are read again.
  hooks.load = [items] { return items; };
  hooks.append = [append](const Variant& property) { append(PropertyDefOf(property)); };
  return Variant(DispatchRef(MakeCollection(errors, "Properties", hooks)));
}

// The result belongs to no object yet. It takes effect when it is passed to a Properties
// collection's Append, which reads it through PropertyDefOf.
Variant MakeNewProperty(const std::shared_ptr<ErrorLog>& errors, const com::Args& args) {
  std::string name = args.String(0, "");
  // The type defaults to text when it is omitted.
  int type = args.Integer(1, st::type::Text);
  Variant value = args[2];
  // A new property is writable until it is appended; the writer only keeps the value.
  return Variant(DispatchRef(std::make_shared<Property>(errors, name, type, value, [](const Variant&) {})));
}

// Reads the members by name through automation, so the argument need not be this module's own
// Property class; an object answering Name, Type and Value will do.
st::PropertyDef PropertyDefOf(const Variant& property) {
  st::PropertyDef def;
  def.name = com::Get(property, "Name").AsString();
  def.type = com::Get(property, "Type").AsInteger();
  def.value = valueText(com::Get(property, "Value"));
  return def;
}

// --- Field ---------------------------------------------------------------------------------

FieldDefObject::FieldDefObject(std::shared_ptr<ErrorLog> errors, st::FieldDef def, bool ofIndex, int ordinal)
    : DaoObject(std::move(errors)), def_(std::move(def)), ofIndex_(ofIndex), ordinal_(ordinal) {}

// Guards the setters that may change only a new field. The home, a database and table name, is set
// when the field is attached and marks it as saved.
void FieldDefObject::requireNew() const {
  if (home_) Raise(err::InvalidOperation);
}

Variant FieldDefObject::properties() {
  auto self = std::static_pointer_cast<FieldDefObject>(shared_from_this());
  const auto& e = ErrorLogPtr();
  // These are copies taken now. They have no writers, so a built-in attribute is changed through
  // the field's own member and not through this collection.
  std::vector<DispatchRef> builtIns = {
      builtIn(e, "Name", Variant(def_.name)),
      builtIn(e, "Type", Variant(static_cast<int16_t>(def_.type))),
      builtIn(e, "Size", Variant(def_.size)),
      builtIn(e, "Attributes", Variant(def_.attributes)),
      builtIn(e, "Required", DaoBool(def_.required)),
      builtIn(e, "AllowZeroLength", DaoBool(def_.allowZeroLength)),
      builtIn(e, "DefaultValue", Variant(def_.defaultValue)),
      builtIn(e, "OrdinalPosition", Variant(static_cast<int16_t>(ordinal_))),
  };
  // The callback holds the field itself, so a property can still be set after the caller has let
  // go of the field.
  return MakePropertiesCollection(e, builtIns, def_.properties, [self](const st::PropertyDef& p) {
    // A new field has no table to write to; its properties wait in the definition and travel with
    // Def() when the field is appended.
    if (self->home_) self->home_->db->Store().SetProperty(self->home_->table, self->def_.name, p);
    auto& list = self->def_.properties;
    // Replaces the entry of that name if there is one, so setting a property twice leaves a single
    // entry.
    auto it = std::find_if(list.begin(), list.end(), [&](const st::PropertyDef& q) { return q.name == p.name; });
    if (it != list.end()) *it = p;
    else list.push_back(p);
  });
}

const com::MemberTable& FieldDefObject::Table() const {
  using F = FieldDefObject;
  static const com::MemberTable table =
      com::MemberTableBuilder<F>("Field")
          .Property("Name", [](F& f, const com::Args&) { return Variant(f.def_.name); },
                    [](F& f, const com::Args&, const Variant& v) { f.requireNew(); f.def_.name = v.AsString(); })
          .Property("Type", [](F& f, const com::Args&) { return Variant(static_cast<int16_t>(f.def_.type)); },
                    [](F& f, const com::Args&, const Variant& v) {
                      f.requireNew();
                      f.def_.type = v.AsInteger();
                      // Fills in the default size only when none is set, so a size given before
                      // the type is kept.
                      if (!f.def_.size) f.def_.size = st::DefaultFieldSize(f.def_.type);
                    })
          .Property("Size", [](F& f, const com::Args&) { return Variant(f.def_.size ? f.def_.size : st::DefaultFieldSize(f.def_.type)); },
                    [](F& f, const com::Args&, const Variant& v) { f.requireNew(); f.def_.size = v.AsInteger(); })
          .Property("Attributes", [](F& f, const com::Args&) { return Variant(f.def_.attributes); },
                    [](F& f, const com::Args&, const Variant& v) { f.requireNew(); f.def_.attributes = v.AsInteger(); })
          .Property("Required", [](F& f, const com::Args&) { return DaoBool(f.def_.required); },
                    [](F& f, const com::Args&, const Variant& v) {
                      // Unlike most of the field's setters, this one is allowed on a saved field,
                      // because the store can change the rule on an existing table. The store goes
                      // first, so a refusal leaves the flag as it was.
                      if (f.home_) f.home_->db->Store().SetFieldRequired(f.home_->table, f.def_.name, v.AsBoolean());
                      f.def_.required = v.AsBoolean();
                    })
          .Property("AllowZeroLength", [](F& f, const com::Args&) { return DaoBool(f.def_.allowZeroLength); },
                    [](F& f, const com::Args&, const Variant& v) { f.requireNew(); f.def_.allowZeroLength = v.AsBoolean(); })
          .Property("DefaultValue", [](F& f, const com::Args&) { return Variant(f.def_.defaultValue); },
                    [](F& f, const com::Args&, const Variant& v) {
                      // Also allowed after saving. The store is updated before the local copy, so
                      // the two agree if the store raises an error.
                      if (f.home_) f.home_->db->Store().SetFieldDefault(f.home_->table, f.def_.name, v.AsString());
                      f.def_.defaultValue = v.AsString();
                    })
          .Property("OrdinalPosition", [](F& f, const com::Args&) { return Variant(static_cast<int16_t>(f.ordinal_)); })
          .Property("Value", [](F& f, const com::Args&) -> Variant { f.Raise(err::InvalidOperation); })
          .Property("Properties", [](F& f, const com::Args&) { return f.properties(); })
          .Method("CreateProperty", [](F& f, const com::Args& a) { return MakeNewProperty(f.ErrorLogPtr(), a); }, 0, 4)
          .Build();
  return table;
}

// --- Index ---------------------------------------------------------------------------------

IndexObject::IndexObject(std::shared_ptr<ErrorLog> errors, st::IndexDef def) : DaoObject(std::move(errors)), def_(std::move(def)) {
  // Turns the index's plain column entries into field objects so that clients can handle them like
  // table fields. The sort direction is carried as the Descending attribute bit, and Def() turns
  // it back.
  for (size_t i = 0; i < def_.fields.size(); ++i) {
    st::FieldDef f;
    f.name = def_.fields[i].name;
    f.attributes = def_.fields[i].descending ? st::fieldattr::Descending : 0;
    fields_.push_back(std::make_shared<FieldDefObject>(ErrorLogPtr(), f, true, static_cast<int>(i)));
  }
  // From here on fields_ is the only list of columns. Def() starts from def_ and adds fields_ to
  // it, so without this an index on (a, b) would come back as (a, b, a, b).
  def_.fields.clear();
}

// Builds the definition afresh on each call, so changes made to the column objects since the last
// call are included.
st::IndexDef IndexObject::Def() const {
  st::IndexDef def = def_;
  for (const auto& f : fields_)
    def.fields.push_back({f->Def().name, (f->Def().attributes & st::fieldattr::Descending) != 0});
  return def;
}

// An index takes its name, flags and columns only while it is detached; once it has a home they
// are fixed.
void IndexObject::requireNew() const {
  if (home_) Raise(err::InvalidOperation);
}

Variant IndexObject::fields() {
  auto self = std::static_pointer_cast<IndexObject>(shared_from_this());
  Collection::Hooks hooks;
  // Reads the owner's list at load time rather than capturing a copy, so columns appended
  // meanwhile are seen.
  hooks.load = [self] { return std::vector<DispatchRef>(self->fields_.begin(), self->fields_.end()); };
  // The append hook is given only to an index that is still new when its collection is made.
  if (!home_)
    hooks.append = [self](const Variant& item) {
      auto field = std::dynamic_pointer_cast<FieldDefObject>(item.AsDispatch());
      // The cast gives null for an object that is not one of these fields, and such an object is
      // refused before the list changes.
      if (!field) self->Raise(err::InvalidArgument);
      self->fields_.push_back(field);
    };
  hooks.duplicateError = err::DefinedTwice;
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Fields", hooks)));
}

const com::MemberTable& IndexObject::Table() const {
  using I = IndexObject;
  // Makes a getter and setter pair for one boolean of the definition, chosen by member pointer.
  // The setter refuses a saved index.
  auto flag = [](bool st::IndexDef::*member) {
    return std::make_pair([member](I& i, const com::Args&) { return DaoBool(i.def_.*member); },
                          [member](I& i, const com::Args&, const Variant& v) { i.requireNew(); i.def_.*member = v.AsBoolean(); });
  };
  // The pairs are static because the member table below is built once and shared by all indexes.
  static const auto primary = flag(&st::IndexDef::primary);
  static const auto unique = flag(&st::IndexDef::unique);
  static const auto required = flag(&st::IndexDef::required);
  static const auto ignoreNulls = flag(&st::IndexDef::ignoreNulls);
  // Unique and Required read as true on a primary index even when their own flags are off, since a
  // primary key implies both. Def() still passes the raw flags, so the store sees primary = true
  // and unique = false in that case.
  static const com::MemberTable table =
      com::MemberTableBuilder<I>("Index")
          .Property("Name", [](I& i, const com::Args&) { return Variant(i.def_.name); },
                    [](I& i, const com::Args&, const Variant& v) { i.requireNew(); i.def_.name = v.AsString(); })
          .Property("Primary", primary.first, primary.second)
          .Property("Unique", [](I& i, const com::Args&) { return DaoBool(i.def_.unique || i.def_.primary); }, unique.second)
          .Property("Required", [](I& i, const com::Args&) { return DaoBool(i.def_.required || i.def_.primary); }, required.second)
          .Property("IgnoreNulls", ignoreNulls.first, ignoreNulls.second)
          .Property("Foreign", [](I& i, const com::Args&) { return DaoBool(i.def_.foreign); })
          .Property("Fields", [](I& i, const com::Args&) { return i.fields(); })
          .Method("CreateField", [](I& i, const com::Args& a) {
                    // Only the name is read, as an index column takes its type from the table. The
                    // sort order is set afterwards through Attributes.
                    st::FieldDef f;
                    f.name = a.String(0, "");
                    // The field is not added to the index here; the caller must append it. Its
                    // ordinal is the current column count, so the first one made gets 0.
                    return Variant(DispatchRef(std::make_shared<FieldDefObject>(i.ErrorLogPtr(), f, true,
                                                                                static_cast<int>(i.fields_.size()))));
                  }, 0, 3)
          .Build();
  return table;
}

// --- TableDef ------------------------------------------------------------------------------

TableDefObject::TableDefObject(std::shared_ptr<ErrorLog> errors, st::TableDef def, DatabaseContextPtr db)
    : DaoObject(std::move(errors)),
      name_(def.name),
      attributes_(def.attributes),
      dateCreated_(def.dateCreated),
      lastUpdated_(def.lastUpdated),
      connect_(def.connect),
      sourceTableName_(def.sourceTableName),
      properties_(def.properties) {
  // Ordinals follow the order of the definition, starting at 0.
  for (size_t i = 0; i < def.fields.size(); ++i)
    fields_.push_back(std::make_shared<FieldDefObject>(ErrorLogPtr(), def.fields[i], false, static_cast<int>(i)));
  for (const st::IndexDef& index : def.indexes) indexes_.push_back(std::make_shared<IndexObject>(ErrorLogPtr(), index));
  // Must come last: attaching walks the fields and indexes, so those have to exist first. Without
  // a database the table stays new.
  if (db) Attach(std::move(db));
}

// The reverse of the constructor: it collects the table's own values and asks each field and index
// for its current definition. For a new table this is how appended columns and indexes reach the
// store.
st::TableDef TableDefObject::Def() const {
  st::TableDef def;
  def.name = name_;
  def.attributes = attributes_;
  def.dateCreated = dateCreated_;
  def.lastUpdated = lastUpdated_;
  def.properties = properties_;
  def.connect = connect_;
  def.sourceTableName = sourceTableName_;
  for (const auto& f : fields_) def.fields.push_back(f->Def());
  for (const auto& i : indexes_) def.indexes.push_back(i->Def());
  return def;
}

// Marks the table and its present children as saved. Each child gets its own copy of the database
// and table name, so this must run again whenever either changes.
void TableDefObject::Attach(DatabaseContextPtr db) {
  db_ = std::move(db);
  for (const auto& f : fields_) f->Attach({db_, name_});
  for (const auto& i : indexes_) i->Attach({db_, name_});
}

// Takes over the definition that the store serves for a linked table. Name, source table name and
// properties are kept, while the fields are rebuilt from the served definition and the index list
// is left empty.
void TableDefObject::Linked(const st::TableDef& served, DatabaseContextPtr db) {
  attributes_ = served.attributes;
  connect_ = served.connect;
  dateCreated_ = served.dateCreated;
  lastUpdated_ = served.lastUpdated;
  // Field objects handed out earlier survive with their holders but no longer belong to this
  // table.
  fields_.clear();
  indexes_.clear();
  for (size_t i = 0; i < served.fields.size(); ++i)
    fields_.push_back(std::make_shared<FieldDefObject>(ErrorLogPtr(), served.fields[i], false, static_cast<int>(i)));
  // Run after the new fields are in place, so that they too are marked as saved.
  Attach(std::move(db));
}

// Guards the setters for the link's connect text and source table, which can be given only before
// the table is in a database.
void TableDefObject::requireNew() {
  if (db_) Raise(err::InvalidOperation);
}

Variant TableDefObject::fields() {
  auto self = std::static_pointer_cast<TableDefObject>(shared_from_this());
  Collection::Hooks hooks;
  // Loads from the live list, so fields added or dropped since the collection was made are
  // included.
  hooks.load = [self] { return std::vector<DispatchRef>(self->fields_.begin(), self->fields_.end()); };
  hooks.append = [self](const Variant& item) {
    auto field = std::dynamic_pointer_cast<FieldDefObject>(item.AsDispatch());
    if (!field) self->Raise(err::InvalidArgument);
    // On a saved table the column is added to the database at once. If the store refuses it, the
    // field is neither attached nor listed. On a new table it is only listed and goes to the store
    // with the whole definition.
    if (self->db_) {
      self->db_->Store().AddField(self->name_, field->Def());
      // After this the field counts as saved, so its type, size and name can no longer be changed.
      field->Attach({self->db_, self->name_});
    }
    self->fields_.push_back(field);
  };
  hooks.duplicateError = err::DefinedTwice;
  hooks.remove = [self](const std::string& name) {
    // The database column goes first; if the drop fails, the field stays in the list.
    if (self->db_) self->db_->Store().DropField(self->name_, name);
    // Compares with SameName, the store's own rule for equal names, and not character by
    // character.
    std::erase_if(self->fields_, [&](const auto& f) { return SameName(f->Def().name, name); });
  };
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Fields", hooks)));
}

Variant TableDefObject::indexes() {
  auto self = std::static_pointer_cast<TableDefObject>(shared_from_this());
  Collection::Hooks hooks;
  hooks.load = [self] { return std::vector<DispatchRef>(self->indexes_.begin(), self->indexes_.end()); };
  // Follows the same order as fields: create in the store, attach, then list. The index must have
  // its columns before it is appended to a saved table, because its definition is taken here and
  // its shape is fixed afterwards.
  hooks.append = [self](const Variant& item) {
    auto index = std::dynamic_pointer_cast<IndexObject>(item.AsDispatch());
    if (!index) self->Raise(err::InvalidArgument);
    if (self->db_) {
      self->db_->Store().CreateIndex(self->name_, index->Def());
      index->Attach({self->db_, self->name_});
    }
    self->indexes_.push_back(index);
  };
  // Drops the index from the database before the list, so a failed drop leaves both unchanged.
  hooks.remove = [self](const std::string& name) {
    if (self->db_) self->db_->Store().DropIndex(self->name_, name);
    std::erase_if(self->indexes_, [&](const auto& i) { return SameName(i->Def().name, name); });
  };
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Indexes", hooks)));
}

Variant TableDefObject::properties() {
  auto self = std::static_pointer_cast<TableDefObject>(shared_from_this());
  const auto& e = ErrorLogPtr();
  std::vector<DispatchRef> builtIns = {builtIn(e, "Name", Variant(name_)), builtIn(e, "Attributes", Variant(attributes_)),
                                       builtIn(e, "DateCreated", Variant::FromDate(dateCreated_)),
                                       builtIn(e, "LastUpdated", Variant::FromDate(lastUpdated_))};
  // Works as for a field's properties: a saved table writes the property through, a new one keeps
  // it for Def(), and the list is updated in both cases.
  return MakePropertiesCollection(e, builtIns, properties_, [self](const st::PropertyDef& p) {
    if (self->db_) self->db_->Store().SetProperty(self->name_, "", p);
    auto it = std::find_if(self->properties_.begin(), self->properties_.end(), [&](const auto& q) { return q.name == p.name; });
    if (it != self->properties_.end()) *it = p;
    else self->properties_.push_back(p);
  });
}

// Counts the rows anew on each call and caches nothing, so a large table pays for a count at every
// read of RecordCount.
int64_t TableDefObject::recordCount() {
  if (!db_) return 0;
  if (isLink()) return -1;  // as DAO reports for a linked table: count its recordset
  // The name is quoted because Jet table names may contain spaces or be SQL keywords.
  st::Statement s = db_->Store().Sql().Prepare("SELECT COUNT(*) FROM " + st::QuoteIdentifier(name_));
  return s.Step() ? s.Int(0) : 0;
}

// The store is called first because it needs the old name to find the table, and a refused rename
// then leaves this object unchanged.
void TableDefObject::rename(const std::string& name) {
  if (db_) db_->Store().RenameTable(name_, name);
  name_ = name;
  // The fields and indexes hold copies of the table name, so they are attached again. Otherwise a
  // later change to a field's default would be sent to the store under the old name.
  if (db_) Attach(db_);
}

const com::MemberTable& TableDefObject::Table() const {
  using T = TableDefObject;
  // Renaming is allowed on a saved table, unlike on a field or an index. RecordCount narrows the
  // 64-bit count to the 32-bit integer that DAO clients expect.
  static const com::MemberTable table =
      com::MemberTableBuilder<T>("TableDef")
          .Property("Name", [](T& t, const com::Args&) { return Variant(t.name_); },
                    [](T& t, const com::Args&, const Variant& v) { t.rename(v.AsString()); })
          .Property("Attributes", [](T& t, const com::Args&) { return Variant(t.attributes_); },
                    [](T& t, const com::Args&, const Variant& v) {
                      // Attributes can be set only before the table is saved.
                      if (t.db_) t.Raise(err::InvalidOperation);
                      t.attributes_ = v.AsInteger();
                    })
          .Property("DateCreated", [](T& t, const com::Args&) { return Variant::FromDate(t.dateCreated_); })
          .Property("LastUpdated", [](T& t, const com::Args&) { return Variant::FromDate(t.lastUpdated_); })
          .Property("RecordCount", [](T& t, const com::Args&) { return Variant(static_cast<int32_t>(t.recordCount())); })
          .Property("Updatable", [](T&, const com::Args&) { return DaoBool(true); })
          .Property("Connect", [](T& t, const com::Args&) { return Variant(t.connect_); },
                    [](T& t, const com::Args&, const Variant& v) {
                      // A stored link's connect text changes only through a new link here.
                      t.requireNew();
                      t.connect_ = v.AsString();
                    })
          .Property("SourceTableName", [](T& t, const com::Args&) { return Variant(t.sourceTableName_); },
                    [](T& t, const com::Args&, const Variant& v) {
                      t.requireNew();
                      t.sourceTableName_ = v.AsString();
                    })
          .Property("Fields", [](T& t, const com::Args&) { return t.fields(); })
          .Property("Indexes", [](T& t, const com::Args&) { return t.indexes(); })
          .Property("Properties", [](T& t, const com::Args&) { return t.properties(); })
          .Method("CreateField", [](T& t, const com::Args& a) {
                    // The type is read before the size because the default size depends on it.
                    // Name and type may be left out too, giving an unnamed text field to be
                    // completed through its properties.
                    st::FieldDef f;
                    f.name = a.String(0, "");
                    f.type = a.Integer(1, st::type::Text);
                    f.size = a.Integer(2, st::DefaultFieldSize(f.type));
                    // The new field is detached and not yet listed, so its setters work until it
                    // is appended to Fields.
                    return Variant(DispatchRef(std::make_shared<FieldDefObject>(t.ErrorLogPtr(), f, false,
                                                                                static_cast<int>(t.fields_.size()))));
                  }, 0, 3)
          .Method("CreateIndex", [](T& t, const com::Args& a) {
                    // Starts without columns; the caller adds them through the index's own Fields
                    // before appending it to Indexes.
                    st::IndexDef index;
                    index.name = a.String(0, "");
                    return Variant(DispatchRef(std::make_shared<IndexObject>(t.ErrorLogPtr(), index)));
                  }, 0, 1)
          .Method("CreateProperty", [](T& t, const com::Args& a) { return MakeNewProperty(t.ErrorLogPtr(), a); }, 0, 4)
          .Method("RefreshLink", [](T& t, const com::Args&) -> Variant {
                    // Needs a table that is both saved and linked: a new link has nothing stored
                    // to refresh, and a local table has no source.
                    if (!t.db_ || !t.isLink()) t.Raise(err::InvalidOperation);
                    t.db_->Store().RefreshLink(t.name_);
                    // The definition is looked up after the refresh, so the rebuilt fields reflect
                    // the source as it is now.
                    t.Linked(*t.db_->Store().FindTable(t.name_), t.db_);
                    return Variant();
                  })
          .Build();
  return table;
}

}  // namespace dao
