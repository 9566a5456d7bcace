/*
 * Builds SQL names and string literals through one helper that doubles the quote character
 * wherever it occurs inside, so it's becomes 'it''s'.
 */
#include "dao/sql/SqlText.h"

namespace jetsql {
namespace {
std::string Quote(std::string_view text, char quote) {
  std::string out(1, quote);
  out.reserve(text.size() + 2);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}
}  // namespace

std::string QuoteName(std::string_view name) { return Quote(name, '"'); }
std::string QuoteString(std::string_view text) { return Quote(text, '\''); }

}  // namespace jetsql
