// Date and time functions. Arguments are read with DateArg (storage texts, date texts, numbers)
// and dates are returned in the storage form.

#include <cmath>
#include <string>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/sql/FunctionValues.h"
#include "dao/sql/JetFunctions.h"
#include "dao/sql/TextCollation.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberFormat.h"

namespace jetsql {
namespace {

// Gives a function the signature SQLite calls. Functions without optional arguments leave `argc`
// unused, hence the attributes.
#define JET_FUNCTION(name) void name(sqlite3_context* c, [[maybe_unused]] int argc, [[maybe_unused]] sqlite3_value** argv)

constexpr int64_t kSecondsPerDay = 86400;

// True means that the Null result is already set and the caller must return without setting
// another. Only the first `count` arguments are tested, so a Null in an optional argument does not
// make the result Null; FirstDayArg and Abbreviated read it as their default.
bool NullResult(sqlite3_context* c, int count, sqlite3_value** argv) {
  for (int i = 0; i < count; ++i) {
    if (IsNull(argv[i])) {
      sqlite3_result_null(c);
      return true;
    }
  }
  return false;
}

// A date-time as whole days and seconds since 30 December 1899; the day of a negative date
// is still the day before its fraction (the OLE date's rule).
struct DayTime {
  int64_t day;
  // Counts forwards from midnight, on days before day 0 as well; Split gives 0 to 86399.
  int64_t second;
};

// Truncates towards zero and takes the fraction without its sign, so -1.25 becomes day -1, second
// 21600 (06:00), and not day -2. Parts of a second are rounded to the nearest whole one.
DayTime Split(TDateTime value) {
  const TDateTime whole = std::trunc(value);
  const double fraction = std::fabs(value - whole);
  int64_t second = static_cast<int64_t>(std::llround(fraction * kSecondsPerDay));
  int64_t day = static_cast<int64_t>(whole);
  if (second >= kSecondsPerDay) second -= kSecondsPerDay, day += value < 0 ? -1 : 1;
  return {day, second};
}

// Accepts seconds outside one day, also negative ones, and carries them into the day. Callers can
// therefore add hours or minutes to `second` without care for midnight: day 1 with 90000 seconds
// becomes day 2, 01:00.
TDateTime Join(int64_t day, int64_t second) {
  day += second / kSecondsPerDay;
  second %= kSecondsPerDay;
  // C++ division rounds towards zero, so a negative remainder has to borrow a day: Join(0, -900)
  // becomes day -1, second 85500 (23:45).
  if (second < 0) second += kSecondsPerDay, --day;
  const double fraction = static_cast<double>(second) / kSecondsPerDay;
  // Before day 0 the fraction is subtracted, so day -1 with second 21600 gives -1.25, which Split
  // takes apart into the same pair.
  return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

// Years 0-29 are 2000-2029, 30-99 are 1930-1999, as Jet's DateSerial reads them.
int64_t FullYear(int64_t year) {
  if (year >= 0 && year < 30) return 2000 + year;
  if (year >= 30 && year < 100) return 1900 + year;
  // Negative years and those from 100 on pass unchanged; DateFromParts decides whether they are in
  // range.
  return year;
}

TDateTime DateFromParts(int64_t year, int64_t month, int64_t day) {
  // These wide limits keep the arithmetic below small. The real limits on the year can only be
  // tested after the months have been carried into it.
  if (std::llabs(year) > 100000 || std::llabs(month) > 1200000 || std::llabs(day) > 4000000) throw FunctionFailure{kOverflow};
  // Carries whole years out of the month, rounding down for months below 1: month 14 adds a year
  // and becomes 2, month 0 takes a year off and becomes 12. The year must be changed first, as the
  // next line overwrites `month`.
  year += (month - 1 >= 0 ? (month - 1) / 12 : (month - 12) / 12);
  month = ((month - 1) % 12 + 12) % 12 + 1;
  if (year < 100 || year > 9999) throw FunctionFailure{kOverflow};
  const auto first = TryEncodeDate(static_cast<int>(year), static_cast<int>(month), 1);
  if (!first) throw FunctionFailure{kOverflow};
  // The day is an offset from the first of the month, so it may lie outside the month: day 0 of
  // March 1999 is 28 February, and day 30 of February 1999 is 2 March.
  return *first + static_cast<double>(day - 1);
}

// Counts in months since year 0 and shortens the day to fit the new month. 31 January 1999 plus 1
// gives 1999 * 12 + 0 + 1 = 23989, which is year 1999, month 2, and the day drops from 31 to 28.
TDateTime AddMonths(TDateTime date, int64_t months) {
  const DateParts d = DecodeDate(date);
  int64_t total = static_cast<int64_t>(d.year) * 12 + (d.month - 1) + months;
  const int64_t year = total >= 0 ? total / 12 : (total - 11) / 12;
  const int month = static_cast<int>(total - year * 12) + 1;
  if (year < 100 || year > 9999) throw FunctionFailure{kOverflow};
  const int day = std::min(d.day, DaysInMonth(static_cast<int>(year), month));
  const DayTime dt = Split(date);
  // The optional is read without a test because year, month and day are in range by now. The time
  // goes back on through Join, since a plain addition would be wrong for days before 0.
  return Join(static_cast<int64_t>(*TryEncodeDate(static_cast<int>(year), month, day)), dt.second);
}

enum class Interval { Year, Quarter, Month, DayOfYear, Day, Weekday, Week, Hour, Minute, Second };

Interval IntervalArg(sqlite3_value* v) {
  struct Name {
    const char* text;
    Interval interval;
  };
  // Whole texts are compared, so "y" (day of year) does not match "yyyy" (year). Note that "m" is
  // months and "n" is minutes.
  static constexpr Name kNames[] = {{"yyyy", Interval::Year}, {"q", Interval::Quarter},   {"m", Interval::Month},
                                    {"y", Interval::DayOfYear}, {"d", Interval::Day},   {"w", Interval::Weekday},
                                    {"ww", Interval::Week},   {"h", Interval::Hour},      {"n", Interval::Minute},
                                    {"s", Interval::Second}};
  const std::string text = TextArg(v);
  for (const auto& name : kNames) {
    if (NamesEqual(text, name.text)) return name.interval;
  }
  throw FunctionFailure{kInvalidArgument};
}

// The first day of the week, 1 for Sunday to 7 for Saturday. A missing argument, Null and 0 all
// mean Sunday; other values outside the range are an invalid argument.
int FirstDayArg(int argc, sqlite3_value** argv, int at) {
  if (argc <= at || IsNull(argv[at])) return 1;
  const int64_t day = IntegerArg(argv[at]);
  if (day < 0 || day > 7) throw FunctionFailure{kInvalidArgument};
  return day == 0 ? 1 : static_cast<int>(day);
}

// Adding 7 keeps the difference from going negative. With Monday (2) as the first day, a Sunday
// gives (1 - 2 + 7) % 7 + 1 = 7.
int WeekdayFrom(TDateTime date, int firstDay) { return (DayOfWeek(date) - firstDay + 7) % 7 + 1; }

int DayOfYear(TDateTime date) {
  const DateParts d = DecodeDate(date);
  return static_cast<int>(Split(date).day - Split(*TryEncodeDate(d.year, 1, 1)).day) + 1;
}

// Week number with week 1 the one holding 1 January.
int WeekOfYear(TDateTime date, int firstDay) {
  const DateParts d = DecodeDate(date);
  const TDateTime january = *TryEncodeDate(d.year, 1, 1);
  const int offset = WeekdayFrom(january, firstDay) - 1;
  // `offset` is the number of days of week 1 that fall before 1 January. In 2000 that day was a
  // Saturday, so with weeks from Sunday the offset is 6: 1 January gives 6 / 7 + 1 = 1 and 2
  // January already 7 / 7 + 1 = 2.
  return (DayOfYear(date) - 1 + offset) / 7 + 1;
}

JET_FUNCTION(Today) { Guarded(c, [&] { ResultDate(c, std::floor(Date())); }); }
// Day 0 marks a bare time, which GeneralDateText shows without a date.
JET_FUNCTION(CurrentTime) { Guarded(c, [&] { ResultDate(c, Join(0, Split(Now()).second)); }); }
JET_FUNCTION(CurrentDateTime) { Guarded(c, [&] { ResultDate(c, Join(Split(Now()).day, Split(Now()).second)); }); }

// `Part` is an index into `parts` and must be 0 to 5; kEntries ties each index to its SQL name.
// Second 45296 gives hour 12, minute 754 % 60 = 34 and second 56.
template <int Part>
void DatePartOf(sqlite3_context* c, int, sqlite3_value** argv) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    const TDateTime date = DateArg(argv[0]);
    const DateParts d = DecodeDate(date);
    const int64_t second = Split(date).second;
    const int parts[] = {d.year, d.month, d.day, static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                         static_cast<int>(second % 60)};
    sqlite3_result_int(c, parts[Part]);
  });
}

JET_FUNCTION(Weekday) {
  Guarded(c, [&] {
    if (NullResult(c, 1, argv)) return;
    sqlite3_result_int(c, WeekdayFrom(DateArg(argv[0]), FirstDayArg(argc, argv, 1)));
  });
}

JET_FUNCTION(DateSerial) {
  Guarded(c, [&] {
    if (NullResult(c, 3, argv)) return;
    // FullYear sees the year as it was passed, before any month is carried: 99 with month 14 is
    // first 1999, then February 2000.
    ResultDate(c, DateFromParts(FullYear(IntegerArg(argv[0])), IntegerArg(argv[1]), IntegerArg(argv[2])));
  });
}

JET_FUNCTION(TimeSerial) {
  Guarded(c, [&] {
    if (NullResult(c, 3, argv)) return;
    const int64_t h = IntegerArg(argv[0]), m = IntegerArg(argv[1]), s = IntegerArg(argv[2]);
    // Each limit comes to 3.6 billion seconds, so the sum below stays far inside an int64_t.
    if (std::llabs(h) > 1000000 || std::llabs(m) > 60000000 || std::llabs(s) > 3600000000LL) throw FunctionFailure{kOverflow};
    // Parts outside their usual range are carried: 12 hours and -15 minutes make 42300 seconds,
    // which is 11:45, and 25 hours give 01:00 on day 1.
    ResultDate(c, Join(0, h * 3600 + m * 60 + s));
  });
}

JET_FUNCTION(DateAdd) {
  Guarded(c, [&] {
    if (NullResult(c, 3, argv)) return;
    const Interval interval = IntervalArg(argv[0]);
    const int64_t n = IntegerArg(argv[1]);
    const TDateTime date = DateArg(argv[2]);
    // Bounds `n` before it is multiplied below; AddMonths then applies the limits on the year.
    if (std::llabs(n) > 4000000000LL) throw FunctionFailure{kOverflow};
    const DayTime dt = Split(date);
    switch (interval) {
      case Interval::Year: return ResultDate(c, AddMonths(date, n * 12));
      case Interval::Quarter: return ResultDate(c, AddMonths(date, n * 3));
      case Interval::Month: return ResultDate(c, AddMonths(date, n));
      case Interval::Week: return ResultDate(c, Join(dt.day + n * 7, dt.second));
      // At 23:30 one hour more makes 84600 + 3600 = 88200 seconds, which Join turns into 00:30 of
      // the next day.
      case Interval::Hour: return ResultDate(c, Join(dt.day, dt.second + n * 3600));
      case Interval::Minute: return ResultDate(c, Join(dt.day, dt.second + n * 60));
      case Interval::Second: return ResultDate(c, Join(dt.day, dt.second + n));
      // Day, day of year and weekday all add plain days.
      default: return ResultDate(c, Join(dt.day + n, dt.second));
    }
  });
}

// Counts the interval boundaries crossed from the first date to the second, as Jet does.
JET_FUNCTION(DateDiff) {
  Guarded(c, [&] {
    if (NullResult(c, 3, argv)) return;
    const Interval interval = IntervalArg(argv[0]);
    const TDateTime a = DateArg(argv[1]), b = DateArg(argv[2]);
    const int firstDay = FirstDayArg(argc, argv, 3);
    const DateParts da = DecodeDate(a), db = DecodeDate(b);
    const DayTime ta = Split(a), tb = Split(b);
    const int64_t days = tb.day - ta.day;
    // Seconds on one straight line from day 0. The date values themselves cannot be subtracted for
    // this, because before day 0 their fraction runs the other way.
    const int64_t secondsA = ta.day * kSecondsPerDay + ta.second, secondsB = tb.day * kSecondsPerDay + tb.second;
    // Division that rounds down. Plain division rounds towards zero and would put the hours just
    // before and just after day 0 into the same unit; here -1 / 60 gives -1.
    const auto floorDiv = [](int64_t x, int64_t d) { return x >= 0 ? x / d : (x - d + 1) / d; };
    int64_t result = 0;
    switch (interval) {
      case Interval::Year: result = db.year - da.year; break;
      case Interval::Quarter: result = (db.year * 4 + (db.month - 1) / 3) - (da.year * 4 + (da.month - 1) / 3); break;
      case Interval::Month: result = (db.year * 12 + db.month) - (da.year * 12 + da.month); break;
      // Unlike the week case this counts whole spans of seven days, not boundaries, so 6 days give
      // 0.
      case Interval::Weekday: result = days / 7; break;
      // With Sunday as the first day, day 0 gives 6 / 7 = 0 and day 1 gives 7 / 7 = 1, so the
      // number rises on a Sunday. With Monday the step moves to day 2.
      case Interval::Week: {
        // Weeks begin on `firstDay`; day 0 (30 Dec 1899) was a Saturday (weekday 7).
        const auto weekStart = [&](int64_t day) { return floorDiv(day + 6 - (firstDay - 1), 7); };
        result = weekStart(tb.day) - weekStart(ta.day);
        break;
      }
      // Both ends are rounded down before subtracting, so 10:59:59 to 11:00:00 is one hour.
      // Dividing the difference would give 0.
      case Interval::Hour: result = floorDiv(secondsB, 3600) - floorDiv(secondsA, 3600); break;
      case Interval::Minute: result = floorDiv(secondsB, 60) - floorDiv(secondsA, 60); break;
      case Interval::Second: result = secondsB - secondsA; break;
      default: result = days; break;
    }
    sqlite3_result_int64(c, result);
  });
}

JET_FUNCTION(DatePart) {
  Guarded(c, [&] {
    if (NullResult(c, 2, argv)) return;
    const Interval interval = IntervalArg(argv[0]);
    const TDateTime date = DateArg(argv[1]);
    // Read for each interval, so a first day out of range fails even where the interval has no use
    // for it.
    const int firstDay = FirstDayArg(argc, argv, 2);
    const DateParts d = DecodeDate(date);
    const int64_t second = Split(date).second;
    int result = 0;
    switch (interval) {
      case Interval::Year: result = d.year; break;
      case Interval::Quarter: result = (d.month - 1) / 3 + 1; break;
      case Interval::Month: result = d.month; break;
      case Interval::DayOfYear: result = DayOfYear(date); break;
      case Interval::Day: result = d.day; break;
      case Interval::Weekday: result = WeekdayFrom(date, firstDay); break;
      case Interval::Week: result = WeekOfYear(date, firstDay); break;
      case Interval::Hour: result = static_cast<int>(second / 3600); break;
      case Interval::Minute: result = static_cast<int>(second / 60 % 60); break;
      case Interval::Second: result = static_cast<int>(second % 60); break;
    }
    sqlite3_result_int(c, result);
  });
}

JET_FUNCTION(CDate) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) ResultDate(c, DateArg(argv[0]));
  });
}

JET_FUNCTION(DateValue) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) ResultDate(c, Join(Split(DateArg(argv[0])).day, 0));
  });
}

JET_FUNCTION(TimeValue) {
  Guarded(c, [&] {
    // Split gives the time without a sign, so a date before day 0 yields an ordinary positive
    // time: -1.25 becomes 06:00.
    if (!NullResult(c, 1, argv)) ResultDate(c, Join(0, Split(DateArg(argv[0])).second));
  });
}

JET_FUNCTION(IsDate) {
  // Only a text can be a date here; numbers give 0 although DateArg accepts them, and Null gives 0
  // instead of Null. True is -1, as in Jet.
  const bool date = sqlite3_value_type(argv[0]) == SQLITE_TEXT && ParseDateText(TextArg(argv[0])).has_value();
  sqlite3_result_int(c, date ? -1 : 0);
}

// The number a name function is asked for: 1 to `last`; Null is no number.
int64_t NameNumber(sqlite3_value* v, int64_t last) {
  // Null is an error for the name functions, where most others in this group return Null.
  if (IsNull(v)) throw FunctionFailure{kInvalidUseOfNull};
  const int64_t n = IntegerArg(v);
  if (n < 1 || n > last) throw FunctionFailure{kInvalidArgument};
  return n;
}

// A missing argument, Null and 0 ask for the full name; any other number, such as -1 for True,
// asks for the short one.
bool Abbreviated(int argc, sqlite3_value** argv, int at) {
  return argc > at && !IsNull(argv[at]) && NumberArg(argv[at]) != 0;
}

JET_FUNCTION(MonthName) {
  Guarded(c, [&] {
    const auto month = static_cast<size_t>(NameNumber(argv[0], 12) - 1);
    const auto& fs = FormatSettings();
    ResultText(c, Abbreviated(argc, argv, 1) ? fs.ShortMonthNames[month] : fs.LongMonthNames[month]);
  });
}

// WeekdayName(day[, abbreviate[, first day of week]]): day 1 is the first day of the week.
JET_FUNCTION(WeekdayName) {
  Guarded(c, [&] {
    const int64_t day = NameNumber(argv[0], 7);
    // Turns a day counted from the chosen first day into an index with Sunday at 0. With Monday
    // (2) as the first day, day 7 gives (6 + 2 - 1) % 7 = 0, which is Sunday.
    const auto sundayBased = static_cast<size_t>((day - 1 + FirstDayArg(argc, argv, 2) - 1) % 7);
    const auto& fs = FormatSettings();
    ResultText(c, Abbreviated(argc, argv, 1) ? fs.ShortDayNames[sundayBased] : fs.LongDayNames[sundayBased]);
  });
}

JET_FUNCTION(DateNumber) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) sqlite3_result_double(c, DateArg(argv[0]));
  });
}

JET_FUNCTION(DateFromNumber) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) ResultDate(c, NumberArg(argv[0]));
  });
}

}  // namespace

std::string GeneralDateText(TDateTime value) {
  const DayTime dt = Split(value);
  // Day 0 with a time is shown as a time alone, so 0.25 has no date part. Midnight of day 0 fails
  // this test and is shown as a date by the next line.
  if (dt.day == 0 && dt.second != 0) return TimeToStr(value);
  if (dt.second == 0) return DateToStr(value);
  return DateToStr(value) + " " + TimeToStr(value);
}

namespace {

JET_FUNCTION(DateText) {
  Guarded(c, [&] {
    if (!NullResult(c, 1, argv)) ResultText(c, GeneralDateText(DateArg(argv[0])));
  });
}

// An argument count of -1 lets SQLite pass any number, which the functions with optional arguments
// need. The flag is false for the three functions that take no arguments and true for the rest.
constexpr ScalarEntry kEntries[] = {
    {"jet_date", 0, false, Today},           {"jet_time", 0, false, CurrentTime},
    {"jet_now", 0, false, CurrentDateTime},  {"jet_year", 1, true, DatePartOf<0>},
    {"jet_month", 1, true, DatePartOf<1>},   {"jet_day", 1, true, DatePartOf<2>},
    {"jet_hour", 1, true, DatePartOf<3>},    {"jet_minute", 1, true, DatePartOf<4>},
    {"jet_second", 1, true, DatePartOf<5>},  {"jet_weekday", -1, true, Weekday},
    {"jet_dateserial", 3, true, DateSerial}, {"jet_timeserial", 3, true, TimeSerial},
    {"jet_dateadd", 3, true, DateAdd},       {"jet_datediff", -1, true, DateDiff},
    {"jet_datepart", -1, true, DatePart},    {"jet_cdate", 1, true, CDate},
    {"jet_datenum", 1, true, DateNumber},    {"jet_datefromnum", 1, true, DateFromNumber},
    {"jet_datetext", 1, true, DateText},     {"jet_datevalue", 1, true, DateValue},
    {"jet_timevalue", 1, true, TimeValue},   {"jet_isdate", 1, true, IsDate},
    {"jet_monthname", -1, true, MonthName},  {"jet_weekdayname", -1, true, WeekdayName},
};

}  // namespace

// The span refers to a constant static table, so it stays valid for as long as the program runs.
std::span<const ScalarEntry> DateFunctions() { return kEntries; }

}  // namespace jetsql
