#pragma once
// The SQLite triggers that enforce a relation. Every path that changes rows (Jet SQL statements,
// recordset updates and deletes, other SQLite connections to the file) goes through SQLite, so the
// triggers see them all, and they raise DAO's errors with the tables' names in them:
//
//   - a record of the foreign table whose key fields are all non-Null needs a record of the
//     primary table with that key (3201 naming the primary table);
//   - deleting or re-keying a primary record that foreign records refer to fails (3200 naming the
//     foreign table), or, with the cascade attributes, deletes those records or changes their keys.

#include <string>
#include <vector>

#include "dao/store/Schema.h"

namespace dao::store {

// CREATE TRIGGER statements for an enforced relation; `relation` names the tables and fields
// exactly as SQLite knows them.
std::vector<std::string> RelationTriggerSql(const RelationDef& relation);
// DROP TRIGGER statements for every trigger a relation of this name may have.
std::vector<std::string> DropRelationTriggerSql(const std::string& relationName);

// A SELECT of the foreign records of `relation` that have no primary record: one row is enough to
// refuse the relation.
std::string OrphanQuerySql(const RelationDef& relation);

}  // namespace dao::store
