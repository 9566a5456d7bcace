#pragma once
// AutoObject: the base of automation objects written in C++. A class describes its members once
// in a MemberTable (name, property get, property put, method, argument counts); AutoObject turns
// names into ids and calls into the table's functions, with the dispatch layer's errors for an
// unknown member, a wrong argument count or a wrong argument type.
//
//   class Counter : public com::AutoObject {
//     int value = 0;
//     const com::MemberTable& Table() const override {
//       static const auto table = com::MemberTableBuilder<Counter>("Counter")
//           .Property("Value", [](Counter& c, const com::Args&) { return Variant(c.value); },
//                              [](Counter& c, const com::Args&, const Variant& v) { c.value = v.AsInteger(); })
//           .Method("Add", [](Counter& c, const com::Args& a) { c.value += a.Integer(0); return Variant(); }, 1, 1)
//           .Build();
//       return table;
//     }
//   };

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/com/Dispatch.h"

namespace com {

// The arguments of one call, with conversions that report a type mismatch naming the member and
// the argument's position. Absent optional arguments read as Empty.
class Args {
public:
  Args(std::span<const Variant> values, const std::string& typeName, const std::string& member)
      : values_(values), typeName_(typeName), member_(member) {}

  size_t Count() const { return values_.size(); }
  // Present and not Empty.
  bool Has(size_t index) const { return index < values_.size() && !values_[index].IsEmpty(); }
  const Variant& operator[](size_t index) const;

  int32_t Integer(size_t index) const;
  double Double(size_t index) const;
  bool Boolean(size_t index) const;
  std::string String(size_t index) const;
  int32_t Integer(size_t index, int32_t fallback) const { return Has(index) ? Integer(index) : fallback; }
  bool Boolean(size_t index, bool fallback) const { return Has(index) ? Boolean(index) : fallback; }
  std::string String(size_t index, const std::string& fallback) const {
    return Has(index) ? String(index) : fallback;
  }

  [[noreturn]] void TypeMismatch(size_t index, const std::string& why) const;

private:
  template <typename F>
  auto convert(size_t index, F&& f) const -> decltype(f(std::declval<const Variant&>()));

  std::span<const Variant> values_;
  const std::string& typeName_;
  const std::string& member_;
};

struct MemberDef {
  using Reader = std::function<Variant(IDispatch&, const Args&)>;
  using Writer = std::function<void(IDispatch&, const Args&, const Variant&)>;
  std::string name;
  Reader get;
  int getMin = 0, getMax = 0;
  Writer put;  // the Args hold the index arguments only
  int putMin = 0, putMax = 0;
  Reader call;
  int callMin = 0, callMax = 0;
};

class MemberTable {
public:
  MemberTable(std::string typeName, std::vector<MemberDef> members, std::string defaultMember);
  const std::string& TypeName() const { return typeName_; }
  DispId IdOf(std::string_view name) const;
  Variant Invoke(IDispatch& self, DispId id, InvokeKind kind, std::span<const Variant> args) const;

private:
  const MemberDef& member(DispId id) const;
  void checkCount(const MemberDef& m, size_t count, int min, int max) const;

  std::string typeName_;
  std::vector<MemberDef> members_;
  std::unordered_map<std::string, DispId> ids_;  // lower-case name -> id (index + 1)
  DispId defaultId_ = -1;
};

template <class T>
class MemberTableBuilder {
public:
  using Reader = std::function<Variant(T&, const Args&)>;
  using Writer = std::function<void(T&, const Args&, const Variant&)>;

  explicit MemberTableBuilder(std::string typeName) : typeName_(std::move(typeName)) {}

  // A property; minArgs/maxArgs count index arguments (Fields(i), Properties("Format")).
  MemberTableBuilder& Property(std::string name, Reader get, Writer put = {}, int minArgs = 0, int maxArgs = 0) {
    MemberDef& m = def(std::move(name));
    m.get = wrap(std::move(get));
    m.getMin = m.putMin = minArgs;
    m.getMax = m.putMax = maxArgs;
    if (put)
      m.put = [put = std::move(put)](IDispatch& self, const Args& a, const Variant& v) {
        put(static_cast<T&>(self), a, v);
      };
    return *this;
  }
  MemberTableBuilder& Method(std::string name, Reader call, int minArgs = 0, int maxArgs = 0) {
    MemberDef& m = def(std::move(name));
    m.call = wrap(std::move(call));
    m.callMin = minArgs;
    m.callMax = maxArgs;
    return *this;
  }
  // The member DispId 0 stands for.
  MemberTableBuilder& Default(std::string name) {
    default_ = std::move(name);
    return *this;
  }
  MemberTable Build() { return MemberTable(typeName_, std::move(members_), default_); }

private:
  MemberDef& def(std::string name) {
    for (MemberDef& m : members_)
      if (m.name == name) return m;
    members_.push_back(MemberDef{});
    members_.back().name = std::move(name);
    return members_.back();
  }
  static MemberDef::Reader wrap(Reader f) {
    return [f = std::move(f)](IDispatch& self, const Args& a) { return f(static_cast<T&>(self), a); };
  }

  std::string typeName_;
  std::vector<MemberDef> members_;
  std::string default_;
};

class AutoObject : public IDispatch {
public:
  DispId GetIDOfName(std::string_view name) const override { return Table().IdOf(name); }
  Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) override {
    return Table().Invoke(*this, id, kind, args);
  }
  std::string TypeName() const override { return Table().TypeName(); }
  const void* ClassKey() const override { return &Table(); }

  // A variant that holds this object (it must be owned by a DispatchRef already).
  Variant AsVariant() { return Variant(shared_from_this()); }

protected:
  virtual const MemberTable& Table() const = 0;
};

}  // namespace com
