/*
 * Exposes a relation and its field pairs to automation callers through member tables of getters
 * and setters. RelationObject splits the incoming definition: the scalar parts stay in def_, each
 * field becomes a RelationFieldObject in fields_, and Def joins them again. Without a database the
 * relation accepts changes; Attach sets db_ and freezes the fields, after which the setters raise
 * InvalidOperation. A field made by CreateField counts only once it is appended through the Fields
 * collection.
 */
#include "dao/Relation.h"

namespace dao {

namespace st = store;

// A field of a relation: writable until its relation is saved.
class RelationFieldObject : public DaoObject {
public:
  RelationFieldObject(std::shared_ptr<ErrorLog> errors, st::RelationField def)
      : DaoObject(std::move(errors)), def_(std::move(def)) {}
  const st::RelationField& Def() const { return def_; }
  void Freeze() { saved_ = true; }

protected:
  const com::MemberTable& Table() const override {
    using F = RelationFieldObject;
    // Builds the getter and setter for one string member, so Name and ForeignName share the same
    // check. The object is a parameter, not a capture, because the static table serves every
    // instance.
    auto text = [](std::string st::RelationField::*member) {
      return std::make_pair([member](F& f, const com::Args&) { return Variant(f.def_.*member); },
                            [member](F& f, const com::Args&, const Variant& v) {
                              f.requireNew();
                              f.def_.*member = v.AsString();
                            });
    };
    static const auto name = text(&st::RelationField::name);
    static const auto foreignName = text(&st::RelationField::foreignName);
    static const com::MemberTable table = com::MemberTableBuilder<F>("Field")
                                              .Property("Name", name.first, name.second)
                                              .Property("ForeignName", foreignName.first, foreignName.second)
                                              .Build();
    return table;
  }

private:
  void requireNew() const {
    if (saved_) Raise(err::InvalidOperation);
  }

  st::RelationField def_;
  bool saved_ = false;
};

RelationObject::RelationObject(std::shared_ptr<ErrorLog> errors, st::RelationDef def, DatabaseContextPtr db)
    : DaoObject(std::move(errors)), def_(std::move(def)), db_(std::move(db)) {
  for (const st::RelationField& f : def_.fields)
    fields_.push_back(std::make_shared<RelationFieldObject>(ErrorLogPtr(), f));
  // Def copies def_ and then adds the field objects, so leftovers here would double the list: two
  // fields would come back as four.
  def_.fields.clear();
  if (db_) Attach(db_);
}

void RelationObject::Attach(DatabaseContextPtr db) {
  db_ = std::move(db);
  // Callers may still hold these field objects, so each one has to refuse writes itself; setting
  // db_ alone guards only the relation's own setters.
  for (const auto& f : fields_) f->Freeze();
}

st::RelationDef RelationObject::Def() const {
  st::RelationDef def = def_;
  for (const auto& f : fields_) def.fields.push_back(f->Def());
  return def;
}

void RelationObject::requireNew() const {
  if (db_) Raise(err::InvalidOperation);
}

Variant RelationObject::fields() {
  auto self = std::static_pointer_cast<RelationObject>(shared_from_this());
  Collection::Hooks hooks;
  // Holding self keeps the relation alive as long as the hooks, and each load reads the current
  // fields_.
  hooks.load = [self] { return std::vector<DispatchRef>(self->fields_.begin(), self->fields_.end()); };
  if (!db_)
    hooks.append = [self](const Variant& item) {
      // The Field of a table or index is a different class, so the cast gives null and the append
      // is refused.
      auto field = std::dynamic_pointer_cast<RelationFieldObject>(item.AsDispatch());
      if (!field) self->Raise(err::InvalidArgument);
      self->fields_.push_back(field);
    };
  hooks.duplicateError = err::DefinedTwice;
  return Variant(DispatchRef(MakeCollection(ErrorLogPtr(), "Fields", hooks)));
}

const com::MemberTable& RelationObject::Table() const {
  using R = RelationObject;
  auto text = [](std::string st::RelationDef::*member) {
    return std::make_pair([member](R& r, const com::Args&) { return Variant(r.def_.*member); },
                          [member](R& r, const com::Args&, const Variant& v) {
                            r.requireNew();
                            r.def_.*member = v.AsString();
                          });
  };
  static const auto name = text(&st::RelationDef::name);
  static const auto primary = text(&st::RelationDef::table);
  static const auto foreign = text(&st::RelationDef::foreignTable);
  static const com::MemberTable table =
      com::MemberTableBuilder<R>("Relation")
          .Property("Name", name.first, name.second)
          .Property("Table", primary.first, primary.second)
          .Property("ForeignTable", foreign.first, foreign.second)
          .Property("Attributes", [](R& r, const com::Args&) { return Variant(r.def_.attributes); },
                    [](R& r, const com::Args&, const Variant& v) {
                      r.requireNew();
                      r.def_.attributes = v.AsInteger();
                    })
          .Property("PartialReplica", [](R&, const com::Args&) { return DaoBool(false); })
          .Property("Fields", [](R& r, const com::Args&) { return r.fields(); })
          .Method("CreateField", [](R& r, const com::Args& a) {
                    // Only the name is filled in; ForeignName starts empty and can be set until
                    // the relation is saved.
                    st::RelationField f{a.String(0, ""), {}};
                    return Variant(DispatchRef(std::make_shared<RelationFieldObject>(r.ErrorLogPtr(), f)));
                  }, 0, 3)
          .Build();
  return table;
}

}  // namespace dao
