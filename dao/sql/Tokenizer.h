#pragma once
// Splits a Jet SQL text into tokens. Never fails: text it cannot read ends the list with an Error
// token, and the parser reports it in the words of the clause it was met in.

#include <string_view>
#include <vector>

#include "dao/sql/Token.h"

namespace jetsql {

// The tokens of `text`, the last one End or Error. Blanks, line breaks and /* */ comments
// separate tokens and are dropped.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace jetsql
