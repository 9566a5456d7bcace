/*
 * Splits connect texts into a source type and NAME=value pairs, and reads a locale's language id
 * out of those pairs.
 */
#include "dao/ConnectText.h"

#include "dao/store/Schema.h"
#include "platform/rtl/NumberFormat.h"

namespace dao {

std::optional<std::string> ConnectText::Value(const std::string& name) const {
  for (const auto& [key, value] : pairs)
    if (store::SameName(key, name)) return value;
  return std::nullopt;
}

ConnectText ParseConnectText(const std::string& text) {
  ConnectText result;
  size_t start = 0;
  bool first = true;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    std::string part = text.substr(start, end - start);
    // Only the first '=' splits a pair, so "DSN=a=b" gives DSN the value a=b.
    size_t eq = part.find('=');
    // Only the first part can be the type, and only without an '=': "DSN=x;UID=y" gives two pairs
    // and an empty type.
    if (first && eq == std::string::npos) {
      result.type = part;
    } else if (!part.empty()) {
      if (eq == std::string::npos) result.pairs.emplace_back(part, "");
      else result.pairs.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    first = false;
    start = end + 1;
  }
  return result;
}

int CollatingOrderFromLocale(const std::string& locale) {
  ConnectText parsed = ParseConnectText(locale);
  auto langId = parsed.Value("LANGID");
  if (!langId) return 1033;
  auto number = TryStrToInt(*langId);
  // A value that is no number, or lies outside 1 to 65535, falls back to 1033 just as a missing
  // one does.
  if (!number || *number <= 0 || *number > 0xFFFF) return 1033;
  return static_cast<int>(*number);
}

}  // namespace dao
