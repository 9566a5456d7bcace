#pragma once
// The regional settings that number and date conversions follow. One process-wide instance,
// filled at start-up by the operating-system layer (os/RegionalSettings.h) and changeable by tests.

#include <array>
#include <string>

struct TFormatSettings {
  char DateSeparator = '/';
  char TimeSeparator = ':';
  std::string ShortDateFormat = "m/d/yyyy";
  std::string LongDateFormat = "dddd, mmmm d, yyyy";
  std::string ShortTimeFormat = "h:nn AMPM";
  std::string LongTimeFormat = "h:nn:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  char DecimalSeparator = '.';
  // First year of the hundred that a two-digit year is read into; 0 slides with the clock (the
  // hundred years starting 50 years before this one). 1930 reads 30-99 as 1930-1999, 00-29 as
  // 2000-2029.
  int TwoDigitYearBase = 0;
  char ThousandSeparator = ',';
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",
                                             "May",     "June",     "July",      "August",
                                             "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};
};

// The settings in force. Not thread-safe to change while other threads convert.
TFormatSettings& FormatSettings();

// Restores the built-in defaults above (used by tests between cases).
void ResetFormatSettings();
