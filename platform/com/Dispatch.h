#pragma once
// The dispatch interface: automation objects whose members are called by name.
//
// A caller names a member as text (case-insensitively), gets its DispId once with GetIDOfName
// and then calls Invoke with that id as a method, a property get or a property put, passing
// variants. DispId 0 is the object's default member (a collection's Item, a field's Value).
// Objects are reference counted through DispatchRef (a shared pointer): the object lives while
// any variant holds it.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/Errors.h"
#include "platform/rtl/Variant.h"

using DispId = int32_t;
constexpr DispId DISPID_VALUE = 0;

enum class InvokeKind { Method, PropertyGet, PropertyPut };

class IDispatch : public std::enable_shared_from_this<IDispatch> {
public:
  virtual ~IDispatch() = default;

  // The id of a member; EOleSysError DISP_E_UNKNOWNNAME when the class has none of that name.
  virtual DispId GetIDOfName(std::string_view name) const = 0;

  // Calls a member. For a put, the last argument is the new value. Raises EOleSysError for an
  // unknown id, a wrong argument count or type, or a kind the member does not support; errors
  // of the object itself (EOleException for DAO) pass through unchanged.
  virtual Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) = 0;

  // The class name used in messages ("Recordset").
  virtual std::string TypeName() const = 0;

  // Identifies the member table, so an id cached for one object serves others of its class.
  virtual const void* ClassKey() const = 0;

  // A typed interface this object offers beside its members, as a dual interface does: a caller
  // that knows the interface calls it directly, without looking members up by name or passing
  // variants. Null when the object has no interface of that name, which every caller must
  // accept by falling back to the members. The pointer lives as long as the object.
  virtual void* QueryInterface(std::string_view interfaceName) {
    (void)interfaceName;
    return nullptr;
  }
};

namespace com {

// Late-bound calls on a variant that holds an object. A variant without an object raises
// EVariantError; everything else is the object's Invoke.
Variant Get(const Variant& object, std::string_view member, std::initializer_list<Variant> args = {});
void Put(const Variant& object, std::string_view member, const Variant& value,
         std::initializer_list<Variant> index = {});
Variant Call(const Variant& object, std::string_view member, std::initializer_list<Variant> args = {});

// The typed interface I (a class with a static `kInterfaceName`) of the object a variant holds,
// or null: for a variant without an object, an object without that interface, and on this thread
// while a LateBindingOnly lives.
template <class I>
I* QueryInterface(const Variant& object);

// While one lives, QueryInterface answers null on its thread, so that everything goes through the
// members by name: a test compares what a component does on both paths with it. Scopes nest.
class LateBindingOnly {
public:
  LateBindingOnly() { ++depth_; }
  ~LateBindingOnly() { --depth_; }
  LateBindingOnly(const LateBindingOnly&) = delete;
  LateBindingOnly& operator=(const LateBindingOnly&) = delete;
  static bool Active() { return depth_ > 0; }

private:
  static constinit thread_local int depth_;
};

template <class I>
I* QueryInterface(const Variant& object) {
  if (!object.IsDispatch() || LateBindingOnly::Active()) return nullptr;
  IDispatch* target = object.AsDispatch().get();
  return target ? static_cast<I*>(target->QueryInterface(I::kInterfaceName)) : nullptr;
}

// A member name whose id is looked up once per class and reused (for hot paths).
class Member {
public:
  explicit Member(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  DispId IdFor(const IDispatch& object) const;

  Variant Get(const Variant& object, std::initializer_list<Variant> args = {}) const;
  void Put(const Variant& object, const Variant& value, std::initializer_list<Variant> index = {}) const;
  Variant Call(const Variant& object, std::initializer_list<Variant> args = {}) const;

private:
  std::string name_;
  mutable const void* classKey_ = nullptr;
  mutable DispId id_ = -1;
};

}  // namespace com
