// CREATE TABLE, CREATE INDEX, DROP TABLE, DROP INDEX and ALTER TABLE.

#include "dao/sql/DaoTypes.h"
#include "dao/sql/Parser.h"
#include "dao/sql/ParserCore.h"

namespace jetsql {

// Reads the data definition statements by recursive descent, token by token and without
// backtracking. Create, Drop and Alter each take their leading keyword, set clauseError_, fill one
// definition struct and hand it to the returned Statement by shared pointer. ColumnDefinition and
// TableConstraint serve both CREATE TABLE and ALTER TABLE ADD. The Take helpers consume a token
// only when it matches, so optional words are simply tried, and a required one that is absent ends
// in Fail with the error number of the clause being read. Tokens after the statement are left to
// the caller.
std::string Parser::DdlName(int errorNumber) {
  if (!Peek().IsAnyName()) Fail(errorNumber);
  return Take().text;
}

// At least one name is needed: DdlName runs before the closing parenthesis is looked for, so "()"
// fails. Order and duplicates are kept as written.
std::vector<std::string> Parser::NameList(int errorNumber) {
  if (!TakeSymbol("(")) Fail(errorNumber);
  std::vector<std::string> names;
  do {
    names.push_back(DdlName(errorNumber));
  } while (TakeSymbol(","));
  if (!TakeSymbol(")")) Fail(errorNumber);
  return names;
}

// UNIQUE is taken before the kind of object is known. It can only lead to an index, so CREATE
// UNIQUE TABLE skips the table branch and fails at the INDEX test.
Statement Parser::Create() {
  Take();
  Statement statement;
  const bool unique = TakeWord("UNIQUE");
  if (!unique && TakeWord("TABLE")) {
    clauseError_ = kCreateTable;
    statement.kind = StatementKind::CreateTable;
    auto create = std::make_shared<CreateTableStatement>();
    create->table = DdlName(kCreateTable);
    if (!TakeSymbol("(")) Fail(kCreateTable);
    do {
      // A table constraint is known by its first word, so these tests come before
      // ColumnDefinition, which would start by reading a name. Columns and constraints may be
      // mixed in any order.
      if (Peek().IsWord("CONSTRAINT")) {
        Take();
        std::string name = DdlName(kConstraintClause);
        create->constraints.push_back(TableConstraint(std::move(name)));
      } else if (Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") || Peek().IsWord("FOREIGN")) {
        create->constraints.push_back(TableConstraint({}));
      } else {
        create->columns.push_back(ColumnDefinition());
      }
    } while (TakeSymbol(","));
    // A list made up only of constraints is refused too: a table needs at least one column.
    if (!TakeSymbol(")") || create->columns.empty()) Fail(kCreateTable);
    statement.createTable = std::move(create);
    return statement;
  }
  // The error follows what was read so far: another word after CREATE reports the CREATE TABLE
  // error, after CREATE UNIQUE the CREATE INDEX error.
  if (!TakeWord("INDEX")) Fail(unique ? kCreateIndex : kCreateTable);
  clauseError_ = kCreateIndex;
  statement.kind = StatementKind::CreateIndex;
  auto index = std::make_shared<CreateIndexStatement>();
  index->unique = unique;
  index->name = DdlName(kCreateIndex);
  if (!TakeWord("ON")) Fail(kCreateIndex);
  index->table = DdlName(kCreateIndex);
  if (!TakeSymbol("(")) Fail(kCreateIndex);
  do {
    IndexColumnDef column{DdlName(kCreateIndex), false};
    if (TakeWord("DESC")) {
      column.descending = true;
    } else {
      // ASC is the default, so it is consumed and leaves no trace in the definition.
      TakeWord("ASC");
    }
    index->columns.push_back(std::move(column));
  } while (TakeSymbol(","));
  if (!TakeSymbol(")")) Fail(kCreateIndex);
  // WITH needs at least one option. Options follow each other without commas, as in WITH PRIMARY
  // DISALLOW NULL, and the first token that starts no option ends the list.
  if (TakeWord("WITH")) {
    do {
      if (TakeWord("PRIMARY")) {
        index->primary = true;
      } else if (TakeWord("DISALLOW")) {
        if (!TakeWord("NULL")) Fail(kCreateIndex);
        index->disallowNull = true;
      } else if (TakeWord("IGNORE")) {
        if (!TakeWord("NULL")) Fail(kCreateIndex);
        index->ignoreNull = true;
      } else {
        Fail(kCreateIndex);
      }
    } while (Peek().IsWord("PRIMARY") || Peek().IsWord("DISALLOW") || Peek().IsWord("IGNORE"));
  }
  statement.createIndex = std::move(index);
  return statement;
}

void Parser::ColumnType(ColumnDef& column, int errorNumber) {
  if (Peek().kind != TokenKind::Name) Fail(errorNumber);
  // The type name supplies the DAO type, a default size and the auto-increment flag; a size in
  // parentheses can then replace the default.
  const auto type = LookupJetType(Take().text);
  if (!type) Fail(errorNumber);
  column.daoType = type->daoType;
  column.size = type->size;
  column.autoIncrement = type->autoIncrement;
  if (TakeSymbol("(")) {
    // TEXT(50), DECIMAL(18, 4), COUNTER(1, 1): the first number is the size or precision.
    do {
      // Nine digits give at most 999999999, which fits an int, so std::stoi cannot overflow here.
      if (Peek().kind != TokenKind::Integer || Peek().text.size() > 9) Fail(errorNumber);
      const int number = std::stoi(Take().text);
      // For other types the numbers are only checked for form: DECIMAL(18, 4) keeps the size that
      // came with the type name.
      if (IsTextType(column.daoType) || IsBinaryType(column.daoType)) column.size = number;
    } while (TakeSymbol(","));
    if (!TakeSymbol(")")) Fail(errorNumber);
  }
  // Tested after the parentheses, so it covers the default size as well: TEXT(255) passes, TEXT(0)
  // and TEXT(256) fail.
  if (column.daoType == kText && (column.size < 1 || column.size > 255)) Fail(errorNumber);
}

// Attributes after the type may come in any order. The loop ends at the first token that starts
// none of them, normally the comma or parenthesis that the caller expects, and leaves it unread.
ColumnDef Parser::ColumnDefinition() {
  ColumnDef column;
  column.name = DdlName(kFieldDefinition);
  ColumnType(column, kFieldDefinition);
  for (;;) {
    if (TakeWord("NOT")) {
      if (!TakeWord("NULL")) Fail(kFieldDefinition);
      column.notNull = true;
    } else if (TakeWord("NULL")) {
      column.notNull = false;
    } else if (TakeWord("DEFAULT")) {
      const size_t begin = Peek().begin;
      clauseError_ = kFieldDefinition;
      // ConcatLevel stops ahead of comparisons and logical operators, so in DEFAULT 1 NOT NULL the
      // words NOT NULL stay for this loop.
      column.defaultValue = ConcatLevel();
      // The text is cut by token positions, not by the node's own range, because a parenthesized
      // expression returns its inner node without the parentheses: DEFAULT (1 + 2) keeps "(1 +
      // 2)".
      column.defaultText = SourceText(begin, tokens_[pos_ - 1].end);
    } else if (TakeWord("WITH")) {
      // Accepted for the sake of the syntax; nothing is recorded in the column.
      if (!TakeWord("COMPRESSION") && !TakeWord("COMP")) Fail(kFieldDefinition);
    } else if (Peek().IsWord("CONSTRAINT") || Peek().IsWord("PRIMARY") || Peek().IsWord("UNIQUE") ||
               Peek().IsWord("REFERENCES")) {
      std::string name;
      // The name is optional, but once CONSTRAINT is given, one of the three kinds below must
      // follow.
      if (TakeWord("CONSTRAINT")) name = DdlName(kConstraintClause);
      if (TakeWord("PRIMARY")) {
        if (!TakeWord("KEY")) Fail(kConstraintClause);
        column.primaryKey = true;
      } else if (TakeWord("UNIQUE")) {
        column.unique = true;
      } else if (TakeWord("REFERENCES")) {
        column.referencesTable = DdlName(kConstraintClause);
        // Without a column list referencesColumns stays empty, which means that only the table was
        // named.
        if (Peek().IsSymbol("(")) column.referencesColumns = NameList(kConstraintClause);
        ReferentialActions(column.cascadeUpdate, column.cascadeDelete);
      } else {
        Fail(kConstraintClause);
      }
      column.constraintName = std::move(name);
    } else {
      return column;
    }
  }
}

// Starts after the optional CONSTRAINT name, which the caller has already read and passes in; an
// empty name marks an unnamed constraint.
ConstraintDef Parser::TableConstraint(std::string name) {
  ConstraintDef constraint;
  constraint.name = std::move(name);
  if (TakeWord("PRIMARY")) {
    if (!TakeWord("KEY")) Fail(kConstraintClause);
    constraint.kind = ConstraintDef::Kind::PrimaryKey;
  } else if (TakeWord("UNIQUE")) {
    constraint.kind = ConstraintDef::Kind::Unique;
  } else if (TakeWord("FOREIGN")) {
    if (!TakeWord("KEY")) Fail(kConstraintClause);
    constraint.kind = ConstraintDef::Kind::ForeignKey;
  } else {
    Fail(kConstraintClause);
  }
  constraint.columns = NameList(kConstraintClause);
  if (constraint.kind == ConstraintDef::Kind::ForeignKey) {
    if (!TakeWord("REFERENCES")) Fail(kConstraintClause);
    constraint.referencesTable = DdlName(kConstraintClause);
    if (Peek().IsSymbol("(")) constraint.referencesColumns = NameList(kConstraintClause);
    ReferentialActions(constraint.cascadeUpdate, constraint.cascadeDelete);
  }
  return constraint;
}

// ON UPDATE and ON DELETE after REFERENCES: CASCADE, or NO ACTION (the default).
void Parser::ReferentialActions(bool& cascadeUpdate, bool& cascadeDelete) {
  while (TakeWord("ON")) {
    // Points at the caller's flag for the action that was named; ON followed by any other word
    // gives null and fails. The two actions may come in either order.
    bool* cascade = TakeWord("UPDATE") ? &cascadeUpdate : TakeWord("DELETE") ? &cascadeDelete : nullptr;
    if (!cascade) Fail(kConstraintClause);
    if (TakeWord("CASCADE")) {
      *cascade = true;
    } else if (!(TakeWord("NO") && TakeWord("ACTION"))) {
      Fail(kConstraintClause);
    }
  }
}

// The meaning of name depends on the index flag: DROP INDEX i ON t gives name "i" and table "t",
// while DROP TABLE t gives name "t" and leaves table empty.
Statement Parser::Drop() {
  Take();
  clauseError_ = kDropStatement;
  Statement statement;
  statement.kind = StatementKind::Drop;
  auto drop = std::make_shared<DropStatement>();
  if (TakeWord("INDEX")) {
    drop->index = true;
    drop->name = DdlName(kDropStatement);
    if (!TakeWord("ON")) Fail(kDropStatement);
    drop->table = DdlName(kDropStatement);
  } else if (TakeWord("TABLE")) {
    drop->name = DdlName(kDropStatement);
  } else {
    Fail(kDropStatement);
  }
  statement.drop = std::move(drop);
  return statement;
}

Statement Parser::Alter() {
  Take();
  clauseError_ = kAlterTable;
  if (!TakeWord("TABLE")) Fail(kAlterTable);
  Statement statement;
  statement.kind = StatementKind::AlterTable;
  auto alter = std::make_shared<AlterTableStatement>();
  alter->table = DdlName(kAlterTable);
  using Action = AlterTableStatement::Action;
  if (TakeWord("ADD")) {
    // CONSTRAINT is tried first because COLUMN is optional: any other word after ADD begins a
    // column definition.
    if (TakeWord("CONSTRAINT")) {
      alter->action = Action::AddConstraint;
      std::string name = DdlName(kConstraintClause);
      alter->constraint = TableConstraint(std::move(name));
    } else {
      TakeWord("COLUMN");
      alter->action = Action::AddColumn;
      alter->column = ColumnDefinition();
    }
  } else if (TakeWord("DROP")) {
    if (TakeWord("CONSTRAINT")) {
      alter->action = Action::DropConstraint;
    } else {
      TakeWord("COLUMN");
      alter->action = Action::DropColumn;
    }
    alter->name = DdlName(kAlterTable);
  } else if (Peek().IsWord("ALTER")) {
    // Recognized only to report an unsupported feature instead of a syntax error.
    Fail(kNotSupported);
  } else {
    Fail(kAlterTable);
  }
  statement.alterTable = std::move(alter);
  return statement;
}

}  // namespace jetsql
