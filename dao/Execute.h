#pragma once
// Running Jet SQL action statements on a native database: append, update, delete, make-table
// and DDL. Each runs as one unit of work (inside a workspace transaction, a savepoint of it), so
// a failing row undoes the whole statement; DDL keeps the engine's system tables in step. A
// statement waits for another connection's lock as long as the database's QueryTimeout says.

#include <string>

#include "dao/DatabaseContext.h"
#include "dao/recordset/RecordSource.h"

namespace dao {

// Execute's options that a native database accepts: dbDenyWrite, dbInconsistent, dbConsistent,
// dbFailOnError and dbSeeChanges. Any other raises 3001.
constexpr int kAcceptedExecuteOptions = 1 | 16 | 32 | 128 | 512;

// The number of records the statement changed. A SELECT gives 3065; missing parameters 3061;
// a lock held elsewhere beyond the QueryTimeout 3260.
int64_t ExecuteStatement(DatabaseContext& db, const std::string& sql, const recordset::ParameterValues& parameters,
                         int options);

// The DAO parameters a statement asks for, in order (declared ones with their types).
std::vector<std::pair<std::string, int>> StatementParameters(DatabaseContext& db, const std::string& sql);

}  // namespace dao
