#pragma once
// Dates as texts: the #...# literals of Jet SQL and the storage form of a date in SQLite.
//
// Storage form: "yyyy-mm-dd hh:nn:ss", with ".zzz" appended only when the milliseconds are not
// zero. Fixed width and most significant part first, so text order is date order and an equal
// date always has the same text. A time without a date is stored on 1899-12-30, the day of
// date-time zero, as Jet keeps it.

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace jetsql {

// The text of a Jet date literal (without the # signs): US month/day/year with "/" "-" or ".",
// ISO year-month-day, month names ("24 Dec 1999", "December 24, 1999"), each with or without a
// time, the time alone, 12- or 24-hour. Two-digit years 00-29 are 2000-2029, 30-99 are 1930-1999.
// A month above 12 with a day up to 12 reads as day/month. nullopt for anything else, and for
// years outside 100..9999.
std::optional<TDateTime> ParseJetDate(std::string_view text);

// Any text the engine turns into a date (CDate, DateValue, a text bound to a date field, a text
// compared with a date): the storage form, the regional date and time form, then a Jet literal.
// Two-digit years follow Jet's window (00-29 are 2000-2029, 30-99 1930-1999) in every form, not
// the runtime's sliding one. nullopt for anything else and for years outside 100..9999.
std::optional<TDateTime> ParseDateText(std::string_view text);

std::string FormatStorageDate(TDateTime value);
// The storage form, also without time or seconds, or with "T" between date and time.
std::optional<TDateTime> ParseStorageDate(std::string_view text);

// Years 100..9999, the range Jet stores.
bool IsStorableDate(TDateTime value);

}  // namespace jetsql
