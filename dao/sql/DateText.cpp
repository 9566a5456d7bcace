/*
 * Turns date texts into TDateTime values and writes the storage form. ParseDateText tries the
 * storage form, the regional settings and ParseJetDate in that order, and the first storable
 * result wins. ParseJetDate splits the text into items and passes one Cursor to ParseDate and then
 * ParseTime; each moves it past what it has read, and items left over make the text invalid.
 * FormatStorageDate writes the form that ParseStorageDate reads.
 */
#include "dao/sql/DateText.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dao/sql/TextCollation.h"
#include "platform/rtl/FormatSettings.h"

namespace jetsql {
namespace {

constexpr double kMinDate = -657434.0;        // 1 January 100
constexpr double kMaxDate = 2958465.99999999;  // 31 December 9999, end of day

struct Item {
  enum Kind { Number, Word, Separator } kind;
  std::string text;
};

// Splits the literal into numbers, words and single separator characters; blanks separate
// items and are dropped, except that they count as a date separator between numbers.
std::optional<std::vector<Item>> SplitItems(std::string_view text) {
  std::vector<Item> items;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (std::isspace(c)) {
      ++i;
      continue;
    }
    size_t j = i;
    if (std::isdigit(c)) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      // No date or time part has more than four digits, and this limit also keeps the later
      // std::stoi calls from overflowing.
      if (j - i > 4) return std::nullopt;
      items.push_back({Item::Number, std::string(text.substr(i, j - i))});
    } else if (std::isalpha(c)) {
      while (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) ++j;
      items.push_back({Item::Word, std::string(text.substr(i, j - i))});
    } else if (c == '/' || c == '-' || c == '.' || c == ':' || c == ',') {
      j = i + 1;
      items.push_back({Item::Separator, std::string(1, static_cast<char>(c))});
    } else {
      // One character of any other kind makes the whole text invalid.
      return std::nullopt;
    }
    i = j;
  }
  return items;
}

int MonthFromName(std::string_view word) {
  static constexpr std::array kMonths{"january", "february", "march",     "april",   "may",      "june",
                                      "july",    "august",   "september", "october", "november", "december"};
  // Three letters are enough to tell the months apart, so the first match is the only one.
  if (word.size() < 3) return 0;
  const std::string lower = LowerText(word);
  for (size_t m = 0; m < kMonths.size(); ++m) {
    std::string_view name = kMonths[m];
    // `lower` must be a beginning of the name: "sept" gives 9, while "marches" is longer than
    // "march" and gives 0.
    if (lower.size() <= name.size() && name.substr(0, lower.size()) == lower) return static_cast<int>(m) + 1;
  }
  return 0;
}

int ExpandYear(const std::string& digits) {
  const int year = std::stoi(digits);
  // The count of digits decides, not the value: "29" is 2029, but "0029" stays year 29.
  if (digits.size() > 2) return year;
  return year < 30 ? 2000 + year : 1900 + year;
}

// Holds a reference, so the items must outlive the cursor.
struct Cursor {
  const std::vector<Item>& items;
  size_t pos = 0;
  bool AtEnd() const { return pos >= items.size(); }
  bool IsNumber() const { return !AtEnd() && items[pos].kind == Item::Number; }
  bool IsWord() const { return !AtEnd() && items[pos].kind == Item::Word; }
  bool IsSeparator(char c) const {
    return !AtEnd() && items[pos].kind == Item::Separator && items[pos].text[0] == c;
  }
  // A number followed by ":" or by AM/PM starts the time.
  bool AtTime() const {
    if (!IsNumber()) return false;
    if (pos + 1 >= items.size()) return false;
    const Item& next = items[pos + 1];
    return (next.kind == Item::Separator && next.text == ":") ||
           (next.kind == Item::Word && (NamesEqual(next.text, "AM") || NamesEqual(next.text, "PM")));
  }
};

// Reads one to three numbers joined by colons; those missing stay 0, so "3 PM" is 15:00:00.
std::optional<TDateTime> ParseTime(Cursor& c) {
  int parts[3] = {0, 0, 0};
  int count = 0;
  while (count < 3 && c.IsNumber()) {
    if (c.items[c.pos].text.size() > 2) return std::nullopt;
    parts[count++] = std::stoi(c.items[c.pos++].text);
    if (!c.IsSeparator(':')) break;
    ++c.pos;
  }
  if (count == 0) return std::nullopt;
  if (c.IsWord()) {
    const bool pm = NamesEqual(c.items[c.pos].text, "PM");
    if (!pm && !NamesEqual(c.items[c.pos].text, "AM")) return std::nullopt;
    ++c.pos;
    // With AM or PM the hour must be on the 12-hour clock, so "15:00 PM" is refused.
    if (parts[0] < 1 || parts[0] > 12) return std::nullopt;
    // The remainder turns 12 into 0 first, so 12 AM is hour 0, 12 PM is 12 and 3 PM is 15.
    parts[0] = parts[0] % 12 + (pm ? 12 : 0);
  }
  return TryEncodeTime(parts[0], parts[1], parts[2], 0);
}

// Collects the date's numbers and month name; separators between them are skipped.
std::optional<TDateTime> ParseDate(Cursor& c) {
  std::vector<std::string> numbers;
  int monthName = 0;
  while (!c.AtEnd() && !c.AtTime()) {
    const Item& item = c.items[c.pos];
    if (item.kind == Item::Number) {
      numbers.push_back(item.text);
    } else if (item.kind == Item::Word) {
      // Refuses a second month name as well as a word that is no month. The assignment inside the
      // test keeps the month found.
      if (monthName != 0 || (monthName = MonthFromName(item.text)) == 0) return std::nullopt;
    } else if (item.text == ":") {
      return std::nullopt;
    }
    ++c.pos;
  }
  int year = 0, month = 0, day = 0;
  if (monthName != 0) {
    if (numbers.size() != 2) return std::nullopt;
    // "24 Dec 1999" and "December 24, 1999" both give the day first, then the year.
    month = monthName, day = std::stoi(numbers[0]), year = ExpandYear(numbers[1]);
  } else if (numbers.size() == 3) {
    // A first number of three or four digits can only be a year, so the order is year, month, day.
    if (numbers[0].size() > 2) {
      year = std::stoi(numbers[0]), month = std::stoi(numbers[1]), day = std::stoi(numbers[2]);
    } else {
      month = std::stoi(numbers[0]), day = std::stoi(numbers[1]), year = ExpandYear(numbers[2]);
      // Month first is the rule, and the two change places only if that is impossible: 5/6/99 is 6
      // May, 24/12/99 is 24 December.
      if (month > 12 && day <= 12) std::swap(month, day);
    }
  } else if (numbers.size() == 2) {
    month = std::stoi(numbers[0]), day = std::stoi(numbers[1]);
    // Without a year the current one is taken, so the same text can give another date next year.
    year = DecodeDate(Date()).year;
  } else {
    return std::nullopt;
  }
  return TryEncodeDate(year, month, day);
}

}  // namespace

bool IsStorableDate(TDateTime value) {
  return std::isfinite(value) && value >= kMinDate && value <= kMaxDate;
}

std::optional<TDateTime> ParseJetDate(std::string_view text) {
  const auto items = SplitItems(text);
  if (!items || items->empty()) return std::nullopt;
  Cursor c{*items};
  // Day 0 stands in when the text begins with a time, so "10:30" gives 0.4375.
  std::optional<TDateTime> date = 0.0;
  if (!c.AtTime()) date = ParseDate(c);
  if (!date) return std::nullopt;
  std::optional<TDateTime> time = 0.0;
  if (!c.AtEnd()) time = ParseTime(c);
  // Items left after the time make the text invalid, so a date may not follow a time.
  if (!time || !c.AtEnd()) return std::nullopt;
  // Before 1899 the fraction still counts forwards from the day.
  const TDateTime value = *date < 0 ? *date - *time : *date + *time;
  if (!IsStorableDate(value)) return std::nullopt;
  return value;
}

std::optional<TDateTime> ParseDateText(std::string_view text) {
  // Goes first because the storage form has one fixed meaning, whatever the regional settings are.
  if (auto stored = ParseStorageDate(text)) return stored;
  TFormatSettings regional = FormatSettings();
  // Changed in a local copy, so the shared settings stay as they are. 1930 is also the earliest
  // year ExpandYear gives for two digits.
  regional.TwoDigitYearBase = 1930;
  if (auto local = TryStrToDateTime(std::string(text), regional)) {
    // A result outside the storable range is not final; the text still goes to ParseJetDate.
    if (IsStorableDate(*local)) return local;
  }
  return ParseJetDate(text);
}

// Fixed widths with the largest unit first make these texts sort in date order for four-digit
// years. 2.25 becomes "1900-01-01 06:00:00".
std::string FormatStorageDate(TDateTime value) {
  const DateParts d = DecodeDate(value);
  const TimeParts t = DecodeTime(value);
  char buffer[40];
  int n = std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                        t.hour, t.minute, t.second);
  // Milliseconds are added only if there are any, written behind the `n` characters already in the
  // buffer.
  if (t.msec != 0) std::snprintf(buffer + n, sizeof buffer - n, ".%03d", t.msec);
  return buffer;
}

std::optional<TDateTime> ParseStorageDate(std::string_view s) {
  // Returns -1 for a character that is no digit or a range past the end, so callers can test
  // several parts together.
  const auto digits = [&](size_t at, size_t count) -> int {
    if (at + count > s.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + count; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
      value = value * 10 + (s[i] - '0');
    }
    return value;
  };
  if (s.size() < 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  const int year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  int hour = 0, minute = 0, second = 0, msec = 0;
  if (s.size() > 10) {
    // The length is tested before s[13] is read. A time needs at least hours and minutes, so 16
    // characters is the shortest text with one.
    if ((s[10] != ' ' && s[10] != 'T') || s.size() < 16 || s[13] != ':') return std::nullopt;
    hour = digits(11, 2), minute = digits(14, 2);
    size_t at = 16;
    if (s.size() > at) {
      if (s[at] != ':') return std::nullopt;
      // If fewer than two digits follow the colon this gives -1, which is refused further down.
      second = digits(at + 1, 2);
      at += 3;
    }
    if (s.size() > at) {
      if (s[at] != '.' || s.size() > at + 4) return std::nullopt;
      const size_t count = s.size() - at - 1;
      msec = digits(at + 1, count);
      // Scales a short fraction to milliseconds: ".5" gives 5, then 50, then 500. A failed -1
      // stays negative and is still caught below.
      for (size_t i = count; i < 3; ++i) msec *= 10;
    }
    if (hour < 0 || minute < 0 || second < 0 || msec < 0) return std::nullopt;
  }
  const auto date = TryEncodeDate(year, month, day);
  const auto time = TryEncodeTime(hour, minute, second, msec);
  if (!date || !time) return std::nullopt;
  // As in ParseJetDate, the time is subtracted on days before 0: day -1 at 06:00 is -1.25.
  const TDateTime value = *date < 0 ? *date - *time : *date + *time;
  if (!IsStorableDate(value)) return std::nullopt;
  return value;
}

}  // namespace jetsql
