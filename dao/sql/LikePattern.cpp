#include "dao/sql/LikePattern.h"

#include <vector>

#include "dao/sql/TextCollation.h"

namespace jetsql {
namespace {

struct Element {
  enum Kind { Any, One, Digit, Set, Literal } kind = Literal;
  char32_t literal = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;

  bool Matches(char32_t c) const {
    switch (kind) {
      case One: return true;
      case Digit: return c >= '0' && c <= '9';
      case Literal: return c == literal;
      case Set: {
        bool inside = false;
        for (const auto& [low, high] : ranges) inside |= c >= low && c <= high;
        return inside != negated;
      }
      default: return false;
    }
  }
};

std::vector<char32_t> LowerCodePoints(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) out.push_back(LowerCodePoint(DecodeCodePoint(text, pos)));
  return out;
}

std::optional<std::vector<Element>> Compile(const std::vector<char32_t>& p) {
  std::vector<Element> elements;
  for (size_t i = 0; i < p.size(); ++i) {
    Element e;
    if (p[i] == '*') {
      if (!elements.empty() && elements.back().kind == Element::Any) continue;
      e.kind = Element::Any;
    } else if (p[i] == '?') {
      e.kind = Element::One;
    } else if (p[i] == '#') {
      e.kind = Element::Digit;
    } else if (p[i] == '[') {
      e.kind = Element::Set;
      size_t j = i + 1;
      if (j < p.size() && p[j] == '!') e.negated = true, ++j;
      for (; j < p.size() && p[j] != ']'; ++j) {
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
  return elements;
}

}  // namespace

std::optional<bool> MatchLike(std::string_view text, std::string_view pattern) {
  const auto compiled = Compile(LowerCodePoints(pattern));
  if (!compiled) return std::nullopt;
  const std::vector<Element>& p = *compiled;
  const std::vector<char32_t> t = LowerCodePoints(text);
  // Greedy matching that backtracks only to the last *: each * is retried at most once per
  // text position, so the work is bounded by the product of the lengths.
  size_t ti = 0, pi = 0, starP = p.size(), starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && p[pi].kind == Element::Any) {
      starP = pi++;
      starT = ti;
    } else if (pi < p.size() && p[pi].Matches(t[ti])) {
      ++pi, ++ti;
    } else if (starP != p.size()) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi].kind == Element::Any) ++pi;
  return pi == p.size();
}

}  // namespace jetsql
