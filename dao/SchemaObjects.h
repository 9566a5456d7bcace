#pragma once
// The schema objects of a native database: TableDef, Field (of a table definition or of an index)
// and Index. Each one is either new (made by CreateTableDef, CreateField or CreateIndex and not
// yet appended: every property may be set) or saved (appended, or read from the database: the
// shape is fixed, and changes to Required, DefaultValue and properties are written through at
// once). Child objects are held by their parent, and each Fields, Indexes or Properties access
// returns a fresh collection over them, so a collection never outlives what it shows.

#include <optional>

#include "dao/Collection.h"
#include "dao/DatabaseContext.h"
#include "dao/store/Schema.h"

namespace dao {

// Where a saved schema object lives.
struct SchemaHome {
  DatabaseContextPtr db;
  std::string table;
};

class FieldDefObject : public DaoObject {
public:
  FieldDefObject(std::shared_ptr<ErrorLog> errors, store::FieldDef def, bool ofIndex, int ordinal);
  const store::FieldDef& Def() const { return def_; }
  void Attach(SchemaHome home) { home_ = std::move(home); }

protected:
  const com::MemberTable& Table() const override;

private:
  void requireNew() const;
  Variant properties();

  store::FieldDef def_;
  bool ofIndex_;
  int ordinal_;
  std::optional<SchemaHome> home_;
};

class IndexObject : public DaoObject {
public:
  IndexObject(std::shared_ptr<ErrorLog> errors, store::IndexDef def);
  // The definition with the fields appended so far.
  store::IndexDef Def() const;
  void Attach(SchemaHome home) { home_ = std::move(home); }

protected:
  const com::MemberTable& Table() const override;

private:
  void requireNew() const;
  Variant fields();

  store::IndexDef def_;  // its `fields` are kept in fields_
  std::vector<std::shared_ptr<FieldDefObject>> fields_;
  std::optional<SchemaHome> home_;
};

class TableDefObject : public DaoObject {
public:
  TableDefObject(std::shared_ptr<ErrorLog> errors, store::TableDef def, DatabaseContextPtr db = nullptr);
  const std::string& Name() const { return name_; }
  // The definition with the fields, indexes and properties appended so far.
  store::TableDef Def() const;
  // Binds a new definition to its database once the table exists there.
  void Attach(DatabaseContextPtr db);
  // Binds a new link to its database once it is stored, with the fields `served` has.
  void Linked(const store::TableDef& served, DatabaseContextPtr db);

protected:
  const com::MemberTable& Table() const override;

private:
  Variant fields();
  Variant indexes();
  Variant properties();
  int64_t recordCount();
  void rename(const std::string& name);
  bool isLink() const { return (attributes_ & store::tableattr::Attached) != 0; }
  void requireNew();

  std::string name_;
  int attributes_;
  double dateCreated_, lastUpdated_;
  std::string connect_, sourceTableName_;  // of a linked table
  std::vector<std::shared_ptr<FieldDefObject>> fields_;
  std::vector<std::shared_ptr<IndexObject>> indexes_;
  std::vector<store::PropertyDef> properties_;
  DatabaseContextPtr db_;
};

// The Properties collection of a field or table: `builtIns` first, then the stored ones; Append
// takes a property made by CreateProperty and hands it to `append`.
Variant MakePropertiesCollection(std::shared_ptr<ErrorLog> errors, std::vector<DispatchRef> builtIns,
                                 std::vector<store::PropertyDef> stored,
                                 std::function<void(const store::PropertyDef&)> append);

// A Property made by CreateProperty(name, type, value), to be appended.
Variant MakeNewProperty(const std::shared_ptr<ErrorLog>& errors, const com::Args& args);
// The stored form of a property object.
store::PropertyDef PropertyDefOf(const Variant& property);

}  // namespace dao
