/*
 * Reads and writes key=value lines in an ini text, loading the whole file again on each call, so
 * nothing is cached in between. A read finds the section's line range and then the first matching
 * key inside it; the locale is asked only when an "intl" section is absent. A write edits the same
 * list of lines and saves all of it, so the other entries keep their order.
 */
#include "platform/os/Profile.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

namespace os {

namespace {

bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string readProfile() {
  try {
    return ReadFileBytes(ProfilePath());
  } catch (const EStreamError&) {
    // A file that raises EStreamError counts as empty text, so a read goes on to the locale or the
    // fallback and a write starts a new profile.
    return {};
  }
}

// Finds the section's line range; nullopt when the section is absent.
struct SectionRange {
  int header, end;  // header line, one past the last entry line
};

std::optional<SectionRange> findSection(const TStrings& lines, const std::string& section) {
  for (int i = 0; i < lines.Count(); ++i) {
    std::string line = trim(lines.Strings(i));
    // The length test comes first because front() and back() are undefined on an empty line.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']' &&
        sameText(trim(line.substr(1, line.size() - 2)), section)) {
      int end = i + 1;
      while (end < lines.Count() && trim(lines.Strings(end)).rfind('[', 0) != 0) ++end;
      return SectionRange{i, end};
    }
  }
  return std::nullopt;
}

std::optional<std::string> entry(const TStrings& lines, const SectionRange& range, const std::string& key) {
  for (int i = range.header + 1; i < range.end; ++i) {
    const std::string& line = lines.Strings(i);
    size_t eq = line.find('=');
    // Only the first '=' splits the line, so "a = b=c" has the key "a" and the value "b=c". When a
    // key occurs twice, the earlier line wins.
    if (eq != std::string::npos && sameText(trim(line.substr(0, eq)), key)) return trim(line.substr(eq + 1));
  }
  return std::nullopt;
}

// The first character after a conversion that is neither '%' nor a letter: "%d.%m.%Y" -> '.'.
std::string separatorOf(const std::string& format) {
  for (size_t i = 0; i + 2 < format.size(); ++i)
    if (format[i] == '%') {
      // A conversion is taken as two characters, so the candidate stands at i + 2: in "%H:%M:%S"
      // that is the ':' at index 2. A bare "%T" is too short to have one and gives an empty
      // result.
      char c = format[i + 2];
      if (c != '%' && !std::isalpha(static_cast<unsigned char>(c))) return std::string(1, c);
    }
  return {};
}

// "%d.%m.%Y" -> "dd.MM.yyyy", the form Windows writes sShortDate in.
std::string shortDateOf(const std::string& format) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    switch (format[++i]) {
      case 'd': case 'e': out += "dd"; break;
      case 'm': out += "MM"; break;
      case 'y': out += "yy"; break;
      case 'Y': out += "yyyy"; break;
      // One conversion without a counterpart here, such as %b, voids the whole format, so the
      // caller's fallback is used instead of half a pattern.
      default: return {};
    }
  }
  return out;
}

std::optional<std::string> fromLocale(const std::string& key) {
  // A separate locale object leaves the process-wide locale untouched. "C" stands in when the
  // first locale cannot be made.
  locale_t loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", nullptr);
  if (!loc) loc = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "C", nullptr);
  if (!loc) return std::nullopt;
  // The texts are copied into strings before freelocale, because the pointers nl_langinfo_l
  // returns may not be used once the locale is freed.
  std::string dateFormat = nl_langinfo_l(D_FMT, loc);
  std::string timeFormat = nl_langinfo_l(T_FMT, loc);
  std::string radix = nl_langinfo_l(RADIXCHAR, loc);
  freelocale(loc);
  std::string value;
  if (sameText(key, "sDate")) value = separatorOf(dateFormat);
  else if (sameText(key, "sTime")) value = separatorOf(timeFormat);
  else if (sameText(key, "sShortDate")) value = shortDateOf(dateFormat);
  else if (sameText(key, "sDecimal")) value = radix;
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::string ProfilePath() {
  if (const char* set = std::getenv("ZEDA_PROFILE"); set && *set) return set;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.config/zeda/win.ini";
}

std::string GetProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                             size_t bufferSize) {
  TStringList lines;
  lines.SetText(readProfile());
  std::optional<std::string> value;
  if (auto range = findSection(lines, section)) value = entry(lines, *range, key);
  else if (sameText(section, "intl")) value = fromLocale(key);
  std::string result = value ? *value : fallback;
  // Zero is handled first because bufferSize - 1 would wrap to the largest size_t and cut nothing.
  // With 4, "dd.MM.yyyy" is cut to "dd.".
  if (bufferSize == 0) return {};
  if (result.size() > bufferSize - 1) result.resize(bufferSize - 1);
  return result;
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value) {
  TStringList lines;
  lines.SetText(readProfile());
  auto range = findSection(lines, section);
  if (!range) {
    lines.Add("[" + section + "]");
    range = SectionRange{lines.Count() - 1, lines.Count()};
  }
  bool replaced = false;
  for (int i = range->header + 1; i < range->end && !replaced; ++i) {
    const std::string& line = lines.Strings(i);
    size_t eq = line.find('=');
    if (eq != std::string::npos && sameText(trim(line.substr(0, eq)), key)) {
      lines.SetStrings(i, key + "=" + value);
      replaced = true;
    }
  }
  if (!replaced) lines.Insert(range->end, key + "=" + value);
  try {
    std::error_code ignored;
    // This overload reports file system errors through its argument; whether the call succeeded is
    // decided by WriteFileBytes alone.
    std::filesystem::create_directories(std::filesystem::path(ProfilePath()).parent_path(), ignored);
    WriteFileBytes(ProfilePath(), lines.Text());
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

}  // namespace os
