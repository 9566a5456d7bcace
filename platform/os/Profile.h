#pragma once
// The Windows profile (win.ini) stand-in: sections of key=value entries in an ini file named by
// the environment variable ZEDA_PROFILE (default $HOME/.config/zeda/win.ini).
//
// The section "intl" holds the regional settings (sDate, sTime, sShortDate, sDecimal). When the
// file has no [intl] section, those four entries come from the process locale (LC_TIME and
// LC_NUMERIC as the environment sets them); a file with an [intl] section is taken as it stands.

#include <string>

namespace os {

std::string ProfilePath();

// The entry's text, or `fallback` when the section or the entry is missing. Sections and keys
// compare case-insensitively. A text longer than bufferSize - 1 characters is cut to that
// length, as a fixed buffer would cut it.
std::string GetProfileString(const std::string& section, const std::string& key, const std::string& fallback,
                             size_t bufferSize = 1000);

// Writes an entry into the profile file (creating it); for tests and set-up. False on failure.
bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value);

}  // namespace os
