/*
 * Turns one text into a syntax tree by working through a token list with a single position that
 * every parsing method shares. Peek looks at a token without moving, while Take, and through it
 * the position, moves forward. Nesting is counted in depth_, which DepthGuard raises and lowers
 * around a scope; it is a friend because both counter methods are private.
 */
#pragma once
// The recursive-descent parser behind Parser.h, shared by the files that parse expressions,
// queries and DDL.

#include <string_view>
#include <vector>

#include "dao/sql/DaoErrors.h"
#include "dao/sql/SyntaxTree.h"
#include "dao/sql/Token.h"

namespace jetsql {

class Parser {
 public:
  explicit Parser(std::string_view text);

  Statement WholeStatement();
  Expr StandaloneCondition();
  std::vector<OrderItem> StandaloneOrderBy();

 private:
  friend class DepthGuard;

  // --- tokens
  const Token& Peek(size_t ahead = 0) const;
  // Stops at the last token instead of running past it: with three tokens, pos_ goes 0, 1, 2 and
  // then stays 2, so further calls return the last one again. The list must hold at least one
  // token, since size() - 1 would wrap around on an empty one.
  const Token& Take() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool TakeWord(std::string_view word);
  bool TakeSymbol(std::string_view symbol);
  bool AtEnd() const { return Peek().kind == TokenKind::End; }
  bool AtClauseKeyword(size_t ahead = 0) const;
  bool IsReserved(const Token& token) const;
  std::string SourceText(size_t begin, size_t end) const;

  // --- errors
  [[noreturn]] void Fail(int number) const;
  [[noreturn]] void FailExpression(ExpressionFault fault) const;
  [[noreturn]] void FailAtToken() const;  // the fault the current token shows, in an expression
  void Deeper();
  // Must be matched with exactly one completed Deeper, or the count drifts for the rest of the
  // parse.
  void Shallower() { --depth_; }
  Expr& CheckHeight(Expr& node) const;

  // --- expressions (ExpressionParser.cpp)
  Expr TopExpression();  // an expression that must be followed by a clause boundary
  Expr Expression();
  Expr ImpLevel();
  Expr LogicalLevel(int level);
  Expr NotLevel();
  Expr ComparisonLevel();
  Expr ConcatLevel();
  Expr AdditiveLevel();
  Expr ModLevel();
  Expr IntDivLevel();
  Expr MultiplicativeLevel();
  Expr UnaryLevel();
  Expr PowerLevel();
  Expr Primary();
  Expr NameOrCall();
  Expr Literal();
  Expr Parenthesized();
  std::vector<Expr> ExpressionList();  // "(" a, b ")" after the "(" was taken
  Expr MakeNode(ExprKind kind, std::string op, std::vector<Expr> args, size_t begin);

  // --- queries (Parser.cpp)
  std::vector<ParameterDecl> Parameters();
  std::shared_ptr<SelectStatement> Select();
  SelectCore OneSelect();
  void SelectHead(SelectCore& core);
  void SelectItems(SelectCore& core);
  std::vector<TableRef> FromList();
  TableRef JoinedTable();
  TableRef TablePrimary();
  std::string Alias();
  std::vector<OrderItem> OrderList(int errorNumber);
  std::shared_ptr<TransformStatement> Transform();
  std::shared_ptr<InsertStatement> Insert();
  std::shared_ptr<UpdateStatement> Update();
  std::shared_ptr<DeleteStatement> Delete();
  std::string TableName(int errorNumber);
  std::string InDatabase(int errorNumber);

  // --- DDL (DdlParser.cpp)
  Statement Create();
  Statement Drop();
  Statement Alter();
  ColumnDef ColumnDefinition();
  void ColumnType(ColumnDef& column, int errorNumber);
  ConstraintDef TableConstraint(std::string name);
  void ReferentialActions(bool& cascadeUpdate, bool& cascadeDelete);
  std::vector<std::string> NameList(int errorNumber);
  std::string DdlName(int errorNumber);

  // A view, not a copy: the caller's characters must stay alive and unchanged while the parser
  // uses them.
  std::string_view text_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int depth_ = 0;
  size_t expressionStart_ = 0;
  int clauseError_ = kSelectStatement;
};

class DepthGuard {
 public:
  // If Deeper throws, the guard was never constructed, so its destructor does not run and
  // Shallower is not called.
  explicit DepthGuard(Parser& parser) : parser_(parser) { parser_.Deeper(); }
  ~DepthGuard() { parser_.Shallower(); }
  // A copy would call Shallower a second time for a single Deeper.
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

 private:
  Parser& parser_;
};

}  // namespace jetsql
