/*
 * Hands out one settings object, built on first use and reset in place, so earlier references stay
 * valid.
 */
#include "platform/rtl/FormatSettings.h"

namespace {
TFormatSettings& instance() {
  static TFormatSettings settings;
  return settings;
}
}  // namespace

TFormatSettings& FormatSettings() { return instance(); }

void ResetFormatSettings() { instance() = TFormatSettings{}; }
