// Format(value[, format]): the named formats (General Number, Currency, Fixed, Standard,
// Percent, Scientific, Yes/No, True/False, On/Off, General Date, Long/Medium/Short Date and Time)
// and custom formats: date letters (d dd ddd dddd ddddd dddddd w ww m mm mmm mmmm q y yy yyyy h hh
// n nn s ss ttttt AM/PM am/pm A/P a/p AMPM), number sections (0 # . , % E+ E- with up to four
// ";"-separated sections for positive, negative, zero and Null) and text placeholders (@ & < >).
// Literal text goes in double quotes or after a backslash.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/sql/FunctionValues.h"
#include "dao/sql/JetFunctions.h"
#include "dao/sql/TextCollation.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {
namespace {

std::string Lower(const std::string& s) { return LowerText(s); }

// prefix + text, written so that GCC 12 does not see a false overlap in operator+.
std::string Prefixed(std::string_view prefix, const std::string& text) {
  std::string out;
  out.reserve(prefix.size() + text.size());
  out.append(prefix).append(text);
  return out;
}

// Puts back the sign that FixedDigits and ScientificText drop by formatting the absolute value, so
// `text` has to come in unsigned.
std::string Signed(double value, const std::string& text) { return value < 0 ? Prefixed("-", text) : text; }

// The cap keeps the snprintf buffers below large enough: the largest double has 309 integer
// digits, so with the point and 30 decimals it needs 340 characters of the 400. FormatStyled also
// uses it as the upper bound of its digits argument.
constexpr int kMaxDecimals = 30;

// Digits of |value| rounded to `decimals` places: integer part and fraction part.
std::pair<std::string, std::string> FixedDigits(double value, int decimals) {
  // Infinity and NaN would print as words with no digits to split or group, so they end as an
  // overflow error.
  if (!std::isfinite(value)) throw FunctionFailure{kOverflow};
  decimals = std::min(decimals, kMaxDecimals);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::fabs(value));
  std::string text = buffer;
  const size_t point = text.find('.');
  // With 0 decimals snprintf writes no point, and the fraction part is empty.
  if (point == std::string::npos) return {text, ""};
  return {text.substr(0, point), text.substr(point + 1)};
}

// Puts the separator after a digit when the count of digits still to come is a multiple of three.
// For 1234567 that is after the 1 (six left) and after the 4 (three left), giving 1,234,567; the
// test on i + 1 stops one from trailing. A separator of 0 means no grouping.
std::string Group(const std::string& digits, char separator) {
  std::string out;
  const size_t n = digits.size();
  for (size_t i = 0; i < n; ++i) {
    out += digits[i];
    if (separator != 0 && (n - i - 1) % 3 == 0 && i + 1 < n) out += separator;
  }
  return out;
}

// Gives the magnitude without a sign; callers add a minus or parentheses around it.
std::string FixedText(double value, int decimals, bool grouped) {
  const auto& fs = FormatSettings();
  auto [whole, fraction] = FixedDigits(value, decimals);
  std::string text = Group(whole, grouped ? fs.ThousandSeparator : 0);
  if (decimals > 0) text += fs.DecimalSeparator + fraction;
  return text;
}

// Lets snprintf round the mantissa, then takes the exponent apart and writes it again, because
// printf fixes its sign and minimum width while a format may ask for others. For 12345 with 2
// decimals, a plus sign and 1 exponent digit, "1.23e+04" becomes "1.23E+4".
std::string ScientificText(double value, int decimals, bool upper, bool plusSign, int exponentDigits) {
  if (!std::isfinite(value)) throw FunctionFailure{kOverflow};
  decimals = std::min(decimals, kMaxDecimals);
  exponentDigits = std::min(exponentDigits, kMaxDecimals);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", decimals, std::fabs(value));
  std::string text = buffer;
  const size_t e = text.find('e');
  std::string mantissa = text.substr(0, e);
  int exponent = std::stoi(text.substr(e + 1));
  const size_t point = mantissa.find('.');
  if (point != std::string::npos) mantissa[point] = FormatSettings().DecimalSeparator;
  std::string digits = std::to_string(std::abs(exponent));
  if (static_cast<int>(digits.size()) < exponentDigits) digits.insert(0, static_cast<size_t>(exponentDigits) - digits.size(), '0');
  return mantissa + (upper ? "E" : "e") + (exponent < 0 ? "-" : (plusSign ? "+" : "")) + digits;
}

// One section of a custom number format applied to a non-negative value.
std::string NumberSection(const std::string& format, double value) {
  // The loop collects counts, flags and literal text, and the number is built after it, since a
  // later character can still change the result (a percent sign, an exponent). With "#,##0.00" the
  // scan ends with one required integer digit, two required decimals and grouping on, so 1234.5
  // gives 1,234.50.
  int before = 0, zerosBefore = 0, after = 0, zerosAfter = 0, exponentDigits = 0;
  bool point = false, grouped = false, percent = false, scientific = false, upper = true, plusSign = false;
  std::string prefix, suffix;
  bool seenDigit = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    std::string literal;
    if (ch == '"') {
      const size_t end = format.find('"', i + 1);
      literal = format.substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
      // Leaves i on the closing quote, which the loop's own ++i then steps over. An unclosed quote
      // takes the rest of the section as literal text.
      i = end == std::string::npos ? format.size() : end;
    } else if (ch == '\\' && i + 1 < format.size()) {
      literal = format.substr(++i, 1);
    } else if (scientific && (ch == '0' || ch == '#')) {
      // Tested before the ordinary digit branch, so that placeholders after E+ or E- set the
      // exponent's width and do not add decimals.
      ++exponentDigits;
      continue;
    } else if (ch == '0' || ch == '#') {
      seenDigit = true;
      if (point) {
        ++after;
        zerosAfter += ch == '0' ? 1 : 0;
      } else {
        ++before;
        zerosBefore += ch == '0' ? 1 : 0;
      }
      continue;
    } else if (ch == '.') {
      point = true;
      // A point counts as a digit, so with a format such as ".00 kg" the text after it lands in
      // the suffix.
      seenDigit = true;
      continue;
    } else if (ch == ',' && seenDigit && !point) {
      // A comma that comes before the first placeholder or after the point does not reach this
      // branch and is kept as literal text.
      grouped = true;
      continue;
    } else if ((ch == 'E' || ch == 'e') && i + 1 < format.size() && (format[i + 1] == '+' || format[i + 1] == '-')) {
      scientific = true;
      upper = ch == 'E';
      plusSign = format[++i] == '+';
      continue;
    } else {
      literal = std::string(1, ch);
      // The percent sign is both shown as text and remembered for scaling. Quoted or escaped ones
      // take the earlier branches and do not scale.
      percent |= ch == '%';
    }
    (seenDigit ? suffix : prefix) += literal;
  }
  // Scaling has to come before rounding: 0.256 with "0.0%" becomes 25.6 and then 25.6%.
  if (percent) value *= 100;
  std::string number;
  if (scientific) {
    number = ScientificText(value, after, upper, plusSign, exponentDigits);
  } else {
    auto [whole, fraction] = FixedDigits(value, after);
    // Without a 0 before the point the lone zero disappears, so 0.5 with "#.00" gives .50.
    if (whole == "0" && zerosBefore == 0) whole.clear();
    if (static_cast<int>(whole.size()) < zerosBefore) whole.insert(0, static_cast<size_t>(zerosBefore) - whole.size(), '0');
    while (static_cast<int>(fraction.size()) > zerosAfter && !fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // Grouping follows the zero padding so that padded zeros are grouped too: 7 with "0,000"
    // becomes 0007 and then 0,007.
    number = Group(whole, grouped ? FormatSettings().ThousandSeparator : 0);
    // Optional decimals have been trimmed by now: 1.5 with "0.0#" keeps one decimal, and 3 with
    // "0.##" loses the point as well. The else branch keeps the point for a format such as "0."
    // that asks for no decimals.
    if (point && (!fraction.empty() || zerosAfter > 0)) number += FormatSettings().DecimalSeparator + fraction;
    else if (point && after == 0) number += FormatSettings().DecimalSeparator;
  }
  return prefix + number + suffix;
}

// Splits at semicolons outside quotes and returns at least one section, possibly empty. Quotes and
// backslashes stay in the pieces, because NumberSection interprets them.
std::vector<std::string> Sections(const std::string& format) {
  std::vector<std::string> sections(1);
  bool quoted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    if (ch == '"') quoted = !quoted;
    if (ch == '\\' && i + 1 < format.size()) {
      // An escaped pair is copied whole, so an escaped semicolon does not split and an escaped
      // quote does not open a quoted part.
      sections.back() += format.substr(i++, 2);
      continue;
    }
    if (ch == ';' && !quoted) {
      sections.emplace_back();
      continue;
    }
    sections.back() += ch;
  }
  return sections;
}

// Chooses the section by the sign of the value. A negative section receives the magnitude and no
// minus is added, as the section brings its own marking: -5 with "0;(0)" gives (5). Where the
// section is absent or empty the first one is used and the minus is put back, so -5 with "0" gives
// -5.
std::string CustomNumber(const std::string& format, double value) {
  const auto sections = Sections(format);
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) return NumberSection(sections[1], -value);
  if (value == 0 && sections.size() > 2 && !sections[2].empty()) return NumberSection(sections[2], 0);
  const std::string text = NumberSection(sections[0], std::fabs(value));
  return Signed(value, text);
}

// Length of the run of one letter from i on, ignoring case; i must lie inside f. The casts to
// unsigned char are needed because tolower is undefined for negative char values.
size_t Run(const std::string& f, size_t i) {
  size_t j = i;
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
  while (j < f.size() && std::tolower(static_cast<unsigned char>(f[j])) == lower) ++j;
  return j - i;
}

// Adds the full months before the date to its day: 1 March of a leap year is 1 + 31 + 29 = 61.
int DayOfYear(TDateTime value) {
  const DateParts d = DecodeDate(value);
  int day = d.day;
  for (int m = 1; m < d.month; ++m) day += DaysInMonth(d.year, m);
  return day;
}

// Midnight and noon both show as 12, and 13 shows as 1.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Pads but does not cut, which is why the two-digit year is reduced with % 100 before it gets
// here.
std::string Padded(int value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

std::string CustomDate(const std::string& f, TDateTime value) {
  const auto& fs = FormatSettings();
  const DateParts d = DecodeDate(value);
  const TimeParts t = DecodeTime(value);
  const std::string lowered = Lower(f);
  // Decided before the loop because the marker usually follows the hour it affects: with "hh:nn
  // AM/PM", 15:04 must already print 03 when the hh is reached.
  const bool twelveHour = lowered.find("am/pm") != std::string::npos || lowered.find("a/p") != std::string::npos ||
                          lowered.find("ampm") != std::string::npos;
  const int weekday = DayOfWeek(value);
  std::string out;
  // Decides whether m means minute or month. An hour sets it, colons and spaces leave it alone,
  // and other tokens clear it: in "hh:mm" the mm is the minute, while in "hh dd mm" it is the
  // month.
  bool afterHour = false;
  for (size_t i = 0; i < f.size();) {
    const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(f[i])));
    const size_t n = Run(f, i);
    // The three markers are tested ahead of the single letters; otherwise the m of "am/pm" would
    // print a month or a minute.
    if (lowered.compare(i, 5, "am/pm") == 0) {
      const bool upper = f[i] == 'A' || f[i] == 'P';
      out += t.hour < 12 ? (upper ? "AM" : "am") : (upper ? "PM" : "pm");
      i += 5;
    } else if (lowered.compare(i, 3, "a/p") == 0) {
      const bool upper = f[i] == 'A' || f[i] == 'P';
      out += t.hour < 12 ? (upper ? "A" : "a") : (upper ? "P" : "p");
      i += 3;
    } else if (lowered.compare(i, 4, "ampm") == 0) {
      // This form takes the regional morning and afternoon texts, unlike the two above, whose
      // letters are fixed.
      out += t.hour < 12 ? fs.TimeAMString : fs.TimePMString;
      i += 4;
    } else if (ch == '"') {
      const size_t end = f.find('"', i + 1);
      out += f.substr(i + 1, (end == std::string::npos ? f.size() : end) - i - 1);
      i = end == std::string::npos ? f.size() : end + 1;
    } else if (ch == '\\' && i + 1 < f.size()) {
      out += f[i + 1];
      i += 2;
    } else if (ch == 'd') {
      if (n == 1) out += std::to_string(d.day);
      else if (n == 2) out += Padded(d.day, 2);
      else if (n == 3) out += fs.ShortDayNames[weekday - 1];
      else if (n == 4) out += fs.LongDayNames[weekday - 1];
      else if (n == 5) out += DateToStr(value);
      else out += FormatDateTime(fs.LongDateFormat, value);
      i += n;
    } else if (ch == 'w') {
      // One w is the weekday number, a longer run the week of the year. Week 1 is the one holding
      // 1 January, however short. If 1 January has weekday 7, that day gives (0 + 7 - 1) / 7 + 1 =
      // 1 and 2 January gives (1 + 7 - 1) / 7 + 1 = 2.
      out += std::to_string(n == 1 ? weekday : (DayOfYear(value) - 1 + DayOfWeek(*TryEncodeDate(d.year, 1, 1)) - 1) / 7 + 1);
      i += n;
    } else if (ch == 'm' && !afterHour) {
      if (n == 1) out += std::to_string(d.month);
      else if (n == 2) out += Padded(d.month, 2);
      else if (n == 3) out += fs.ShortMonthNames[d.month - 1];
      else out += fs.LongMonthNames[d.month - 1];
      i += n;
    } else if (ch == 'n' || (ch == 'm' && afterHour)) {
      out += n >= 2 ? Padded(t.minute, 2) : std::to_string(t.minute);
      // One minute uses up the hour's effect, so a further m is a month again.
      afterHour = false;
      i += n;
    } else if (ch == 'q') {
      out += std::to_string((d.month - 1) / 3 + 1);
      i += n;
    } else if (ch == 'y') {
      if (n <= 1) out += std::to_string(DayOfYear(value));
      else if (n <= 3) out += Padded(d.year % 100, 2);
      else out += Padded(d.year, 4);
      i += n;
    } else if (ch == 'h') {
      const int hour = twelveHour ? Hour12(t.hour) : t.hour;
      out += n >= 2 ? Padded(hour, 2) : std::to_string(hour);
      afterHour = true;
      i += n;
      // Skips the reset at the end of the loop, which would clear the flag just set.
      continue;
    } else if (ch == 's') {
      out += n >= 2 ? Padded(t.second, 2) : std::to_string(t.second);
      i += n;
    } else if (ch == 't' && n == 5) {
      out += TimeToStr(value);
      i += n;
    } else if (ch == 'c') {
      out += GeneralDateText(value);
      i += 1;
    } else if (ch == '/') {
      out += fs.DateSeparator;
      i += 1;
    } else if (ch == ':') {
      out += fs.TimeSeparator;
      i += 1;
      // Skips the reset as well, so that the m in "h:m" is still read as the minute.
      continue;
    } else {
      out += f[i++];
    }
    if (ch != ' ') afterHour = afterHour && (ch == 'h');
  }
  return out;
}

std::string CustomText(const std::string& f, const std::string& value) {
  bool lower = false, upper = false, leftAligned = false;
  size_t placeholders = 0;
  for (char ch : f) {
    lower |= ch == '<';
    upper |= ch == '>';
    leftAligned |= ch == '!';
    placeholders += (ch == '@' || ch == '&') ? 1 : 0;
  }
  // If a format holds both signs, "<" wins.
  std::string text = lower ? LowerText(value) : upper ? UpperText(value) : value;
  // Without placeholders the format only changes case: ">" turns "abc" into "ABC".
  if (placeholders == 0) return text;
  // Counted in code points, not bytes, so that a multi-byte character fills one placeholder.
  const size_t length = CodePointCount(text);
  std::string out;
  // Characters fill the placeholders from the right unless "!" says from the left; surplus
  // characters go with the first (or last) placeholder.
  size_t pos = 0;
  // At most one of these two is above zero. "@@@@@" with "abc" has 2 missing and pads on the left;
  // with "!" the two blanks come last.
  size_t missing = placeholders > length ? placeholders - length : 0;
  size_t extra = length > placeholders ? length - placeholders : 0;
  size_t seen = 0;
  for (size_t i = 0; i < f.size(); ++i) {
    const char ch = f[i];
    if (ch == '<' || ch == '>' || ch == '!') continue;
    if (ch != '@' && ch != '&') {
      out += ch;
      continue;
    }
    ++seen;
    const bool empty = leftAligned ? seen > placeholders - missing : seen <= missing;
    if (empty) {
      // An unfilled @ leaves a space, an unfilled & leaves nothing.
      if (ch == '@') out += ' ';
      continue;
    }
    size_t take = 1;
    // The surplus goes out in one place: "@@-@@" with "abcdef" has 2 extra, so the first
    // placeholder takes "abc" and the result is abcd-ef. With "!" the last one takes them:
    // ab-cdef.
    if ((leftAligned ? seen == placeholders - missing : seen == missing + 1) && extra > 0) {
      take += extra;
      extra = 0;
    }
    for (size_t k = 0; k < take && pos < text.size(); ++k) AppendCodePoint(out, DecodeCodePoint(text, pos));
  }
  return out;
}

// A digit or text placeholder outweighs date letters: 0 "days" contains d and y but is a number
// format.
bool LooksLikeDateFormat(const std::string& f) {
  const std::string lowered = Lower(f);
  if (lowered.find_first_of("0#@&") != std::string::npos) return false;
  return lowered.find_first_of("dmyhnswqc") != std::string::npos;
}

std::optional<std::string> NamedFormat(const std::string& name, sqlite3_value* v) {
  const auto& fs = FormatSettings();
  // Conversion waits until a name has matched. Done up front, it would raise a type mismatch for
  // ordinary text with a custom format.
  const auto number = [&] { return NumberArg(v); };
  const auto date = [&] { return DateArg(v); };
  const std::string key = Lower(name);
  if (key == "general number") return RealText(number());
  if (key == "currency") {
    const double n = number();
    const std::string text = Prefixed("$", FixedText(n, 2, true));
    // FixedText has dropped the sign, so parentheses show it: -1234.5 gives ($1,234.50) with the
    // usual separators.
    return n < 0 ? Prefixed("(", text) + ")" : text;
  }
  if (key == "fixed") return Signed(number(), FixedText(number(), 2, false));
  if (key == "standard") return Signed(number(), FixedText(number(), 2, true));
  if (key == "percent") return Signed(number(), FixedText(number() * 100, 2, false) + "%");
  if (key == "scientific") return Signed(number(), ScientificText(number(), 2, true, true, 2));
  if (key == "yes/no") return number() != 0 ? "Yes" : "No";
  if (key == "true/false") return number() != 0 ? "True" : "False";
  if (key == "on/off") return number() != 0 ? "On" : "Off";
  if (key == "general date") return GeneralDateText(date());
  if (key == "long date") return FormatDateTime(fs.LongDateFormat, date());
  if (key == "medium date") return FormatDateTime("dd-mmm-yy", date());
  if (key == "short date") return DateToStr(date());
  if (key == "long time") return TimeToStr(date());
  if (key == "medium time") return FormatDateTime("hh:nn AMPM", date());
  if (key == "short time") return FormatDateTime("hh:nn", date());
  return std::nullopt;
}

bool IsStorageDate(sqlite3_value* v) {
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  return ParseStorageDate(TextArg(v)).has_value();
}

std::string FormatValue(sqlite3_value* v, const std::string& format) {
  const int type = sqlite3_value_type(v);
  // Without a format a stored date is shown as a general date, not as its storage text.
  if (format.empty()) return IsStorageDate(v) ? GeneralDateText(DateArg(v)) : TextArg(v);
  // Names go first because several contain date letters; "Fixed" has a d and would otherwise pass
  // for a date format.
  if (auto named = NamedFormat(format, v)) return *named;
  // A storage date takes this path whatever custom format is given, a number only when the format
  // looks like a date. 1.5 with "hh:nn" is half a day past midnight, so 12:00.
  if (IsStorageDate(v) || (type != SQLITE_TEXT && LooksLikeDateFormat(format))) return CustomDate(format, DateArg(v));
  if (type == SQLITE_TEXT) {
    const std::string text = TextArg(v);
    if (auto n = TryStrToFloat(text); n && !LooksLikeDateFormat(format)) return CustomNumber(format, *n);
    if (LooksLikeDateFormat(format)) {
      // Text that does not parse as a date falls through to the text placeholders and raises no
      // error.
      if (auto date = ParseJetDate(text)) return CustomDate(format, *date);
    }
    return CustomText(format, text);
  }
  return CustomNumber(format, NumberArg(v));
}

void Format(sqlite3_context* c, int argc, sqlite3_value** argv) {
  Guarded(c, [&] {
    // Null in gives Null out here, whereas FormatStyled and FormatNamedDateTime raise an error for
    // it.
    if (IsNull(argv[0])) return sqlite3_result_null(c);
    const std::string format = argc > 1 && !IsNull(argv[1]) ? TextArg(argv[1]) : std::string();
    ResultText(c, FormatValue(argv[0], format));
  });
}

// A tristate option of the FormatNumber family: -2 (or left out) is the default, else a truth.
bool Option(int argc, sqlite3_value** argv, int at, bool byDefault) {
  if (argc <= at || IsNull(argv[at])) return byDefault;
  const int64_t value = IntegerArg(argv[at]);
  return value == -2 ? byDefault : value != 0;
}

// What sets the FormatNumber family apart. It is passed as a template argument, so each instance
// is a plain function that fits ScalarEntry's function pointer.
struct NumberStyle {
  std::string_view prefix, suffix;
  double scale;
  bool parenthesesByDefault;
};

// FormatNumber, FormatCurrency, FormatPercent(value[, digits[, leading zero[, parentheses[,
// grouping]]]]); digits -1 is the regional two.
template <const NumberStyle& Style>
void FormatStyled(sqlite3_context* c, int argc, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (IsNull(argv[0])) throw FunctionFailure{kInvalidUseOfNull};
    const double value = NumberArg(argv[0]) * Style.scale;
    const int64_t digits = argc > 1 && !IsNull(argv[1]) ? IntegerArg(argv[1]) : -1;
    // Checked while still 64 bits wide, so the later cast to int cannot lose anything.
    if (digits < -1 || digits > kMaxDecimals) throw FunctionFailure{kInvalidArgument};
    std::string text = FixedText(value, digits == -1 ? 2 : static_cast<int>(digits), Option(argc, argv, 4, true));
    // Must run before the prefix is added, since it looks for the zero at position 0. With the
    // leading zero switched off, 0.50 becomes .50.
    const bool bareFraction = text.size() > 1 && text[0] == '0' && text[1] == FormatSettings().DecimalSeparator;
    if (bareFraction && !Option(argc, argv, 2, true)) text.erase(0, 1);
    text = Prefixed(Style.prefix, text).append(Style.suffix);
    // The sign depends on the rounded text: -0.001 with two digits shows 0.00 and gets neither
    // minus nor parentheses.
    const bool negative = value < 0 && text.find_first_of("123456789") != std::string::npos;
    if (!negative) return ResultText(c, text);
    // The sign goes outside the prefix: -5 as currency is ($5.00), or -$5.00 with parentheses off.
    ResultText(c, Option(argc, argv, 3, Style.parenthesesByDefault) ? Prefixed("(", text) + ")" : Prefixed("-", text));
  });
}

constexpr NumberStyle kPlainNumber{"", "", 1, false};
constexpr NumberStyle kCurrencyNumber{"$", "", 1, true};
constexpr NumberStyle kPercentNumber{"", "%", 100, false};

// FormatDateTime(date[, named format]): 0 general date, 1 long date, 2 short date, 3 long time,
// 4 short time.
void FormatNamedDateTime(sqlite3_context* c, int argc, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (IsNull(argv[0])) throw FunctionFailure{kInvalidUseOfNull};
    static constexpr const char* kNames[] = {"general date", "long date", "short date", "long time", "short time"};
    const int64_t named = argc > 1 && !IsNull(argv[1]) ? IntegerArg(argv[1]) : 0;
    if (named < 0 || named > 4) throw FunctionFailure{kInvalidArgument};
    // The dereference relies on each entry of kNames being a key that NamedFormat knows; a changed
    // name has to change in both places.
    ResultText(c, *NamedFormat(kNames[named], argv[0]));
  });
}

// These functions read argv[0] without looking at argc, so a call needs at least one argument. The
// real bounds are in kFunctions, where all five have a minimum of 1.
constexpr ScalarEntry kEntries[] = {
    {"jet_format", -1, true, Format},
    {"jet_formatnumber", -1, true, FormatStyled<kPlainNumber>},
    {"jet_formatcurrency", -1, true, FormatStyled<kCurrencyNumber>},
    {"jet_formatpercent", -1, true, FormatStyled<kPercentNumber>},
    {"jet_formatdatetime", -1, true, FormatNamedDateTime},
};

}  // namespace

std::span<const ScalarEntry> FormatFunctions() { return kEntries; }

}  // namespace jetsql
