/*
 * Cuts the text at each ";" and copies the trimmed, non-empty parts, so the result does not depend
 * on the text's lifetime.
 */
#include "platform/db/FieldNames.h"

namespace {

std::string_view trimmed(std::string_view text) {
  const char* blanks = " \t\r\n";
  size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::vector<std::string> SplitFieldNames(std::string_view text) {
  std::vector<std::string> names;
  while (true) {
    size_t separator = text.find(';');
    // Without a separator, substr(0, npos) takes the whole remainder, so the last name needs no
    // ";".
    std::string_view name = trimmed(text.substr(0, separator));
    if (!name.empty()) names.emplace_back(name);
    if (separator == std::string_view::npos) break;
    text.remove_prefix(separator + 1);
  }
  return names;
}
