#pragma once
// The parsed form of a stored form description: objects with their properties in stored order and
// their nested objects. The parser builds it from text, the printer turns it back into text, the
// form reader applies it to components and the form writer builds it from them.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct FormItem;

// A property value as stored. Kinds:
//   Integer  42, -11, $FF           Float   1.5, 2E-3
//   String   'text', #13#10, 'a' + 'b'     Ident   True, bsDialog, DataSource1, Panel2Click
//   Set      [a, b]                 List    ( 'line 1' 'line 2' )
//   Binary   { 0A1B... }            Collection  < item ... end item ... end >
class FormValue {
public:
  enum class Kind { Integer, Float, String, Ident, Set, List, Binary, Collection };

  FormValue();  // the integer 0
  ~FormValue();
  FormValue(const FormValue& other);
  FormValue(FormValue&& other) noexcept;
  FormValue& operator=(const FormValue& other);
  FormValue& operator=(FormValue&& other) noexcept;

  static FormValue Integer(int64_t value, int line = 0);
  static FormValue Float(double value, int line = 0);
  static FormValue String(std::string text, int line = 0);
  static FormValue Ident(std::string name, int line = 0);
  static FormValue Set(std::vector<std::string> names, int line = 0);
  static FormValue List(std::vector<FormValue> items, int line = 0);
  static FormValue Binary(std::string bytes, int line = 0);
  static FormValue Collection(std::vector<FormItem> items, int line = 0);

  Kind GetKind() const { return kind_; }
  int Line() const { return line_; }

  // The value as the asked kind; EConvertError naming both kinds when it is another. AsFloat
  // also takes an integer; AsBoolean takes the identifiers True and False.
  int64_t AsInteger() const;
  double AsFloat() const;
  const std::string& AsString() const;
  const std::string& AsIdent() const;
  bool AsBoolean() const;
  const std::vector<std::string>& AsSet() const;
  const std::vector<FormValue>& AsList() const;
  const std::string& AsBinary() const;  // the bytes
  const std::vector<FormItem>& AsCollection() const;

  static std::string KindName(Kind kind);  // "an integer", "a string", ...

private:
  using Storage = std::variant<int64_t, double, std::string, std::vector<std::string>,
                               std::vector<FormValue>, std::vector<FormItem>>;
  FormValue(Kind kind, Storage storage, int line);
  [[noreturn]] void mismatch(Kind wanted) const;
  template <typename V>
  const V& as(Kind wanted) const;

  Kind kind_;
  Storage storage_;
  int line_;
};

// `Name = value`; the name may be qualified ("Font.Height", "SQL.Strings").
struct FormProperty {
  std::string name;
  FormValue value;
  int line = 0;
};

// One item of a collection value: its properties in stored order.
struct FormItem {
  std::vector<FormProperty> properties;
  int line = 0;
};

// `object Name: TClass ... end`. `inherited` names a component that already exists (created by an
// ancestor's description); `inline` creates one like `object`. The name may be empty.
struct FormObject {
  enum class Flavor { Object, Inherited, Inline };
  Flavor flavor = Flavor::Object;
  std::string name;
  std::string className;
  std::vector<FormProperty> properties;
  std::vector<FormObject> children;
  int line = 0;
};
