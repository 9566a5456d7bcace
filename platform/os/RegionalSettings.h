#pragma once
// Fills the runtime's format settings from the profile section "intl" (which falls back to the
// process locale): date and time separators, the short date format and the decimal separator.
// Programs call this once at start-up; entries that are missing keep the built-in defaults.

#include "platform/rtl/FormatSettings.h"

namespace os {

void LoadRegionalSettings(TFormatSettings& settings);
inline void ApplyRegionalSettings() { LoadRegionalSettings(FormatSettings()); }

}  // namespace os
