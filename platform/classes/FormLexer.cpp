/*
 * Splits the text of a form description into tokens, holding exactly one decoded token ahead of
 * the parser. Next skips blanks, resets the current token and picks a scanning routine by the
 * first character; every routine leaves the position just past what it consumed, where the next
 * one starts. Looking past the end yields a zero character, so the digit and letter loops stop
 * there unaided. The text is only viewed, not copied, so it must outlive the lexer.
 */
#include "platform/classes/FormLexer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/classes/Errors.h"
#include "platform/rtl/Utf8.h"

namespace classes {

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked the digit. Setting bit 0x20 folds case: 'B' (0x42) becomes 'b'
// (0x62), giving 1 + 10 = 11.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

constexpr char kSymbols[] = "=:[](){}<>,+";

std::string describe(char c) {
  auto byte = static_cast<unsigned char>(c);
  if (byte >= 32 && byte < 127) return std::string("'") + c + "'";
  return "character #" + std::to_string(byte);
}

}  // namespace

FormLexer::FormLexer(std::string_view text) : text_(text) {
  if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a UTF-8 byte order mark
  // An error in this first token is raised before the parser can call SetWhere, so its message
  // carries the line alone.
  Next();
}

void FormLexer::Fail(const std::string& what, int line) const { throw EParserError(line, where_, what); }

void FormLexer::skipBlanks() {
  while (!atEnd()) {
    char c = peek();
    // A CR LF pair counts once, at its LF; a CR on its own also ends a line.
    if (c == '\n' || (c == '\r' && peek(1) != '\n')) {
      ++line_;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      return;
    }
    ++pos_;
  }
}

void FormLexer::Next() {
  skipBlanks();
  // The fresh token has kind End, so at the end of the text further calls keep giving End.
  current_ = Token{};
  current_.line = line_;
  if (atEnd()) return;
  char c = peek();
  if (isLetter(c)) {
    lexIdent();
  } else if (isDigit(c) || c == '$' || (c == '-' && (isDigit(peek(1)) || peek(1) == '$'))) {
    lexNumber();
  } else if (c == '\'' || c == '#') {
    lexString();
  } else if (std::strchr(kSymbols, c)) {
    current_.kind = TokenKind::Symbol;
    current_.symbol = c;
    ++pos_;
  } else {
    Fail("unexpected " + describe(c));
  }
}

void FormLexer::lexIdent() {
  size_t start = pos_;
  for (;;) {
    while (isLetter(peek()) || isDigit(peek())) ++pos_;
    if (peek() != '.') break;
    // A qualified name is one token: Font.Name passes, while a dot followed by a blank or digit is
    // an error.
    if (!isLetter(peek(1))) Fail("a qualified name needs a name after '.'");
    ++pos_;
  }
  current_.kind = TokenKind::Ident;
  current_.text = std::string(text_.substr(start, pos_ - start));
}

void FormLexer::lexNumber() {
  size_t start = pos_;
  bool negative = peek() == '-';
  if (negative) ++pos_;
  if (peek() == '$') {
    ++pos_;
    size_t digits = pos_;
    while (isHexDigit(peek())) ++pos_;
    uint64_t value = 0;
    auto [end, error] = std::from_chars(text_.data() + digits, text_.data() + pos_, value, 16);
    if (digits == pos_ || error != std::errc()) Fail("a hexadecimal number needs 1 to 16 digits");
    current_.kind = TokenKind::Integer;
    // Unsigned arithmetic: $FFFFFFFFFFFFFFFF and -$8000000000000000 wrap instead of overflowing.
    current_.integer = static_cast<int64_t>(negative ? 0 - value : value);
  } else {
    while (isDigit(peek())) ++pos_;
    bool real = false;
    if (peek() == '.' && isDigit(peek(1))) {
      real = true;
      for (++pos_; isDigit(peek()); ++pos_) {
      }
    }
    if ((peek() == 'e' || peek() == 'E') &&
        (isDigit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && isDigit(peek(2))))) {
      real = true;
      // Skips the E and the sign or first digit after it; the loop takes the rest.
      pos_ += 2;
      while (isDigit(peek())) ++pos_;
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    if (real) {
      auto [end, error] = std::from_chars(first, last, current_.real);
      if (error != std::errc() || !std::isfinite(current_.real)) Fail("the number is out of range");
      current_.kind = TokenKind::Float;
    } else {
      // The range includes the minus sign, so -9223372036854775808 is read without overflowing.
      auto [end, error] = std::from_chars(first, last, current_.integer);
      if (error != std::errc()) Fail("the integer " + std::string(first, last) + " is out of range");
      current_.kind = TokenKind::Integer;
    }
  }
  // Keeps 12abc or 1. from being split into a number and something else.
  if (isLetter(peek()) || isDigit(peek()) || peek() == '.') Fail("malformed number");
}

void FormLexer::lexString() {
  current_.kind = TokenKind::String;
  // 'a'#13#10'b' gives one token of four bytes; a blank between pieces ends it.
  while (peek() == '\'' || peek() == '#') {
    if (peek() == '\'') {
      appendQuoted(current_.text);
    } else {
      appendCharCode(current_.text);
    }
  }
}

void FormLexer::appendQuoted(std::string& out) {
  ++pos_;
  for (;;) {
    if (atEnd() || peek() == '\n' || peek() == '\r') Fail("unterminated string");
    char c = peek();
    if (c == '\'') {
      // Of a doubled quote the first is skipped and the second appended, so 'it''s' yields it's.
      if (peek(1) != '\'') break;
      ++pos_;
    } else if (static_cast<unsigned char>(c) < 32 && c != '\t') {
      Fail("unexpected " + describe(c) + " in a string");
    }
    out += c;
    ++pos_;
  }
  ++pos_;
}

void FormLexer::appendCharCode(std::string& out) {
  ++pos_;
  bool hex = peek() == '$';
  if (hex) ++pos_;
  size_t start = pos_;
  while (hex ? isHexDigit(peek()) : isDigit(peek())) ++pos_;
  uint32_t code = 0;
  auto [end, error] = std::from_chars(text_.data() + start, text_.data() + pos_, code, hex ? 16 : 10);
  // Surrogate halves are refused because UTF-8 cannot encode them, so a character above #65535
  // needs its single full code.
  if (start == pos_ || error != std::errc() || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    Fail("invalid character code #" + std::string(text_.substr(start - (hex ? 1 : 0), pos_ - start + hex)));
  }
  AppendUtf8(out, code);
}

std::string FormLexer::ReadHexBytes() {
  std::string bytes;
  // Holds the first digit of a pair, or -1 between pairs; blanks may even separate the two digits.
  int high = -1;
  for (;;) {
    skipBlanks();
    if (atEnd()) Fail("binary data without its closing '}'");
    char c = peek();
    if (c == '}') break;
    if (!isHexDigit(c)) Fail("unexpected " + describe(c) + " in binary data");
    if (high < 0) {
      high = hexValue(c);
    } else {
      bytes += static_cast<char>(high * 16 + hexValue(c));
      high = -1;
    }
    ++pos_;
  }
  if (high >= 0) Fail("binary data with an odd number of hexadecimal digits");
  ++pos_;
  Next();
  return bytes;
}

}  // namespace classes
