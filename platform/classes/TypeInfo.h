#pragma once
// Run-time type information of published classes: what a class publishes (properties in declared
// order, handler methods, component fields), and how to read and write those properties of an
// instance whose class the caller does not know at compile time.
//
// Classes describe themselves with TPublished (Published.h); this header is the read side used by
// the property access functions, the form reader and the form writer.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/classes/Event.h"
#include "platform/rtl/TObject.h"

class TClassInfo;
class TCollection;
class TCollectionItem;
class TComponent;

enum class PropKind { Integer, Boolean, Enumeration, Set, Float, String, Object, Strings, Component, Event };

// "an integer", "a Boolean", ... for messages.
std::string PropKindName(PropKind kind);

// A published property's value with its C++ type erased. By kind:
//   Integer, Boolean (0 or 1), Enumeration (the ordinal), Set (the bit mask): int64_t
//   Float: double            String: std::string (UTF-8)
//   Object (a TPersistent), Strings (a TStrings), Component (or null): TObject*
//   Event: TMethod
// Writing an Object or Strings property assigns from the given object; it never takes it over.
using PropValue = std::variant<int64_t, double, std::string, TObject*, TMethod>;

// The value names of an enumeration whose ordinals run from 0 to Count() - 1.
class TEnumInfo {
public:
  TEnumInfo(std::string typeName, std::vector<std::string> names);

  const std::string& TypeName() const { return typeName_; }
  int Count() const { return static_cast<int>(names_.size()); }
  // EPropertyError outside 0 .. Count() - 1.
  const std::string& NameOf(int64_t ordinal) const;
  // The ordinal of a name (case-insensitive), or -1.
  int OrdinalOf(std::string_view name) const;

  // A set as text, "[a, b]" in ordinal order, and back; EPropertyError for an unknown name.
  std::string SetToText(uint64_t mask) const;
  uint64_t TextToSet(std::string_view text) const;

private:
  std::string typeName_;
  std::vector<std::string> names_;
};

// The enumeration of Boolean properties: False, True.
const TEnumInfo& BooleanTypeInfo();

// Identifiers that stand for integer values in stored descriptions (colours, character sets).
class TIdentMap {
public:
  struct Entry {
    int64_t value;
    std::string name;
  };
  TIdentMap(std::initializer_list<Entry> entries) : entries_(entries) {}

  const std::string* NameOf(int64_t value) const;  // null when the value has no name
  std::optional<int64_t> ValueOf(std::string_view name) const;  // case-insensitive

private:
  std::vector<Entry> entries_;
};

// One published property. Instances live as long as the program (they belong to class
// descriptions), so pointers to them may be kept.
class TPropInfo {
public:
  using Getter = std::function<PropValue(TObject&)>;
  using Setter = std::function<void(TObject&, const PropValue&)>;
  using StoredTest = std::function<bool(TObject&)>;
  using ClassTest = std::function<bool(const TObject*)>;

  TPropInfo(std::string name, PropKind kind, Getter getter, Setter setter);

  const std::string& Name() const { return name_; }
  PropKind Kind() const { return kind_; }
  bool Writable() const { return static_cast<bool>(setter_); }
  // Boolean, Enumeration and Set (its element type); null for the other kinds.
  const TEnumInfo* EnumType() const { return enumType_; }
  // An Integer property's named values, or null.
  const TIdentMap* Idents() const { return idents_; }
  // The range of an Integer property (its C++ type's).
  int64_t MinValue() const { return min_; }
  int64_t MaxValue() const { return max_; }
  // The declared default (ordinal, float and string kinds), if any.
  const std::optional<PropValue>& Default() const { return default_; }
  // False when the property is declared not stored, or its stored test says so for `instance`.
  bool IsStored(TObject& instance) const { return stored_ && (!storedTest_ || storedTest_(instance)); }

  // The instance must be of the class that published the property (or derived from it).
  PropValue Get(TObject& instance) const { return getter_(instance); }
  // Checks the value's kind and range first: EPropertyError for a read-only property, a value of
  // another kind, an ordinal out of range, a component of the wrong class, a null object or a
  // handler of another event type. Then the instance's own writer runs.
  void Set(TObject& instance, const PropValue& value) const;

  // Object, Strings and Component properties: whether `object` (not null) is of the property's
  // class, and that class's name.
  bool Accepts(const TObject* object) const;
  std::string ObjectClassName() const;

  // Used while a class describes itself (TPublished).
  void SetEnumType(const TEnumInfo* type) { enumType_ = type; }
  void SetIdents(const TIdentMap* idents) { idents_ = idents; }
  void SetRange(int64_t min, int64_t max) { min_ = min, max_ = max; }
  void SetDefault(PropValue value) { default_ = std::move(value); }
  void SetStored(bool stored) { stored_ = stored; }
  void SetStoredTest(StoredTest test) { storedTest_ = std::move(test); }
  // `classInfo` is null for classes without a description (string lists).
  void SetObjectClass(ClassTest test, const TClassInfo& (*classInfo)()) {
    accepts_ = std::move(test), objectClass_ = classInfo;
  }

private:
  void check(const PropValue& value) const;
  [[noreturn]] void fail(const std::string& why) const;

  std::string name_;
  PropKind kind_;
  Getter getter_;
  Setter setter_;
  const TEnumInfo* enumType_ = nullptr;
  const TIdentMap* idents_ = nullptr;
  int64_t min_ = INT64_MIN, max_ = INT64_MAX;
  std::optional<PropValue> default_;
  bool stored_ = true;
  StoredTest storedTest_;
  ClassTest accepts_;
  const TClassInfo& (*objectClass_)() = nullptr;
};

// A handler method published by a class (a form's event handlers), bound by name.
struct TMethodInfo {
  std::string name;
  // The method bound to an instance of its class: a std::function of the method's signature,
  // in a std::any, ready for TMethod::function.
  std::function<std::any(TObject&)> bind;
};

// A component field published by a class (a form's `Button1`): set when a component of that name
// is inserted into an instance of the class, cleared when it leaves.
struct TFieldInfo {
  std::string name;
  // Sets the field of `owner`; false when `component` is not of the field's class.
  std::function<bool(TObject& owner, TComponent* component)> assign;
  const TClassInfo& (*fieldClass)() = nullptr;
};

// A class's description: its name, its parent, what it publishes and how to create instances.
class TClassInfo {
public:
  TClassInfo(std::string name, const TClassInfo* parent);
  TClassInfo(TClassInfo&&) = default;
  TClassInfo(const TClassInfo&) = delete;
  TClassInfo& operator=(const TClassInfo&) = delete;

  const std::string& Name() const { return name_; }
  const TClassInfo* Parent() const { return parent_; }
  bool InheritsFrom(const TClassInfo& other) const;

  // Published properties: the parent's first, then this class's in declared order. A property
  // declared again by a subclass replaces the inherited one and takes the subclass's place.
  std::span<const TPropInfo* const> Properties() const { return properties_; }
  const TPropInfo* FindProperty(std::string_view name) const;  // case-insensitive; null if none
  const TMethodInfo* FindMethod(std::string_view name) const;  // own first, then inherited
  const TFieldInfo* FindField(std::string_view name) const;
  // The class of a published component field whose class has this name (own fields first).
  const TClassInfo* FindFieldClass(std::string_view className) const;

  // Components: whether the class can be created from its name, and creating it.
  bool CanCreateComponent() const { return static_cast<bool>(createComponent_); }
  TComponent* CreateComponent(TComponent* owner) const;  // EComponentError if it cannot
  // Collection items: created inside `collection`.
  bool CanCreateItem() const { return static_cast<bool>(createItem_); }
  TCollectionItem* CreateItem(TCollection& collection) const;

  // Used while a class describes itself (TPublished).
  TPropInfo& AddProperty(std::unique_ptr<TPropInfo> property);
  void AddMethod(TMethodInfo method);
  void AddField(TFieldInfo field);
  void SetComponentFactory(std::function<TComponent*(TComponent*)> factory) {
    createComponent_ = std::move(factory);
  }
  void SetItemFactory(std::function<TCollectionItem*(TCollection&)> factory) {
    createItem_ = std::move(factory);
  }

private:
  std::string name_;
  const TClassInfo* parent_;
  std::vector<std::unique_ptr<TPropInfo>> own_;
  std::vector<const TPropInfo*> properties_;
  std::vector<TMethodInfo> methods_;
  std::vector<TFieldInfo> fields_;
  std::function<TComponent*(TComponent*)> createComponent_;
  std::function<TCollectionItem*(TCollection&)> createItem_;
};
