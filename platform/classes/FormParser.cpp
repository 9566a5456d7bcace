/*
 * Builds a FormObject tree by recursive descent over the lexer's current token. The reading
 * methods start with that token on the first one of their construct and leave it on the one after
 * the construct. Document calls object, which calls itself for nested objects and property for the
 * rest; collections lead back into property for their items. Depth is passed down as an argument,
 * while the lexer position and the object count are shared by the whole recursion. The first error
 * throws, so there is no recovery.
 */
#include "platform/classes/FormParser.h"

#include "platform/classes/FormLexer.h"
#include "platform/classes/Identifiers.h"

namespace {

using classes::FormLexer;
using classes::Token;
using classes::TokenKind;

struct Flavor {
  const char* keyword;
  FormObject::Flavor flavor;
};
// Words that structure a description and so cannot be names or identifier values.
constexpr const char* kReserved[] = {"object", "inherited", "inline", "end", "item"};

// Compares with SameName, as isKeyword and flavorAt do, so a word cannot count as a keyword in one
// place and as a name in another.
bool isReserved(const std::string& word) {
  for (const char* reserved : kReserved) {
    if (SameName(word, reserved)) return true;
  }
  return false;
}

constexpr Flavor kFlavors[] = {
    {"object", FormObject::Flavor::Object},
    {"inherited", FormObject::Flavor::Inherited},
    {"inline", FormObject::Flavor::Inline},
};

class Parser {
public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  FormObject Document() {
    // object() uses the result of flavorAt without a null test, so the first token has to be
    // checked here.
    if (!flavorAt(current())) lexer_.Fail("a description starts with 'object', 'inherited' or 'inline'");
    FormObject root = object(0);
    // Without this reset, an error about trailing text would still carry the root object as its
    // context.
    lexer_.SetWhere({});
    if (current().kind != TokenKind::End) lexer_.Fail("text after the end of " + root.name);
    return root;
  }

private:
  const Token& current() const { return lexer_.Current(); }
  bool isSymbol(char symbol) const { return current().kind == TokenKind::Symbol && current().symbol == symbol; }
  bool isKeyword(const char* keyword) const {
    return current().kind == TokenKind::Ident && SameName(current().text, keyword);
  }
  static const Flavor* flavorAt(const Token& token) {
    if (token.kind != TokenKind::Ident) return nullptr;
    for (const Flavor& flavor : kFlavors) {
      if (SameName(token.text, flavor.keyword)) return &flavor;
    }
    return nullptr;
  }

  std::string describeCurrent() const {
    switch (current().kind) {
      case TokenKind::End: return "the end of the text";
      case TokenKind::Ident: return "'" + current().text + "'";
      case TokenKind::Symbol: return std::string("'") + current().symbol + "'";
      case TokenKind::String: return "a string";
      default: return "a number";
    }
  }
  [[noreturn]] void expected(const std::string& what) const {
    lexer_.Fail("expected " + what + ", found " + describeCurrent());
  }
  void expectSymbol(char symbol) {
    if (!isSymbol(symbol)) expected(std::string("'") + symbol + "'");
    lexer_.Next();
  }
  std::string simpleName(const char* what) {
    if (current().kind != TokenKind::Ident || !IsValidIdent(current().text) || isReserved(current().text)) {
      expected(what);
    }
    std::string name = current().text;
    lexer_.Next();
    return name;
  }
  void checkDepth(int depth) const {
    // Depth counts from 0 for the root, so 63 is the deepest level allowed and 64 fails.
    if (depth >= kMaxFormDepth) {
      lexer_.Fail("objects and collections nest deeper than " + std::to_string(kMaxFormDepth) + " levels");
    }
  }

  // Expects a flavor keyword as the current token; Document and the loop below both test for it
  // before calling.
  FormObject object(int depth) {
    checkDepth(depth);
    if (++objects_ > kMaxFormObjects) {
      lexer_.Fail("more than " + std::to_string(kMaxFormObjects) + " objects in one description");
    }
    FormObject result;
    result.flavor = flavorAt(current())->flavor;
    result.line = current().line;
    lexer_.Next();
    // Errors in the rest of the header should name this object, not the enclosing one whose
    // context is still set.
    if (current().kind == TokenKind::Ident && IsValidIdent(current().text)) lexer_.SetWhere(current().text);
    std::string first = simpleName("a component name or class name");
    // 'object Label1: TLabel' gives a name and a class; 'object TLabel' gives a class and leaves
    // the name empty.
    if (isSymbol(':')) {
      lexer_.Next();
      result.name = std::move(first);
      result.className = simpleName("a class name");
    } else {
      result.className = std::move(first);
    }
    std::string where = result.name.empty() ? result.className : result.name;
    for (;;) {
      // Nested objects and properties set their own context, so it is restored on every pass.
      lexer_.SetWhere(where);
      if (current().kind == TokenKind::End) lexer_.Fail("the text ends inside " + where + " (missing 'end')");
      if (isKeyword("end")) break;
      if (flavorAt(current())) {
        result.children.push_back(object(depth + 1));
      } else if (!result.children.empty()) {
        lexer_.Fail("property " + current().text + " after a nested object");
      } else {
        result.properties.push_back(property(where, depth));
      }
    }
    lexer_.Next();
    return result;
  }

  FormProperty property(const std::string& owner, int depth) {
    if (current().kind != TokenKind::Ident) expected("a property name");
    FormProperty result;
    // A qualified name such as Font.Height is kept in one piece; its path is not resolved while
    // parsing.
    result.name = current().text;
    result.line = current().line;
    lexer_.SetWhere(owner + "." + result.name);
    lexer_.Next();
    expectSymbol('=');
    result.value = value(owner + "." + result.name, depth);
    return result;
  }

  FormValue value(const std::string& where, int depth) {
    int line = current().line;
    if (isSymbol('[')) return set(line);
    if (isSymbol('(')) return list(line);
    // There is no Next() before this call: ReadHexBytes needs '{' to be current, and Next() would
    // lex the digits as ordinary tokens.
    if (isSymbol('{')) return FormValue::Binary(lexer_.ReadHexBytes(), line);
    if (isSymbol('<')) return collection(where, depth, line);
    return scalar();
  }

  // Lists read their items through this method too, so a list cannot hold sets, binary data,
  // collections or further lists.
  FormValue scalar() {
    Token token = current();
    switch (token.kind) {
      case TokenKind::Integer: lexer_.Next(); return FormValue::Integer(token.integer, token.line);
      case TokenKind::Float: lexer_.Next(); return FormValue::Float(token.real, token.line);
      case TokenKind::Ident:
        // Stops 'Caption = end' from swallowing the 'end' that closes the object.
        if (isReserved(token.text)) expected("a value");
        lexer_.Next();
        return FormValue::Ident(token.text, token.line);
      case TokenKind::String: return string();
      default: expected("a value");
    }
  }

  // Pieces joined by '+', which may stand at the end of a line.
  FormValue string() {
    // The value carries the line of its first piece; 'ab' + 'cd' becomes abcd.
    int line = current().line;
    std::string text = current().text;
    lexer_.Next();
    while (isSymbol('+')) {
      lexer_.Next();
      if (current().kind != TokenKind::String) expected("a string after '+'");
      text += current().text;
      lexer_.Next();
    }
    return FormValue::String(std::move(text), line);
  }

  FormValue set(int line) {
    lexer_.Next();
    std::vector<std::string> names;
    // [] is an empty set, but a comma has to be followed by another name, so [a,] fails.
    if (!isSymbol(']')) {
      names.push_back(simpleName("a set element"));
      while (isSymbol(',')) {
        lexer_.Next();
        names.push_back(simpleName("a set element"));
      }
    }
    expectSymbol(']');
    return FormValue::Set(std::move(names), line);
  }

  FormValue list(int line) {
    lexer_.Next();
    std::vector<FormValue> items;
    while (!isSymbol(')')) {
      if (current().kind == TokenKind::End) lexer_.Fail("the text ends inside a list (missing ')')");
      items.push_back(scalar());
    }
    lexer_.Next();
    return FormValue::List(std::move(items), line);
  }

  FormValue collection(const std::string& where, int depth, int line) {
    // A collection takes up one level below its owner, and its items' properties are read at that
    // level, so collections nested inside items run into the limit too.
    checkDepth(depth + 1);
    lexer_.Next();
    std::vector<FormItem> items;
    while (!isSymbol('>')) {
      // Items are numbered from 0: with one item already read, the next appears in messages as
      // Grid1.Columns[1].
      std::string itemWhere = where + "[" + std::to_string(items.size()) + "]";
      lexer_.SetWhere(itemWhere);
      if (!isKeyword("item")) expected("'item' or '>'");
      FormItem item;
      item.line = current().line;
      lexer_.Next();
      for (;;) {
        lexer_.SetWhere(itemWhere);
        if (current().kind == TokenKind::End) lexer_.Fail("the text ends inside " + itemWhere + " (missing 'end')");
        if (isKeyword("end")) break;
        item.properties.push_back(property(itemWhere, depth + 1));
      }
      lexer_.Next();
      items.push_back(std::move(item));
    }
    lexer_.Next();
    return FormValue::Collection(std::move(items), line);
  }

  FormLexer lexer_;
  // Counts over the whole description rather than per parent; collection items are not included.
  int objects_ = 0;
};

}  // namespace

FormObject ParseFormText(std::string_view text) { return Parser(text).Document(); }
