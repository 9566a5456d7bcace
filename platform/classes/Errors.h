#pragma once
// The errors of the component model and of stored form descriptions.

#include <string>

#include "platform/rtl/Exceptions.h"

// A component operation that breaks the model's rules: an invalid or duplicate name, a component
// inserted into a second owner, a published field whose class does not fit the component.
class EComponentError : public Exception {
public:
  using Exception::Exception;
};

// Access to a published property by name that cannot be done: no such property, a property of
// another kind, a value outside its range or of the wrong class, a read-only property.
class EPropertyError : public Exception {
public:
  using Exception::Exception;
};

// A class name that is not registered.
class EClassNotFound : public Exception {
public:
  using Exception::Exception;
};

// A stored form description that cannot be read: bad syntax, a truncated text, an unknown class or
// property, a value of the wrong kind, an unresolvable component reference, a name clash. The
// message reads "Line <n>: <where>: <what>", <where> being the component and property path
// ("Label1.Font.Height") or the object the error belongs to; Line() and Where() give the parts.
class EParserError : public EReadError {
public:
  EParserError(int line, std::string where, const std::string& what)
      : EReadError(compose(line, where, what)), line_(line), where_(std::move(where)) {}

  int Line() const { return line_; }
  const std::string& Where() const { return where_; }

private:
  static std::string compose(int line, const std::string& where, const std::string& what) {
    std::string text = "Line " + std::to_string(line) + ": ";
    if (!where.empty()) text += where + ": ";
    return text + what;
  }
  int line_;
  std::string where_;
};
