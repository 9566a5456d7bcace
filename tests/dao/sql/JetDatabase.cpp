/*
 * Runs Jet SQL on an in-memory SQLite database and hands the results back as rows of text that
 * tests can compare. A statement is translated against catalog_, its SQLite statements are
 * executed in order with the same values, and the catalogue is then brought up to date, so a table
 * must be created through Run before later statements can refer to it. A crosstab whose columns
 * come from the data is translated twice, with a query for the pivot values in between. Raw
 * bypasses translation and column types to show what is really stored.
 */
#include "tests/dao/sql/JetDatabase.h"

#include <stdexcept>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/DateText.h"
#include "dao/sql/Storage.h"

namespace jetsql::testing {

// Text that reads Null and a real Null give the same result here, so a test cannot tell them apart
// by it. Currency is written from its scaled integer, which keeps all its digits.
std::string Show(const Variant& value) {
  switch (value.Type()) {
    case VarType::Null: return "Null";
    case VarType::Boolean: return value.AsBoolean() ? "True" : "False";
    case VarType::Currency: return CurrencyText(value.AsCurrency().scaled);
    case VarType::Date: return FormatStorageDate(value.AsDate());
    case VarType::Array: return std::to_string(value.AsBytes().size()).append(" bytes");
    default: return value.AsString();
  }
}

// SQLite keeps registered functions per connection, so each database needs its own registration
// before translated SQL can call them.
JetDatabase::JetDatabase() {
  if (sqlite3_open(":memory:", &db_) != SQLITE_OK || RegisterJetFunctions(db_) != SQLITE_OK)
    throw std::runtime_error("cannot open the test database");
}

JetDatabase::~JetDatabase() { sqlite3_close(db_); }

Rows JetDatabase::Execute(const std::string& sql, const std::vector<Parameter>& parameters,
                          const std::vector<Variant>& values, const std::vector<ColumnInfo>& columns) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    const EOleException error = ErrorFromSqlite(db_);
    // Error 3000 leaves as a std::runtime_error with the SQL in its text, so a test that catches
    // EOleException does not take it for an expected Jet error.
    if (error.Number() != 3000) throw error;
    throw std::runtime_error(error.Description() + " in: " + sql);
  }
  // SQLite numbers parameters from 1, so values[0] goes to parameter 1. One that gets no value
  // reads as NULL.
  for (size_t i = 0; i < parameters.size() && i < values.size(); ++i)
    BindValue(statement, static_cast<int>(i) + 1, values[i], parameters[i].daoType);
  Rows rows;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    Row row;
    for (int c = 0; c < sqlite3_column_count(statement); ++c) {
      // Without column information a value is read as it is stored, which is how Raw shows 123400
      // for a currency of 12.34.
      const int type = c < static_cast<int>(columns.size()) ? columns[c].daoType : kUnknownType;
      row.push_back(Show(ReadValue(statement, c, type)));
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    // The error is read before the statement is finalized, because later calls on the connection
    // can replace it.
    const EOleException error = ErrorFromSqlite(db_);
    sqlite3_finalize(statement);
    if (error.Number() != 3000) throw error;
    throw std::runtime_error(error.Description() + " in: " + sql);
  }
  sqlite3_finalize(statement);
  return rows;
}

// Keeps the catalogue in step with the DDL, as the engine keeps its system tables.
void JetDatabase::Follow(const SchemaChange& change) {
  using Action = SchemaChange::Action;
  const std::string& name = change.table.name;
  if (change.action == Action::CreateTable) {
    TableInfo table{name, {}};
    for (const auto& field : change.table.fields) table.columns.push_back({field.name, field.daoType});
    catalog_.AddTable(std::move(table));
  } else if (change.action == Action::DropTable) {
    catalog_.RemoveTable(name);
  } else if (change.action == Action::AddColumn || change.action == Action::DropColumn) {
    // The table must already be in the catalogue. A copy is altered and then takes the place of
    // the old entry.
    TableInfo table = *catalog_.FindTable(name);
    if (change.action == Action::AddColumn) {
      for (const auto& field : change.table.fields) table.columns.push_back({field.name, field.daoType});
    } else {
      std::erase_if(table.columns, [&](const ColumnInfo& c) { return c.name == change.name; });
    }
    catalog_.RemoveTable(name);
    catalog_.AddTable(std::move(table));
  }
}

// The pivot values of a crosstab that takes its columns from the data, as the engine reads them.
std::vector<Variant> JetDatabase::PivotValues(const Translation& t, const std::vector<Variant>& values) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, t.pivotQuery.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + t.pivotQuery);
  // The pivot query may have fewer parameters than the whole statement, so SQLite is asked for the
  // count.
  for (int i = 1; i <= sqlite3_bind_parameter_count(statement); ++i)
    BindValue(statement, i, values.at(static_cast<size_t>(i - 1)), t.parameters[static_cast<size_t>(i - 1)].daoType);
  std::vector<Variant> pivotValues;
  while (sqlite3_step(statement) == SQLITE_ROW) pivotValues.push_back(ReadValue(statement, 0, t.pivotType));
  sqlite3_finalize(statement);
  return pivotValues;
}

Translation JetDatabase::Prepare(const std::string& jet, const std::vector<Variant>& values) {
  Translation t = Translate(jet);
  // The count is checked before PivotValues uses the values.
  RequireParameterValues(t.parameters, values.size());
  if (t.pivotQuery.empty()) return t;
  return TranslateStatement(jet, catalog_, PivotValues(t, values));
}

Rows JetDatabase::Run(const std::string& jet, const std::vector<Variant>& values) {
  const Translation t = Prepare(jet, values);
  Rows rows;
  // Each statement overwrites the rows of the one before, so the last one's are returned. If one
  // throws, Follow is not reached and the catalogue stays as it was.
  for (const auto& sql : t.statements) rows = Execute(sql, t.parameters, values, t.columns);
  Follow(t.schema);
  return rows;
}

Rows JetDatabase::Raw(const std::string& sqlite) { return Execute(sqlite, {}, {}, {}); }

std::string JetDatabase::Eval(const std::string& expression) {
  const Rows rows = Run("SELECT " + expression + " AS X");
  return rows.at(0).at(0);
}

Rows JetDatabase::Filter(const std::string& table, const std::string& condition, const std::string& sort) {
  const auto info = catalog_.FindTable(table);
  if (!info) throw std::runtime_error("no table " + table);
  const Condition where = TranslateCondition(condition, info->columns, catalog_, table);
  // A condition that needs parameter values is refused here, since none are passed on to Execute.
  RequireParameterValues(where.parameters, 0);
  std::string sql = "SELECT * FROM \"" + info->name + "\" WHERE " + where.sql;
  if (!sort.empty()) sql += " ORDER BY " + TranslateOrderBy(sort, info->columns, table);
  return Execute(sql, {}, {}, info->columns);
}

}  // namespace jetsql::testing
