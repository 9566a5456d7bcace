#pragma once
// The relationships of a Jet or ACE file, from its system table MSysRelationships: one row for each
// pair of fields, naming the relation, its foreign table and field (szObject, szColumn), its primary
// table and field (szReferencedObject, szReferencedColumn), the pair's position (icolumn) and the
// relation's attributes (grbit, which holds DAO's Relation.Attributes bits).

#include <vector>

#include "dao/jetfile/JetPageFile.h"
#include "dao/store/Schema.h"

namespace dao::jetfile {

// Every relation of the file, in the order its first row comes, with its fields in their order.
// None when the file has no MSysRelationships.
std::vector<store::RelationDef> ReadFileRelations(const JetPageFile& file);

}  // namespace dao::jetfile
