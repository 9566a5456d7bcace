#pragma once
// Values between the driver and the engine: the DAO type of a column from its SQL type, a column
// of the current row read as a Variant of that type, and Variants bound as statement parameters.
// Text travels as two-byte characters, so the driver's client encoding never matters.

#include <string>
#include <vector>

#include "dao/odbc/OdbcHandles.h"
#include "platform/rtl/Variant.h"

namespace dao::odbc {

// The DAO type code and size of a column the driver describes with `sqlType`, `size` (characters
// or bytes, or precision) and `scale`.
struct DaoColumnType {
  int type = 0;
  int size = 0;
};
DaoColumnType DaoTypeOf(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT scale);

// Column `column` (from 1) of the statement's current row, as a value of DAO type `daoType`;
// Null for SQL NULL.
Variant ReadColumn(const Statement& statement, SQLUSMALLINT column, int daoType);

// Parameter values for one execution. Bound buffers live here until the statement has run.
class Parameters {
public:
  void Add(const Variant& value);
  size_t Count() const { return values_.size(); }
  const Variant& operator[](size_t i) const { return values_[i]; }
  void Bind(const Statement& statement);

private:
  struct Buffer {
    std::basic_string<SQLWCHAR> text;
    std::string bytes;
    int64_t integer = 0;
    unsigned char bit = 0;
    double real = 0;
    SQL_TIMESTAMP_STRUCT stamp{};
    SQLLEN indicator = 0;
  };
  std::vector<Variant> values_;
  std::vector<Buffer> buffers_;
};

// Prepares `sql` on `statement` and runs it with `parameters`.
void Execute(const Statement& statement, const std::string& sql, Parameters& parameters);
// Fetches the next row; false at the end of the result.
bool Fetch(const Statement& statement);

}  // namespace dao::odbc
