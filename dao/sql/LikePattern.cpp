/*
 * Compiles a LIKE pattern into a list of elements and matches texts against it one code point at a
 * time. Pattern and text are lowered alike, the pattern once in Compile and the text as it is
 * read, so elements can compare code points directly. Only a * takes a run of characters, and
 * LikePattern::Matches handles it by remembering where to resume.
 */
#include "dao/sql/LikePattern.h"

#include "dao/sql/TextCollation.h"

namespace jetsql {
namespace {

std::vector<char32_t> LowerCodePoints(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(LowerCodePoint(DecodeCodePoint(text, pos)));
  return out;
}

// The next character of the text in lower case; `pos` moves past it.
char32_t NextLower(std::string_view text, size_t& pos) {
  const unsigned char byte = static_cast<unsigned char>(text[pos]);
  // ASCII needs no decoding and is lowered by adding 32, so that A (65) becomes a (97).
  if (byte < 0x80) {
    ++pos;
    return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
  }
  return LowerCodePoint(DecodeCodePoint(text, pos));
}

}  // namespace

bool LikeElement::Matches(char32_t c) const {
  switch (kind) {
    case One: return true;
    case Digit: return c >= '0' && c <= '9';
    case Literal: return c == literal;
    case Set: {
      bool inside = false;
      for (const auto& [low, high] : ranges) inside |= c >= low && c <= high;
      return inside != negated;
    }
    // Any stands for a run, not one character, so LikePattern::Matches deals with it before it
    // asks an element.
    default: return false;
  }
}

std::optional<LikePattern> LikePattern::Compile(std::string_view pattern) {
  const std::vector<char32_t> p = LowerCodePoints(pattern);
  LikePattern compiled;
  std::vector<LikeElement>& elements = compiled.elements_;
  for (size_t i = 0; i < p.size(); ++i) {
    LikeElement e;
    if (p[i] == '*') {
      // Neighbouring stars mean the same as one, so they are folded and cost no extra elements.
      if (!elements.empty() && elements.back().kind == LikeElement::Any) continue;
      e.kind = LikeElement::Any;
    } else if (p[i] == '?') {
      e.kind = LikeElement::One;
    } else if (p[i] == '#') {
      e.kind = LikeElement::Digit;
    } else if (p[i] == '[') {
      e.kind = LikeElement::Set;
      size_t j = i + 1;
      if (j < p.size() && p[j] == '!') e.negated = true, ++j;
      for (; j < p.size() && p[j] != ']'; ++j) {
        // A - makes a range only with a character on both sides: [a-c] gives the range a to c,
        // while in [a-] the a and the - each become a range of one.
        if (j + 2 < p.size() && p[j + 1] == '-' && p[j + 2] != ']') {
          e.ranges.emplace_back(p[j], p[j + 2]);
          j += 2;
        } else {
          e.ranges.emplace_back(p[j], p[j]);
        }
      }
      if (j >= p.size()) return std::nullopt;
      i = j;
    } else {
      e.literal = p[i];
    }
    elements.push_back(std::move(e));
  }
  return compiled;
}

bool LikePattern::Matches(std::string_view text) const {
  const std::vector<LikeElement>& p = elements_;
  // Greedy matching that backtracks only to the last *: each * is retried at most once per
  // text position, so the work is bounded by the product of the lengths.
  size_t ti = 0, pi = 0, starP = p.size(), starT = 0;
  while (ti < text.size()) {
    if (pi < p.size() && p[pi].kind == LikeElement::Any) {
      if (pi + 1 == p.size()) return true;  // a closing * takes the rest
      starP = pi++;
      starT = ti;
      continue;
    }
    size_t next = ti;
    const char32_t c = NextLower(text, next);
    if (pi < p.size() && p[pi].Matches(c)) {
      ++pi;
      ti = next;
    } else if (starP != p.size()) {
      // The last * takes one more character and matching resumes behind it. For *ab on aab the
      // first try fails at the second a; starT moves from 0 to 1, and ab then fits.
      pi = starP + 1;
      NextLower(text, starT);
      ti = starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].kind == LikeElement::Any) ++pi;
  // The text is used up: leftover stars match nothing, but another leftover element means the text
  // was too short.
  return pi == p.size();
}

}  // namespace jetsql
