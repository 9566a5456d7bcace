#include "platform/com/Dispatch.h"

#include <vector>

#include "platform/com/CallRecorder.h"

namespace com {

namespace {

// The object a variant holds, kept alive by the returned reference for the length of a call
// even if the call releases the caller's variant.
DispatchRef objectOf(const Variant& holder, std::string_view member) {
  // A variant that is not a dispatch and one holding a null object both end in the error below.
  DispatchRef object = holder.IsDispatch() ? holder.AsDispatch() : nullptr;
  if (!object)
    throw EVariantError("Cannot call " + std::string(member) + ": the variant of type (" +
                        VarTypeName(holder.Type()) + ") holds no automation object");
  return object;
}

Variant invoke(const Variant& holder, std::string_view name, const Member* cached, InvokeKind kind,
               std::vector<Variant> args) {
  DispatchRef object = objectOf(holder, name);
  if (CallRecorder* recorder = CallRecorder::Active()) [[unlikely]]
    recorder->Record(*object, name, kind, args);
  // A Member reuses its id while the class stays the same; a plain call looks the name up each
  // time.
  DispId id = cached ? cached->IdFor(*object) : object->GetIDOfName(name);
  return object->Invoke(id, kind, args);
}

}  // namespace

Variant Get(const Variant& object, std::string_view member, std::initializer_list<Variant> args) {
  return invoke(object, member, nullptr, InvokeKind::PropertyGet, args);
}

void Put(const Variant& object, std::string_view member, const Variant& value,
         std::initializer_list<Variant> index) {
  std::vector<Variant> args(index);
  // Invoke expects the new value after the index arguments, so it has to be appended last.
  args.push_back(value);
  invoke(object, member, nullptr, InvokeKind::PropertyPut, std::move(args));
}

Variant Call(const Variant& object, std::string_view member, std::initializer_list<Variant> args) {
  return invoke(object, member, nullptr, InvokeKind::Method, args);
}

constinit thread_local int LateBindingOnly::depth_ = 0;

// Remembers one class only: objects of two classes used in turn cause a lookup at every switch.
DispId Member::IdFor(const IDispatch& object) const {
  if (classKey_ != object.ClassKey()) {
    id_ = object.GetIDOfName(name_);
    // Set only after the lookup succeeds. If GetIDOfName throws, the old key and id still belong
    // together and the next call tries again.
    classKey_ = object.ClassKey();
  }
  return id_;
}

Variant Member::Get(const Variant& object, std::initializer_list<Variant> args) const {
  return invoke(object, name_, this, InvokeKind::PropertyGet, args);
}

void Member::Put(const Variant& object, const Variant& value, std::initializer_list<Variant> index) const {
  std::vector<Variant> args(index);
  args.push_back(value);
  invoke(object, name_, this, InvokeKind::PropertyPut, std::move(args));
}

Variant Member::Call(const Variant& object, std::initializer_list<Variant> args) const {
  return invoke(object, name_, this, InvokeKind::Method, args);
}

}  // namespace com
