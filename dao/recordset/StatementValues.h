#pragma once
// The values a translated statement is run with: its parameters' values in the order it numbers
// them, bound to a prepared statement, and the pivot values of the crosstabs it reads.

#include <string>
#include <vector>

#include "dao/recordset/RecordSource.h"
#include "dao/sql/JetSql.h"
#include "dao/store/NativeStore.h"

namespace dao::recordset {

// The values of `wanted` in their order, found by name in `given`; 3061 when any is missing.
std::vector<Variant> ParameterValuesFor(const std::vector<jetsql::Parameter>& wanted, const ParameterValues& given);

// Binds `values` (ParameterValuesFor of the translation's parameters) to the placeholders the
// prepared statement uses.
void BindParameterValues(store::Statement& statement, const jetsql::Translation& translation,
                         const std::vector<Variant>& values);

// Translates `sql`; where it meets a crosstab whose columns come from the data (its own, or a saved
// crosstab it reads rows from), the pivot values are read with the parameters' values and the
// statement translated again with them.
jetsql::Translation TranslateReadingPivots(store::NativeStore& store, const std::string& sql,
                                           const jetsql::Catalog& catalog, const ParameterValues& given);

}  // namespace dao::recordset
