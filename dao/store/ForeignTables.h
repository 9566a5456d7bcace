#pragma once
// The SQLite module that serves ForeignTable objects (ForeignTable.h) to one connection as virtual
// tables, so that every statement, recordset, sort, filter, find and seek of the engine reads and
// changes them as it does native tables. docs/foreign-tables.md tells what SQLite asks of the
// module and what it answers.
//
// A table is put in the connection's temporary schema under its DAO name: the database file never
// names the module, so any SQLite tool still opens it, and the name resolves before the file's own
// tables. Its columns are declared as a native table's are (dao/sql/Schema.h: the same types, text
// columns COLLATE NOCASE), so comparisons, LIKE, ORDER BY and affinities behave alike on both.
//
// A DaoFailure that a foreign table raises inside SQLite leaves SQLite as the statement's error
// message in the carried form below; the statement layer (Sqlite.cpp) raises it again as the same
// DaoFailure, number and description.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dao/store/ForeignTable.h"
#include "dao/store/Schema.h"
#include "dao/store/Sqlite.h"

namespace dao::store {

struct ForeignTableRegistry;  // the tables a connection's module serves

class ForeignTables {
public:
  // Registers the module on `connection`, for as long as the connection lives. One per connection.
  explicit ForeignTables(Connection& connection);
  ForeignTables(const ForeignTables&) = delete;
  ForeignTables& operator=(const ForeignTables&) = delete;

  // Makes `table` the virtual table `definition.name` of the temporary schema, one column per field
  // of `definition` in that order (the order of the values the table gives and takes). Runs a
  // statement on the connection, so inside a transaction it is undone with it. The caller checks
  // the name; SQLite's refusal of it is raised as SqliteError.
  void Add(const TableDef& definition, std::shared_ptr<ForeignTable> table);
  // True when `name` (without regard to case) is a foreign table of this connection now.
  bool Has(const std::string& name);

private:
  Connection& connection_;
  std::shared_ptr<ForeignTableRegistry> registry_;  // shared with the module
};

// The carried form of a DAO failure inside SQLite, and its reading (nullopt for any other message).
std::string CarriedFailureText(int number, std::string_view description);
struct CarriedFailure {
  int number = 0;
  std::string description;
};
std::optional<CarriedFailure> ReadCarriedFailure(std::string_view message);

}  // namespace dao::store
