/*
 * Converts between calendar fields, TDateTime, TTimeStamp and text. Encoding counts civil days and
 * shifts them to the OLE epoch. Decoding first goes through splitDateTime, so date, time, weekday
 * and time stamp agree on how a value rounds to milliseconds. Formatting decodes a value once and
 * walks a pattern, expanding the settings' own patterns recursively; parsing works back from text
 * to TryEncodeDate and TryEncodeTime, which do the range checks. The Try functions report bad
 * input as nullopt, and their plain counterparts turn that into EConvertError.
 */
#include "platform/rtl/DateTime.h"

#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {

// Days from the civil date to 1 January 1970 (proleptic Gregorian), after H. Hinnant.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day falls at the very end, where it shifts no other month.
  y -= m <= 2;
  // Division truncates towards zero, so 399 is taken off negative years first to round the
  // 400-year era down; yoe then stays within 0..399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March becomes month 0 and February month 11; the -3 relies on unsigned wrap-around. The 153/5
  // slope yields the days before each month: April (1) gives 155 / 5 = 31.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of daysFromCivil. Day 0 becomes 719468, era 4, day 135080 of the era, year 369 of it and
// day 306 of the March-based year; that is mp 10, so January 1, and the year moves on from 1969 to
// 1970.
DateParts civilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes out the leap days gathered so far before dividing by 365, so the last day of a leap year
  // does not spill into the next year.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted with the previous March-based year, so the civil year is one
  // higher.
  return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

// Works out to -25569. Adding it turns an OLE day number into the 1970-based count of the civil
// functions, and subtracting it goes the other way.
const int64_t kOleEpochDays = daysFromCivil(1899, 12, 30);

// Whole days of a TDateTime and its time of day in milliseconds, OLE style: the fraction of a
// negative value counts forwards from its day. Rounding up to midnight moves to the next day.
struct SplitDateTime {
  // Days since 30 December 1899, negative before it.
  int64_t days;
  // 0 to 86399999, counted forwards from midnight even when days is negative.
  int64_t msecs;
};

// Truncates towards zero and takes the fraction's absolute value, so -1.75 gives day -1 and
// 64800000 ms: 29 December 1899, 18:00.
SplitDateTime splitDateTime(TDateTime value) {
  // NaN and infinities must go before the integer cast, which is undefined for them. The size
  // limit also keeps the day count within int32_t once DateDelta is added.
  if (!std::isfinite(value) || std::fabs(value) > 1e7) throw EConvertError("Invalid date/time value");
  double whole = std::trunc(value);
  int64_t days = static_cast<int64_t>(whole);
  // A time stored as a binary fraction can land just below its whole millisecond; rounding to
  // nearest recovers it where truncation would lose one.
  int64_t msecs = std::llround(std::fabs(value - whole) * MSecsPerDay);
  // A fraction such as 0.999999999999 rounds to a full 86400000 ms. Carrying it keeps msecs below
  // one day, which DecodeTime needs to return hours up to 23.
  if (msecs >= MSecsPerDay) {
    msecs = 0;
    days += 1;
  }
  return {days, msecs};
}

// Inverse of splitDateTime. The fraction moves away from zero on negative days: day -1 with
// 21600000 ms gives -1.25, whereas adding would give -0.75, which reads as day 0.
TDateTime joinDateTime(int64_t days, int64_t msecs) {
  double fraction = static_cast<double>(msecs) / MSecsPerDay;
  return days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Returns 0 for a month outside 1..12, so no day can be valid in it and the table is not read out
// of bounds.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month);
}

// TDateTime 1.25 becomes Date 693595 and Time 21600000; the shift by DateDelta makes 1 January
// 0001 day 1.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  SplitDateTime split = splitDateTime(value);
  return {static_cast<int32_t>(split.msecs), static_cast<int32_t>(split.days + DateDelta)};
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  // The upper bound is 31 December 9999, the last date IsValidDate accepts: 9999 * 365 days plus
  // 2424 leap days make 3652059.
  if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date <= 0 || stamp.Date > 3652059)
    throw EConvertError("Invalid time stamp " + std::to_string(stamp.Date) + " " +
                        std::to_string(stamp.Time));
  return joinDateTime(static_cast<int64_t>(stamp.Date) - DateDelta, stamp.Time);
}

// The result is a whole number, negative before 30 December 1899; 1 January 1900 gives 2.
std::optional<TDateTime> TryEncodeDate(int year, int month, int day) {
  if (!IsValidDate(year, month, day)) return std::nullopt;
  return static_cast<double>(daysFromCivil(year, month, day) - kOleEpochDays);
}

// Returns a fraction of a day below 1, so 06:00 gives 0.25. Hour 24 and second 60 are refused, not
// carried over.
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    return std::nullopt;
  // The 60.0 makes the whole sum floating point, so the last division keeps its fraction.
  return (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
}

TDateTime EncodeDate(int year, int month, int day) {
  if (auto value = TryEncodeDate(year, month, day)) return *value;
  throw EConvertError("Invalid argument to date encode");
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (auto value = TryEncodeTime(hour, minute, second, msec)) return *value;
  throw EConvertError("Invalid argument to time encode");
}

DateParts DecodeDate(TDateTime value) {
  return civilFromDays(splitDateTime(value).days + kOleEpochDays);
}

// Peels the units off the millisecond count: 45296789 gives 12 hours, 34 minutes, 56 seconds and
// 789 ms.
TimeParts DecodeTime(TDateTime value) {
  int64_t ms = splitDateTime(value).msecs;
  return {static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
          static_cast<int>(ms / 1000 % 60), static_cast<int>(ms % 1000)};
}

int DayOfWeek(TDateTime value) {
  int64_t days = splitDateTime(value).days;  // day 0 (30 Dec 1899) was a Saturday
  // The inner remainder can be negative for early dates, hence the second +7 and %7. Day 0 gives 6
  // + 1 = 7, Saturday; day -10 gives -4, then 3, then 4, Wednesday.
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

// --- formatting -----------------------------------------------------------------------------

namespace {

// Lives for one FormatDateTime call. It keeps a reference to the settings, so they must outlive
// it. Date and time are decoded up front, which means a value out of range throws before any text
// is built.
class DateTimeFormatter {
public:
  DateTimeFormatter(TDateTime value, const TFormatSettings& settings)
      : value_(value), settings_(settings), date_(DecodeDate(value)), time_(DecodeTime(value)) {}

  // Reads the pattern left to right, one run of equal letters at a time, ignoring case. depth
  // counts nested expansions of the settings' patterns and stops at 2, so a ShortDateFormat that
  // itself contains "c" cannot recurse forever.
  std::string format(const std::string& pattern, int depth = 0) {
    std::string out;
    char lastToken = ' ';
    size_t i = 0;
    while (i < pattern.size()) {
      char c = pattern[i];
      char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      size_t run = runLength(pattern, i);
      if (c == '"' || c == '\'') {
        size_t end = pattern.find(c, i + 1);
        // An unclosed quote takes the rest of the pattern as literal text.
        if (end == std::string::npos) end = pattern.size();
        out += pattern.substr(i + 1, end - i - 1);
        i = end + 1;
        // Skips the lastToken update, so quoted text between an hour and "m" does not turn the
        // minutes into a month.
        continue;
      }
      switch (u) {
        case 'Y':
          out += run <= 2 ? pad(date_.year % 100, 2) : pad(date_.year, 4);
          i += run;
          break;
        case 'M':
          // In "h:mm" the colon leaves lastToken at 'H', so this prints minutes. Afterwards
          // lastToken is 'M', and a further "m" prints the month.
          if (lastToken == 'H' && run <= 2) {
            out += pad(time_.minute, static_cast<int>(run));
          } else if (run <= 2) {
            out += pad(date_.month, static_cast<int>(run));
          } else {
            out += run == 3 ? settings_.ShortMonthNames[date_.month - 1]
                            : settings_.LongMonthNames[date_.month - 1];
          }
          // Uses up at most four letters; what is left of a longer run is read as a new specifier.
          // The other capped cases work the same way.
          i += std::min<size_t>(run, 4);
          break;
        case 'D':
          out += dayText(run, depth);
          i += std::min<size_t>(run, 6);
          break;
        case 'H':
          out += pad(hourValue(pattern, i), run >= 2 ? 2 : 1);
          i += std::min<size_t>(run, 2);
          break;
        case 'N':
          out += pad(time_.minute, run >= 2 ? 2 : 1);
          i += std::min<size_t>(run, 2);
          break;
        case 'S':
          out += pad(time_.second, run >= 2 ? 2 : 1);
          i += std::min<size_t>(run, 2);
          break;
        case 'Z':
          // "z" and "zz" print the number unpadded, so 5 ms gives "5", while "zzz" gives "005".
          out += pad(time_.msec, run >= 3 ? 3 : 1);
          i += std::min<size_t>(run, 3);
          break;
        case 'T':
          if (depth < 2)
            out += format(run >= 2 ? settings_.LongTimeFormat : settings_.ShortTimeFormat, depth + 1);
          i += std::min<size_t>(run, 2);
          break;
        case 'C':
          if (depth < 2) {
            out += format(settings_.ShortDateFormat, depth + 1);
            // At exactly midnight the time is left out, so the text holds the date alone.
            if (time_.hour || time_.minute || time_.second || time_.msec) {
              out += ' ';
              out += format(settings_.LongTimeFormat, depth + 1);
            }
          }
          i += 1;
          break;
        case 'A':
          i += ampm(pattern, i, out);
          break;
        case '/':
          out += settings_.DateSeparator;
          i += 1;
          break;
        case ':':
          out += settings_.TimeSeparator;
          i += 1;
          break;
        default:
          out += c;
          i += 1;
          break;
      }
      // Only letters count, so separators, blanks and digits between the hour and "m" keep the
      // link. Unknown letters copied as literals do break it.
      if (std::isalpha(static_cast<unsigned char>(u))) lastToken = u;
    }
    return out;
  }

private:
  static size_t runLength(const std::string& s, size_t i) {
    size_t j = i;
    while (j < s.size() && std::toupper(static_cast<unsigned char>(s[j])) ==
                               std::toupper(static_cast<unsigned char>(s[i])))
      ++j;
    return j - i;
  }

  // Pads with zeros on the left and never cuts: a value longer than the width is returned whole.
  static std::string pad(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
    return digits;
  }

  std::string dayText(size_t run, int depth) {
    // DayOfWeek is 1-based from Sunday; the name arrays start at 0 with Sunday.
    int dow = DayOfWeek(value_) - 1;
    switch (std::min<size_t>(run, 6)) {
      case 1: return pad(date_.day, 1);
      case 2: return pad(date_.day, 2);
      case 3: return settings_.ShortDayNames[dow];
      case 4: return settings_.LongDayNames[dow];
      // Five and six letters stand for the whole short or long date and share the nesting limit of
      // format.
      case 5: return depth < 2 ? format(settings_.ShortDateFormat, depth + 1) : "";
      default: return depth < 2 ? format(settings_.LongDateFormat, depth + 1) : "";
    }
  }

  // Stops at the end of s, so a specifier cut off by the end of the pattern does not match.
  static bool startsWithNoCase(const std::string& s, size_t i, const char* word) {
    for (size_t k = 0; word[k]; ++k)
      if (i + k >= s.size() ||
          std::toupper(static_cast<unsigned char>(s[i + k])) != std::toupper(static_cast<unsigned char>(word[k])))
        return false;
    return true;
  }

  // A 12-hour clock is used when an AM/PM specifier follows anywhere outside quotes.
  int hourValue(const std::string& pattern, size_t from) const {
    bool twelve = false;
    for (size_t j = from; j < pattern.size(); ++j) {
      char c = pattern[j];
      if (c == '"' || c == '\'') {
        size_t end = pattern.find(c, j + 1);
        if (end == std::string::npos) break;
        j = end;
        continue;
      }
      if (startsWithNoCase(pattern, j, "am/pm") || startsWithNoCase(pattern, j, "a/p") ||
          startsWithNoCase(pattern, j, "ampm")) {
        twelve = true;
        break;
      }
    }
    if (!twelve) return time_.hour;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int h = time_.hour % 12;
    return h == 0 ? 12 : h;
  }

  // Appends the marker and returns how many pattern characters it used up. An "a" that starts no
  // marker is copied as it is.
  size_t ampm(const std::string& pattern, size_t i, std::string& out) const {
    bool pm = time_.hour >= 12;
    if (startsWithNoCase(pattern, i, "am/pm")) {
      // The text comes from the pattern itself and so keeps its case: "am/pm" gives "pm" and
      // "AM/PM" gives "PM". Only "ampm" uses the strings of the settings.
      out += pattern.substr(pm ? i + 3 : i, 2);
      return 5;
    }
    if (startsWithNoCase(pattern, i, "a/p")) {
      out += pattern[pm ? i + 2 : i];
      return 3;
    }
    if (startsWithNoCase(pattern, i, "ampm")) {
      out += pm ? settings_.TimePMString : settings_.TimeAMString;
      return 4;
    }
    out += pattern[i];
    return 1;
  }

  TDateTime value_;
  const TFormatSettings& settings_;
  DateParts date_;
  TimeParts time_;
};

}  // namespace

std::string FormatDateTime(const std::string& format, TDateTime value, const TFormatSettings& settings) {
  DateTimeFormatter formatter(value, settings);
  // An empty pattern means the general format "c".
  return formatter.format(format.empty() ? "c" : format);
}

std::string DateToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.ShortDateFormat, value, settings);
}

std::string TimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime(settings.LongTimeFormat, value, settings);
}

std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  return FormatDateTime("c", value, settings);
}

// --- parsing --------------------------------------------------------------------------------

namespace {

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Splits at a separator into runs of digits; any other character fails the parse.
std::optional<std::vector<int>> splitNumbers(const std::string& text, char separator, size_t maxParts) {
  std::vector<int> parts;
  std::string current;
  auto flush = [&]() -> bool {
    // An empty piece fails, which rejects empty text, doubled separators and a trailing one. Nine
    // digits is the longest run that always fits an int, so stoi cannot overflow.
    if (current.empty() || current.size() > 9 || parts.size() >= maxParts) return false;
    parts.push_back(std::stoi(current));
    current.clear();
    return true;
  };
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      current += c;
    } else if (c == separator) {
      if (!flush()) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!flush()) return std::nullopt;
  return parts;
}

int currentYear() { return DecodeDate(Date()).year; }

// Places a year of one or two digits in the hundred years that start at the base. With 1930, 30
// gives 1930, while 29 first gives 1929, falls below the base and becomes 2029. Longer years are
// taken literally.
int expandYear(int year, size_t digits, int fixedBase) {
  if (digits > 2) return year;
  int base = fixedBase != 0 ? fixedBase : currentYear() - 50;
  year += base / 100 * 100;
  if (year < base) year += 100;
  return year;
}

// Order of day, month and year from the short date format: "DMY", "MDY" or "YMD".
std::string dateOrder(const std::string& format) {
  std::string order;
  for (char c : format) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if ((u == 'D' || u == 'M' || u == 'Y') && order.find(u) == std::string::npos) order += u;
  }
  return order.size() == 3 ? order : "MDY";
}

}  // namespace

std::optional<TDateTime> TryStrToDate(const std::string& text, const TFormatSettings& settings) {
  std::string body = trim(text);
  auto parts = splitNumbers(body, settings.DateSeparator, 3);
  if (!parts || parts->size() < 2) return std::nullopt;
  std::string order = dateOrder(settings.ShortDateFormat);
  int day = 0, month = 0, year = currentYear();
  size_t yearDigits = 4;
  if (parts->size() == 2) {
    // With two numbers the year is the current one, and the rest keep their relative order: "YMD"
    // reads as month, day.
    order.erase(order.find('Y'), 1);
    (order[0] == 'D' ? day : month) = (*parts)[0];
    (order[1] == 'D' ? day : month) = (*parts)[1];
  } else {
    // The numbers have lost their leading zeros, so the text is cut again to count the year's
    // digits: "05" is expanded, "0005" is year 5.
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t k = 0; k <= body.size(); ++k)
      if (k == body.size() || body[k] == settings.DateSeparator) {
        pieces.push_back(body.substr(start, k - start));
        start = k + 1;
      }
    for (size_t k = 0; k < 3; ++k) {
      int v = (*parts)[k];
      if (order[k] == 'D') day = v;
      else if (order[k] == 'M') month = v;
      else {
        year = v;
        yearDigits = pieces[k].size();
      }
    }
    year = expandYear(year, yearDigits, settings.TwoDigitYearBase);
  }
  return TryEncodeDate(year, month, day);
}

std::optional<TDateTime> TryStrToTime(const std::string& text, const TFormatSettings& settings) {
  std::string body = trim(text);
  int pmShift = -1;  // -1: 24-hour clock, 0: AM, 12: PM
  // Removes a marker from the end of body, ignoring case, and records its shift. An empty marker
  // in the settings never matches.
  auto strip = [&](const std::string& marker, int shift) {
    if (body.size() >= marker.size()) {
      std::string tail = body.substr(body.size() - marker.size());
      bool same = true;
      for (size_t k = 0; k < marker.size(); ++k)
        same &= std::toupper(static_cast<unsigned char>(tail[k])) == std::toupper(static_cast<unsigned char>(marker[k]));
      if (same && !marker.empty()) {
        body = trim(body.substr(0, body.size() - marker.size()));
        pmShift = shift;
        return true;
      }
    }
    return false;
  };
  // The || chain stops at the first match, so one marker at most is removed. The settings' own
  // markers are tried before the English ones.
  strip(settings.TimeAMString, 0) || strip(settings.TimePMString, 12) || strip("AM", 0) || strip("PM", 12);
  int msec = 0;
  size_t dot = body.find(settings.DecimalSeparator);
  if (dot == std::string::npos && settings.DecimalSeparator != '.') dot = body.find('.');
  // Without a time separator the dot stays in body; with the default settings splitNumbers then
  // rejects "5.5 PM".
  if (dot != std::string::npos && body.find(settings.TimeSeparator) != std::string::npos) {
    std::string frac = body.substr(dot + 1);
    if (frac.empty() || frac.size() > 3) return std::nullopt;
    for (char c : frac)
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    // The digits are a decimal fraction of a second: "5" is 500 ms, "25" is 250 and "007" is 7.
    msec = std::stoi(frac) * (frac.size() == 1 ? 100 : frac.size() == 2 ? 10 : 1);
    body = body.substr(0, dot);
  }
  auto parts = splitNumbers(body, settings.TimeSeparator, 3);
  if (!parts) return std::nullopt;
  if (parts->size() == 1 && pmShift < 0) return std::nullopt;  // a bare number is not a time
  int hour = (*parts)[0];
  int minute = parts->size() > 1 ? (*parts)[1] : 0;
  int second = parts->size() > 2 ? (*parts)[2] : 0;
  if (pmShift >= 0) {
    if (hour < 1 || hour > 12) return std::nullopt;
    // 12 AM becomes 0, 12 PM becomes 12 and 1 PM becomes 13.
    hour = hour % 12 + pmShift;
  }
  return TryEncodeTime(hour, minute, second, msec);
}

// Tries the part before the first blank as a date. If it is one, the rest must be a valid time; if
// not, the whole text is read as a time, which lets "10:30 AM" through.
std::optional<TDateTime> TryStrToDateTime(const std::string& text, const TFormatSettings& settings) {
  std::string body = trim(text);
  size_t blank = body.find(' ');
  if (blank != std::string::npos) {
    if (auto date = TryStrToDate(body.substr(0, blank), settings)) {
      auto time = TryStrToTime(body.substr(blank + 1), settings);
      if (!time) return std::nullopt;
      // Same rule as joinDateTime: before the epoch the time is subtracted, so day -1 at 06:00 is
      // -1.25.
      return *date >= 0 ? *date + *time : *date - *time;
    }
    return TryStrToTime(body, settings);
  }
  if (auto date = TryStrToDate(body, settings)) return date;
  return TryStrToTime(body, settings);
}

namespace {
TDateTime orThrow(std::optional<TDateTime> value, const std::string& text, const char* what) {
  if (!value) throw EConvertError("'" + text + "' is not a valid " + what);
  return *value;
}
}  // namespace

TDateTime StrToDate(const std::string& text, const TFormatSettings& settings) {
  return orThrow(TryStrToDate(text, settings), text, "date");
}
TDateTime StrToTime(const std::string& text, const TFormatSettings& settings) {
  return orThrow(TryStrToTime(text, settings), text, "time");
}
TDateTime StrToDateTime(const std::string& text, const TFormatSettings& settings) {
  return orThrow(TryStrToDateTime(text, settings), text, "date and time");
}

TDateTime Now() {
  using namespace std::chrono;
  // One clock reading supplies both the calendar fields and the milliseconds; a second reading
  // could already fall in the next second.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
         EncodeTime(local.tm_hour, local.tm_min, local.tm_sec, ms);
}

// Truncation drops the time of day and leaves today's local date at midnight.
TDateTime Date() { return std::trunc(Now()); }
