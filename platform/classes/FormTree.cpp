/*
 * Implements the value type of the form tree: a variant payload with a kind tag and a line number.
 * The static factories pair each kind with its payload type, and the typed accessors check the tag
 * before they touch the payload. The tag is needed because strings, identifiers and binary data
 * all store a std::string, which the variant alone could not tell apart.
 */
#include "platform/classes/FormTree.h"

#include "platform/classes/Identifiers.h"
#include "platform/rtl/Exceptions.h"

// Out of line: the storage holds FormItem, which is complete only after this class.
FormValue::FormValue() : FormValue(Kind::Integer, int64_t{0}, 0) {}
// Does not check that kind and storage agree; callers must pair them as the factories below do.
FormValue::FormValue(Kind kind, Storage storage, int line) : kind_(kind), storage_(std::move(storage)), line_(line) {}
FormValue::~FormValue() = default;
FormValue::FormValue(const FormValue& other) = default;
FormValue::FormValue(FormValue&& other) noexcept = default;
FormValue& FormValue::operator=(const FormValue& other) = default;
FormValue& FormValue::operator=(FormValue&& other) noexcept = default;

FormValue FormValue::Integer(int64_t value, int line) { return FormValue(Kind::Integer, value, line); }
FormValue FormValue::Float(double value, int line) { return FormValue(Kind::Float, value, line); }
FormValue FormValue::String(std::string text, int line) { return FormValue(Kind::String, std::move(text), line); }
FormValue FormValue::Ident(std::string name, int line) { return FormValue(Kind::Ident, std::move(name), line); }
FormValue FormValue::Set(std::vector<std::string> names, int line) {
  return FormValue(Kind::Set, std::move(names), line);
}
FormValue FormValue::List(std::vector<FormValue> items, int line) {
  return FormValue(Kind::List, std::move(items), line);
}
FormValue FormValue::Binary(std::string bytes, int line) { return FormValue(Kind::Binary, std::move(bytes), line); }
FormValue FormValue::Collection(std::vector<FormItem> items, int line) {
  return FormValue(Kind::Collection, std::move(items), line);
}

std::string FormValue::KindName(Kind kind) {
  // Indexed by the enum's value, so the order here must follow the declaration of Kind.
  static const char* const names[] = {"an integer", "a floating-point number", "a string", "an identifier",
                                      "a set", "a list", "binary data", "a collection"};
  return names[static_cast<int>(kind)];
}

void FormValue::mismatch(Kind wanted) const {
  throw EConvertError("expected " + KindName(wanted) + ", found " + KindName(kind_));
}

template <typename V>
const V& FormValue::as(Kind wanted) const {
  // The tag test comes first because std::get would accept an identifier's text as a string, and
  // would throw std::bad_variant_access instead of EConvertError for other mismatches.
  if (kind_ != wanted) mismatch(wanted);
  return std::get<V>(storage_);
}

int64_t FormValue::AsInteger() const { return as<int64_t>(Kind::Integer); }

double FormValue::AsFloat() const {
  // Lets a whole number such as 42 serve as a float; magnitudes above 2^53 may be rounded.
  if (kind_ == Kind::Integer) return static_cast<double>(std::get<int64_t>(storage_));
  return as<double>(Kind::Float);
}

const std::string& FormValue::AsString() const { return as<std::string>(Kind::String); }
const std::string& FormValue::AsIdent() const { return as<std::string>(Kind::Ident); }

bool FormValue::AsBoolean() const {
  // A boolean is stored as an identifier, so the integer 1 or the string 'True' is refused here.
  const std::string& name = as<std::string>(Kind::Ident);
  if (SameName(name, "True")) return true;
  if (SameName(name, "False")) return false;
  throw EConvertError("expected True or False, found " + name);
}

const std::vector<std::string>& FormValue::AsSet() const { return as<std::vector<std::string>>(Kind::Set); }
const std::vector<FormValue>& FormValue::AsList() const { return as<std::vector<FormValue>>(Kind::List); }
const std::string& FormValue::AsBinary() const { return as<std::string>(Kind::Binary); }
const std::vector<FormItem>& FormValue::AsCollection() const {
  return as<std::vector<FormItem>>(Kind::Collection);
}
