#pragma once
// Number texts in the format settings' decimal separator, as the class library writes and reads
// them. Parsing is strict: optional blanks around, a sign, digits with one decimal separator, an
// optional exponent; anything else fails (no hex, no "inf"/"nan").

#include <cstdint>
#include <optional>
#include <string>

#include "platform/rtl/FormatSettings.h"

// Currency: a fixed-point number with four decimal places, held as value * 10000.
struct Currency {
  int64_t scaled = 0;
  static Currency FromDouble(double value);  // EVariantError when out of range
  double ToDouble() const { return static_cast<double>(scaled) / 10000.0; }
  bool operator==(const Currency&) const = default;
};

// 15 significant digits, the shortest text that gives them back: "0.1", "1E20", "-2.5E-5".
std::string FloatToStr(double value, const TFormatSettings& settings = FormatSettings());
std::string CurrToStr(Currency value, const TFormatSettings& settings = FormatSettings());
std::string IntToStr(int64_t value);

std::optional<double> TryStrToFloat(const std::string& text,
                                    const TFormatSettings& settings = FormatSettings());
std::optional<int64_t> TryStrToInt(const std::string& text);  // decimal, or $hex as the library does
double StrToFloat(const std::string& text, const TFormatSettings& settings = FormatSettings());
int64_t StrToInt(const std::string& text);

// Round half to even, the rounding automation uses when a real becomes an integer.
double BankersRound(double value);
