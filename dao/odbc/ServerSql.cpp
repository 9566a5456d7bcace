/*
 * Rewrites Jet SQL token by token for a server. Each Translate function parses the text only for
 * the errors this raises, drops the parse result, and lets a Writer turn the tokens into SQL text
 * and bound values. Every ? written goes with one added parameter, so the order of the parameters
 * has to follow the order of the marks.
 */
#include "dao/odbc/ServerSql.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

#include "dao/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/sql/Parser.h"
#include "dao/sql/Tokenizer.h"
#include "dao/store/NativeStore.h"

namespace dao::odbc {

// A one-character quote inside the name is doubled, so a"b becomes "a""b". With an empty quote the
// name comes out bare.
std::string Dialect::QuoteName(std::string_view name) const {
  std::string out = quote;
  for (char c : name) {
    out += c;
    if (quote.size() == 1 && c == quote[0]) out += c;
  }
  return out + quote;
}

std::string Dialect::BooleanLiteral(bool value) const {
  if (kind == ServerKind::PostgreSql) return value ? "TRUE" : "FALSE";
  return value ? "1" : "0";
}

namespace {

using jetsql::Token;
using jetsql::TokenKind;

// Jet text functions whose server spelling differs; the arguments keep their order.
const std::map<std::string, std::string, std::less<>>& functionNames() {
  static const std::map<std::string, std::string, std::less<>> names = {
      {"LCASE", "LOWER"}, {"UCASE", "UPPER"}, {"LEN", "LENGTH"}, {"NZ", "COALESCE"}, {"MID", "SUBSTR"}};
  return names;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// A name the server reads without quotes. Jet's brackets are only needed for other names; quoting
// these would make them case-sensitive on servers that fold plain names.
bool plainName(const std::string& name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Jet's wildcards as the server's: * any text, ? one character.
std::string likePattern(const std::string& jet) {
  std::string out;
  for (char c : jet) out += c == '*' ? '%' : c == '?' ? '_' : c;
  return out;
}

// Two flags carry over from one token to the next: glue_ suppresses the blank after a dot, and
// afterLike_ tells that a string is a pattern.
class Writer {
public:
  Writer(const Dialect& dialect, ServerStatement& out) : dialect_(dialect), out_(out) {}

  void Write(const std::vector<Token>& tokens) {
    // TOP stands near the front but LIMIT belongs at the end, so the number is held back: SELECT
    // TOP 5 Name FROM T becomes SELECT Name FROM T LIMIT 5.
    std::optional<std::string> limit;
    for (size_t i = 0; i < tokens.size(); ++i) {
      const Token& t = tokens[i];
      if (t.kind == TokenKind::End) break;
      const Token* next = i + 1 < tokens.size() ? &tokens[i + 1] : nullptr;
      // The closing semicolon is dropped, since LIMIT may still have to follow.
      if (t.IsSymbol(";") && (!next || next->kind == TokenKind::End)) break;
      if (t.IsWord("TOP") && next && next->kind == TokenKind::Integer && !limit) {
        limit = next->text;
        ++i;
        continue;
      }
      write(t, next);
    }
    if (limit) emit("LIMIT " + *limit);
  }

private:
  void emit(const std::string& text, bool joined = false) {
    if (!out_.sql.empty() && !joined && !glue_) out_.sql += ' ';
    out_.sql += text;
    glue_ = false;
  }

  void parameter(const Variant& value) {
    out_.parameters.Add(value);
    emit("?");
  }

  void write(const Token& t, const Token* next) {
    switch (t.kind) {
      case TokenKind::QuotedName: emit(plainName(t.text) ? t.text : dialect_.QuoteName(t.text)); break;
      // Only a string directly after LIKE has its wildcards changed: LIKE 'A*' binds A%, while =
      // 'A*' keeps the star.
      case TokenKind::String: parameter(Variant(afterLike_ ? likePattern(t.text) : t.text)); break;
      case TokenKind::Date: {
        auto date = jetsql::ParseJetDate(t.text);
        if (!date) store::Fail(err::QuerySyntax, {"#" + t.text + "#"});
        parameter(Variant::FromDate(*date));
        break;
      }
      case TokenKind::Name: name(t, next); break;
      case TokenKind::Symbol: symbol(t); break;
      default: emit(t.text); break;
    }
    // Set after the switch, because the string case needs the value the previous token left.
    afterLike_ = t.IsWord("LIKE");
  }

  void name(const Token& t, const Token* next) {
    std::string word = upper(t.text);
    if (word == "TRUE" || word == "FALSE") return emit(dialect_.BooleanLiteral(word == "TRUE"));
    if (word == "DISTINCTROW") return emit("DISTINCT");
    if (word == "MOD") return emit("%");
    // PostgreSQL's LIKE is case-sensitive; ILIKE ignores case, as Jet does.
    if (word == "LIKE" && dialect_.kind == ServerKind::PostgreSql) return emit("ILIKE");
    // Requiring the parenthesis lets a column called Len keep its name.
    if (next && next->IsSymbol("(")) {
      auto it = functionNames().find(word);
      if (it != functionNames().end()) return emit(it->second);
    }
    emit(t.text);
  }

  void symbol(const Token& t) {
    // The dot attaches to the token before it and glue_ attaches the one after it, giving
    // Orders.Total for Orders!Total.
    if (t.text == "." || t.text == "!") {
      emit(".", true);
      glue_ = true;
      return;
    }
    emit(t.text == "&" ? "||" : t.text);
  }

  const Dialect& dialect_;
  ServerStatement& out_;
  bool glue_ = false;
  bool afterLike_ = false;
};

void write(std::string_view jet, const Dialect& dialect, ServerStatement& out) {
  Writer(dialect, out).Write(jetsql::Tokenize(jet));
}

}  // namespace

ServerStatement TranslateStatement(std::string_view jet, const Dialect& dialect) {
  jetsql::ParseStatement(jet);
  ServerStatement out;
  write(jet, dialect, out);
  return out;
}

void TranslateCondition(std::string_view jet, const Dialect& dialect, ServerStatement& out) {
  jetsql::ParseCondition(jet);
  out.sql += " (";
  // Written separately so that the Writer starts on empty text and puts no blank after the
  // parenthesis. The values then go behind those already in `out`, just as the text does.
  ServerStatement part;
  write(jet, dialect, part);
  out.sql += part.sql + ")";
  for (size_t i = 0; i < part.parameters.Count(); ++i) out.parameters.Add(part.parameters[i]);
}

void TranslateOrder(std::string_view jet, const Dialect& dialect, ServerStatement& out) {
  jetsql::ParseOrderBy(jet);
  // Only the sort list is appended; no ORDER BY is added here.
  ServerStatement part;
  write(jet, dialect, part);
  out.sql += " " + part.sql;
  for (size_t i = 0; i < part.parameters.Count(); ++i) out.parameters.Add(part.parameters[i]);
}

}  // namespace dao::odbc
