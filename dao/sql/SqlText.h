#pragma once
// Writing SQLite SQL text: names and strings quoted so that no content can end them.

#include <string>
#include <string_view>

namespace jetsql {

std::string QuoteName(std::string_view name);    // "name", inner " doubled
std::string QuoteString(std::string_view text);  // 'text', inner ' doubled

}  // namespace jetsql
