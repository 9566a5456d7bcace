/*
 * Turns the text of fields into typed values and back. GuessColumn runs the small parsers over a
 * column's sample values to choose its type, and ReadTextValue uses the same parsers to read its
 * fields, so a number or date means the same in both. The parsers answer nullopt for a text that
 * does not fit, which ReadTextValue turns into Null. WriteTextValue goes the other way and puts in
 * the file's decimal symbol and date format. ParseFormattedDate serves the dates when the spec has
 * a format.
 */
#include "dao/isam/text/TextValues.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "dao/sql/DateText.h"
#include "dao/sql/Storage.h"
#include "dao/sql/TextCollation.h"
#include "dao/store/Schema.h"
#include "platform/rtl/DateTime.h"

namespace dao::isam {

namespace {

namespace type = store::type;

// Only spaces and tabs go; other white space stays and makes the number parsers refuse the text.
std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<int64_t> wholeNumber(std::string_view text) {
  text = trim(text);
  // std::from_chars takes a minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "12a" and "12.0" are refused, as is a number beyond 64
  // bits.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A decimal number written with the file's decimal symbol: sign, digits, one decimal symbol,
// an exponent.
std::optional<double> decimalNumber(std::string_view text, char decimalSymbol) {
  text = trim(text);
  std::string plain;
  bool digit = false;
  // Rewrites the number with a point for std::from_chars. With a decimal comma "1,5" becomes "1.5"
  // and a written "1.5" is refused; with a decimal point "1,000" is refused, as no thousands
  // separators are read.
  for (char c : text) {
    if (c == decimalSymbol) plain += '.';
    else if (c == '.' || c == ',') return std::nullopt;  // a separator that is not the file's
    else plain += c;
    digit |= std::isdigit(static_cast<unsigned char>(c)) != 0;
  }
  // Refuses empty text, on which front() below would be invalid, and words such as "inf" that
  // std::from_chars takes for numbers.
  if (!digit) return std::nullopt;
  if (plain.front() == '+') plain.erase(0, 1);
  double value = 0;
  auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (ec != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// An amount with or without the currency symbol before or after it; `symbol` tells whether it had one.
std::optional<int64_t> currencyAmount(std::string_view text, const TextSpec& spec, bool* symbol = nullptr) {
  // A minus is read only ahead of the symbol: "-$5" is an amount and "$-5" is not. `symbol` is set
  // only on success, so the caller must give it a starting value.
  text = trim(text);
  std::string rest(text);
  bool negative = false;
  if (!rest.empty() && rest.front() == '-') negative = true, rest.erase(0, 1);
  bool had = false;
  const std::string& sign = spec.currencySymbol;
  if (!sign.empty() && rest.rfind(sign, 0) == 0) had = true, rest.erase(0, sign.size());
  else if (!sign.empty() && rest.size() > sign.size() && rest.compare(rest.size() - sign.size(), sign.size(), sign) == 0)
    had = true, rest.erase(rest.size() - sign.size());
  rest = std::string(trim(rest));
  if (rest.empty() || rest.front() == '-' || rest.front() == '+') return std::nullopt;
  // Holds the amount to the same form as other numbers; the result itself comes from
  // ParseCurrency, without passing through a double.
  if (!decimalNumber(rest, spec.decimalSymbol)) return std::nullopt;
  auto scaled = jetsql::ParseCurrency(rest, spec.decimalSymbol);
  if (!scaled) return std::nullopt;
  if (symbol) *symbol = had;
  return negative ? -*scaled : *scaled;
}

bool looksLikeDate(std::string_view text) {
  // A bare number is never a date here, though the date parser would read some as one.
  for (char c : text)
    if (c == '/' || c == '-' || c == ':' || c == '.' || std::isalpha(static_cast<unsigned char>(c))) return true;
  return false;
}

// With a DateTimeFormat only texts of that shape are dates. Without one, "1.5" and "-5" look like
// dates by their marks, so whatever reads as a number in this file is ruled out first.
std::optional<double> dateValue(std::string_view text, const TextSpec& spec) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  if (!spec.dateTimeFormat.empty()) return ParseFormattedDate(text, spec.dateTimeFormat);
  if (!looksLikeDate(text) || decimalNumber(text, spec.decimalSymbol)) return std::nullopt;
  auto date = jetsql::ParseDateText(text);
  if (!date) return std::nullopt;
  return *date;
}

// GuessColumn does not choose Boolean, so these words count only where the spec declares the
// column so.
std::optional<bool> booleanValue(std::string_view text) {
  std::string v;
  for (char c : trim(text)) v += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (v == "true" || v == "yes" || v == "on" || v == "-1" || v == "1") return true;
  if (v == "false" || v == "no" || v == "off" || v == "0") return false;
  return std::nullopt;
}

// The inclusive limits of an integer type, used when reading a field.
struct IntegerRange {
  int type;
  int64_t low, high;
};
constexpr IntegerRange kIntegerRanges[] = {
    {type::Byte, 0, 255},
    {type::Integer, -32768, 32767},
    {type::Long, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()},
};

std::string decimalText(double value, char decimalSymbol) {
  char buffer[64];
  // Without a precision std::to_chars gives the shortest text that reads back as the same double,
  // 0.1 as "0.1". It may use an exponent, which decimalNumber accepts.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  for (char& c : text)
    if (c == '.') c = decimalSymbol;
  return text;
}

// The date as Jet writes it: the DateTimeFormat when there is one, else month/day/year with the
// time when it has one.
std::string dateText(double date, const TextSpec& spec) {
  if (!spec.dateTimeFormat.empty()) return FormatDateTime(spec.dateTimeFormat, date);
  // A date with no fraction is midnight and is written without a time; 2.5 is noon and gets one.
  double whole = std::floor(date);
  return FormatDateTime(date == whole ? "m/d/yyyy" : "m/d/yyyy h:nn:ss", date);
}

}  // namespace

// Each candidate type starts as possible and a single value that does not fit rules it out for
// good. "1" and "2.5" give Double, "1" and "$2.50" give Currency, and "1" and "3000000000" give
// Double because the second is beyond Long.
TextColumn GuessColumn(std::string name, const std::vector<std::string_view>& values, const TextSpec& spec) {
  bool whole = true, number = true, money = true, anySymbol = false, date = true;
  size_t longest = 0;
  for (std::string_view value : values) {
    // Counted in characters, not bytes, so 200 two-byte letters still fit a Text column.
    longest = std::max(longest, jetsql::CodePointCount(value));
    auto n = wholeNumber(value);
    whole = whole && n && *n >= std::numeric_limits<int32_t>::min() && *n <= std::numeric_limits<int32_t>::max();
    number = number && decimalNumber(value, spec.decimalSymbol);
    bool symbol = false;
    money = money && currencyAmount(value, spec, &symbol);
    anySymbol |= symbol;
    date = date && dateValue(value, spec);
  }
  TextColumn column{std::move(name), type::Text, kTextWidth};
  // With no values nothing was ruled out, and the chain below would answer Long.
  if (values.empty()) return column;
  // The order decides: whole numbers pass the tests for Double and for amounts as well, so the
  // narrowest type is asked first.
  if (whole) column.type = type::Long;
  else if (number) column.type = type::Double;
  else if (money && anySymbol) column.type = type::Currency;
  else if (date) column.type = type::Date;
  else if (longest > kTextWidth) column.type = type::Memo;
  if (column.type != type::Text) column.width = 0;
  return column;
}

// Text is kept as it stands, blanks included, and its length is not checked here. The other types
// ignore blanks around the value, and a field of blanks alone is Null for them.
store::ForeignValue ReadTextValue(std::string_view text, const TextColumn& column, const TextSpec& spec) {
  if (text.empty()) return std::monostate{};
  switch (column.type) {
    case type::Text:
    case type::Memo: return std::string(text);
    case type::Boolean:
      // True is stored as -1, not 1.
      if (auto b = booleanValue(text)) return int64_t(*b ? -1 : 0);
      return std::monostate{};
    case type::Currency:
      if (auto amount = currencyAmount(text, spec)) return *amount;
      return std::monostate{};
    case type::Single:
      // The range is checked before narrowing, since converting a double too large for float is
      // undefined. Going through float gives the value a Single can hold: 0.1 becomes about
      // 0.100000001.
      if (auto d = decimalNumber(text, spec.decimalSymbol); d && std::abs(*d) <= std::numeric_limits<float>::max())
        return static_cast<double>(static_cast<float>(*d));
      return std::monostate{};
    case type::Double:
      if (auto d = decimalNumber(text, spec.decimalSymbol)) return *d;
      return std::monostate{};
    case type::Date:
      if (auto d = dateValue(text, spec); d && jetsql::IsStorableDate(*d)) return jetsql::FormatStorageDate(*d);
      return std::monostate{};
    default:
      // A whole number outside its type's range is Null, not cut to fit: 300 in a Byte column. A
      // type in neither the cases nor the table also gives Null.
      for (const IntegerRange& range : kIntegerRanges)
        if (range.type == column.type) {
          auto n = wholeNumber(text);
          if (n && *n >= range.low && *n <= range.high) return *n;
        }
      return std::monostate{};
  }
}

std::optional<std::string> WriteTextValue(const store::ForeignValue& value, const TextColumn& column, const TextSpec& spec) {
  // Null and a zero-length text both come out empty here; TextTable's encodedLine tells them apart
  // by quoting the second.
  if (std::holds_alternative<std::monostate>(value)) return std::string();
  const int64_t* integer = std::get_if<int64_t>(&value);
  const double* real = std::get_if<double>(&value);
  const std::string* text = std::get_if<std::string>(&value);
  switch (column.type) {
    case type::Text:
    case type::Memo:
      if (text) return *text;
      if (integer) return std::to_string(*integer);
      if (real) return decimalText(*real, spec.decimalSymbol);
      return std::nullopt;
    case type::Boolean:
      if (integer) return std::string(*integer ? "True" : "False");
      return std::nullopt;
    case type::Currency: {
      if (!integer) return std::nullopt;
      // No currency symbol is added; only a point is changed to the file's decimal symbol.
      std::string amount = jetsql::CurrencyText(*integer);
      for (char& c : amount)
        if (c == '.') c = spec.decimalSymbol;
      return amount;
    }
    case type::Single:
    case type::Double:
      if (real) return decimalText(*real, spec.decimalSymbol);
      if (integer) return std::to_string(*integer);
      return std::nullopt;
    case type::Date:
      if (!text) return std::nullopt;
      // Dates are stored as text, so this one is parsed back to a number before it is laid out for
      // the file.
      if (auto date = jetsql::ParseStorageDate(*text)) return dateText(*date, spec);
      return std::nullopt;
    default:
      if (integer) return std::to_string(*integer);
      return std::nullopt;
  }
}

// Walks the format one run of equal letters at a time, with `at` as the position reached in the
// text. Each part must match there, and the text must end with the format.
std::optional<double> ParseFormattedDate(std::string_view text, std::string_view format) {
  // The default date, 30 December 1899, is day zero, so a format with only a time gives a plain
  // fraction: "06:00" under "hh:nn" is 0.25.
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  bool pm = false, ampm = false, afterHour = false;
  size_t at = 0;
  // Takes up to `most` digits and moves `at` past them; fewer will do, so "5" matches "dd". The
  // cap is what splits "20240131" under "yyyymmdd".
  auto digits = [&](size_t most) -> std::optional<int> {
    size_t start = at;
    int value = 0;
    while (at < text.size() && at - start < most && std::isdigit(static_cast<unsigned char>(text[at])))
      value = value * 10 + (text[at++] - '0');
    if (at == start) return std::nullopt;
    return value;
  };
  static const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
  for (size_t f = 0; f < format.size();) {
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(format[f])));
    size_t run = 1;
    while (f + run < format.size() && std::tolower(static_cast<unsigned char>(format[f + run])) == letter) ++run;
    // Must come before the switch, where a run of "a" would be matched as literal text.
    if (letter == 'a' && format.substr(f).size() >= 5 &&
        (format.substr(f, 5) == "AM/PM" || format.substr(f, 5) == "am/pm")) {
      std::string_view rest = text.substr(at);
      if (rest.size() < 2) return std::nullopt;
      char first = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
      if ((first != 'a' && first != 'p') || std::tolower(static_cast<unsigned char>(rest[1])) != 'm') return std::nullopt;
      ampm = true, pm = first == 'p', at += 2, f += 5;
      continue;
    }
    std::optional<int> value;
    switch (letter) {
      case 'y':
        value = digits(run <= 2 ? 2 : 4);
        if (!value) return std::nullopt;
        // Two-digit years turn at 30: 29 is 2029 and 30 is 1930.
        year = run <= 2 ? (*value < 30 ? 2000 + *value : 1900 + *value) : *value;
        break;
      case 'm':
        // An "m" or "mm" after the hour means minutes: "hh:mm" reads a time and "mm/dd" a month.
        if (afterHour && run <= 2) {
          if (!(value = digits(2))) return std::nullopt;
          minute = *value;
        } else if (run >= 3) {
          bool found = false;
          for (int i = 0; i < 12 && !found; ++i) {
            std::string_view name = kMonths[i];
            // English month names are matched by three letters in any case. A run longer than
            // three then skips the letters that follow, so "mmmm" takes "January" whole.
            std::string_view rest = text.substr(at, 3);
            bool same = rest.size() == 3;
            for (size_t k = 0; same && k < 3; ++k) same = std::tolower(static_cast<unsigned char>(rest[k])) == name[k];
            if (same) {
              month = i + 1, found = true, at += 3;
              while (run > 3 && at < text.size() && std::isalpha(static_cast<unsigned char>(text[at]))) ++at;
            }
          }
          if (!found) return std::nullopt;
        } else {
          if (!(value = digits(2))) return std::nullopt;
          month = *value;
        }
        break;
      case 'd':
        if (!(value = digits(2))) return std::nullopt;
        day = *value;
        break;
      case 'h':
        if (!(value = digits(2))) return std::nullopt;
        hour = *value;
        break;
      case 'n':
        if (!(value = digits(2))) return std::nullopt;
        minute = *value;
        break;
      case 's':
        if (!(value = digits(2))) return std::nullopt;
        second = *value;
        break;
      default:
        // Other characters must stand in the text exactly as in the format, case included.
        for (size_t k = 0; k < run; ++k, ++at)
          if (at >= text.size() || text[at] != format[f + k]) return std::nullopt;
        break;
    }
    // Separators keep the hour in force and the next letter ends it, so in "hh:nn mm" the last
    // part is the month.
    afterHour = letter == 'h' || (afterHour && !std::isalpha(static_cast<unsigned char>(letter)));
    f += run;
  }
  if (at != text.size()) return std::nullopt;
  if (ampm) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM stays 12 and 5 PM becomes 17.
    hour = hour % 12 + (pm ? 12 : 0);
  }
  // The digits were taken without range checks; a month 13 or a 30 February is refused here.
  auto date = TryEncodeDate(year, month, day);
  auto time = TryEncodeTime(hour, minute, second, 0);
  if (!date || !time) return std::nullopt;
  // Before day zero the time still counts away from zero: 06:00 on day -2 is -2.25, not -1.75.
  return *date < 0 ? *date - *time : *date + *time;
}

}  // namespace dao::isam
