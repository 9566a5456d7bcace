#pragma once
// Running Jet SQL action statements on a native database: append, update, delete, make-table
// and DDL. Each runs in one transaction; DDL keeps the engine's system tables in step.

#include <string>

#include "dao/DatabaseContext.h"
#include "dao/recordset/RecordSource.h"

namespace dao {

constexpr int kFailOnError = 128;

// The number of records the statement changed. A SELECT gives 3065; missing parameters 3061.
int64_t ExecuteStatement(DatabaseContext& db, const std::string& sql, const recordset::ParameterValues& parameters);

// The DAO parameters a statement asks for, in order (declared ones with their types).
std::vector<std::pair<std::string, int>> StatementParameters(DatabaseContext& db, const std::string& sql);

}  // namespace dao
