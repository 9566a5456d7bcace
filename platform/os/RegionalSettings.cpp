/*
 * Copies the "intl" profile entries into the given format settings. Each entry is tested on its
 * own, and one that fails its length test leaves its field as it was.
 */
#include "platform/os/RegionalSettings.h"

#include <cctype>

#include "platform/os/Profile.h"

namespace os {

namespace {
// Windows writes "dd.MM.yyyy" where the class library's format letters are "dd.mm.yyyy".
std::string toLibraryDateFormat(const std::string& windowsFormat) {
  std::string out;
  for (char c : windowsFormat) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

void LoadRegionalSettings(TFormatSettings& settings) {
  // The separator fields hold a single char, so a longer text, such as a decimal sign of several
  // UTF-8 bytes, is passed over.
  if (std::string s = GetProfileString("intl", "sDate", ""); s.size() == 1) settings.DateSeparator = s[0];
  if (std::string s = GetProfileString("intl", "sTime", ""); s.size() == 1) settings.TimeSeparator = s[0];
  if (std::string s = GetProfileString("intl", "sDecimal", ""); s.size() == 1) settings.DecimalSeparator = s[0];
  if (std::string s = GetProfileString("intl", "sShortDate", ""); !s.empty())
    settings.ShortDateFormat = toLibraryDateFormat(s);
}

}  // namespace os
