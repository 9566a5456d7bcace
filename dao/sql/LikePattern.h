#pragma once
// Jet's LIKE: * any run of characters, ? one character, # one digit, [abc] one of the list,
// [!abc] none of it, [a-z] a range; [*], [?], [#] stand for the character itself. Letters match
// without regard to case, as Jet compares text. Matching takes at most pattern x text steps.

#include <optional>
#include <string_view>

namespace jetsql {

// true or false; nullopt when the pattern is malformed (an unclosed "[").
std::optional<bool> MatchLike(std::string_view text, std::string_view pattern);

}  // namespace jetsql
