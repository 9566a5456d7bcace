/*
 * Matches values given by name to the numbered parameters of a translated statement and binds
 * them. A crosstab makes translation call back with its pivot query: the callback runs that query
 * through the same lookup and binding, and returns the first column of its rows as the pivot
 * values.
 */
#include "dao/recordset/StatementValues.h"

#include <sqlite3.h>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/Storage.h"

namespace dao::recordset {

std::vector<Variant> ParameterValuesFor(const std::vector<jetsql::Parameter>& wanted, const ParameterValues& given) {
  std::vector<Variant> values;
  size_t missing = 0;
  for (const jetsql::Parameter& p : wanted) {
    auto value = given.Find(p.name);
    if (!value) ++missing;
    values.push_back(value.value_or(Variant::Null()));
  }
  // Thrown only after the whole list is walked, so the error carries the full number missing.
  if (missing) jetsql::ThrowTooFewParameters(missing);
  return values;
}

void BindParameterValues(store::Statement& statement, const jetsql::Translation& translation,
                         const std::vector<Variant>& values) {
  const int used = sqlite3_bind_parameter_count(statement.Handle());
  // Placeholders count from 1 and the vectors from 0, so ?2 takes values[1]; values beyond the
  // highest placeholder used are skipped.
  for (int i = 1; i <= used && i <= static_cast<int>(values.size()); ++i) {
    const size_t index = static_cast<size_t>(i - 1);
    jetsql::BindValue(statement.Handle(), i, values[index], translation.parameters[index].daoType);
  }
}

jetsql::Translation TranslateReadingPivots(store::NativeStore& store, const std::string& sql,
                                           const jetsql::Catalog& catalog, const ParameterValues& given) {
  return jetsql::TranslateStatement(sql, catalog, [&](const jetsql::Translation& first) {
    store::Statement read = store.Sql().Prepare(first.pivotQuery);
    BindParameterValues(read, first, ParameterValuesFor(first.parameters, given));
    std::vector<Variant> pivotValues;
    while (read.Step()) pivotValues.push_back(jetsql::ReadValue(read.Handle(), 0, first.pivotType));
    return pivotValues;
  });
}

}  // namespace dao::recordset
