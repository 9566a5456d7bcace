/*
 * Converts SQLite values to the C++ types the Jet functions compute with, and their results back.
 * The readers go by the storage class and, for text, try one interpretation after another until
 * one fits. A value that fits none throws FunctionFailure, so readers belong inside Guarded, which
 * stops the exception before it reaches SQLite's C code.
 */
#include "dao/sql/FunctionValues.h"

#include <cmath>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/sql/TextCollation.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

namespace {
std::string RawText(sqlite3_value* v) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
  // The size is asked for after the text, because sqlite3_value_text may convert the value and so
  // change its length.
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(v)));
}
}  // namespace

std::optional<bool> BooleanText(const std::string& text) {
  for (const char* word : {"True", "Yes", "On"}) {
    if (NamesEqual(text, word)) return true;
  }
  for (const char* word : {"False", "No", "Off"}) {
    if (NamesEqual(text, word)) return false;
  }
  return std::nullopt;
}

double NumberArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return static_cast<double>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return sqlite3_value_double(v);
    case SQLITE_TEXT: {
      const std::string text = RawText(v);
      // The order settles ambiguous text: the regional reading comes before the one with default
      // settings, then truth words (True is -1), then storage dates.
      if (auto number = TryStrToFloat(text)) return *number;
      if (auto number = TryStrToFloat(text, TFormatSettings{})) return *number;
      if (auto truth = BooleanText(text)) return *truth ? -1 : 0;
      if (auto date = ParseStorageDate(text)) return *date;
      throw FunctionFailure{kTypeMismatch};
    }
    default: throw FunctionFailure{kTypeMismatch};
  }
}

int64_t IntegerArg(sqlite3_value* v) {
  if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
  const double rounded = BankersRound(NumberArg(v));
  // Written as a negated range so that NaN fails too; the bounds lie just inside int64_t, which
  // keeps the cast defined.
  if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) throw FunctionFailure{kOverflow};
  return static_cast<int64_t>(rounded);
}

std::string RealText(double value) {
  // Below 1e15 the cast is exact, and -0.0 shows as 0.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return std::to_string(static_cast<int64_t>(value));
  return FloatToStr(value);
}

std::string TextArg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_FLOAT: return RealText(sqlite3_value_double(v));
    default: return RawText(v);
  }
}

TDateTime DateArg(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) {
    const double number = NumberArg(v);
    if (!IsStorableDate(number)) throw FunctionFailure{kOverflow};
    return number;
  }
  const std::string text = RawText(v);
  if (auto date = ParseDateText(text)) return *date;
  if (auto number = TryStrToFloat(text)) {
    if (IsStorableDate(*number)) return *number;
  }
  throw FunctionFailure{kTypeMismatch};
}

void ResultDate(sqlite3_context* context, TDateTime value) {
  if (!IsStorableDate(value)) throw FunctionFailure{kOverflow};
  ResultText(context, FormatStorageDate(value));
}

void ResultText(sqlite3_context* context, const std::string& text) {
  // SQLITE_TRANSIENT makes SQLite copy the text, which is often a temporary.
  sqlite3_result_text(context, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* context, double value) {
  // 9e15 is just under 2^53, up to which a double holds whole numbers exactly.
  if (value == std::floor(value) && std::fabs(value) < 9e15) {
    sqlite3_result_int64(context, static_cast<int64_t>(value));
  } else {
    sqlite3_result_double(context, value);
  }
}

void CheckLength(sqlite3_context* context, size_t bytes) {
  // A new limit of -1 reads the current one without changing it.
  const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
  if (bytes > static_cast<size_t>(limit)) throw TooBig{};
}

void ResultFailure(sqlite3_context* context, int number) {
  const std::string message = FunctionErrorMessage(number);
  sqlite3_result_error(context, message.c_str(), static_cast<int>(message.size()));
}

}  // namespace jetsql
