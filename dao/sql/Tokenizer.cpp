/*
 * Reads Jet SQL text from left to right in one pass. Run collects tokens from Next until one is
 * End or Error; Next skips blanks and comments, then picks a reader by the first character. The
 * readers share pos_: each moves it past what it took and then calls Make, which uses it as the
 * token's end. Text that cannot be read goes to Fail, which uses up the remaining input.
 */
#include "dao/sql/Tokenizer.h"

#include <array>
#include <cctype>

#include "dao/sql/TextCollation.h"

namespace jetsql {

// Only a plain name can match, so [Select] in brackets stays a name where the parser looks for the
// keyword. The casts matter because toupper is undefined for negative values, which non-ASCII
// bytes can have in a plain char.
bool Token::IsWord(std::string_view word) const {
  if (kind != TokenKind::Name || text.size() != word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i])))
      return false;
  }
  return true;
}

namespace {

bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool IsNamePart(unsigned char c) { return IsNameStart(c) || std::isdigit(c); }
bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

class Scanner {
 public:
  // A NUL byte ends what can be read: SQLite would cut the statement there.
  explicit Scanner(std::string_view text)
      : text_(text.substr(0, text.find('\0'))), hasNul_(text_.size() < text.size()) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    for (;;) {
      Token token = Next();
      const bool last = token.kind == TokenKind::End || token.kind == TokenKind::Error;
      tokens.push_back(std::move(token));
      if (last) return tokens;
    }
  }

 private:
  // Gives 0 past the end, so the readers can look a character or two ahead without a bounds check.
  // text_ holds no NUL, so 0 means nothing else.
  unsigned char At(size_t i) const { return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0; }

  Token Make(TokenKind kind, size_t begin, std::string value) {
    return Token{kind, std::move(value), begin, pos_, TokenFault::None};
  }

  Token Fail(TokenFault fault, size_t begin) {
    pos_ = text_.size();
    return Token{TokenKind::Error, std::string(text_.substr(begin)), begin, text_.size(), fault};
  }

  // Skips blanks and comments; false when a comment does not end.
  bool SkipSpace() {
    for (;;) {
      while (pos_ < text_.size() && IsBlank(At(pos_))) ++pos_;
      if (At(pos_) != '/' || At(pos_ + 1) != '*') return true;
      // Searching from behind the two opening characters keeps their star from counting as part of
      // the close. The first close found ends the comment, so comments do not nest.
      const size_t close = text_.find("*/", pos_ + 2);
      if (close == std::string_view::npos) return false;
      pos_ = close + 2;
    }
  }

  Token Next() {
    if (!SkipSpace()) return Fail(TokenFault::Comment, pos_);
    const size_t begin = pos_;
    // Text cut at a NUL ends in an Error here, so a statement is not taken as complete when more
    // bytes followed.
    if (pos_ >= text_.size()) return hasNul_ ? Fail(TokenFault::Character, begin) : Make(TokenKind::End, begin, {});
    const unsigned char c = At(pos_);
    if (IsNameStart(c)) return PlainName(begin);
    if (std::isdigit(c) || (c == '.' && std::isdigit(At(pos_ + 1)))) return Number(begin);
    if (c == '"' || c == '\'') return Quoted(begin, c);
    if (c == '[') return Enclosed(begin, ']');
    if (c == '`') return Enclosed(begin, '`');
    if (c == '#') return DateLiteral(begin);
    return SymbolToken(begin);
  }

  // A trailing $ belongs to the name: the text forms of functions (Left$).
  Token PlainName(size_t begin) {
    while (pos_ < text_.size() && IsNamePart(At(pos_))) ++pos_;
    if (At(pos_) == '$') ++pos_;
    return Make(TokenKind::Name, begin, std::string(text_.substr(begin, pos_ - begin)));
  }

  Token Number(size_t begin) {
    bool real = false;
    while (std::isdigit(At(pos_))) ++pos_;
    if (At(pos_) == '.') {
      real = true;
      ++pos_;
      while (std::isdigit(At(pos_))) ++pos_;
    }
    const unsigned char e = At(pos_);
    // The e belongs to the number only when digits follow: 1e5 and 1e-5 are Real, while 1em gives
    // Integer 1 and then the name em. The step of two passes the e and the sign or first digit.
    if ((e == 'e' || e == 'E') &&
        (std::isdigit(At(pos_ + 1)) || ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && std::isdigit(At(pos_ + 2))))) {
      real = true;
      pos_ += 2;
      while (std::isdigit(At(pos_))) ++pos_;
    }
    return Make(real ? TokenKind::Real : TokenKind::Integer, begin, std::string(text_.substr(begin, pos_ - begin)));
  }

  Token Quoted(size_t begin, unsigned char quote) {
    std::string value;
    for (size_t i = begin + 1; i < text_.size(); ++i) {
      if (At(i) != quote) {
        value += text_[i];
        continue;
      }
      // 'it''s' becomes it's: the first of the two quotes is kept and the second stepped over. A
      // quote of the other kind is ordinary text.
      if (At(i + 1) == quote) {
        value += text_[i++];
        continue;
      }
      pos_ = i + 1;
      return Make(TokenKind::String, begin, std::move(value));
    }
    return Fail(TokenFault::String, begin);
  }

  Token Enclosed(size_t begin, char close) {
    const size_t end = text_.find(close, begin + 1);
    if (end == std::string_view::npos) return Fail(TokenFault::Bracket, begin);
    std::string_view name = text_.substr(begin + 1, end - begin - 1);
    // [a[b] fails here, because the first ] closes it and leaves a[b as the name.
    if (name.empty() || name.find('[') != std::string_view::npos) return Fail(TokenFault::Bracket, begin);
    pos_ = end + 1;
    return Make(TokenKind::QuotedName, begin, std::string(name));
  }

  Token DateLiteral(size_t begin) {
    const size_t end = text_.find('#', begin + 1);
    if (end == std::string_view::npos) return Fail(TokenFault::Date, begin);
    pos_ = end + 1;
    return Make(TokenKind::Date, begin, std::string(text_.substr(begin + 1, end - begin - 1)));
  }

  Token SymbolToken(size_t begin) {
    static constexpr std::array<std::string_view, 3> kPairs{"<>", "<=", ">="};
    // Pairs are tried before single characters, or <= would come out as < and =.
    for (auto pair : kPairs) {
      if (text_.substr(begin, 2) == pair) {
        pos_ = begin + 2;
        return Make(TokenKind::Symbol, begin, std::string(pair));
      }
    }
    static constexpr std::string_view kSingles = "&+-*/\\^=<>(),;.!";
    const char c = text_[begin];
    if (kSingles.find(c) == std::string_view::npos || c == '\0') return Fail(TokenFault::Character, begin);
    pos_ = begin + 1;
    return Make(TokenKind::Symbol, begin, std::string(1, c));
  }

  // Must stay declared before hasNul_, whose initializer compares the length of the cut text_ with
  // the full text.
  std::string_view text_;
  bool hasNul_;
  size_t pos_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) { return Scanner(text).Run(); }

}  // namespace jetsql
