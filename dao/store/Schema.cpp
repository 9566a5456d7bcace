#include "dao/store/Schema.h"

#include <algorithm>
#include <cctype>

namespace dao::store {

namespace {
struct TypeInfo {
  int daoType;
  int size;
  const char* sqliteType;
};
// SQLite types are chosen for their affinity: INTEGER and REAL for numbers, TEXT for every text
// (so "0012" stays a text), BLOB for bytes, NUMERIC where text or numbers may be stored.
constexpr TypeInfo kTypes[] = {
    {type::Boolean, 1, "INTEGER"},  {type::Byte, 1, "INTEGER"},     {type::Integer, 2, "INTEGER"},
    {type::Long, 4, "INTEGER"},     {type::Currency, 8, "NUMERIC"}, {type::Single, 4, "REAL"},
    {type::Double, 8, "REAL"},      {type::Date, 8, "NUMERIC"},     {type::Binary, 0, "BLOB"},
    {type::Text, 255, "TEXT"},      {type::LongBinary, 0, "BLOB"},  {type::Memo, 0, "TEXT"},
    {type::Guid, 16, "TEXT"},       {type::BigInt, 8, "INTEGER"},   {type::VarBinary, 0, "BLOB"},
    {type::Char, 255, "TEXT"},      {type::Numeric, 17, "NUMERIC"}, {type::Decimal, 17, "NUMERIC"},
    {type::Float, 8, "REAL"},       {type::Time, 8, "NUMERIC"},     {type::TimeStamp, 8, "NUMERIC"},
};

const TypeInfo* find(int daoType) {
  for (const TypeInfo& t : kTypes)
    if (t.daoType == daoType) return &t;
  return nullptr;
}
}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

int DefaultFieldSize(int daoType) {
  const TypeInfo* t = find(daoType);
  return t ? t->size : 0;
}

std::string SqliteColumnType(int daoType) {
  const TypeInfo* t = find(daoType);
  return t ? t->sqliteType : "BLOB";
}

bool IsTextType(int daoType) {
  return daoType == type::Text || daoType == type::Memo || daoType == type::Char || daoType == type::Guid;
}

int DaoTypeFromSqlite(const std::string& declaredType) {
  std::string t = declaredType;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::toupper(c); });
  if (t.find("INT") != std::string::npos) return type::Long;
  if (t.find("CHAR") != std::string::npos || t.find("CLOB") != std::string::npos || t.find("TEXT") != std::string::npos)
    return type::Memo;
  if (t.empty() || t.find("BLOB") != std::string::npos) return type::LongBinary;
  if (t.find("REAL") != std::string::npos || t.find("FLOA") != std::string::npos || t.find("DOUB") != std::string::npos)
    return type::Double;
  return type::Double;
}

}  // namespace dao::store
