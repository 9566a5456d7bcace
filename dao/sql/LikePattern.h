#pragma once
// Jet's LIKE: * any run of characters, ? one character, # one digit, [abc] one of the list,
// [!abc] none of it, [a-z] a range; [*], [?], [#] stand for the character itself. Letters match
// without regard to case, as Jet compares text. Matching takes at most pattern x text steps.
//
// A pattern is compiled once and matched against many texts (the rows of a scan), reading each
// text's UTF-8 in place.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace jetsql {

struct LikeElement {
  enum Kind { Any, One, Digit, Set, Literal } kind = Literal;
  char32_t literal = 0;  // lower case
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool Matches(char32_t c) const;  // c in lower case
};

class LikePattern {
public:
  // nullopt when the pattern is malformed (an unclosed "[").
  static std::optional<LikePattern> Compile(std::string_view pattern);
  bool Matches(std::string_view text) const;

private:
  std::vector<LikeElement> elements_;
};

}  // namespace jetsql
