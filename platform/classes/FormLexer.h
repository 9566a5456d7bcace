#pragma once
// The tokens of a stored form description: identifiers (possibly qualified, "Font.Name"), integers
// (decimal, or hexadecimal after '$'), floating-point numbers, strings (quoted pieces with doubled
// quotes and #nnn character codes, joined when adjacent), and the symbols = : [ ] ( ) { } < > , +
//
// The lexer reads one token ahead and no further, so the parser can switch it into binary mode
// right after a '{'. Errors are EParserError with the line and the context the parser gave.

#include <cstdint>
#include <string>
#include <string_view>

namespace classes {

enum class TokenKind { End, Ident, Integer, Float, String, Symbol };

struct Token {
  TokenKind kind = TokenKind::End;
  std::string text;    // Ident: the name; String: the decoded bytes (UTF-8)
  int64_t integer = 0;
  double real = 0;
  char symbol = 0;
  int line = 1;
};

class FormLexer {
public:
  explicit FormLexer(std::string_view text);

  const Token& Current() const { return current_; }
  // Moves to the next token.
  void Next();
  // Binary mode: reads hexadecimal digits (blanks and line breaks between them are allowed) up to
  // the closing '}', which it consumes, then moves to the token after it. Current() must be '{'.
  std::string ReadHexBytes();

  // What the parser is reading, for error messages ("Label1.Caption").
  void SetWhere(std::string where) { where_ = std::move(where); }
  [[noreturn]] void Fail(const std::string& what, int line) const;
  [[noreturn]] void Fail(const std::string& what) const { Fail(what, line_); }

private:
  bool atEnd() const { return pos_ >= text_.size(); }
  char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  void skipBlanks();
  void lexIdent();
  void lexNumber();
  void lexString();
  void appendQuoted(std::string& out);
  void appendCharCode(std::string& out);

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  Token current_;
  std::string where_;
};

}  // namespace classes
