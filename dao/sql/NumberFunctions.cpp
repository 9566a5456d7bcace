// Conversions, arithmetic that SQLite does differently (\, Mod, ^, + on mixed values), and the
// storage conversion that INSERT and UPDATE wrap around values.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DaoTypes.h"
#include "dao/sql/FunctionValues.h"
#include "dao/sql/JetFunctions.h"
#include "dao/sql/Storage.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {
namespace {

#define JET_FUNCTION(name) void name(sqlite3_context* c, [[maybe_unused]] int argc, [[maybe_unused]] sqlite3_value** argv)

// Lets Null pass through a function: if one of the first argc arguments is Null, the result is set
// to Null and the caller must stop. The count is the caller's choice, so Round passes 1 to keep a
// Null second argument from making its result Null.
bool NullResult(sqlite3_context* c, int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i) {
    if (IsNull(argv[i])) {
      sqlite3_result_null(c);
      return true;
    }
  }
  return false;
}

// Rounds first, half to even, and checks the range afterwards, so the check applies to the value
// returned. For an Integer, 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768 and
// overflows.
int64_t InRange(double value, double low, double high) {
  const double rounded = BankersRound(value);
  // Written as a negated "and" so that NaN, which fails both comparisons, is also an overflow and
  // never reaches the cast, where it would be undefined.
  if (!(rounded >= low && rounded <= high)) throw FunctionFailure{kOverflow};
  return static_cast<int64_t>(rounded);
}

// The value as a count of units of 1/kCurrencyScale. Integers and the texts that ParseCurrency can
// read skip the detour through a Double, which cannot hold every integer beyond 2^53; the rest
// goes through CurrencyFromDouble.
int64_t ScaledCurrency(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: {
      const int64_t n = sqlite3_value_int64(v);
      // The limits are divided instead of n being multiplied, because a signed overflow must be
      // ruled out before it happens.
      if (n > std::numeric_limits<int64_t>::max() / kCurrencyScale || n < std::numeric_limits<int64_t>::min() / kCurrencyScale)
        throw FunctionFailure{kOverflow};
      return n * kCurrencyScale;
    }
    case SQLITE_TEXT: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
      // sqlite3_value_text can return a null pointer when memory runs out, hence the empty text in
      // its place.
      if (auto scaled = ParseCurrency(text ? text : "", FormatSettings().DecimalSeparator)) return *scaled;
      break;
    }
    default: break;
  }
  if (auto scaled = CurrencyFromDouble(NumberArg(v))) return *scaled;
  throw FunctionFailure{kOverflow};
}

// A text that BooleanText recognizes decides by itself; another text, like a number, is true
// unless its numeric value is zero. Both callers have dealt with Null before they come here.
bool Truth(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_TEXT) {
    if (auto truth = BooleanText(TextArg(v))) return *truth;
  }
  return NumberArg(v) != 0;
}

JET_FUNCTION(CInt) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) sqlite3_result_int64(c, InRange(NumberArg(argv[0]), -32768, 32767));
  });
}

JET_FUNCTION(CLng) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) sqlite3_result_int64(c, InRange(NumberArg(argv[0]), -2147483648.0, 2147483647.0));
  });
}

JET_FUNCTION(CDbl) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) sqlite3_result_double(c, NumberArg(argv[0]));
  });
}

JET_FUNCTION(CSng) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const double value = NumberArg(argv[0]);
    // Tested before narrowing, since converting a Double beyond the float range is undefined.
    // Values inside it are cut to float precision, so 0.1 comes back as roughly 0.1000000015.
    if (std::fabs(value) > std::numeric_limits<float>::max()) throw FunctionFailure{kOverflow};
    sqlite3_result_double(c, static_cast<float>(value));
  });
}

JET_FUNCTION(CCur) {
  Guarded(c, [&] {
    // The result is the scaled integer, not the amount, so whoever reads it has to know that it is
    // a Currency.
    if (!NullResult(c, 1, argv)) sqlite3_result_int64(c, ScaledCurrency(argv[0]));
  });
}

JET_FUNCTION(CBool) {
  Guarded(c, [&] {
    // Jet's True is -1, not SQLite's 1.
    if (!NullResult(c, 1, argv)) sqlite3_result_int(c, Truth(argv[0]) ? -1 : 0);
  });
}

// Int and Fix differ only below zero: Floor takes -2.5 to -3, Truncate takes it to -2.
double Floor(double v) { return std::floor(v); }
double Truncate(double v) { return std::trunc(v); }

// Int and Fix keep an integer an integer.
template <double (*Op)(double)>
void Rounding(sqlite3_context* c, int, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    // An integer is already its own result, and passing it through a Double could change its last
    // digits beyond 2^53.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    ResultNumber(c, Op(NumberArg(argv[0])));
  });
}

JET_FUNCTION(Abs) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    // The smallest 64-bit integer has no positive counterpart, so it takes the Double path below
    // and gives about 9.22e18.
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) != std::numeric_limits<int64_t>::min())
      return sqlite3_result_int64(c, std::llabs(sqlite3_value_int64(argv[0])));
    sqlite3_result_double(c, std::fabs(NumberArg(argv[0])));
  });
}

JET_FUNCTION(Sgn) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const double value = NumberArg(argv[0]);
    sqlite3_result_int(c, value > 0 ? 1 : value < 0 ? -1 : 0);
  });
}

JET_FUNCTION(Sqr) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const double value = NumberArg(argv[0]);
    if (value < 0) throw FunctionFailure{kInvalidArgument};
    sqlite3_result_double(c, std::sqrt(value));
  });
}

JET_FUNCTION(Round) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    // A missing or Null count means 0 places. The count is checked before the shortcut for
    // integers, so a bad one fails whatever type the value has.
    const int64_t places = argc > 1 && !IsNull(argv[1]) ? IntegerArg(argv[1]) : 0;
    if (places < 0 || places > 22) throw FunctionFailure{kInvalidArgument};
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_int64(c, sqlite3_value_int64(argv[0]));
    const double scale = std::pow(10.0, static_cast<double>(places));
    const double value = NumberArg(argv[0]);
    const double scaled = value * scale;
    // A value this large has no digits behind the point to round, so it is returned as it is:
    // 1e300 with 10 places would scale to infinity.
    if (!std::isfinite(scaled)) return sqlite3_result_double(c, value);
    // Ties go to the even digit: 0.125 with 2 places scales to 12.5, rounds to 12 and gives 0.12.
    const double rounded = BankersRound(scaled) / scale;
    if (places == 0) return ResultNumber(c, rounded);
    sqlite3_result_double(c, rounded);
  });
}

// A text that holds a number, as a number; numbers pass.
JET_FUNCTION(Num) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const int type = sqlite3_value_type(argv[0]);
    // Passing the value on untouched keeps its storage class and all the digits of a large
    // integer.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) return sqlite3_result_value(c, argv[0]);
    ResultNumber(c, NumberArg(argv[0]));
  });
}

// 0 / 0 has no value at all, which Jet reports as an overflow rather than a division by zero.
JET_FUNCTION(Divide) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    const double a = NumberArg(argv[0]), b = NumberArg(argv[1]);
    if (b == 0) throw FunctionFailure{a == 0 ? kOverflow : kDivisionByZero};
    const double quotient = a / b;
    // A small divisor can push the quotient beyond the largest Double, as in 1e300 / 1e-300.
    if (!std::isfinite(quotient)) throw FunctionFailure{kOverflow};
    sqlite3_result_double(c, quotient);
  });
}

// The zero test follows the conversion, so a fraction that IntegerArg turns into 0 is a division
// by zero too.
int64_t Divisor(sqlite3_value* v) {
  const int64_t b = IntegerArg(v);
  if (b == 0) throw FunctionFailure{kDivisionByZero};
  return b;
}

JET_FUNCTION(IntegerDivide) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    const int64_t a = IntegerArg(argv[0]), b = Divisor(argv[1]);
    if (a == std::numeric_limits<int64_t>::min() && b == -1) throw FunctionFailure{kOverflow};
    sqlite3_result_int64(c, a / b);
  });
}

// Bitwise Xor of two numbers taken as integers, as SQLite's own | and & take them. A function
// rather than (a | b) - (a & b), which names each operand twice: nested Xors grew the statement
// exponentially.
JET_FUNCTION(BitXor) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    // SQLite's own conversion raises no error: fractions are cut off and a text without a leading
    // number counts as 0. For example, 6 Xor 3 is 5.
    sqlite3_result_int64(c, sqlite3_value_int64(argv[0]) ^ sqlite3_value_int64(argv[1]));
  });
}

JET_FUNCTION(Modulo) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    const int64_t a = IntegerArg(argv[0]), b = Divisor(argv[1]);
    // The remainder by -1 is always 0, and % would be undefined for the smallest integer.
    // Otherwise the sign follows the left operand: -7 Mod 3 is -1 and 7 Mod -3 is 1.
    sqlite3_result_int64(c, b == -1 ? 0 : a % b);
  });
}

JET_FUNCTION(Power) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    const double value = std::pow(NumberArg(argv[0]), NumberArg(argv[1]));
    // pow gives NaN for a negative base with a fractional exponent, as in (-8) ^ 0.5, and infinity
    // for a result too large, as in 10 ^ 400. The two are told apart because they raise different
    // errors.
    if (std::isnan(value)) throw FunctionFailure{kInvalidArgument};
    if (std::isinf(value)) throw FunctionFailure{kOverflow};
    ResultNumber(c, value);
  });
}

// + between values whose type only the row shows: two texts join, anything else adds.
JET_FUNCTION(Add) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    // One number is enough to make it a sum: the texts "1" and "2" give "12", but the text "1" and
    // the number 2 give 3.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
      return ResultText(c, TextArg(argv[0]) + TextArg(argv[1]));
    ResultNumber(c, NumberArg(argv[0]) + NumberArg(argv[1]));
  });
}

JET_FUNCTION(Subtract) {
  Guarded(c, [&] {
    // There is no text case as in Add, so the texts "5" and "3" give 2.
    if (!NullResult(c, 2, argv)) ResultNumber(c, NumberArg(argv[0]) - NumberArg(argv[1]));
  });
}

JET_FUNCTION(CByte) {
  Guarded(c, [&] {
    // The limits apply after rounding: -0.5 becomes zero and passes, 255.5 becomes 256 and
    // overflows.
    if (!NullResult(c, 1, argv)) sqlite3_result_int64(c, InRange(NumberArg(argv[0]), 0, 255));
  });
}

// The math functions: an argument outside the function's domain is error 5, a result too large
// for a Double error 6.
template <double (*Op)(double), bool (*InDomain)(double)>
void Math(sqlite3_context* c, int, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const double value = NumberArg(argv[0]);
    // The domain is tested before Op runs, so that a non-finite result can be taken as an
    // overflow. Without it the logarithm of 0, minus infinity, would be reported as one.
    if (!InDomain(value)) throw FunctionFailure{kInvalidArgument};
    const double result = Op(value);
    if (!std::isfinite(result)) throw FunctionFailure{kOverflow};
    sqlite3_result_double(c, result);
  });
}

bool Anything(double) { return true; }
bool Positive(double v) { return v > 0; }
bool TrigonometricRange(double v) { return std::fabs(v) < 1e18; }  // beyond, no digit of the angle is left
// The std functions are overloaded, while Math takes a function from double to double as its
// template argument; these give it exactly that type.
double Log(double v) { return std::log(v); }
double Exp(double v) { return std::exp(v); }
double Sin(double v) { return std::sin(v); }
double Cos(double v) { return std::cos(v); }
double Tan(double v) { return std::tan(v); }
double Atn(double v) { return std::atan(v); }

// Rnd keeps a 24-bit linear congruential sequence per thread, as the expression service does:
// no argument or a positive one gives the next number, 0 the last one again, a negative one a
// number that depends on that argument only.
struct RandomSequence {
  uint32_t state = 0x50000;
  // The product wraps modulo 2^32, which leaves the low 24 bits kept by the mask correct. The
  // first step from 0x50000 gives 0xB49EC3, which Rnd returns as about 0.7055.
  uint32_t Next() { return state = (state * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu; }
};

JET_FUNCTION(Rnd) {
  Guarded(c, [&] {
    // One sequence serves all connections and statements of a thread, so a call in one query moves
    // the numbers another gets next.
    thread_local RandomSequence sequence;
    if (argc > 0 && IsNull(argv[0])) throw FunctionFailure{kInvalidUseOfNull};
    const double n = argc > 0 ? NumberArg(argv[0]) : 1;
    // The bits of the argument as a float replace the state, with the top byte added in because
    // the mask would drop it. For -1 the bits are 0xBF800000, the sum is 0xBF8000BF and the new
    // state is 0x8000BF.
    if (n < 0) {
      const float seed = static_cast<float>(n);
      uint32_t bits = 0;
      std::memcpy(&bits, &seed, sizeof bits);
      sequence.state = (bits + (bits >> 24)) & 0xFFFFFFu;
    }
    // A negative argument also takes a step from its new state; only 0 leaves the state alone and
    // so repeats the last number.
    if (n != 0) sequence.Next();
    // The state is below 2^24 and fits a float exactly, so the narrowing cannot round the result
    // up to 1.
    sqlite3_result_double(c, static_cast<float>(sequence.state / 16777216.0));
  });
}

bool NumericText(const std::string& text) {
  // A number may be written in the current format settings or in those of a default
  // TFormatSettings.
  if (TryStrToFloat(text) || TryStrToFloat(text, TFormatSettings{})) return true;
  // After the & there must be a base letter and at least one digit: &HFF is numeric, &H alone is
  // not, and neither is &O8, as 8 is no octal digit.
  if (text.size() < 3 || text[0] != '&') return false;
  const char base = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
  const auto digit = [&](char ch) {
    return base == 'H' ? std::isxdigit(static_cast<unsigned char>(ch)) != 0 : ch >= '0' && ch <= '7';
  };
  return (base == 'H' || base == 'O') && std::all_of(text.begin() + 2, text.end(), digit);
}

// Null does not pass through here: like a blob, it gives 0, which is False.
JET_FUNCTION(IsNumeric) {
  const int type = sqlite3_value_type(argv[0]);
  const bool numeric =
      type == SQLITE_INTEGER || type == SQLITE_FLOAT || (type == SQLITE_TEXT && NumericText(TextArg(argv[0])));
  sqlite3_result_int(c, numeric ? -1 : 0);
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// Partition(number, start, stop, interval): the range "lower:upper" holding the number, each side
// padded to the width of stop plus one, as Jet labels the rows of a histogram.
JET_FUNCTION(Partition) {
  Guarded(c, [&] {
    if (NullResult(c, 4, argv)) return;
    const int64_t number = IntegerArg(argv[0]), start = IntegerArg(argv[1]), stop = IntegerArg(argv[2]),
                  interval = IntegerArg(argv[3]);
    // The limit on stop also keeps stop + 1 below from overflowing, while number itself may be any
    // 64-bit integer.
    if (start < 0 || stop <= start || interval < 1 || stop > 2147483647) throw FunctionFailure{kInvalidArgument};
    const size_t width = std::to_string(stop).size() + 1;
    const auto side = [&](std::optional<int64_t> v) { return RightAligned(v ? std::to_string(*v) : "", width); };
    // Numbers outside the limits share one open range on each side, whose missing end is blank but
    // still padded, so that all labels have the same length.
    if (number < start) return ResultText(c, side(std::nullopt) + ":" + side(start - 1));
    if (number > stop) return ResultText(c, side(stop + 1) + ":" + side(std::nullopt));
    // Ranges are counted from start. For 23 with start 0, stop 100 and interval 10, lower is 0 + 2
    // * 10 = 20 and upper is 29, each padded to 4 characters.
    const int64_t lower = start + (number - start) / interval * interval;
    // The last range is cut at stop: in the same example, 100 falls into 100:100. Comparing with
    // the distance left, instead of adding first, avoids an overflow when interval is huge.
    const int64_t upper = interval - 1 >= stop - lower ? stop : lower + interval - 1;
    ResultText(c, side(lower) + ":" + side(upper));
  });
}

// The index of Choose: Null has no choice, fractions are cut off.
JET_FUNCTION(ChoiceIndex) {
  Guarded(c, [&] {
    if (IsNull(argv[0])) throw FunctionFailure{kInvalidUseOfNull};
    const double index = std::trunc(NumberArg(argv[0]));
    // The test looks at the index after its fraction is cut off, so 2147483647.9 still passes. NaN
    // fails it and never reaches the cast.
    if (!(index >= -2147483648.0 && index <= 2147483647.0)) throw FunctionFailure{kOverflow};
    sqlite3_result_int64(c, static_cast<int64_t>(index));
  });
}

// jet_store(value, daoType): the value in the storage form of a column of that type.
JET_FUNCTION(Store) {
  Guarded(c, [&] {
    // Null is stored as Null for every type, before the type is even read.
    if (IsNull(argv[0])) return sqlite3_result_null(c);
    const int64_t type = IntegerArg(argv[1]);
    if (type == kBoolean) return sqlite3_result_int(c, Truth(argv[0]) ? -1 : 0);
    if (type == kByte) return sqlite3_result_int64(c, InRange(NumberArg(argv[0]), 0, 255));
    if (type == kInteger) return sqlite3_result_int64(c, InRange(NumberArg(argv[0]), -32768, 32767));
    if (type == kLong) return sqlite3_result_int64(c, InRange(NumberArg(argv[0]), -2147483648.0, 2147483647.0));
    // InRange works on a Double and could change the last digits of a large integer, so a BigInt
    // is converted by IntegerArg instead.
    if (type == kBigInt) return sqlite3_result_int64(c, IntegerArg(argv[0]));
    if (type == kCurrency) return sqlite3_result_int64(c, ScaledCurrency(argv[0]));
    if (type == kSingle) return sqlite3_result_double(c, static_cast<float>(NumberArg(argv[0])));
    if (IsRealType(static_cast<int>(type))) return sqlite3_result_double(c, NumberArg(argv[0]));
    if (type == kDate) return ResultDate(c, DateArg(argv[0]));
    if (IsBinaryType(static_cast<int>(type))) return sqlite3_result_value(c, argv[0]);
    // A type that no test above has claimed is stored as text.
    ResultText(c, TextArg(argv[0]));
  });
}

// An argument count of -1 makes SQLite accept any number of arguments, which gives Round and Rnd
// their optional one. Only Rnd is not deterministic: SQLite may compute a deterministic function
// once for constant arguments and reuse the result, which would repeat one random number over all
// rows.
constexpr ScalarEntry kEntries[] = {
    {"jet_cint", 1, true, CInt},          {"jet_clng", 1, true, CLng},
    {"jet_cdbl", 1, true, CDbl},          {"jet_csng", 1, true, CSng},
    {"jet_ccur", 1, true, CCur},          {"jet_cbool", 1, true, CBool},
    {"jet_int", 1, true, Rounding<Floor>}, {"jet_fix", 1, true, Rounding<Truncate>},
    {"jet_abs", 1, true, Abs},            {"jet_sgn", 1, true, Sgn},
    {"jet_sqr", 1, true, Sqr},            {"jet_round", -1, true, Round},
    {"jet_num", 1, true, Num},            {"jet_div", 2, true, Divide},
    {"jet_idiv", 2, true, IntegerDivide}, {"jet_bxor", 2, true, BitXor},
    {"jet_mod", 2, true, Modulo},         {"jet_pow", 2, true, Power},
    {"jet_add", 2, true, Add},            {"jet_subtract", 2, true, Subtract},
    {"jet_store", 2, true, Store},        {"jet_cbyte", 1, true, CByte},
    {"jet_log", 1, true, Math<Log, Positive>}, {"jet_exp", 1, true, Math<Exp, Anything>},
    {"jet_sin", 1, true, Math<Sin, TrigonometricRange>}, {"jet_cos", 1, true, Math<Cos, TrigonometricRange>},
    {"jet_tan", 1, true, Math<Tan, TrigonometricRange>}, {"jet_atn", 1, true, Math<Atn, Anything>},
    {"jet_rnd", -1, false, Rnd},          {"jet_isnumeric", 1, true, IsNumeric},
    {"jet_partition", 4, true, Partition}, {"jet_choiceindex", 1, true, ChoiceIndex},
};

}  // namespace

// The table is static, so the entry addresses that RegisterJetFunctions gives to SQLite stay
// valid.
std::span<const ScalarEntry> NumberFunctions() { return kEntries; }

}  // namespace jetsql
