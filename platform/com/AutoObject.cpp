/*
 * Turns late-bound member calls into calls of C++ functions held in a table. MemberTable numbers
 * its members when it is built. IdOf maps a name to that number, and Invoke takes the number back,
 * picks the function for the requested kind, checks the argument count and runs it. The function
 * sees its arguments through Args, whose typed readers turn conversion failures into dispatch
 * errors naming the member and the argument.
 */
#include "platform/com/AutoObject.h"

#include <algorithm>
#include <cctype>

namespace com {

namespace {
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}
// Lives for the whole program, because operator[] hands out a reference to it for an absent
// argument.
const Variant kEmpty;
}  // namespace

const Variant& Args::operator[](size_t index) const { return index < values_.size() ? values_[index] : kEmpty; }

// Positions count from 1 in the message: index 0 of Add on Counter reads "argument 1 of
// Counter.Add".
void Args::TypeMismatch(size_t index, const std::string& why) const {
  throw EOleSysError(DISP_E_TYPEMISMATCH, "Type mismatch in argument " + std::to_string(index + 1) + " of " +
                                              typeName_ + "." + member_ + ": " + why);
}

// Runs one conversion and rewrites its two expected failures. Other exceptions pass through
// unchanged. No return follows the handlers because TypeMismatch is [[noreturn]].
template <typename F>
auto Args::convert(size_t index, F&& f) const -> decltype(f(std::declval<const Variant&>())) {
  try {
    return f((*this)[index]);
  } catch (const EVariantError& e) {
    TypeMismatch(index, e.Message());
  } catch (const EConvertError& e) {
    TypeMismatch(index, e.Message());
  }
}

int32_t Args::Integer(size_t index) const {
  return convert(index, [](const Variant& v) { return v.AsInteger(); });
}
double Args::Double(size_t index) const {
  return convert(index, [](const Variant& v) { return v.AsDouble(); });
}
bool Args::Boolean(size_t index) const {
  return convert(index, [](const Variant& v) { return v.AsBoolean(); });
}
std::string Args::String(size_t index) const {
  return convert(index, [](const Variant& v) { return v.AsString(); });
}

MemberTable::MemberTable(std::string typeName, std::vector<MemberDef> members, std::string defaultMember)
    : typeName_(std::move(typeName)), members_(std::move(members)) {
  // Ids start at 1 because 0 is DISPID_VALUE. emplace keeps the first entry, so of two names
  // differing only in case, the earlier member is the one found.
  for (size_t i = 0; i < members_.size(); ++i) ids_.emplace(lower(members_[i].name), static_cast<DispId>(i + 1));
  // Needs ids_ filled first; a default name that is not in the table makes construction throw.
  if (!defaultMember.empty()) defaultId_ = IdOf(defaultMember);
}

DispId MemberTable::IdOf(std::string_view name) const {
  auto it = ids_.find(lower(name));
  if (it == ids_.end())
    throw EOleSysError(DISP_E_UNKNOWNNAME, "Unknown name: " + typeName_ + " has no member '" + std::string(name) + "'");
  return it->second;
}

const MemberDef& MemberTable::member(DispId id) const {
  // Without a default member defaultId_ is still -1, so id 0 ends in the range error below.
  if (id == DISPID_VALUE) id = defaultId_;
  if (id < 1 || id > static_cast<DispId>(members_.size()))
    throw EOleSysError(DISP_E_MEMBERNOTFOUND, "Member not found: " + typeName_ + " has no member with id " +
                                                  std::to_string(id));
  return members_[id - 1];
}

void MemberTable::checkCount(const MemberDef& m, size_t count, int min, int max) const {
  if (static_cast<int>(count) >= min && static_cast<int>(count) <= max) return;
  std::string expected = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
  throw EOleSysError(DISP_E_BADPARAMCOUNT, "Invalid number of parameters: " + typeName_ + "." + m.name +
                                               " takes " + expected + ", got " + std::to_string(count));
}

Variant MemberTable::Invoke(IDispatch& self, DispId id, InvokeKind kind, std::span<const Variant> args) const {
  const MemberDef& m = member(id);
  auto notSupported = [&](const char* what) -> Variant {
    throw EOleSysError(DISP_E_MEMBERNOTFOUND, "Member not found: " + typeName_ + "." + m.name + " cannot be " + what);
  };
  auto read = [&](const MemberDef::Reader& f, int min, int max) -> Variant {
    // A property without index arguments read with some applies them to the default member of
    // its result: Fields(0) is Fields.Item(0).
    if (max == 0 && !args.empty()) {
      Variant result = f(self, Args({}, typeName_, m.name));
      // args is not empty and max is 0 here, so for a result that is not an object this check
      // throws: one argument gives "takes 0, got 1".
      if (!result.IsDispatch()) checkCount(m, args.size(), min, max);
      // result must stay in scope until the inner call returns, since it keeps the inner object
      // alive.
      IDispatch& inner = *result.AsDispatch();
      return inner.Invoke(DISPID_VALUE, InvokeKind::PropertyGet, args);
    }
    checkCount(m, args.size(), min, max);
    // Args only refers to the caller's values and this table's strings, so a member function must
    // not keep it beyond the call.
    return f(self, Args(args, typeName_, m.name));
  };
  switch (kind) {
    case InvokeKind::PropertyGet:
      if (m.get) return read(m.get, m.getMin, m.getMax);
      // A method can be read like a property, and below a property can be called like a method;
      // the exact kind is tried first.
      if (m.call) return read(m.call, m.callMin, m.callMax);
      return notSupported("read");
    case InvokeKind::Method:
      if (m.call) return read(m.call, m.callMin, m.callMax);
      if (m.get) return read(m.get, m.getMin, m.getMax);
      return notSupported("called");
    case InvokeKind::PropertyPut: {
      if (!m.put) return notSupported("assigned");
      // Throws for a put without a value, which also keeps args.size() - 1 below from wrapping
      // around.
      if (args.empty()) checkCount(m, 0, m.putMin + 1, m.putMax + 1);
      // The new value comes last: for {3, "x"} the index is {3} and the value "x".
      std::span<const Variant> index = args.first(args.size() - 1);
      checkCount(m, index.size(), m.putMin, m.putMax);
      m.put(self, Args(index, typeName_, m.name), args.back());
      return Variant();
    }
  }
  return Variant();
}

}  // namespace com
