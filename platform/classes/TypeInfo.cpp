/*
 * Holds the run-time descriptions of published classes and the rules a value must pass before it
 * reaches an object's setter. A write by name finds a TPropInfo through a TClassInfo, then Set
 * runs check, which tests kind, range and object class, and only then calls the stored setter.
 * Enumeration and identifier tables translate between stored text and the int64_t form. A class
 * description starts from its parent's property list, so the parent must be complete before a
 * subclass is built and must outlive it.
 */
#include "platform/classes/TypeInfo.h"

#include <algorithm>

#include "platform/classes/Errors.h"
#include "platform/classes/Identifiers.h"

namespace {

struct KindName {
  PropKind kind;
  const char* name;
};
// Searched by kind, so the order of the rows does not matter.
constexpr KindName kKindNames[] = {
    {PropKind::Integer, "an integer"},     {PropKind::Boolean, "a Boolean"},
    {PropKind::Enumeration, "an enumeration"}, {PropKind::Set, "a set"},
    {PropKind::Float, "a floating-point number"}, {PropKind::String, "a string"},
    {PropKind::Object, "an object"},       {PropKind::Strings, "a string list"},
    {PropKind::Component, "a component reference"}, {PropKind::Event, "an event"},
};

// The PropValue alternative each kind takes.
size_t alternativeOf(PropKind kind) {
  // The numbers are positions in the PropValue variant: reordering its alternatives means changing
  // this switch and the names in valueKindName. The default covers the four kinds held as int64_t.
  switch (kind) {
    case PropKind::Float: return 1;
    case PropKind::String: return 2;
    case PropKind::Object:
    case PropKind::Strings:
    case PropKind::Component: return 3;
    case PropKind::Event: return 4;
    default: return 0;
  }
}

const char* valueKindName(const PropValue& value) {
  static const char* const names[] = {"an ordinal value", "a floating-point number", "a string",
                                      "an object", "an event handler"};
  return names[value.index()];
}

}  // namespace

std::string PropKindName(PropKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "an unknown kind";
}

TEnumInfo::TEnumInfo(std::string typeName, std::vector<std::string> names)
    : typeName_(std::move(typeName)), names_(std::move(names)) {}

const std::string& TEnumInfo::NameOf(int64_t ordinal) const {
  if (ordinal < 0 || ordinal >= Count()) {
    throw EPropertyError(std::to_string(ordinal) + " is not a value of " + typeName_);
  }
  return names_[static_cast<size_t>(ordinal)];
}

// When two names match, the lower ordinal wins.
int TEnumInfo::OrdinalOf(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (SameName(names_[i], name)) return static_cast<int>(i);
  }
  return -1;
}

std::string TEnumInfo::SetToText(uint64_t mask) const {
  std::string text = "[";
  // The bound of 64 keeps the shift defined. Bits beyond the last name are left out of the text:
  // with names a, b, c, mask 5 gives "[a, c]" and so does mask 13.
  for (int i = 0; i < Count() && i < 64; ++i) {
    if (!(mask & (uint64_t{1} << i))) continue;
    if (text.size() > 1) text += ", ";
    text += names_[static_cast<size_t>(i)];
  }
  return text + "]";
}

uint64_t TEnumInfo::TextToSet(std::string_view text) const {
  auto trim = [](std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  };
  text = trim(text);
  // The length test comes first because a lone "[" or "]" must not reach the substr below, where
  // size() - 2 would wrap around.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    throw EPropertyError("'" + std::string(text) + "' is not a set of " + typeName_);
  }
  uint64_t mask = 0;
  std::string_view rest = text.substr(1, text.size() - 2);
  // Stops at a blank remainder, so "[]" gives 0 and a trailing comma, as in "[a, ]", is accepted.
  // In "[a,,b]" the second name is empty and is looked up like any other.
  while (!trim(rest).empty()) {
    size_t comma = rest.find(',');
    std::string_view name = trim(rest.substr(0, comma));
    int ordinal = OrdinalOf(name);
    if (ordinal < 0 || ordinal >= 64) {
      throw EPropertyError("'" + std::string(name) + "' is not a value of " + typeName_);
    }
    // Or-ing makes a repeated name harmless. With names a, b, c, "[a, c]" gives 1 | 4 = 5.
    mask |= uint64_t{1} << ordinal;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return mask;
}

const TEnumInfo& BooleanTypeInfo() {
  // The order fixes the ordinals: False is 0 and True is 1, matching the stored form of a bool.
  // Properties keep a pointer to this object, hence the static.
  static const TEnumInfo info("Boolean", {"False", "True"});
  return info;
}

// The first entry wins, so a value listed under two names is written with the earlier one while
// ValueOf reads both. The pointer leads into the map's own entries.
const std::string* TIdentMap::NameOf(int64_t value) const {
  for (const Entry& entry : entries_) {
    if (entry.value == value) return &entry.name;
  }
  return nullptr;
}

std::optional<int64_t> TIdentMap::ValueOf(std::string_view name) const {
  for (const Entry& entry : entries_) {
    if (SameName(entry.name, name)) return entry.value;
  }
  return std::nullopt;
}

TPropInfo::TPropInfo(std::string name, PropKind kind, Getter getter, Setter setter)
    : name_(std::move(name)), kind_(kind), getter_(std::move(getter)), setter_(std::move(setter)) {}

void TPropInfo::fail(const std::string& why) const {
  throw EPropertyError("Property " + name_ + ": " + why);
}

void TPropInfo::check(const PropValue& value) const {
  // A Float property also takes an int64_t, which Set converts afterwards. An event passes here
  // whatever its signature; the mismatch is raised when the setter converts the TMethod.
  if (value.index() != alternativeOf(kind_) && !(kind_ == PropKind::Float && value.index() == 0)) {
    fail("expected " + PropKindName(kind_) + ", not " + valueKindName(value));
  }
  const auto* ordinal = std::get_if<int64_t>(&value);
  if (ordinal && kind_ == PropKind::Integer && (*ordinal < min_ || *ordinal > max_)) {
    fail(std::to_string(*ordinal) + " is out of range (" + std::to_string(min_) + " to " +
         std::to_string(max_) + ")");
  }
  // Boolean properties carry an enumeration too, so 2 is refused for them here.
  if (ordinal && enumType_ && kind_ != PropKind::Set && (*ordinal < 0 || *ordinal >= enumType_->Count())) {
    fail(std::to_string(*ordinal) + " is not a value of " + enumType_->TypeName());
  }
  // With three names, mask 7 shifts to 0 and passes, while 8 shifts to 1 and fails. The unsigned
  // cast makes a negative value show its high bits, and a full 64 names skips the test because
  // shifting by 64 is undefined.
  if (ordinal && kind_ == PropKind::Set && enumType_->Count() < 64 &&
      (static_cast<uint64_t>(*ordinal) >> enumType_->Count()) != 0) {
    fail("the set holds values that are not of " + enumType_->TypeName());
  }
  const auto* object = std::get_if<TObject*>(&value);
  // Null is a valid value only for a component reference, which it clears.
  if (object && !*object && kind_ != PropKind::Component) fail("no object to assign from");
  if (object && *object && !Accepts(*object)) fail("the object is not a " + ObjectClassName());
}

void TPropInfo::Set(TObject& instance, const PropValue& value) const {
  if (!setter_) fail("the property is read-only");
  check(value);
  // The typed setter reads the double alternative with std::get, which would throw on an integer.
  if (kind_ == PropKind::Float && value.index() == 0) {
    setter_(instance, static_cast<double>(std::get<int64_t>(value)));
  } else {
    setter_(instance, value);
  }
}

bool TPropInfo::Accepts(const TObject* object) const { return object && accepts_ && accepts_(object); }

std::string TPropInfo::ObjectClassName() const {
  // The class is held as a function and called only here, so a property may refer to a class whose
  // description is still being built.
  if (objectClass_) return objectClass_().Name();
  return kind_ == PropKind::Strings ? "TStrings" : "TObject";
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent)
    : name_(std::move(name)), parent_(parent) {
  if (!parent) return;
  // Copies pointers only; the parent's own_ keeps ownership. Methods, fields and factories are not
  // copied: the first two are found by walking up the parents.
  properties_ = parent->properties_;
}

// Compares addresses, relying on one description per class. A class inherits from itself by this
// test.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
  for (const TClassInfo* info = this; info; info = info->parent_) {
    if (info == &other) return true;
  }
  return false;
}

const TPropInfo* TClassInfo::FindProperty(std::string_view name) const {
  for (const TPropInfo* property : properties_) {
    if (SameName(property->Name(), name)) return property;
  }
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  for (const TClassInfo* info = this; info; info = info->parent_) {
    for (const TMethodInfo& method : info->methods_) {
      if (SameName(method.name, name)) return &method;
    }
  }
  return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  for (const TClassInfo* info = this; info; info = info->parent_) {
    for (const TFieldInfo& field : info->fields_) {
      if (SameName(field.name, name)) return &field;
    }
  }
  return nullptr;
}

const TClassInfo* TClassInfo::FindFieldClass(std::string_view className) const {
  for (const TClassInfo* info = this; info; info = info->parent_) {
    for (const TFieldInfo& field : info->fields_) {
      const TClassInfo& fieldClass = field.fieldClass();
      if (SameName(fieldClass.Name(), className)) return &fieldClass;
    }
  }
  return nullptr;
}

TComponent* TClassInfo::CreateComponent(TComponent* owner) const {
  // Factories are not inherited, so a subclass without one is refused here instead of yielding an
  // instance of its parent.
  if (!createComponent_) throw EComponentError("Cannot create a component of class " + name_);
  return createComponent_(owner);
}

TCollectionItem* TClassInfo::CreateItem(TCollection& collection) const {
  if (!createItem_) throw EComponentError("Cannot create a collection item of class " + name_);
  return createItem_(collection);
}

TPropInfo& TClassInfo::AddProperty(std::unique_ptr<TPropInfo> property) {
  const std::string& name = property->Name();
  // Drops only the pointer, never the object, so pointers to a replaced property stay valid.
  // Redeclaring B over A, B, C leaves A, C, B.
  std::erase_if(properties_, [&](const TPropInfo* p) { return SameName(p->Name(), name); });
  own_.push_back(std::move(property));
  properties_.push_back(own_.back().get());
  // The reference survives later additions, since own_ may move its unique_ptrs but not the
  // objects they hold.
  return *own_.back();
}

void TClassInfo::AddMethod(TMethodInfo method) { methods_.push_back(std::move(method)); }

void TClassInfo::AddField(TFieldInfo field) { fields_.push_back(std::move(field)); }
