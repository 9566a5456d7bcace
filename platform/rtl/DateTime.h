#pragma once
// Dates and times in the class library's two forms:
//  - TDateTime, the OLE date: days since 30 December 1899 with the time of day as the fraction.
//    Before that day the fraction still counts forwards: -1.25 is 29 December 1899, 06:00.
//  - TTimeStamp: a day number (day 1 is 1 January of year 1) and milliseconds since midnight.
//    A time-only value has day number 693594 (the day of TDateTime 0).
// Conversions raise EConvertError for values that do not name a real date or time.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/FormatSettings.h"

using TDateTime = double;

struct TTimeStamp {
  int32_t Time = 0;  // milliseconds since midnight
  int32_t Date = 0;  // day number, 1 = 1 January 0001
  bool operator==(const TTimeStamp&) const = default;
};

constexpr int32_t DateDelta = 693594;  // days from 1 January 0001 to 30 December 1899
constexpr int32_t MSecsPerDay = 86400000;

struct DateParts {
  int year = 0, month = 0, day = 0;
};
struct TimeParts {
  int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

TTimeStamp DateTimeToTimeStamp(TDateTime value);
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);  // EConvertError for a bad stamp

std::optional<TDateTime> TryEncodeDate(int year, int month, int day);
std::optional<TDateTime> TryEncodeTime(int hour, int minute, int second, int msec);
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
DateParts DecodeDate(TDateTime value);
TimeParts DecodeTime(TDateTime value);
int DayOfWeek(TDateTime value);  // 1 = Sunday ... 7 = Saturday

// Formats with the class library's letters: c d dd ddd dddd ddddd dddddd m mm mmm mmmm yy yyyy
// h hh n nn s ss z zzz t tt am/pm a/p ampm / : and literals in single or double quotes.
// "m" right after an hour specifier means minutes.
std::string FormatDateTime(const std::string& format, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());
std::string DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
std::string TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
// The date alone when there is no time part, the date and the time otherwise.
std::string DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Parse texts in the order of the short date format (day, month, year positions taken from it)
// with the date and time separators of the settings; a two-digit year is taken within the
// century window around 1950..2049. Times accept h[:n[:s[.zzz]]] with an optional AM/PM.
std::optional<TDateTime> TryStrToDate(const std::string& text,
                                      const TFormatSettings& settings = FormatSettings());
std::optional<TDateTime> TryStrToTime(const std::string& text,
                                      const TFormatSettings& settings = FormatSettings());
std::optional<TDateTime> TryStrToDateTime(const std::string& text,
                                          const TFormatSettings& settings = FormatSettings());
TDateTime StrToDate(const std::string& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToTime(const std::string& text, const TFormatSettings& settings = FormatSettings());
TDateTime StrToDateTime(const std::string& text,
                        const TFormatSettings& settings = FormatSettings());

TDateTime Now();
TDateTime Date();
