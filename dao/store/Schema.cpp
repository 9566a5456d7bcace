/*
 * Answers questions about DAO type codes and object names from its arguments and one constant
 * table, with no state and no database access. That table backs both the size and the known-type
 * lookups, while complex types are recognised by code range alone. Index terms find their column
 * through the same case-blind name match.
 */
#include "dao/store/Schema.h"

#include <algorithm>
#include <cctype>

#include "dao/sql/DaoTypes.h"
#include "dao/sql/TextCollation.h"
#include "dao/store/Sqlite.h"

namespace dao::store {

namespace {
struct TypeInfo {
  int daoType;
  int size;
};
constexpr TypeInfo kTypes[] = {
    {type::Boolean, 1}, {type::Byte, 1},       {type::Integer, 2},  {type::Long, 4},      {type::Currency, 8},
    {type::Single, 4},  {type::Double, 8},     {type::Date, 8},     {type::Binary, 0},    {type::Text, 255},
    {type::LongBinary, 0}, {type::Memo, 0},    {type::Guid, 16},    {type::BigInt, 8},    {type::VarBinary, 0},
    {type::Char, 255},  {type::Numeric, 17},   {type::Decimal, 17}, {type::Float, 8},     {type::Time, 8},
    {type::TimeStamp, 8},
};

const TypeInfo* find(int daoType) {
  for (const TypeInfo& t : kTypes)
    if (t.daoType == daoType) return &t;
  return nullptr;
}
}  // namespace

// The length test comes first because std::equal takes its count from a alone and would read past
// a shorter b.
bool SameName(const std::string& a, const std::string& b) {
  // Names mostly come spelt alike: equal bytes are not folded.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return x == y || std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int DefaultFieldSize(int daoType) {
  const TypeInfo* t = find(daoType);
  // Zero is ambiguous: Memo has it as its listed size, and an unlisted code gets it too.
  return t ? t->size : 0;
}

bool IsKnownType(int daoType) { return find(daoType) != nullptr; }

// These codes, 101 to 110, are absent from kTypes, so IsKnownType is false for them.
bool IsComplexType(int daoType) { return daoType >= type::Attachment && daoType <= type::ComplexMemo; }

int DaoTypeFromSqlite(const std::string& declaredType) {
  std::string t = declaredType;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  // Order matters, as in SQLite's affinity rules: INT wins wherever it appears, so POINT gives
  // Long, while VARCHAR(20) goes on to Memo.
  if (t.find("INT") != std::string::npos) return type::Long;
  if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos || t.find("TEXT") != std::string::npos)
    return type::Memo;
  if (t.empty() || t.find("BLOB") != std::string::npos) return type::LongBinary;
  return type::Double;  // REAL, FLOAT, DOUBLE and the numeric affinities
}

std::string IndexKeySql(const TableDef& table, const IndexField& field) {
  const auto column = std::find_if(table.fields.begin(), table.fields.end(),
                                   [&](const FieldDef& f) { return SameName(f.name, field.name); });
  // A field the table lacks raises no error; it yields the bare quoted name without a collation.
  const bool text = column != table.fields.end() && jetsql::IsTextType(column->type);
  return QuoteIdentifier(field.name) + (text ? jetsql::kCollateText : "");
}

}  // namespace dao::store
