/*
 * Separates literal values from the text around them, so that texts differing only in those values
 * can share SQL. BoundLiteralValue decides which literals can be bound. For a condition being
 * translated, LiteralMarker holds a literal's place until PlaceBoundLiterals swaps in a numbered
 * placeholder; for a whole text, ShapeOf collects the values and builds a key that leaves them
 * out.
 */
#include "dao/sql/BoundLiterals.h"

#include <algorithm>

#include "dao/sql/DateText.h"
#include "dao/sql/Tokenizer.h"

namespace jetsql {

namespace {

constexpr char kMarkerEdge = '\0';
// An integer of 19 digits or more is translated as a real (it may not fit 64 bits).
constexpr size_t kLongestBoundInteger = 18;

std::optional<ExprKind> literalKind(TokenKind kind) {
  switch (kind) {
    case TokenKind::String: return ExprKind::String;
    case TokenKind::Integer: return ExprKind::Integer;
    case TokenKind::Date: return ExprKind::Date;
    default: return std::nullopt;
  }
}

// The token as it stands in a shape key: its kind, and its text unless it is a bound literal.
void appendToken(std::string& key, const Token& token, bool bound) {
  // The kind letter and the length before the text keep token borders clear, so different token
  // runs cannot build the same key. A bound literal leaves its letter alone: "= 17" and "= 18"
  // give one key.
  key += static_cast<char>('a' + static_cast<int>(token.kind));
  if (bound) return;
  key += std::to_string(token.text.size());
  key += ':';
  key += token.text;
}

}  // namespace

std::optional<Variant> BoundLiteralValue(ExprKind kind, std::string_view text) {
  switch (kind) {
    case ExprKind::String: return Variant(std::string(text));
    case ExprKind::Integer:
      if (text.size() > kLongestBoundInteger) return std::nullopt;
      return Variant(static_cast<int64_t>(std::stoll(std::string(text))));
    case ExprKind::Date:
      if (auto date = ParseJetDate(text)) return Variant(FormatStorageDate(*date));
      return std::nullopt;
    default: return std::nullopt;
  }
}

std::string LiteralMarker(size_t index) {
  return kMarkerEdge + std::to_string(index) + kMarkerEdge;
}

std::string PlaceBoundLiterals(const std::string& sql, std::vector<BoundLiteral>& literals, int firstPlaceholder) {
  // Indexed by literal; 0 means not seen yet, so numbering must start at 1 or above. With markers
  // 2, 0, 2 and a first placeholder of 3, the SQL gets ?3, ?4, ?3, literal 1 is dropped, and the
  // list ends as literal 2, then literal 0.
  std::vector<int> placeholders(literals.size(), 0);
  int next = firstPlaceholder;
  std::string out;
  out.reserve(sql.size());
  size_t at = 0;
  for (size_t open = sql.find(kMarkerEdge); open != std::string::npos; open = sql.find(kMarkerEdge, at)) {
    const size_t close = sql.find(kMarkerEdge, open + 1);
    const size_t index = std::stoul(sql.substr(open + 1, close - open - 1));
    if (placeholders[index] == 0) placeholders[index] = next++;
    out.append(sql, at, open - at);
    out += '?' + std::to_string(placeholders[index]);
    at = close + 1;
  }
  out.append(sql, at, std::string::npos);
  std::vector<BoundLiteral> placed;
  for (size_t i = 0; i < literals.size(); ++i) {
    if (placeholders[i] == 0) continue;
    literals[i].placeholder = placeholders[i];
    placed.push_back(std::move(literals[i]));
  }
  std::sort(placed.begin(), placed.end(),
            [](const BoundLiteral& a, const BoundLiteral& b) { return a.placeholder < b.placeholder; });
  literals = std::move(placed);
  return out;
}

std::optional<TextShape> ShapeOf(std::string_view jetSql) {
  const std::vector<Token> tokens = Tokenize(jetSql);
  TextShape shape;
  int selects = 0;
  for (const Token& token : tokens) {
    if (token.kind == TokenKind::Error) return std::nullopt;
    // A text with a second SELECT, such as a subquery or a union, gets no shape.
    if (token.IsWord("SELECT") && ++selects > 1) return std::nullopt;
    std::optional<Variant> value;
    if (auto kind = literalKind(token.kind)) value = BoundLiteralValue(*kind, token.text);
    if (token.kind == TokenKind::Date && !value) return std::nullopt;
    // A literal too long to bind keeps its text in the key, so texts that differ in it stay apart.
    appendToken(shape.key, token, value.has_value());
    if (value) shape.literals.emplace_back(token.begin, std::move(*value));
  }
  return shape;
}

}  // namespace jetsql
