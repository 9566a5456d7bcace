/*
 * Converts values between variants and the forms SQLite columns hold, in both directions.
 * BindValue settles Null, then BindTyped picks the form from the DAO type, with helpers that
 * convert, check the range and raise the DAO errors. ReadValue goes the other way and is more
 * lenient: a date or currency column holding something unexpected yields the value as it stands
 * instead of an error. Currency travels as a scaled integer, and the decimal parser and formatter
 * here work on integers so that no digit passes through binary fractions.
 */
#include "dao/sql/Storage.h"

#include <sqlite3.h>

#include <cctype>
#include <cmath>
#include <limits>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/DateText.h"

namespace jetsql {
namespace {

// Both helpers are noreturn so that converters may end in a call to them without returning a
// value.
[[noreturn]] void ConversionError() { ThrowDaoError(kConversionError); }
[[noreturn]] void Overflow() { ThrowDaoError(kNumericOverflow); }

// Rounds first and tests the range afterwards, so 255.4 fits a Byte as 255 while 255.6 becomes 256
// and overflows.
int64_t IntegerInRange(double value, int daoType) {
  const double rounded = BankersRound(value);
  // The upper bound is the largest double below 2^63. The int64 maximum itself has no exact double
  // and would round up to 2^63, which the cast below cannot hold.
  double low = -9.2233720368547758e18, high = 9.2233720368547748e18;
  if (daoType == kByte) low = 0, high = 255;
  if (daoType == kInteger) low = -32768, high = 32767;
  if (daoType == kLong) low = -2147483648.0, high = 2147483647.0;
  // Written as a negated test so that NaN, which fails both comparisons, overflows too.
  if (!(rounded >= low && rounded <= high)) Overflow();
  return static_cast<int64_t>(rounded);
}

double NumberOf(const Variant& value) {
  if (value.Type() == VarType::String) {
    if (auto parsed = TryStrToFloat(value.AsString())) return *parsed;
    ConversionError();
  }
  return value.AsDouble();
}

// A Currency value hands over its scaled integer and a string is parsed as decimal text, so
// neither goes through a double, which holds only about 15 to 17 significant digits.
int64_t CurrencyOf(const Variant& value) {
  if (value.Type() == VarType::Currency) return value.AsCurrency().scaled;
  if (value.Type() == VarType::String) {
    if (auto parsed = ParseCurrency(value.AsString(), FormatSettings().DecimalSeparator)) return *parsed;
    ConversionError();
  }
  if (auto scaled = CurrencyFromDouble(value.AsDouble())) return *scaled;
  Overflow();
}

TDateTime DateOf(const Variant& value) {
  if (value.Type() == VarType::String) {
    if (auto date = ParseDateText(value.AsString())) return *date;
    ConversionError();
  }
  const TDateTime date = value.AsDate();
  if (!IsStorableDate(date)) Overflow();
  return date;
}

// {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} in capitals, from any text holding the 32 hex digits
// in that grouping (with or without braces).
std::string GuidText(const std::string& text) {
  std::string digits;
  for (char c : text) {
    // Separators are dropped wherever they stand; the count of 32 digits decides whether the text
    // is a GUID.
    if (std::isxdigit(static_cast<unsigned char>(c))) {
      digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    } else if (c != '-' && c != '{' && c != '}' && c != ' ') {
      ConversionError();
    }
  }
  if (digits.size() != 32) ConversionError();
  std::string guid = "{";
  for (size_t i = 0; i < digits.size(); ++i) {
    // Hyphens go in before digits 8, 12, 16 and 20, counted from 0, which gives the groups
    // 8-4-4-4-12.
    if (i == 8 || i == 12 || i == 16 || i == 20) guid += '-';
    guid += digits[i];
  }
  return guid + "}";
}

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes before returning; callers pass temporaries that
  // are gone by the time the statement runs. The explicit length keeps embedded NULs.
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void BindBlob(sqlite3_stmt* statement, int index, const std::string& bytes) {
  // An empty string still has a non-null data pointer, so it binds as a zero-length blob and not
  // as NULL.
  sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
}

// The value in the form of its own variant type.
void BindNatural(sqlite3_stmt* statement, int index, const Variant& value) {
  switch (value.Type()) {
    case VarType::Boolean: sqlite3_bind_int64(statement, index, value.AsBoolean() ? -1 : 0); return;
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Byte:
    case VarType::Int64: sqlite3_bind_int64(statement, index, value.AsInt64()); return;
    case VarType::Single:
    case VarType::Double: sqlite3_bind_double(statement, index, value.AsDouble()); return;
    // With no column type to mark it as scaled, the integer 123400 would pass for that number, so
    // the amount goes out as the text "12.34".
    case VarType::Currency: BindText(statement, index, CurrencyText(value.AsCurrency().scaled)); return;
    case VarType::Date: BindText(statement, index, FormatStorageDate(value.AsDate())); return;
    case VarType::Array: BindBlob(statement, index, value.AsBytes()); return;
    default: BindText(statement, index, value.AsString()); return;
  }
}

void BindTyped(sqlite3_stmt* statement, int index, const Variant& value, int daoType) {
  if (daoType == kBoolean) {
    // Strings are left to AsBoolean because NumberOf accepts numeric text alone.
    const bool truth = value.Type() == VarType::String ? value.AsBoolean() : NumberOf(value) != 0;
    sqlite3_bind_int64(statement, index, truth ? -1 : 0);
  } else if (IsIntegerType(daoType)) {
    sqlite3_bind_int64(statement, index, IntegerInRange(NumberOf(value), daoType));
  } else if (daoType == kCurrency) {
    sqlite3_bind_int64(statement, index, CurrencyOf(value));
  } else if (IsRealType(daoType)) {
    double number = NumberOf(value);
    // Narrowing to float before storing makes the column hold the value a Single really has: 0.1
    // is kept as about 0.100000001.
    if (daoType == kSingle) number = static_cast<float>(number);
    sqlite3_bind_double(statement, index, number);
  } else if (daoType == kDate) {
    BindText(statement, index, FormatStorageDate(DateOf(value)));
  } else if (IsBinaryType(daoType)) {
    BindBlob(statement, index, value.IsArray() ? value.AsBytes() : value.AsString());
  } else if (daoType == kUnknownType) {
    BindNatural(statement, index, value);
  } else if (daoType == kGuid) {
    BindText(statement, index, GuidText(value.AsString()));
  } else {
    BindText(statement, index, value.AsString());
  }
}

// A column's value as sqlite3_column_value hands it over: the readers below take each value once
// and read it through sqlite3_value_*, one call into SQLite a value fewer than asking the
// statement for each property. The engine's connections are used by one thread at a time
// (SQLITE_OPEN_NOMUTEX), which such unprotected values need.

// The value's text, valid until the statement steps on.
std::string_view ColumnView(sqlite3_value* value) {
  // The text call must come before the byte count: it may convert the value to UTF-8, and
  // sqlite3_value_bytes then gives the length of that form.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(value)));
}

std::string ColumnText(sqlite3_value* value) { return std::string(ColumnView(value)); }

Variant ReadNatural(sqlite3_value* value) {
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER: {
      const int64_t n = sqlite3_value_int64(value);
      // Integers that fit 32 bits come back as int32_t and wider ones as int64_t, so the variant's
      // type depends on the value.
      if (n >= std::numeric_limits<int32_t>::min() && n <= std::numeric_limits<int32_t>::max())
        return Variant(static_cast<int32_t>(n));
      return Variant(n);
    }
    case SQLITE_FLOAT: return Variant(sqlite3_value_double(value));
    case SQLITE_BLOB: {
      // SQLite returns a null pointer for a zero-length blob, hence the substitute "".
      const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
      return Variant::FromBytes(std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(value))));
    }
    default: return Variant(ColumnText(value));
  }
}

// Text that does not parse as a storage date is returned as a string. A value of another storage
// class is taken as the date's number.
Variant ReadDate(sqlite3_value* value) {
  if (sqlite3_value_type(value) == SQLITE_TEXT) {
    const std::string_view text = ColumnView(value);
    if (auto date = ParseStorageDate(text)) return Variant::FromDate(*date);
    return Variant(text);
  }
  return Variant::FromDate(sqlite3_value_double(value));
}

Variant ReadCurrency(sqlite3_value* value) {
  const int type = sqlite3_value_type(value);
  std::optional<int64_t> scaled;
  // An integer is already in ten-thousandths, while text below is in whole units: integer 123400
  // and text "12.34" are the same amount.
  if (type == SQLITE_INTEGER) scaled = sqlite3_value_int64(value);
  if (type == SQLITE_FLOAT) {
    // Already in ten-thousandths: an amount that passed through real arithmetic.
    const double rounded = BankersRound(sqlite3_value_double(value));
    // The upper test is strict because this constant is 2^63 as a double, one more than int64_t
    // can hold.
    if (rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18) scaled = static_cast<int64_t>(rounded);
  }
  if (type == SQLITE_TEXT) scaled = ParseCurrency(ColumnText(value));
  // Blobs, unreadable text and reals out of range fall back to their own storage class.
  if (!scaled) return ReadNatural(value);
  return Variant(Currency{*scaled});
}

}  // namespace

// SQLite derives a column's affinity from fragments of these words ("INT", "CHAR", "TEXT", "BLOB",
// "REAL", "DOUB"; otherwise NUMERIC), so a changed spelling can change how values are stored. Size
// counts for Text and Binary alone, and 255 stands in when it is not positive.
std::string DeclaredType(int daoType, int size) {
  switch (daoType) {
    case kBoolean: return "BOOLEAN";
    case kByte: return "TINYINT";
    case kInteger: return "SMALLINT";
    case kLong: return "INTEGER";
    case kBigInt: return "BIGINT";
    case kCurrency: return "CURRENCY";
    case kSingle: return "REAL";
    case kDouble: return "DOUBLE";
    case kNumeric:
    case kDecimal: return "DECIMAL";
    case kDate: return "DATETIME";
    case kText: return "VARCHAR(" + std::to_string(size > 0 ? size : 255) + ")";
    case kMemo: return "LONGTEXT";
    case kGuid: return "GUID";
    case kBinary: return "VARBINARY(" + std::to_string(size > 0 ? size : 255) + ")";
    case kLongBinary: return "BLOB";
    default: return "";
  }
}

// Collects the digits without the point, remembers where it stood, and then builds the scaled
// integer from them. "1E3" has digits "1", point at 1 and exponent 3, so keep is 8 and the result
// is 1 followed by seven zeros, 10000000. A '.' is accepted whatever the separator.
std::optional<int64_t> ParseCurrency(std::string_view text, char decimalSeparator) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  std::string digits;  // every digit, with the decimal point's position remembered
  int pointAt = -1, exponent = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (digits.size() < 64) digits += c;
      else if (pointAt < 0) return std::nullopt;
    } else if ((c == decimalSeparator || c == '.') && pointAt < 0) {
      pointAt = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    const auto rest = text.substr(i + 1);
    // At most four characters, sign included, which bounds keep and thus the loop below.
    if (rest.empty() || rest.size() > 4) return std::nullopt;
    size_t used = 0;
    try {
      exponent = std::stoi(std::string(rest), &used);
    } catch (...) {
      return std::nullopt;
    }
    if (used != rest.size()) return std::nullopt;
  }
  if (pointAt < 0) pointAt = static_cast<int>(digits.size());
  // Ten-thousandths: the digits up to 4 places after the (shifted) point; the rest rounds.
  const int keep = pointAt + exponent + 4;
  __int128 value = 0;
  // The limit is 2^63, one above the int64 maximum, because the sign is applied later and the
  // lowest negative amount needs that magnitude. Stopping there also keeps the 128-bit product
  // from overflowing.
  const __int128 limit = static_cast<__int128>(std::numeric_limits<int64_t>::max()) + 1;
  for (int k = 0; k < keep; ++k) {
    value = value * 10 + (k < static_cast<int>(digits.size()) ? digits[k] - '0' : 0);
    if (value > limit) return std::nullopt;
  }
  // Rounds on the first dropped digit: "2.00005" has 20000 kept and an exact half, so the even
  // value stays; "2.00015" goes from 20001 to 20002. With a negative keep the amount is too small
  // to round up, and the result is 0.
  if (keep >= 0 && keep < static_cast<int>(digits.size())) {
    const int next = digits[keep] - '0';
    const bool beyond = digits.find_first_not_of('0', keep + 1) != std::string::npos;
    if (next > 5 || (next == 5 && (beyond || value % 2 == 1))) ++value;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int64_t>::max() || value < std::numeric_limits<int64_t>::min())
    return std::nullopt;
  return static_cast<int64_t>(value);
}

std::optional<int64_t> CurrencyFromDouble(double value) {
  const double scaled = BankersRound(value * kCurrencyScale);
  if (!(scaled >= -9.2233720368547758e18 && scaled < 9.2233720368547758e18)) return std::nullopt;
  return static_cast<int64_t>(scaled);
}

std::string CurrencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for the lowest int64_t, whose
  // positive counterpart does not exist.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
  std::string text = std::to_string(magnitude / kCurrencyScale);
  uint64_t fraction = magnitude % kCurrencyScale;
  if (fraction != 0) {
    // Adding the scale keeps leading zeros: for 10500 the fraction 500 becomes 10500, then "0500",
    // then "05", giving "1.05".
    std::string digits = std::to_string(fraction + kCurrencyScale).substr(1);
    while (digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return negative ? "-" + text : text;
}

// SQLite numbers parameters from 1, while the columns of ReadValue start at 0. Empty and Null both
// bind NULL, whatever the type.
void BindValue(sqlite3_stmt* statement, int index, const Variant& value, int daoType) {
  if (value.IsEmptyOrNull()) {
    sqlite3_bind_null(statement, index);
    return;
  }
  try {
    BindTyped(statement, index, value, daoType);
  } catch (const EVariantError&) {
    ConversionError();
  } catch (const EConvertError&) {
    ConversionError();
  }
}

Variant ReadValue(sqlite3_stmt* statement, int column, int daoType) {
  sqlite3_value* value = sqlite3_column_value(statement, column);
  // NULL must be caught first, since SQLite's numeric readers turn it into 0 and it would come
  // back as False or zero.
  if (sqlite3_value_type(value) == SQLITE_NULL) return Variant::Null();
  const auto integer = [&] { return sqlite3_value_int64(value); };
  switch (daoType) {
    case kBoolean: return Variant(integer() != 0);
    case kByte: return Variant(static_cast<uint8_t>(integer()));
    case kInteger: return Variant(static_cast<int16_t>(integer()));
    case kLong: return Variant(static_cast<int32_t>(integer()));
    case kBigInt: return Variant(static_cast<int64_t>(integer()));
    case kCurrency: return ReadCurrency(value);
    case kSingle: return Variant(static_cast<float>(sqlite3_value_double(value)));
    case kDouble:
    case kNumeric:
    // A DECIMAL column has NUMERIC affinity, so SQLite may keep 5.0 as the integer 5; reading
    // through sqlite3_value_double makes it a real again.
    case kDecimal: return Variant(sqlite3_value_double(value));
    case kDate: return ReadDate(value);
    case kText:
    case kMemo:
    case kGuid: return Variant(ColumnText(value));
    case kBinary:
    case kLongBinary: {
      const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
      return Variant::FromBytes(std::string_view(data ? data : "", static_cast<size_t>(sqlite3_value_bytes(value))));
    }
    default: return ReadNatural(value);
  }
}

}  // namespace jetsql
