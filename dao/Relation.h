#pragma once
// DAO's Relation object: made by Database.CreateRelation (new: every property may be set and
// fields appended) or read from the database's Relations (saved: its shape is fixed). Each field
// of a relation pairs a field of the primary table (Name) with one of the foreign table
// (ForeignName).

#include "dao/Collection.h"
#include "dao/DatabaseContext.h"
#include "dao/store/Schema.h"

namespace dao {

class RelationFieldObject;

class RelationObject : public DaoObject {
public:
  RelationObject(std::shared_ptr<ErrorLog> errors, store::RelationDef def, DatabaseContextPtr db = nullptr);
  // The definition with the fields appended so far.
  store::RelationDef Def() const;
  // Marks a new relation and its fields as saved once it is in the database.
  void Attach(DatabaseContextPtr db);

protected:
  const com::MemberTable& Table() const override;

private:
  void requireNew() const;
  Variant fields();

  store::RelationDef def_;  // its `fields` are kept in fields_
  std::vector<std::shared_ptr<RelationFieldObject>> fields_;
  DatabaseContextPtr db_;
};

}  // namespace dao
