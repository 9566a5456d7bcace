#pragma once
// Declaring a class's published properties, handler methods and component fields.
//
// A class names itself and its parent with ZEDA_CLASS and describes what it publishes in a static
// DeclarePublished function, once; subclasses inherit the list and add to it:
//
//   class TZedaTable : public TDataSet {
//     ZEDA_CLASS(TZedaTable, TDataSet)
//   public:
//     explicit TZedaTable(TComponent* owner);
//     static void DeclarePublished(TPublished<TZedaTable>& p) {
//       p.Property("TableName", &TZedaTable::TableName, &TZedaTable::SetTableName);
//       p.Property("TableType", &TZedaTable::TableType, &TZedaTable::SetTableType);
//       p.Property("OpenOptions", &TZedaTable::OpenOptions, &TZedaTable::SetOpenOptions);
//       p.Property("Database", &TZedaTable::Database, &TZedaTable::SetDatabase);
//       p.Property("OnFilterRecord", &TZedaTable::OnFilterRecord);
//       p.Property("Active", &TZedaTable::Active, &TZedaTable::SetActive).Default(false);
//     }
//   };
//
// The kind of a property follows from what its getter returns:
//   bool                      Boolean
//   other integral types      Integer (its range is the type's)
//   float, double             Float
//   std::string               String
//   an enumeration E          Enumeration; needs `const TEnumInfo& TypeInfoOf(E)`, found by
//                             argument-dependent lookup, naming the values in ordinal order
//   TSet<E>                   Set of E (TypeInfoOf(E) as above)
//   C* or C&, C a TComponent  Component reference (a pointer)
//   C* or C&, C a TPersistent Object: nested properties are stored as "Font.Height"
//   C* or C&, C a TStrings    Strings: stored as "SQL.Strings = ( ... )"
//   TEvent<Args...>           Event: stored as the name of a handler method of the root form
// A getter is a const member function, a data member pointer, or a callable taking the object. A
// setter is a member function taking the value (an object setter may take C* or const C&), a data
// member pointer, a callable (object, value), or nullptr for a read-only property. One data member
// pointer serves as both. The component's own setter runs, with its guards, whenever the
// property is written, by a form reader or by name.
//
// Handler methods (`void (T::*)(Args...)`) are published with Method, so stored descriptions can
// bind events to them by name; component fields (`C* T::*`) with Field, so a form's fields point
// at its components once they are created and named.
//
// DeclarePublished may be private: ZEDA_CLASS befriends the machinery that calls it.

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/classes/Errors.h"
#include "platform/classes/Event.h"
#include "platform/classes/Set.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Strings.h"

class TPersistent;

namespace classes::detail {

template <typename>
inline constexpr bool kAlwaysFalse = false;

template <typename C>
concept ComponentClass = std::derived_from<C, TComponent>;
template <typename C>
concept PersistentClass = std::derived_from<C, TPersistent> && !ComponentClass<C>;
template <typename C>
concept StringsClass = std::derived_from<C, TStrings>;
template <typename C>
concept ObjectClass = PersistentClass<C> || StringsClass<C> || ComponentClass<C>;

template <typename V>
struct PropTraits;

template <>
struct PropTraits<bool> {
  static constexpr PropKind kind = PropKind::Boolean;
  static void Describe(TPropInfo& info) { info.SetEnumType(&BooleanTypeInfo()); }
  static PropValue To(bool value) { return int64_t{value}; }
  static bool From(const PropValue& value) { return std::get<int64_t>(value) != 0; }
};

template <std::integral V>
  requires(!std::same_as<V, bool>)
struct PropTraits<V> {
  static constexpr PropKind kind = PropKind::Integer;
  static void Describe(TPropInfo& info) {
    constexpr bool fitsInt64 = sizeof(V) < 8 || std::is_signed_v<V>;
    static_assert(fitsInt64, "an unsigned 64-bit property does not fit the stored form");
    info.SetRange(std::numeric_limits<V>::min(), std::numeric_limits<V>::max());
  }
  static PropValue To(V value) { return static_cast<int64_t>(value); }
  static V From(const PropValue& value) { return static_cast<V>(std::get<int64_t>(value)); }
};

template <std::floating_point V>
struct PropTraits<V> {
  static constexpr PropKind kind = PropKind::Float;
  static void Describe(TPropInfo&) {}
  static PropValue To(V value) { return static_cast<double>(value); }
  static V From(const PropValue& value) { return static_cast<V>(std::get<double>(value)); }
};

template <>
struct PropTraits<std::string> {
  static constexpr PropKind kind = PropKind::String;
  static void Describe(TPropInfo&) {}
  static PropValue To(const std::string& value) { return value; }
  static const std::string& From(const PropValue& value) { return std::get<std::string>(value); }
};

template <typename E>
  requires std::is_enum_v<E>
struct PropTraits<E> {
  static constexpr PropKind kind = PropKind::Enumeration;
  static void Describe(TPropInfo& info) { info.SetEnumType(&TypeInfoOf(E{})); }
  static PropValue To(E value) { return static_cast<int64_t>(value); }
  static E From(const PropValue& value) { return static_cast<E>(std::get<int64_t>(value)); }
};

template <typename E>
struct PropTraits<TSet<E>> {
  static constexpr PropKind kind = PropKind::Set;
  static void Describe(TPropInfo& info) { info.SetEnumType(&TypeInfoOf(E{})); }
  static PropValue To(TSet<E> value) { return static_cast<int64_t>(value.Mask()); }
  static TSet<E> From(const PropValue& value) {
    return TSet<E>::FromMask(static_cast<uint64_t>(std::get<int64_t>(value)));
  }
};

template <ObjectClass C>
struct PropTraits<C*> {
  static constexpr PropKind kind = ComponentClass<C>    ? PropKind::Component
                                   : StringsClass<C> ? PropKind::Strings
                                                     : PropKind::Object;
  static void Describe(TPropInfo& info) {
    auto accepts = [](const TObject* object) { return dynamic_cast<const C*>(object) != nullptr; };
    if constexpr (StringsClass<C>) {
      info.SetObjectClass(accepts, nullptr);
    } else {
      info.SetObjectClass(accepts, &C::StaticClassInfo);
    }
  }
  static PropValue To(C* value) { return static_cast<TObject*>(value); }
  static C* From(const PropValue& value) { return dynamic_cast<C*>(std::get<TObject*>(value)); }
};

template <typename... Args>
struct PropTraits<TEvent<Args...>> {
  using Function = typename TEvent<Args...>::Function;
  static constexpr PropKind kind = PropKind::Event;
  static void Describe(TPropInfo&) {}
  static PropValue To(const TEvent<Args...>& event) {
    if (!event) return TMethod{};
    return TMethod{event.HandlerName(), event.Target(), event.Handler()};
  }
  static TEvent<Args...> From(const PropValue& value) {
    const TMethod& method = std::get<TMethod>(value);
    TEvent<Args...> event;
    if (!method) return event;
    const auto* function = std::any_cast<Function>(&method.function);
    if (!function) throw EPropertyError("The handler " + method.name + " does not fit this event");
    event.Bind(method.name, method.target, *function);
    return event;
  }
};

// What a getter hands out: objects returned by reference become pointers, the rest are values.
template <typename T, typename G>
auto GetValue(const G& getter, T& object) {
  decltype(auto) result = std::invoke(getter, object);
  using R = std::remove_cvref_t<decltype(result)>;
  if constexpr (ObjectClass<R>) {
    return const_cast<R*>(&result);
  } else {
    return R(result);
  }
}

template <typename T, typename V, typename S>
void SetValue(const S& setter, T& object, const V& value) {
  if constexpr (std::is_member_object_pointer_v<S>) {
    auto& member = object.*setter;
    using M = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_pointer_v<V> && !std::is_pointer_v<M>) {
      member.Assign(*value);  // an object held by value takes a copy of the source
    } else {
      member = value;
    }
  } else if constexpr (std::is_invocable_v<const S&, T&, const V&>) {
    std::invoke(setter, object, value);
  } else if constexpr (std::is_pointer_v<V> && std::is_invocable_v<const S&, T&, decltype(*value)>) {
    std::invoke(setter, object, *value);
  } else {
    static_assert(kAlwaysFalse<S>, "the setter does not take what the getter returns");
  }
}

template <typename T>
struct ClassInfoBuilder;

}  // namespace classes::detail

// The options of a property being declared; each returns itself for chaining.
template <typename T, typename V>
class TPropertyOptions {
public:
  explicit TPropertyOptions(TPropInfo& info) : info_(info) {}

  // The value a stored description leaves out. Without one, ordinal and float properties are
  // always stored and strings are stored unless empty.
  TPropertyOptions& Default(const V& value) {
    static_assert(!std::is_pointer_v<V>, "objects and components have no declared default");
    info_.SetDefault(classes::detail::PropTraits<V>::To(value));
    return *this;
  }
  // Read from a stored description when present, never written to one (passwords).
  TPropertyOptions& NotStored() {
    info_.SetStored(false);
    return *this;
  }
  // Stored only when `test` (a const member function or a callable taking the object) says so.
  template <typename P>
  TPropertyOptions& Stored(P test) {
    info_.SetStoredTest([test](TObject& object) { return std::invoke(test, static_cast<T&>(object)); });
    return *this;
  }
  // Integer properties: values that descriptions show by name. The map must outlive the class.
  TPropertyOptions& Idents(const TIdentMap& idents) {
    static_assert(classes::detail::PropTraits<V>::kind == PropKind::Integer, "idents name integers");
    info_.SetIdents(&idents);
    return *this;
  }

private:
  TPropInfo& info_;
};

template <typename T>
class TPublished {
public:
  explicit TPublished(TClassInfo& info) : info_(info) {}

  template <typename G, typename S>
  auto Property(std::string name, G getter, S setter) {
    using V = decltype(classes::detail::GetValue(getter, std::declval<T&>()));
    using Traits = classes::detail::PropTraits<V>;
    TPropInfo::Getter get = [getter](TObject& object) {
      return Traits::To(classes::detail::GetValue(getter, static_cast<T&>(object)));
    };
    TPropInfo::Setter set;
    if constexpr (!std::is_null_pointer_v<S>) {
      set = [setter](TObject& object, const PropValue& value) {
        classes::detail::SetValue<T, V>(setter, static_cast<T&>(object), Traits::From(value));
      };
    }
    auto property = std::make_unique<TPropInfo>(std::move(name), Traits::kind, std::move(get), std::move(set));
    Traits::Describe(*property);
    return TPropertyOptions<T, V>(info_.AddProperty(std::move(property)));
  }

  // A data member serving as getter and setter.
  template <typename M>
    requires std::is_member_object_pointer_v<M>
  auto Property(std::string name, M field) {
    return Property(std::move(name), field, field);
  }

  template <typename B, typename... Args>
    requires std::derived_from<T, B>
  void Method(std::string name, void (B::*method)(Args...)) {
    info_.AddMethod({std::move(name), [method](TObject& target) {
                       T* self = static_cast<T*>(&target);
                       return std::any(std::function<void(Args...)>(
                           [self, method](Args... args) { (self->*method)(std::forward<Args>(args)...); }));
                     }});
  }

  template <typename C, typename B>
    requires std::derived_from<T, B> && classes::detail::ComponentClass<C>
  void Field(std::string name, C* B::*field) {
    info_.AddField({std::move(name),
                    [field](TObject& owner, TComponent* component) {
                      C* typed = dynamic_cast<C*>(component);
                      if (component && !typed) return false;
                      static_cast<T&>(owner).*field = typed;
                      return true;
                    },
                    &C::StaticClassInfo});
  }

private:
  TClassInfo& info_;
};

namespace classes::detail {

template <typename T>
struct ClassInfoBuilder {
  static TClassInfo Build(const char* name, const TClassInfo& parent) {
    TClassInfo info(name, &parent);
    if constexpr (requires(TPublished<T>& p) { T::DeclarePublished(p); }) {
      TPublished<T> published(info);
      T::DeclarePublished(published);
    }
    if constexpr (ComponentClass<T> && !std::is_abstract_v<T> && std::is_constructible_v<T, TComponent*>) {
      info.SetComponentFactory([](TComponent* owner) -> TComponent* { return new T(owner); });
    }
    if constexpr (std::derived_from<T, TCollectionItem> && !std::is_abstract_v<T> &&
                  std::is_constructible_v<T, TCollection&>) {
      info.SetItemFactory([](TCollection& collection) -> TCollectionItem* { return new T(collection); });
    }
    return info;
  }
};

}  // namespace classes::detail

// Names a published class and its parent; place it first in the class body. It declares
// StaticClassInfo(), overrides ClassInfo(), and defines `Inherited` as the parent class. A class
// without it shares its parent's description. The access after it is private.
#define ZEDA_CLASS(Class, ParentClass)                                                             \
public:                                                                                            \
  using Inherited = ParentClass;                                                                   \
  static const TClassInfo& StaticClassInfo() {                                                     \
    static const TClassInfo info =                                                                 \
        ::classes::detail::ClassInfoBuilder<Class>::Build(#Class, ParentClass::StaticClassInfo()); \
    return info;                                                                                   \
  }                                                                                                \
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }                      \
                                                                                                   \
private:                                                                                           \
  template <typename>                                                                              \
  friend struct ::classes::detail::ClassInfoBuilder;
