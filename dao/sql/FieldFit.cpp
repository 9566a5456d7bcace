/*
 * Two gates decide whether a value may go into a field. FieldValue takes a Variant, lets Converted
 * pick a reader by DAO type, and returns the converted value or throws a DAO error. jet_fit runs
 * inside SQLite on a value already in storage form, converts nothing, and either hands back its
 * first argument or fails through Guarded. The Byte, Integer, Long and Single limits stand in both
 * paths, so a change to one needs the same change in the other.
 */
#include "dao/sql/FieldFit.h"

#include <cfloat>
#include <cmath>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/DateText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {
namespace {

#define JET_FUNCTION(name) void name(sqlite3_context* c, [[maybe_unused]] int argc, [[maybe_unused]] sqlite3_value** argv)

[[noreturn]] void Unconvertible() { ThrowDaoError(kConversionError); }

double NumberOf(const Variant& value) {
  if (value.Type() == VarType::String) {
    if (auto number = TryStrToFloat(value.AsString())) return *number;
    Unconvertible();
  }
  if (value.IsArray()) Unconvertible();
  return value.AsDouble();
}

int64_t IntegerOf(const Variant& value, double low, double high) {
  // Only the kBigInt call passes a low bound below -2e18. Its Int64 skips the double, which would
  // turn 9007199254740993 into 9007199254740992.
  if (value.Type() == VarType::Int64 && low < -2e18) return value.AsInt64();
  const double rounded = BankersRound(NumberOf(value));
  // The negated test also refuses NaN, which fails both comparisons, before the cast. Rounding
  // comes first: for a Byte, 255.4 becomes 255 and fits, 255.5 becomes 256 and does not.
  if (!(rounded >= low && rounded <= high)) Unconvertible();
  return static_cast<int64_t>(rounded);
}

Currency CurrencyOf(const Variant& value) {
  if (value.Type() == VarType::Currency) return value.AsCurrency();
  // A text is parsed straight to the scaled integer and skips the double that NumberOf would make
  // of it.
  std::optional<int64_t> scaled = value.Type() == VarType::String
                                      ? ParseCurrency(value.AsString(), FormatSettings().DecimalSeparator)
                                      : CurrencyFromDouble(NumberOf(value));
  if (!scaled) Unconvertible();
  return Currency{*scaled};
}

float SingleOf(const Variant& value) {
  const double number = NumberOf(value);
  if (!(std::fabs(number) <= FLT_MAX)) Unconvertible();
  return static_cast<float>(number);
}

TDateTime DateOf(const Variant& value) {
  if (value.Type() == VarType::String) {
    if (auto date = ParseDateText(value.AsString())) return *date;
    Unconvertible();
  }
  if (value.IsArray()) Unconvertible();
  const TDateTime date = value.AsDate();
  if (!IsStorableDate(date)) Unconvertible();
  return date;
}

std::string TextOf(const Variant& value, int size) {
  if (value.IsArray()) Unconvertible();
  std::string text = value.AsString();
  // The limit counts code points, not bytes, so a letter of two bytes counts once. A size of 0
  // turns the check off, which is how kMemo gets no limit.
  if (size > 0 && CodePointCount(text) > static_cast<size_t>(size)) ThrowDaoError(kFieldTooSmall);
  return text;
}

Variant Converted(const Variant& value, int daoType, int size) {
  switch (daoType) {
    case kBoolean: return Variant(value.Type() == VarType::String ? value.AsBoolean() : NumberOf(value) != 0);
    case kByte: return Variant(static_cast<uint8_t>(IntegerOf(value, 0, 255)));
    case kInteger: return Variant(static_cast<int16_t>(IntegerOf(value, -32768, 32767)));
    case kLong: return Variant(static_cast<int32_t>(IntegerOf(value, -2147483648.0, 2147483647.0)));
    // The upper bound is the largest double below 2^63; 2^63 itself would overflow the cast to
    // int64_t.
    case kBigInt: return Variant(IntegerOf(value, -9.2233720368547758e18, 9.2233720368547748e18));
    case kCurrency: return Variant(CurrencyOf(value));
    case kSingle: return Variant(SingleOf(value));
    case kDouble:
    case kNumeric:
    case kDecimal: return Variant(NumberOf(value));
    case kDate: return Variant::FromDate(DateOf(value));
    case kText:
    case kChar: return Variant(TextOf(value, size));
    case kMemo: return Variant(TextOf(value, 0));
    default: return value;
  }
}

// jet_fit(value, daoType, size) over a value already in the column's storage form (DaoTypes.h).
JET_FUNCTION(Fit) {
  Guarded(c, [&] {
    const int type = static_cast<int>(sqlite3_value_int64(argv[1]));
    const int64_t size = sqlite3_value_int64(argv[2]);
    // The type is read before the value, because SQLite's value readers may convert in place and
    // leave the type undefined.
    const int storage = sqlite3_value_type(argv[0]);
    const auto within = [&](double low, double high) {
      const double number = sqlite3_value_double(argv[0]);
      // NULL reads as 0.0, which lies within each range tested below, so it passes.
      if (storage != SQLITE_TEXT && storage != SQLITE_BLOB && !(number >= low && number <= high))
        throw FunctionFailure{kOverflow};
    };
    if (type == kByte) within(0, 255);
    if (type == kInteger) within(-32768, 32767);
    if (type == kLong) within(-2147483648.0, 2147483647.0);
    if (type == kSingle) within(-FLT_MAX, FLT_MAX);
    if (IsTextType(type) && storage == SQLITE_BLOB) throw FunctionFailure{kTypeMismatch};
    if (type == kText && size > 0 && storage == SQLITE_TEXT) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
      // The byte count is asked for after sqlite3_value_text, so that it measures the UTF-8 text
      // just returned.
      const std::string_view view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(argv[0])));
      if (CodePointCount(view) > static_cast<size_t>(size)) throw FunctionFailure{kFieldTooSmall};
    }
    sqlite3_result_value(c, argv[0]);
  });
}

constexpr ScalarEntry kEntries[] = {{"jet_fit", 3, true, Fit}};

}  // namespace

Variant FieldValue(const Variant& value, int daoType, int size) {
  if (value.IsEmptyOrNull()) return value;
  try {
    return Converted(value, daoType, size);
  } catch (const EVariantError&) {
    Unconvertible();
  } catch (const EConvertError&) {
    Unconvertible();
  }
}

std::span<const ScalarEntry> FieldFitFunctions() { return kEntries; }

}  // namespace jetsql
