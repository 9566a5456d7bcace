#pragma once
// The saved queries of a Jet or ACE file. The file keeps no SQL text for most of them, only the
// pieces the query designer works with (rows of the system table MSysQueries: the query's kind,
// tables, joins, columns, conditions, groups and order), from which the text is written again here.

#include <string>
#include <vector>

#include "dao/jetfile/JetPageFile.h"

namespace dao::jetfile {

struct SavedQuery {
  std::string name;
  std::string sql;         // the rebuilt Jet SQL; empty when it could not be rebuilt
  std::string notRebuilt;  // why not, for a query without SQL
};

// Every saved query in the file's order, with its SQL where it can be rebuilt: select, union,
// make-table, append, update, delete, crosstab and data-definition queries. A pass-through query
// (its SQL is meant for an ODBC server) is listed by name only.
std::vector<SavedQuery> ReadSavedQueries(const JetPageFile& file);

}  // namespace dao::jetfile
