#pragma once
// A real in-memory SQLite database with the Jet functions registered and a catalogue that follows
// the DDL run through it: each test states its tables in Jet SQL and checks the rows SQLite
// returns for the translated statements.

#include <sqlite3.h>

#include <string>
#include <vector>

#include "dao/sql/JetSql.h"
#include "dao/sql/MemoryCatalog.h"
#include "platform/rtl/Variant.h"

namespace jetsql::testing {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// The text a test compares: Null, True/False, currency exactly, dates in storage form.
std::string Show(const Variant& value);

class JetDatabase {
 public:
  JetDatabase();
  ~JetDatabase();
  JetDatabase(const JetDatabase&) = delete;
  JetDatabase& operator=(const JetDatabase&) = delete;

  // Translates and runs `jet`, binding `values` to its parameters in order; returns the rows of
  // its last statement. DDL and make-table statements update the catalogue.
  Rows Run(const std::string& jet, const std::vector<Variant>& values = {});
  Translation Translate(const std::string& jet) { return TranslateStatement(jet, catalog_); }
  // The translation Run executes: a crosstab that takes its columns from the data has them.
  Translation Prepare(const std::string& jet, const std::vector<Variant>& values = {});
  // The rows of `sqlite` run as it is (for checking what a statement stored).
  Rows Raw(const std::string& sqlite);
  // One value: SELECT <expression> with no table.
  std::string Eval(const std::string& expression);
  // Rows of table `table` that `condition` selects, as Filter would, ordered by `sort`.
  Rows Filter(const std::string& table, const std::string& condition, const std::string& sort = {});

  MemoryCatalog& Catalog() { return catalog_; }
  sqlite3* Handle() { return db_; }

 private:
  Rows Execute(const std::string& sql, const std::vector<Parameter>& parameters, const std::vector<Variant>& values,
               const std::vector<ColumnInfo>& columns);
  void Follow(const SchemaChange& change);
  std::vector<Variant> PivotValues(const Translation& t, const std::vector<Variant>& values);

  sqlite3* db_ = nullptr;
  MemoryCatalog catalog_;
};

}  // namespace jetsql::testing
