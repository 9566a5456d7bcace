// Expressions, by precedence from the loosest: Imp, Eqv, Xor, Or, And, Not, comparisons (= <> < >
// <= >= Like Between In Is), &, + -, Mod, \, * /, unary - +, ^.

#include <array>

#include "dao/sql/DateText.h"
#include "dao/sql/Parser.h"
#include "dao/sql/ParserCore.h"

namespace jetsql {
namespace {

// Parses expressions by recursive descent with one method per precedence level: each reads its
// operands from the next tighter level and joins them with MakeNode, which records source range
// and depth. TopExpression is the entry for a whole expression and also checks the token after it,
// while Expression serves nested ones, and subqueries go back through Select. The position in
// tokens_ is shared state that only moves forward, and the Fail functions do not return. The
// operators below run from loosest to tightest, and their index is the level number in
// LogicalLevel.
constexpr std::array<std::string_view, 5> kLogicalOperators{"IMP", "EQV", "XOR", "OR", "AND"};

// Covers the symbols only; LIKE, BETWEEN, IN and IS are words and are handled in ComparisonLevel
// itself.
bool IsComparison(const Token& t) {
  static constexpr std::array<std::string_view, 6> kSymbols{"=", "<>", "<", ">", "<=", ">="};
  for (auto s : kSymbols) {
    if (t.IsSymbol(s)) return true;
  }
  return false;
}

// The name as a parameter would be called: brackets and backquotes gone, qualifiers kept.
std::string NameText(std::string_view source) {
  std::string out;
  for (char c : source) {
    if (c != '[' && c != ']' && c != '`') out += c;
  }
  return out;
}

}  // namespace

// Call it right after the node's last token was taken: the end of the range is the end of the
// token before pos_. The caller passes begin, since it was read before the operands.
Expr Parser::MakeNode(ExprKind kind, std::string op, std::vector<Expr> args, size_t begin) {
  Expr node;
  node.kind = kind;
  node.op = std::move(op);
  node.begin = begin;
  node.end = pos_ > 0 ? tokens_[pos_ - 1].end : begin;
  // Depth is one more than that of the deepest argument, and must be computed before args is
  // moved. CheckHeight is needed besides DepthGuard because a chain such as 1 + 1 + 1 is built in
  // a loop and deepens the tree without deepening the recursion.
  for (const auto& a : args) node.depth = std::max(node.depth, a.depth + 1);
  node.args = std::move(args);
  CheckHeight(node);
  return node;
}

// An expression may be followed by the end, a symbol or a keyword that belongs to the surrounding
// statement. Anything else means two operands side by side, as in "a b" or "1 2", and is reported
// as a missing operator.
Expr Parser::TopExpression() {
  expressionStart_ = Peek().begin;
  Expr e = Expression();
  const Token& next = Peek();
  switch (next.kind) {
    case TokenKind::End:
    case TokenKind::Symbol:
      // NameOrCall leaves the dot of "t.*" unread, so such a form ends up here when it stands
      // where an expression is needed.
      if (next.IsSymbol(".") || next.IsSymbol("!")) FailExpression(ExpressionFault::InvalidDot);
      return e;
    case TokenKind::Name:
      if (AtClauseKeyword() || IsReserved(next)) return e;
      FailExpression(ExpressionFault::MissingOperator);
    case TokenKind::Error: FailAtToken();
    default: FailExpression(ExpressionFault::MissingOperator);
  }
}

Expr Parser::Expression() {
  DepthGuard guard(*this);
  return ImpLevel();
}

Expr Parser::ImpLevel() { return LogicalLevel(0); }

Expr Parser::LogicalLevel(int level) {
  if (level == static_cast<int>(kLogicalOperators.size())) return NotLevel();
  const size_t begin = Peek().begin;
  const std::string_view op = kLogicalOperators[level];
  Expr left = LogicalLevel(level + 1);
  if (!Peek().IsWord(op)) return left;
  // AND and OR gather all their operands in one node: a AND b AND c has three arguments, which
  // keeps long conditions shallow. The other operators nest to the left, so a IMP b IMP c is (a
  // IMP b) IMP c.
  const bool flat = op == "AND" || op == "OR";
  std::vector<Expr> args;
  args.push_back(std::move(left));
  while (TakeWord(op)) {
    args.push_back(LogicalLevel(level + 1));
    if (!flat) {
      std::vector<Expr> pair;
      // The swap empties args, so it then holds only the combined node, which becomes the left
      // operand of the next round.
      pair.swap(args);
      args.push_back(MakeNode(ExprKind::Logical, std::string(op), std::move(pair), begin));
    }
  }
  if (!flat) return std::move(args.front());
  return MakeNode(ExprKind::Logical, std::string(op), std::move(args), begin);
}

// NOT is looser than the comparisons: NOT a = b negates the whole comparison. NOT NOT a recurses
// without passing through Expression, so it needs its own guard.
Expr Parser::NotLevel() {
  const size_t begin = Peek().begin;
  if (!TakeWord("NOT")) return ComparisonLevel();
  DepthGuard guard(*this);
  std::vector<Expr> args;
  args.push_back(NotLevel());
  return MakeNode(ExprKind::Unary, "NOT", std::move(args), begin);
}

// Comparisons chain to the left: a = b = c is (a = b) = c. Each round turns the node so far into
// the first argument of the next one, until no comparison follows.
Expr Parser::ComparisonLevel() {
  const size_t begin = Peek().begin;
  Expr left = ConcatLevel();
  for (;;) {
    std::vector<Expr> args;
    if (IsComparison(Peek())) {
      const std::string op = Take().text;
      const Token& q = Peek();
      // The parenthesis is required in the test, so a column called Any can still be an operand.
      // SOME is stored as ANY, its synonym.
      if ((q.IsWord("ANY") || q.IsWord("SOME") || q.IsWord("ALL")) && Peek(1).IsSymbol("(")) {
        const std::string quantifier = q.IsWord("ALL") ? "ALL" : "ANY";
        Take();
        Take();
        if (!Peek().IsWord("SELECT")) FailExpression(ExpressionFault::Plain);
        auto sub = Select();
        if (!TakeSymbol(")")) FailExpression(ExpressionFault::Missing);
        args.push_back(std::move(left));
        left = MakeNode(ExprKind::Quantified, op, std::move(args), begin);
        left.text = quantifier;
        left.subquery = std::move(sub);
        continue;
      }
      args.push_back(std::move(left));
      args.push_back(ConcatLevel());
      left = MakeNode(ExprKind::Compare, op, std::move(args), begin);
      continue;
    }
    bool negated = false;
    // NOT is taken only when LIKE, BETWEEN or IN follows; thus once it is consumed, one of those
    // branches below must match.
    if (Peek().IsWord("NOT") && (Peek(1).IsWord("LIKE") || Peek(1).IsWord("BETWEEN") || Peek(1).IsWord("IN"))) {
      Take();
      negated = true;
    }
    args.push_back(std::move(left));
    if (TakeWord("LIKE")) {
      args.push_back(ConcatLevel());
      left = MakeNode(ExprKind::Like, "LIKE", std::move(args), begin);
    } else if (TakeWord("BETWEEN")) {
      // The bounds are read with ConcatLevel, which does not take AND, so the AND between them is
      // left for the next line and not read as a logical operator.
      args.push_back(ConcatLevel());
      if (!TakeWord("AND")) FailExpression(ExpressionFault::Plain);
      args.push_back(ConcatLevel());
      left = MakeNode(ExprKind::Between, "BETWEEN", std::move(args), begin);
    } else if (TakeWord("IN")) {
      if (!TakeSymbol("(")) FailExpression(ExpressionFault::Plain);
      DepthGuard guard(*this);
      if (Peek().IsWord("SELECT")) {
        auto sub = Select();
        if (!TakeSymbol(")")) FailExpression(ExpressionFault::Missing);
        left = MakeNode(ExprKind::InSelect, "IN", std::move(args), begin);
        left.subquery = std::move(sub);
      } else {
        // The tested value is args[0] and the list items follow it. ExpressionList also takes the
        // closing parenthesis, and an empty list leaves args[0] alone.
        for (auto& item : ExpressionList()) args.push_back(std::move(item));
        left = MakeNode(ExprKind::InList, "IN", std::move(args), begin);
      }
    } else if (TakeWord("IS")) {
      // With IS the NOT comes after the keyword, so the flag is set here instead of in the
      // lookahead above.
      negated = TakeWord("NOT");
      if (!TakeWord("NULL")) FailExpression(ExpressionFault::MissingOperator);
      left = MakeNode(ExprKind::IsNull, "IS", std::move(args), begin);
    } else {
      // No comparison follows: left was moved into args, so it is handed back from there.
      return std::move(args.front());
    }
    left.negated = negated;
  }
}

// Joins all operands in one node, like AND and OR. Arithmetic binds tighter: "n" & 1 + 2 joins "n"
// with the sum 3.
Expr Parser::ConcatLevel() {
  const size_t begin = Peek().begin;
  Expr first = AdditiveLevel();
  if (!Peek().IsSymbol("&")) return first;
  std::vector<Expr> args;
  args.push_back(std::move(first));
  while (TakeSymbol("&")) args.push_back(AdditiveLevel());
  return MakeNode(ExprKind::Concat, "&", std::move(args), begin);
}

namespace {
// One left-associative binary level: operand, then (operator operand)*.
template <typename Operand, typename IsOperator>
Expr BinaryChain(Parser& parser, size_t begin, Operand operand, IsOperator isOperator,
                 Expr (Parser::*make)(ExprKind, std::string, std::vector<Expr>, size_t)) {
  // isOperator takes the operator token only if it belongs to this level, and otherwise returns
  // nullopt and ends the chain. Nesting to the left makes 10 - 4 - 3 come out as (10 - 4) - 3 = 3.
  Expr left = operand();
  while (auto op = isOperator()) {
    std::vector<Expr> args;
    args.push_back(std::move(left));
    args.push_back(operand());
    left = (parser.*make)(ExprKind::Binary, *op, std::move(args), begin);
  }
  return left;
}
}  // namespace

Expr Parser::AdditiveLevel() {
  return BinaryChain(*this, Peek().begin, [this] { return ModLevel(); },
                     [this]() -> std::optional<std::string> {
                       if (Peek().IsSymbol("+") || Peek().IsSymbol("-")) return Take().text;
                       return std::nullopt;
                     },
                     &Parser::MakeNode);
}

// Mod is looser than the other divisions and multiplication: 10 Mod 4 * 2 is 10 Mod 8, which gives
// 2.
Expr Parser::ModLevel() {
  return BinaryChain(*this, Peek().begin, [this] { return IntDivLevel(); },
                     [this]() -> std::optional<std::string> {
                       if (TakeWord("MOD")) return "MOD";
                       return std::nullopt;
                     },
                     &Parser::MakeNode);
}

Expr Parser::IntDivLevel() {
  return BinaryChain(*this, Peek().begin, [this] { return MultiplicativeLevel(); },
                     [this]() -> std::optional<std::string> {
                       if (TakeSymbol("\\")) return "\\";
                       return std::nullopt;
                     },
                     &Parser::MakeNode);
}

Expr Parser::MultiplicativeLevel() {
  return BinaryChain(*this, Peek().begin, [this] { return UnaryLevel(); },
                     [this]() -> std::optional<std::string> {
                       if (Peek().IsSymbol("*") || Peek().IsSymbol("/")) return Take().text;
                       return std::nullopt;
                     },
                     &Parser::MakeNode);
}

// The sign is looser than the power, so -2 ^ 2 is -(2 ^ 2) = -4, but tighter than multiplication.
// Repeated signs recurse here, hence the guard.
Expr Parser::UnaryLevel() {
  const size_t begin = Peek().begin;
  if (!Peek().IsSymbol("-") && !Peek().IsSymbol("+")) return PowerLevel();
  const std::string op = Take().text;
  DepthGuard guard(*this);
  std::vector<Expr> args;
  args.push_back(UnaryLevel());
  return MakeNode(ExprKind::Unary, op, std::move(args), begin);
}

Expr Parser::PowerLevel() {
  const size_t begin = Peek().begin;
  Expr left = Primary();
  // Powers group to the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
  while (TakeSymbol("^")) {
    std::vector<Expr> args;
    args.push_back(std::move(left));
    if (Peek().IsSymbol("-") || Peek().IsSymbol("+")) {
      // A signed exponent goes back through UnaryLevel, which also takes any further powers: 2 ^
      // -1 ^ 2 is 2 ^ (-(1 ^ 2)).
      args.push_back(UnaryLevel());
    } else {
      args.push_back(Primary());
    }
    left = MakeNode(ExprKind::Binary, "^", std::move(args), begin);
  }
  return left;
}

Expr Parser::Primary() {
  const Token& t = Peek();
  switch (t.kind) {
    case TokenKind::Error: FailAtToken();
    case TokenKind::String:
    case TokenKind::Integer:
    case TokenKind::Real:
    case TokenKind::Date: return Literal();
    // A quoted name skips the constant and reserved word tests below, so [Null] is a name and not
    // the constant.
    case TokenKind::QuotedName: return NameOrCall();
    case TokenKind::Name: break;
    case TokenKind::Symbol:
      if (t.IsSymbol("(")) return Parenthesized();
      if (t.IsSymbol(")")) FailExpression(ExpressionFault::Extra);
      if (t.IsSymbol(",")) FailExpression(ExpressionFault::Comma);
      FailExpression(ExpressionFault::Plain);
    case TokenKind::End: FailExpression(ExpressionFault::Plain);
  }
  const size_t begin = t.begin;
  struct Constant {
    std::string_view word;
    ExprKind kind;
    int value;
  };
  // Truth is -1 as in Jet, not 1. The words are tested before IsReserved, so they count as values
  // wherever an operand is expected.
  static constexpr std::array<Constant, 7> kConstants{
      Constant{"NULL", ExprKind::Null, 0},     Constant{"TRUE", ExprKind::Boolean, -1},
      Constant{"YES", ExprKind::Boolean, -1},  Constant{"ON", ExprKind::Boolean, -1},
      Constant{"FALSE", ExprKind::Boolean, 0}, Constant{"NO", ExprKind::Boolean, 0},
      Constant{"OFF", ExprKind::Boolean, 0}};
  for (const auto& c : kConstants) {
    if (t.IsWord(c.word)) {
      Take();
      Expr e = MakeNode(c.kind, "", {}, begin);
      e.number = c.value;
      return e;
    }
  }
  // Without a parenthesis EXISTS is not a test here and falls through to the checks below.
  if (t.IsWord("EXISTS") && Peek(1).IsSymbol("(")) {
    Take();
    Take();
    DepthGuard guard(*this);
    if (!Peek().IsWord("SELECT")) FailExpression(ExpressionFault::Plain);
    auto sub = Select();
    if (!TakeSymbol(")")) FailExpression(ExpressionFault::Missing);
    Expr e = MakeNode(ExprKind::Exists, "", {}, begin);
    e.subquery = std::move(sub);
    return e;
  }
  if (IsReserved(t)) FailExpression(ExpressionFault::Plain);
  return NameOrCall();
}

// Primary sends only string, integer, real and date tokens here, so default means a date. The
// literal's text is kept for all of them; a date also gets its number.
Expr Parser::Literal() {
  const Token& t = Take();
  Expr e;
  e.begin = t.begin;
  e.end = t.end;
  e.text = t.text;
  switch (t.kind) {
    case TokenKind::String: e.kind = ExprKind::String; break;
    case TokenKind::Integer: e.kind = ExprKind::Integer; break;
    case TokenKind::Real: e.kind = ExprKind::Real; break;
    default: {
      e.kind = ExprKind::Date;
      const auto date = ParseJetDate(t.text);
      // The token only has the outer form of a date; text that ParseJetDate cannot read is refused
      // here.
      if (!date) FailExpression(ExpressionFault::Date);
      e.number = *date;
    }
  }
  return e;
}

Expr Parser::Parenthesized() {
  const size_t begin = Take().begin;
  DepthGuard guard(*this);
  if (Peek().IsWord("SELECT")) {
    auto sub = Select();
    if (!TakeSymbol(")")) FailExpression(ExpressionFault::Missing);
    Expr e = MakeNode(ExprKind::Subquery, "", {}, begin);
    e.subquery = std::move(sub);
    return e;
  }
  Expr inner = Expression();
  // The parentheses leave no node of their own: the inner expression is returned with its own
  // range, which does not include them.
  if (TakeSymbol(")")) return inner;
  if (Peek().IsSymbol(",")) FailExpression(ExpressionFault::Comma);
  if (Peek().kind == TokenKind::Error) FailAtToken();
  // If the input or clause ends here, the closing parenthesis is missing; if another operand
  // follows, an operator is.
  if (AtEnd() || AtClauseKeyword()) FailExpression(ExpressionFault::Missing);
  FailExpression(ExpressionFault::MissingOperator);
}

// The caller has taken the opening parenthesis; this takes the closing one. An empty list is
// allowed, but in "(1, )" the comma requires another item, and Primary fails on the parenthesis.
std::vector<Expr> Parser::ExpressionList() {
  std::vector<Expr> items;
  if (TakeSymbol(")")) return items;
  for (;;) {
    items.push_back(Expression());
    if (TakeSymbol(")")) return items;
    if (!TakeSymbol(",")) {
      if (Peek().kind == TokenKind::Error) FailAtToken();
      if (AtEnd() || AtClauseKeyword()) FailExpression(ExpressionFault::Missing);
      FailExpression(ExpressionFault::MissingOperator);
    }
  }
}

Expr Parser::NameOrCall() {
  const Token first = Take();
  const size_t begin = first.begin;
  // Only an unquoted name can be a call; a quoted name before a parenthesis stays a plain name.
  if (first.kind == TokenKind::Name && Peek().IsSymbol("(")) {
    Take();
    DepthGuard guard(*this);
    std::vector<Expr> args;
    if (Peek().IsSymbol("*") && Peek(1).IsSymbol(")")) {
      // The star's token is taken while the arguments are evaluated, before MakeNode runs, so the
      // node's range ends at the star and not at the name before it.
      Expr star = MakeNode(ExprKind::Star, "*", {}, Take().begin);
      Take();
      args.push_back(std::move(star));
    } else {
      args = ExpressionList();
    }
    Expr call = MakeNode(ExprKind::Call, "", std::move(args), begin);
    call.text = first.text;
    return call;
  }
  std::vector<std::string> parts{first.text};
  // A separator is taken only when a name follows it, so a.b!c gives the parts a, b and c, while
  // in "t.*" the dot and star stay for the caller.
  while ((Peek().IsSymbol(".") || Peek().IsSymbol("!")) && Peek(1).IsAnyName()) {
    Take();
    parts.push_back(Take().text);
  }
  if (Peek().IsSymbol(".") || Peek().IsSymbol("!")) {
    if (!(Peek(1).IsSymbol("*"))) FailExpression(ExpressionFault::InvalidDot);
  }
  Expr name = MakeNode(ExprKind::Name, "", {}, begin);
  name.parts = std::move(parts);
  // Needs name.end, which MakeNode has just set. For [Order Details].[Qty] the parts hold the two
  // names, and text becomes "Order Details.Qty".
  name.text = NameText(SourceText(begin, name.end));
  return name;
}

}  // namespace jetsql
