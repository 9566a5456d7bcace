#pragma once
// DAO's field type codes and the Jet type names that name them in CREATE TABLE, ALTER TABLE and
// PARAMETERS clauses.

#include <optional>
#include <string_view>

namespace jetsql {

enum DaoType : int {
  kUnknownType = 0,  // a value whose type only the row shows (mixed IIf branches and the like)
  kBoolean = 1,
  kByte = 2,
  kInteger = 3,
  kLong = 4,
  kCurrency = 5,
  kSingle = 6,
  kDouble = 7,
  kDate = 8,
  kBinary = 9,
  kText = 10,
  kLongBinary = 11,
  kMemo = 12,
  kGuid = 15,
  kChar = 18,  // fixed-width text of ODBC sources; holds its size like Text
  kBigInt = 16,
  kNumeric = 19,
  kDecimal = 20,
};

struct JetTypeName {
  int daoType = kText;
  int size = 0;              // the size the type implies (Text 255, Long 4, ...)
  bool autoIncrement = false;  // COUNTER / AUTOINCREMENT
};

// The Jet type named `name` (case-insensitive: "TEXT", "LONG", "COUNTER", "YESNO", ...);
// nullopt for a name Jet does not know.
std::optional<JetTypeName> LookupJetType(std::string_view name);

bool IsIntegerType(int daoType);  // Byte, Integer, Long, BigInt
bool IsRealType(int daoType);     // Single, Double, Numeric, Decimal
bool IsTextType(int daoType);     // Text, Memo
bool IsBinaryType(int daoType);   // Binary, LongBinary

}  // namespace jetsql
