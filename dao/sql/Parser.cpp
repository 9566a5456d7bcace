// Statements: PARAMETERS, SELECT (with UNION, INTO and joins), TRANSFORM, INSERT, UPDATE, DELETE,
// and the entry points. DDL is in DdlParser.cpp, expressions in ExpressionParser.cpp.

#include "dao/sql/Parser.h"

#include <array>
#include <cctype>

#include "dao/sql/DaoTypes.h"
#include "dao/sql/ParserCore.h"
#include "dao/sql/Tokenizer.h"

namespace jetsql {
namespace {

// Words that end an expression: the clause that follows begins with one of them.
constexpr std::array<std::string_view, 20> kClauseWords{
    "FROM", "WHERE", "GROUP", "HAVING", "ORDER", "UNION", "INTO", "AS",   "ON",     "INNER",
    "LEFT", "RIGHT", "JOIN",  "SET",    "VALUES", "PIVOT", "ASC", "DESC", "SELECT", "WITH"};

// Words that cannot stand for a name in an expression.
constexpr std::array<std::string_view, 21> kReservedWords{
    "SELECT", "FROM", "WHERE",  "GROUP",   "HAVING", "ORDER", "UNION", "INTO",  "AS",   "JOIN", "SET",
    "VALUES", "AND",  "OR",     "XOR",     "EQV",    "IMP",   "MOD",   "LIKE",  "BETWEEN", "IS"};

}  // namespace

Parser::Parser(std::string_view text) : text_(text) {
  // Checked before Tokenize, so an overlong text costs no tokenizing.
  if (text.size() > kMaxTextLength) Fail(kTooComplex);
  tokens_ = Tokenize(text);
}

// Looking past the end gives the last token again, so callers may look two tokens ahead without a
// bounds check. This relies on Tokenize returning at least one token.
const Token& Parser::Peek(size_t ahead) const {
  const size_t at = pos_ + ahead;
  return tokens_[at < tokens_.size() ? at : tokens_.size() - 1];
}

// Consumes nothing on a mismatch, which lets callers try one word after another.
bool Parser::TakeWord(std::string_view word) {
  if (!Peek().IsWord(word)) return false;
  Take();
  return true;
}

bool Parser::TakeSymbol(std::string_view symbol) {
  if (!Peek().IsSymbol(symbol)) return false;
  Take();
  return true;
}

// The end of the text does not count as a clause keyword, so callers that must reject an empty
// item test AtEnd() as well.
bool Parser::AtClauseKeyword(size_t ahead) const {
  const Token& t = Peek(ahead);
  if (t.IsSymbol(";")) return true;
  // Left(, Right( and Asc( are calls of the functions of those names.
  if ((t.IsWord("LEFT") || t.IsWord("RIGHT") || t.IsWord("ASC")) && Peek(ahead + 1).IsSymbol("(")) return false;
  for (auto word : kClauseWords) {
    if (t.IsWord(word)) return true;
  }
  return false;
}

bool Parser::IsReserved(const Token& t) const {
  for (auto word : kReservedWords) {
    if (t.IsWord(word)) return true;
  }
  return t.IsWord("NOT") || t.IsWord("IN");
}

// Takes a half-open range of byte offsets into the statement's text, as tokens carry them. An
// empty or out-of-range start gives an empty string, and an end beyond the text is cut off by
// substr.
std::string Parser::SourceText(size_t begin, size_t end) const {
  if (begin >= text_.size() || end <= begin) return {};
  return std::string(text_.substr(begin, end - begin));
}

void Parser::Fail(int number) const { ThrowDaoError(number); }

void Parser::FailExpression(ExpressionFault fault) const {
  // The expression runs from its start to the next clause of the statement.
  size_t end = text_.size();
  for (size_t i = pos_; i < tokens_.size(); ++i) {
    const Token& t = tokens_[i];
    if (t.kind == TokenKind::End || t.kind == TokenKind::Error) break;
    // With a missing operator, the current token is itself the misplaced one and belongs in the
    // quoted text even if it is a clause word. For the condition "A = 1 ORDER" the scan skips
    // ORDER and the message quotes the whole text.
    if (i > pos_ || fault != ExpressionFault::MissingOperator) {
      // AtClauseKeyword counts from pos_, so the absolute index becomes a distance.
      const size_t saved = i - pos_;
      if (AtClauseKeyword(saved)) {
        end = t.begin;
        break;
      }
    }
  }
  // The start can lie beyond the clause that was found; clamping it gives an empty quotation
  // instead of a negative length.
  size_t begin = std::min(expressionStart_, end);
  while (end > begin && std::isspace(static_cast<unsigned char>(text_[end - 1]))) --end;
  ThrowExpressionError(fault, text_.substr(begin, end - begin));
}

void Parser::FailAtToken() const {
  // The cases have no breaks, because FailExpression leaves by throwing. A token without a fault
  // of its own falls to the plain message.
  switch (Peek().fault) {
    case TokenFault::String: FailExpression(ExpressionFault::String);
    case TokenFault::Date: FailExpression(ExpressionFault::Date);
    case TokenFault::Bracket: FailExpression(ExpressionFault::Missing);
    default: FailExpression(ExpressionFault::Plain);
  }
}

// Bounds the recursion in progress, so heavily nested parentheses or subqueries end in an error
// before they exhaust the stack.
void Parser::Deeper() {
  if (++depth_ > kMaxDepth) Fail(kTooComplex);
}

// Bounds the height of the finished tree, whereas Deeper bounds the parser's own recursion. It
// returns the node, so the check can wrap the expression that builds it.
Expr& Parser::CheckHeight(Expr& node) const {
  if (node.depth > kMaxHeight) Fail(kTooComplex);
  return node;
}

// --- statements ---------------------------------------------------------------------------------

Statement Parser::WholeStatement() {
  Statement statement;
  if (Peek().IsWord("PARAMETERS")) statement.parameters = Parameters();
  // Read after the PARAMETERS clause, so this is the first token of the statement proper.
  const Token& first = Peek();
  // An opening parenthesis can also start a query, since the parts of a union may each be
  // enclosed.
  if (first.IsWord("SELECT") || first.IsSymbol("(")) {
    statement.kind = StatementKind::Select;
    statement.select = Select();
  } else if (first.IsWord("TRANSFORM")) {
    statement.kind = StatementKind::Transform;
    statement.transform = Transform();
  } else if (first.IsWord("INSERT")) {
    statement.kind = StatementKind::Insert;
    statement.insert = Insert();
  } else if (first.IsWord("UPDATE")) {
    statement.kind = StatementKind::Update;
    statement.update = Update();
  } else if (first.IsWord("DELETE")) {
    statement.kind = StatementKind::Delete;
    statement.remove = Delete();
  } else if (first.IsWord("CREATE")) {
    // Create builds a Statement of its own, so the declarations already read are moved into it
    // before it replaces this one.
    Statement ddl = Create();
    ddl.parameters = std::move(statement.parameters);
    statement = std::move(ddl);
  } else if (first.IsWord("DROP")) {
    statement = Drop();
  } else if (first.IsWord("ALTER")) {
    statement = Alter();
  } else {
    Fail(kInvalidStatement);
  }
  // One semicolon may close the statement, and nothing may follow it, not even a second semicolon.
  if (TakeSymbol(";")) {
    if (!AtEnd()) Fail(kCharactersAfterEnd);
  } else if (!AtEnd()) {
    if (Peek().kind == TokenKind::Error) FailAtToken();
    // Leftover tokens are blamed on the clause last recorded in clauseError_. In "SELECT a FROM t
    // x y", x is taken as the alias, y remains, and the error is kFromClause.
    Fail(clauseError_);
  }
  return statement;
}

std::vector<ParameterDecl> Parser::Parameters() {
  // Skips the word PARAMETERS, which the caller has already seen.
  Take();
  std::vector<ParameterDecl> declarations;
  do {
    ParameterDecl declaration;
    if (!Peek().IsAnyName()) Fail(kParameterClause);
    const size_t begin = Peek().begin;
    Take();
    while ((Peek().IsSymbol(".") || Peek().IsSymbol("!")) && Peek(1).IsAnyName()) {
      Take();
      Take();
    }
    // The name is cut from the source text rather than joined from tokens, which keeps its
    // separators as written: Forms![Orders]!ID becomes Forms!Orders!ID.
    for (char c : SourceText(begin, tokens_[pos_ - 1].end)) {
      if (c != '[' && c != ']' && c != '`') declaration.name += c;
    }
    if (Peek().kind != TokenKind::Name) Fail(kParameterClause);
    const auto type = LookupJetType(Take().text);
    // Auto-increment types describe how a column is filled, so they are refused for a parameter.
    if (!type || type->autoIncrement) Fail(kParameterClause);
    declaration.daoType = type->daoType;
    // A size such as the one in Text(50) is checked for form and then dropped; only daoType is
    // kept.
    if (TakeSymbol("(")) {
      if (Peek().kind != TokenKind::Integer) Fail(kParameterClause);
      Take();
      if (!TakeSymbol(")")) Fail(kParameterClause);
    }
    declarations.push_back(std::move(declaration));
  } while (TakeSymbol(","));
  // The semicolon is required here, unlike at the end of a statement. Text that simply stops gets
  // its own error.
  if (!TakeSymbol(";")) Fail(Peek().kind == TokenKind::End ? kMissingSemicolon : kParameterClause);
  return declarations;
}

std::shared_ptr<SelectStatement> Parser::Select() {
  DepthGuard guard(*this);
  auto select = std::make_shared<SelectStatement>();
  for (;;) {
    if (TakeSymbol("(")) {
      auto inner = Select();
      // The cores of a union form one flat list, so a parenthesized part must be a single SELECT
      // without ORDER BY. "(A UNION B) UNION C" is refused, while extra parentheses around one
      // SELECT are accepted.
      if (!TakeSymbol(")") || inner->cores.size() != 1 || !inner->orderBy.empty()) Fail(kSelectStatement);
      select->cores.push_back(std::move(inner->cores.front()));
    } else {
      select->cores.push_back(OneSelect());
    }
    if (!TakeWord("UNION")) break;
    // unionAll[i] tells how cores[i] and cores[i + 1] are combined, so it is one shorter than
    // cores. A UNION ALL B UNION C gives three cores and {true, false}.
    select->unionAll.push_back(TakeWord("ALL"));
    if (!Peek().IsWord("SELECT") && !Peek().IsSymbol("(")) Fail(kSelectStatement);
  }
  // Read after the last core, so the ordering belongs to the union as a whole.
  if (Peek().IsWord("ORDER")) {
    Take();
    if (!TakeWord("BY")) Fail(kOrderByClause);
    select->orderBy = OrderList(kOrderByClause);
  }
  return select;
}

SelectCore Parser::OneSelect() {
  SelectCore core;
  // Set again for each core, because an earlier core or a nested query may have left another
  // clause's error here.
  clauseError_ = kSelectStatement;
  if (!TakeWord("SELECT")) Fail(kSelectStatement);
  SelectHead(core);
  SelectItems(core);
  if (TakeWord("INTO")) {
    core.into = TableName(kSelectStatement);
    core.intoDatabase = InDatabase(kSelectStatement);
  }
  if (TakeWord("FROM")) {
    clauseError_ = kFromClause;
    core.from = FromList();
  }
  // The clauses are tried once each in this fixed order. A WHERE that follows GROUP BY is
  // therefore not taken here and is left for the caller to reject.
  if (TakeWord("WHERE")) core.where = TopExpression();
  if (Peek().IsWord("GROUP")) {
    Take();
    if (!TakeWord("BY")) Fail(kSelectStatement);
    do {
      core.groupBy.push_back(TopExpression());
    } while (TakeSymbol(","));
  }
  if (TakeWord("HAVING")) core.having = TopExpression();
  return core;
}

void Parser::SelectHead(SelectCore& core) {
  if (TakeWord("DISTINCT")) {
    core.quantifier = Quantifier::Distinct;
  } else if (TakeWord("DISTINCTROW")) {
    core.quantifier = Quantifier::DistinctRow;
  } else {
    TakeWord("ALL");
  }
  // TOP counts as a keyword only before an integer, so a field named Top can still be selected.
  if (Peek().IsWord("TOP") && Peek(1).kind == TokenKind::Integer) {
    Take();
    const std::string& digits = Take().text;
    // Any number of 18 digits fits in 64 bits, so stoll cannot overflow. The limit is on digits,
    // so leading zeros count too.
    if (digits.size() > 18) Fail(kSelectStatement);
    core.top = std::stoll(digits);
    core.topPercent = TakeWord("PERCENT");
  }
}

void Parser::SelectItems(SelectCore& core) {
  do {
    SelectItem item;
    if (TakeSymbol("*")) {
      core.items.push_back(std::move(item));
      // In a do-while loop, continue goes to the condition, so the comma after the star is still
      // consumed.
      continue;
    }
    // All three tokens are checked before any is taken; T.Name must reach TopExpression whole.
    if (Peek().IsAnyName() && (Peek(1).IsSymbol(".") || Peek(1).IsSymbol("!")) && Peek(2).IsSymbol("*")) {
      item.starTable = Take().text;
      Take();
      Take();
      core.items.push_back(std::move(item));
      continue;
    }
    // Catches an empty item, as in "SELECT a, FROM t", so that it is reported as a fault of the
    // SELECT statement and not of an expression.
    if (AtEnd() || AtClauseKeyword() || Peek().IsSymbol(",")) Fail(kSelectStatement);
    item.expr = TopExpression();
    if (TakeWord("AS")) {
      if (!Peek().IsAnyName()) Fail(kSelectStatement);
      item.alias = Take().text;
    }
    core.items.push_back(std::move(item));
  } while (TakeSymbol(","));
}

std::vector<TableRef> Parser::FromList() {
  std::vector<TableRef> tables;
  do {
    tables.push_back(JoinedTable());
  } while (TakeSymbol(","));
  return tables;
}

// Joins group to the left: A INNER JOIN B ON x LEFT JOIN C ON y becomes a left join whose first
// side is the join of A and B. The right side is a TablePrimary, so a join there needs
// parentheses.
TableRef Parser::JoinedTable() {
  DepthGuard guard(*this);
  TableRef left = TablePrimary();
  for (;;) {
    JoinKind kind;
    if (TakeWord("INNER")) {
      kind = JoinKind::Inner;
    } else if (TakeWord("LEFT")) {
      kind = JoinKind::Left;
      TakeWord("OUTER");
    } else if (TakeWord("RIGHT")) {
      kind = JoinKind::Right;
      TakeWord("OUTER");
    } else if (Peek().IsWord("JOIN")) {
      // A bare JOIN is an error, since the kind of join must be stated.
      Fail(kJoinOperation);
    } else {
      return left;
    }
    if (!TakeWord("JOIN")) Fail(kJoinOperation);
    TableRef join;
    join.kind = TableRef::Kind::Join;
    join.join = kind;
    // The tree so far moves into the new node before that node takes its place in left. A right
    // join keeps its written order, with sides[0] as the left table.
    join.sides.push_back(std::move(left));
    join.sides.push_back(TablePrimary());
    if (!TakeWord("ON")) Fail(kJoinOperation);
    join.on = TopExpression();
    left = std::move(join);
  }
}

TableRef Parser::TablePrimary() {
  DepthGuard guard(*this);
  TableRef table;
  if (TakeSymbol("(")) {
    // After a parenthesis, SELECT starts a subquery with an optional alias; anything else is a
    // parenthesized table or join.
    if (Peek().IsWord("SELECT")) {
      table.kind = TableRef::Kind::Subquery;
      table.subquery = Select();
      if (!TakeSymbol(")")) Fail(kFromClause);
      table.alias = Alias();
      // Select has overwritten clauseError_, and what follows the subquery belongs to the FROM
      // clause again.
      clauseError_ = kFromClause;
      return table;
    }
    table = JoinedTable();
    // The error depends on what was being enclosed: an unclosed join is a join error, a single
    // table a FROM error.
    if (!TakeSymbol(")")) Fail(table.kind == TableRef::Kind::Join ? kJoinOperation : kFromClause);
    return table;
  }
  table.name = TableName(kFromClause);
  // [Text;DATABASE=C:\data].[orders#csv]: a table of another database, named by its connect text.
  if (Peek().IsSymbol(".") && Peek(1).IsAnyName()) {
    Take();
    // The name read first turns out to be the database, so it moves over before the table's own
    // name is read.
    table.database = std::move(table.name);
    table.name = TableName(kFromClause);
  }
  std::string in = InDatabase(kFromClause);
  table.alias = Alias();
  if (in.empty()) in = InDatabase(kFromClause);  // FROM Orders AS o IN '...'
  if (!in.empty()) {
    // The database may be given as a prefix or by IN, but not by both.
    if (!table.database.empty()) Fail(kFromClause);
    table.database = std::move(in);
  }
  return table;
}

// Jet's IN clause after a table name: the database the table is in, as a connect text.
//   IN 'C:\data\other.mdb'           ";DATABASE=C:\data\other.mdb"
//   IN '' [Text;DATABASE=C:\data]     "Text;DATABASE=C:\data"
//   IN 'C:\data' 'Text;'              "Text;DATABASE=C:\data"
// Only string literals are taken: a path comes from the statement's own text, never from a
// value or a parameter. Empty when no IN follows.
std::string Parser::InDatabase(int errorNumber) {
  if (!Peek().IsWord("IN")) return {};
  Take();
  if (Peek().kind != TokenKind::String) Fail(errorNumber);
  const std::string path = Take().text;
  std::string connect;
  if (Peek().kind == TokenKind::String || Peek().kind == TokenKind::QuotedName) connect = Take().text;
  if (path.empty()) {
    if (connect.empty()) Fail(errorNumber);
    return connect;
  }
  // The path is the database; it goes first, so it wins over a DATABASE of the type text.
  const size_t semicolon = connect.find(';');
  const std::string type = connect.substr(0, semicolon);
  // What follows the type's first semicolon goes after the path. With path C:\data and connect
  // text "Text;HDR=Yes", the result is "Text;DATABASE=C:\data;HDR=Yes".
  const std::string rest = semicolon == std::string::npos ? "" : connect.substr(semicolon + 1);
  return type + ";DATABASE=" + path + (rest.empty() ? "" : ";" + rest);
}

// After AS any name will do. Without AS, a bare word is an alias only if it cannot continue the
// statement, or "A INNER JOIN B" would give A the alias INNER; IN is left for InDatabase. A quoted
// name is taken even if it spells a keyword.
std::string Parser::Alias() {
  if (TakeWord("AS")) {
    if (!Peek().IsAnyName()) Fail(kFromClause);
    return Take().text;
  }
  const Token& t = Peek();
  if (t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Name && !AtClauseKeyword() && !IsReserved(t) &&
                                          !t.IsWord("OUTER") && !t.IsWord("IN"))) {
    return Take().text;
  }
  return {};
}

std::string Parser::TableName(int errorNumber) {
  if (Peek().kind == TokenKind::Error) Fail(errorNumber);
  const Token& t = Peek();
  // Only bare words are tested against the keywords, so a table named Order can be reached as
  // [Order].
  if (!t.IsAnyName() || (t.kind == TokenKind::Name && (AtClauseKeyword() || IsReserved(t)))) Fail(errorNumber);
  return Take().text;
}

std::vector<OrderItem> Parser::OrderList(int errorNumber) {
  std::vector<OrderItem> items;
  do {
    // Reports a missing item, such as one after a trailing comma, as the clause's error before the
    // expression parser sees it.
    if (AtEnd() || AtClauseKeyword() || Peek().IsSymbol(",")) Fail(errorNumber);
    // Each item has its own direction: in "a, b DESC" only b descends.
    OrderItem item{TopExpression(), false};
    if (TakeWord("DESC")) {
      item.descending = true;
    } else {
      TakeWord("ASC");
    }
    items.push_back(std::move(item));
  } while (TakeSymbol(","));
  return items;
}

std::shared_ptr<TransformStatement> Parser::Transform() {
  Take();
  auto transform = std::make_shared<TransformStatement>();
  transform->value = TopExpression();
  if (TakeWord("AS")) {
    if (!Peek().IsAnyName()) Fail(kSelectStatement);
    transform->valueAlias = Take().text;
  }
  if (!Peek().IsWord("SELECT")) Fail(kSelectStatement);
  // The statement is moved out of the shared pointer, because a crosstab holds its SELECT by
  // value.
  transform->select = std::move(*Select());
  if (!TakeWord("PIVOT")) Fail(kSelectStatement);
  transform->pivot = TopExpression();
  // "PIVOT x IN (a, b)" reads as the expression x IN (a, b): its list is the column values.
  if (transform->pivot.kind == ExprKind::InList && !transform->pivot.negated) {
    // Moved to a local first: the new pivot is an argument of the old one, and assigning it in
    // place would overwrite its own owner. PIVOT Q IN (1, 2) ends as pivot Q with the values 1 and
    // 2.
    Expr in = std::move(transform->pivot);
    transform->pivot = std::move(in.args.front());
    transform->pivotValues.assign(std::make_move_iterator(in.args.begin() + 1), std::make_move_iterator(in.args.end()));
  }
  return transform;
}

std::shared_ptr<InsertStatement> Parser::Insert() {
  Take();
  clauseError_ = kInsertInto;
  if (!TakeWord("INTO")) Fail(kInsertInto);
  auto insert = std::make_shared<InsertStatement>();
  insert->table = TableName(kInsertInto);
  insert->database = InDatabase(kInsertInto);
  if (TakeSymbol("(")) {
    do {
      if (!Peek().IsAnyName()) Fail(kInsertInto);
      std::string column = Take().text;
      // For a qualified column only the last part is kept; the qualifier is not compared with the
      // table's name.
      if ((Peek().IsSymbol(".") || Peek().IsSymbol("!")) && Peek(1).IsAnyName()) {
        Take();
        column = Take().text;
      }
      insert->columns.push_back(std::move(column));
    } while (TakeSymbol(","));
    if (!TakeSymbol(")")) Fail(kInsertInto);
  }
  if (TakeWord("VALUES")) {
    if (!TakeSymbol("(")) Fail(kInsertInto);
    // Set by hand because the list is read without TopExpression, so an error message quotes from
    // the first value on. The closing parenthesis is not taken here either; ExpressionList has to
    // consume it.
    expressionStart_ = Peek().begin;
    insert->values = ExpressionList();
    if (insert->values.empty()) Fail(kInsertInto);
  } else if (Peek().IsWord("SELECT") || Peek().IsSymbol("(")) {
    insert->select = Select();
    // Restored after Select, which records the errors of its own clauses.
    clauseError_ = kInsertInto;
  } else {
    Fail(kInsertInto);
  }
  return insert;
}

std::shared_ptr<UpdateStatement> Parser::Update() {
  Take();
  clauseError_ = kUpdateStatement;
  auto update = std::make_shared<UpdateStatement>();
  // UPDATE shares the table list of FROM but has no FROM clause, so that clause's error is
  // renamed. Others, such as a join error, pass through unchanged.
  try {
    update->tables = FromList();
  } catch (const EOleException& e) {
    if (e.Number() == kFromClause) Fail(kUpdateStatement);
    throw;
  }
  if (!TakeWord("SET")) Fail(kUpdateStatement);
  clauseError_ = kUpdateStatement;
  do {
    if (!Peek().IsAnyName()) Fail(kUpdateStatement);
    Assignment assignment;
    // The target is read as a plain name, because a full expression would take "a = 1" as a
    // comparison. The value is a full expression, so "a = b = 1" assigns the result of comparing b
    // with 1.
    assignment.target = NameOrCall();
    if (assignment.target.kind != ExprKind::Name || !TakeSymbol("=")) Fail(kUpdateStatement);
    assignment.value = TopExpression();
    update->assignments.push_back(std::move(assignment));
  } while (TakeSymbol(","));
  if (TakeWord("WHERE")) update->where = TopExpression();
  return update;
}

std::shared_ptr<DeleteStatement> Parser::Delete() {
  Take();
  clauseError_ = kFromClause;
  auto remove = std::make_shared<DeleteStatement>();
  if (!Peek().IsWord("FROM")) {
    // DELETE *, DELETE T.*, or a list of fields, which Jet ignores: whole records go.
    do {
      // Here too continue tests the comma, so a star may be followed by further items.
      if (TakeSymbol("*")) continue;
      if (!Peek().IsAnyName()) Fail(kFromClause);
      const std::string first = Take().text;
      if ((Peek().IsSymbol(".") || Peek().IsSymbol("!"))) {
        Take();
        if (TakeSymbol("*")) {
          // Only T.* is remembered, and the last one wins if there are several; named fields are
          // read and dropped.
          remove->starTable = first;
        } else if (Peek().IsAnyName()) {
          Take();
        } else {
          Fail(kFromClause);
        }
      }
    } while (TakeSymbol(","));
  }
  if (!TakeWord("FROM")) Fail(kFromClause);
  remove->from = FromList();
  if (TakeWord("WHERE")) remove->where = TopExpression();
  return remove;
}

// --- entry points -------------------------------------------------------------------------------

Expr Parser::StandaloneCondition() {
  clauseError_ = kQueryExpression;
  // The whole text is one expression, so error messages quote it from its beginning.
  expressionStart_ = 0;
  Expr condition = TopExpression();
  if (AtEnd()) return condition;
  // Whatever remains after a complete expression decides the message: a parenthesis too many, a
  // stray comma, or, as in "A B", two operands with no operator between them.
  if (Peek().IsSymbol(")")) FailExpression(ExpressionFault::Extra);
  if (Peek().IsSymbol(",")) FailExpression(ExpressionFault::Comma);
  FailExpression(ExpressionFault::MissingOperator);
}

std::vector<OrderItem> Parser::StandaloneOrderBy() {
  auto items = OrderList(kOrderByClause);
  // A closing semicolon is not accepted here, since this is a list and not a statement.
  if (!AtEnd()) Fail(kOrderByClause);
  return items;
}

// Each call has its own Parser, so position, depth and clauseError_ never carry over from one text
// to the next.
Statement ParseStatement(std::string_view text) { return Parser(text).WholeStatement(); }
Expr ParseCondition(std::string_view text) { return Parser(text).StandaloneCondition(); }
std::vector<OrderItem> ParseOrderBy(std::string_view text) { return Parser(text).StandaloneOrderBy(); }

}  // namespace jetsql
