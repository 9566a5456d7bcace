#pragma once
// How each DAO type lives in a SQLite column, in code. docs/sqlite-storage.md gives the reasons;
// the engine reads and writes field values and binds parameter values only through these, so the
// translator's SQL and the stored rows always agree.
//
//   Boolean            INTEGER -1 / 0
//   Byte, Integer,     INTEGER
//   Long, BigInt
//   Currency           INTEGER, the amount in ten-thousandths (12.34 is 123400)
//   Single, Double,    REAL
//   Numeric, Decimal
//   Date               TEXT "yyyy-mm-dd hh:nn:ss[.zzz]" (DateText.h)
//   Text, Memo         TEXT, columns declared COLLATE NOCASE
//   GUID               TEXT "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   Binary, LongBinary BLOB
//   Null               NULL

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/Variant.h"

struct sqlite3_stmt;

namespace jetsql {

constexpr int64_t kCurrencyScale = 10000;

// The declared type of a column of this DAO type ("VARCHAR(50)", "CURRENCY", ...); it gives the
// column the SQLite affinity that keeps the storage form above and tells a reader the DAO type.
std::string DeclaredType(int daoType, int size);

// A decimal text ("-12.345", "1E3", blanks around) as ten-thousandths, exactly; digits beyond the
// fourth decimal round half to even. nullopt when it is no number or is out of Currency's range.
std::optional<int64_t> ParseCurrency(std::string_view text, char decimalSeparator = '.');
std::optional<int64_t> CurrencyFromDouble(double value);
// The shortest exact decimal text of a scaled amount: 123400 -> "12.34".
std::string CurrencyText(int64_t scaled);

// Binds `value` as parameter `index` in the storage form of `daoType`. kUnknownType binds the
// value in the form of its own type. A value that does not convert raises EOleException 3421
// "Data type conversion error.", one out of the type's range 3349 "Numeric field overflow.".
void BindValue(sqlite3_stmt* statement, int index, const Variant& value, int daoType);

// The value of result column `column` read as `daoType` (kUnknownType: by the value's own
// storage class). NULL reads as Null.
Variant ReadValue(sqlite3_stmt* statement, int column, int daoType);

}  // namespace jetsql
