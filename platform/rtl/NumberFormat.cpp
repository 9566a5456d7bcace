/*
 * Turns numbers into text and back under the given settings, and rounds doubles into Currency, an
 * integer count of ten-thousandths. Parsing checks the characters itself and accepts only text it
 * can use up completely, apart from surrounding blanks. The Try functions return nullopt on
 * failure, and StrToFloat and StrToInt turn that into EConvertError.
 */
#include "platform/rtl/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/rtl/Exceptions.h"

// Ties go to the even ten-thousandth: 0.03125 scales to 312.5 and is stored as 312.
Currency Currency::FromDouble(double value) {
  double scaled = BankersRound(value * 10000.0);
  // The limit lies just below 2^63, so the cast that follows stays in range.
  if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.2233720368547e18)
    throw EVariantError("Arithmetic overflow converting to Currency");
  return {static_cast<int64_t>(scaled)};
}

double BankersRound(double value) {
  // nearbyint follows the current floating-point rounding mode, so changing that mode would also
  // change Currency conversion.
  double r = std::nearbyint(value);  // the default rounding mode is to nearest, ties to even
  return r;
}

std::string FloatToStr(double value, const TFormatSettings& settings) {
  // TryStrToFloat does not read these texts back, as they hold no digits.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Fifteen significant digits as printf's %.15G writes them; to_chars does not go through the
  // locale and the stream machinery, and every field value read is turned into text here.
  char buffer[64];
  // Fifteen digits hide binary noise: 0.1 + 0.2 prints as 0.3. The output has no terminating zero,
  // so the string is built up to written.ptr.
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  std::string text(buffer, written.ptr);
  if (size_t e = text.find('e'); e != std::string::npos) {  // "1e+20" -> "1E20", "2.5e-05" -> "2.5E-5"
    text = text.substr(0, e) + "E" + std::to_string(std::atoi(text.c_str() + e + 1));
  }
  for (char& c : text)
    if (c == '.') c = settings.DecimalSeparator;
  return text;
}

std::string CurrToStr(Currency value, const TFormatSettings& settings) {
  // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value does
  // not fit the signed type.
  uint64_t magnitude = value.scaled < 0 ? 0 - static_cast<uint64_t>(value.scaled)
                                        : static_cast<uint64_t>(value.scaled);
  std::string text = std::to_string(magnitude / 10000);
  std::string fraction = std::to_string(magnitude % 10000);
  // Restores the leading zeros: 10500 splits into 1 and 500, padded to "0500", then trimmed to
  // "05", giving 1.05.
  fraction.insert(0, 4 - fraction.size(), '0');
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += settings.DecimalSeparator + fraction;
  // The sign comes from the scaled value because the whole part may be 0: -5000 gives "-0.5".
  return value.scaled < 0 ? "-" + text : text;
}

std::string IntToStr(int64_t value) { return std::to_string(value); }

// Copies the accepted characters into plain, with '.' for the decimal separator, so strtod sees
// only a checked number.
std::optional<double> TryStrToFloat(const std::string& text, const TFormatSettings& settings) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  std::string plain;
  if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++digits;
  if (i < n && (text[i] == settings.DecimalSeparator)) {
    plain += '.';
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++digits;
  }
  // Digits on one side of the separator are enough: "5." and ".5" pass, "." and "-" do not.
  if (digits == 0) return std::nullopt;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t expDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(text[i]))) plain += text[i++], ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  double value = std::strtod(plain.c_str(), nullptr);
  // An exponent too large for a double, as in "1e999", comes back infinite and is refused.
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

// Takes decimal, or hexadecimal after "$" or "0x". The sign comes before the prefix: "-$10" is
// -16.
std::optional<int64_t> TryStrToInt(const std::string& text) {
  size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  while (n > i && text[n - 1] == ' ') --n;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int base = 10;
  if (i < n && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i == n) return std::nullopt;
  uint64_t value = 0;
  // The negative side reaches one further, so the smallest int64_t can be read.
  const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  for (; i < n; ++i) {
    int digit;
    char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) digit = c - '0';
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c))) digit = std::toupper(c) - 'A' + 10;
    else return std::nullopt;
    // Tests before multiplying, so value never passes the limit. After 922337203685477580 a final
    // 7 is accepted and, for a positive number, an 8 is refused.
    if (value > (limit - digit) / base) return std::nullopt;
    value = value * base + digit;
  }
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

double StrToFloat(const std::string& text, const TFormatSettings& settings) {
  if (auto value = TryStrToFloat(text, settings)) return *value;
  throw EConvertError("'" + text + "' is not a valid floating point value");
}

int64_t StrToInt(const std::string& text) {
  if (auto value = TryStrToInt(text)) return *value;
  throw EConvertError("'" + text + "' is not a valid integer value");
}
