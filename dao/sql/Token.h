#pragma once
// The tokens of Jet SQL. Keywords are not told apart here: a plain name is a keyword where the
// parser expects one, so "Year" can be a field, a function and nothing reserved at once.

#include <cstddef>
#include <string>
#include <string_view>

namespace jetsql {

enum class TokenKind {
  End,
  Name,         // plain identifier: letters, digits, "_", any non-ASCII byte; not a digit first
  QuotedName,   // [name] or `name`: any characters but the closing one
  String,       // "text" or 'text', doubled quotes inside stand for one
  Date,         // #...#, the text between the signs
  Integer,      // digits
  Real,         // digits with a decimal point or an exponent
  Symbol,       // & + - * / \ ^ = <> < > <= >= ( ) , ; . !
  Error,        // the rest of the text cannot be read; `fault` says why
};

enum class TokenFault { None, String, Date, Bracket, Character, Comment };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;   // decoded: quotes, brackets and # signs removed, doubled quotes undone
  size_t begin = 0;   // source offsets, [begin, end)
  size_t end = 0;
  TokenFault fault = TokenFault::None;

  bool IsSymbol(std::string_view symbol) const { return kind == TokenKind::Symbol && text == symbol; }
  // A plain name spelled `word`, ignoring case.
  bool IsWord(std::string_view word) const;
  bool IsAnyName() const { return kind == TokenKind::Name || kind == TokenKind::QuotedName; }
};

}  // namespace jetsql
