/*
 * Reads and writes published properties by name at run time. The getters and setters all go
 * through require, which finds the property and throws EPropertyError for an unknown name or an
 * unsuitable kind, so the std::get that follows can count on the payload type. The typed functions
 * each serve one family of kinds, while GetPropValue and SetPropValue pick a conversion to or from
 * Variant by kind. The lookup and test functions report a missing property by null or false
 * instead of throwing.
 */
#include "platform/classes/PropertyAccess.h"

#include <initializer_list>

#include "platform/classes/Errors.h"
#include "platform/classes/Identifiers.h"
#include "platform/rtl/Strings.h"

namespace {

// The list names the kinds the caller can handle; the first match returns the property's
// description, and no match throws an error that tells the actual kind.
const TPropInfo& require(const TPersistent& instance, std::string_view name,
                        std::initializer_list<PropKind> kinds) {
  const TPropInfo* info = GetPropInfo(instance, name);
  if (!info) {
    throw EPropertyError(instance.ClassName() + " has no property named " + std::string(name));
  }
  for (PropKind kind : kinds) {
    if (info->Kind() == kind) return *info;
  }
  throw EPropertyError("Property " + info->Name() + " of " + instance.ClassName() + " is " +
                       PropKindName(info->Kind()));
}

// These kinds share one int64_t payload: an integer's value, a boolean's or enumeration's ordinal,
// or a set's bit mask. GetOrdProp can therefore read them all alike.
constexpr std::initializer_list<PropKind> kOrdinalKinds = {PropKind::Integer, PropKind::Boolean,
                                                           PropKind::Enumeration, PropKind::Set};
// These kinds share a TObject pointer as payload.
constexpr std::initializer_list<PropKind> kObjectKinds = {PropKind::Object, PropKind::Strings,
                                                          PropKind::Component};
// Booleans are accepted because they too have an EnumType that names their values.
constexpr std::initializer_list<PropKind> kEnumKinds = {PropKind::Enumeration, PropKind::Boolean};

int64_t enumOrdinal(const TPropInfo& info, std::string_view value) {
  int ordinal = info.EnumType()->OrdinalOf(value);
  // A negative ordinal means the name is unknown. Throwing here keeps it from reaching the setter
  // as a value.
  if (ordinal < 0) {
    throw EPropertyError("'" + std::string(value) + "' is not a value of " + info.EnumType()->TypeName());
  }
  return ordinal;
}

}  // namespace

const TPropInfo* GetPropInfo(const TPersistent& instance, std::string_view name) {
  return instance.ClassInfo().FindProperty(name);
}

const TPropInfo* GetPropInfo(const TPersistent& instance, std::string_view name, PropKind kind) {
  const TPropInfo* info = GetPropInfo(instance, name);
  // A property that exists with another kind gives null, just like one that does not exist.
  return info && info->Kind() == kind ? info : nullptr;
}

bool IsPublishedProp(const TPersistent& instance, std::string_view name) {
  return GetPropInfo(instance, name) != nullptr;
}

bool PropIsType(const TPersistent& instance, std::string_view name, PropKind kind) {
  return GetPropInfo(instance, name, kind) != nullptr;
}

int64_t GetOrdProp(TPersistent& instance, std::string_view name) {
  return std::get<int64_t>(require(instance, name, kOrdinalKinds).Get(instance));
}

void SetOrdProp(TPersistent& instance, std::string_view name, int64_t value) {
  // The number is passed on without a check against the enumeration's or set's range at this
  // level.
  require(instance, name, kOrdinalKinds).Set(instance, value);
}

std::string GetStrProp(TPersistent& instance, std::string_view name) {
  return std::get<std::string>(require(instance, name, {PropKind::String}).Get(instance));
}

void SetStrProp(TPersistent& instance, std::string_view name, const std::string& value) {
  require(instance, name, {PropKind::String}).Set(instance, value);
}

double GetFloatProp(TPersistent& instance, std::string_view name) {
  return std::get<double>(require(instance, name, {PropKind::Float}).Get(instance));
}

void SetFloatProp(TPersistent& instance, std::string_view name, double value) {
  require(instance, name, {PropKind::Float}).Set(instance, value);
}

std::string GetEnumProp(TPersistent& instance, std::string_view name) {
  const TPropInfo& info = require(instance, name, kEnumKinds);
  return info.EnumType()->NameOf(std::get<int64_t>(info.Get(instance)));
}

void SetEnumProp(TPersistent& instance, std::string_view name, std::string_view value) {
  const TPropInfo& info = require(instance, name, kEnumKinds);
  // The name is resolved before Set is called, so an unknown one throws with the property
  // unchanged.
  info.Set(instance, enumOrdinal(info, value));
}

std::string GetSetProp(TPersistent& instance, std::string_view name) {
  const TPropInfo& info = require(instance, name, {PropKind::Set});
  // A set mask travels as a signed number; the cast to unsigned keeps the bit pattern, including
  // the top bit.
  return info.EnumType()->SetToText(static_cast<uint64_t>(std::get<int64_t>(info.Get(instance))));
}

void SetSetProp(TPersistent& instance, std::string_view name, std::string_view value) {
  const TPropInfo& info = require(instance, name, {PropKind::Set});
  info.Set(instance, static_cast<int64_t>(info.EnumType()->TextToSet(value)));
}

TObject* GetObjectProp(TPersistent& instance, std::string_view name) {
  return std::get<TObject*>(require(instance, name, kObjectKinds).Get(instance));
}

void SetObjectProp(TPersistent& instance, std::string_view name, TObject* value) {
  require(instance, name, kObjectKinds).Set(instance, value);
}

TMethod GetMethodProp(TPersistent& instance, std::string_view name) {
  return std::get<TMethod>(require(instance, name, {PropKind::Event}).Get(instance));
}

void SetMethodProp(TPersistent& instance, std::string_view name, const TMethod& value) {
  require(instance, name, {PropKind::Event}).Set(instance, value);
}

// Object, component and event properties are absent from the accepted kinds and throw.
// Enumerations and sets come back as text, string lists as their joined text.
Variant GetPropValue(TPersistent& instance, std::string_view name) {
  const TPropInfo& info =
      require(instance, name, {PropKind::Integer, PropKind::Boolean, PropKind::Enumeration, PropKind::Set,
                               PropKind::Float, PropKind::String, PropKind::Strings});
  PropValue value = info.Get(instance);
  switch (info.Kind()) {
    case PropKind::Integer: {
      int64_t v = std::get<int64_t>(value);
      // Uses the 32-bit form when the number fits: 2147483647 becomes an int32_t, 2147483648 stays
      // an int64_t.
      return v >= INT32_MIN && v <= INT32_MAX ? Variant(static_cast<int32_t>(v)) : Variant(v);
    }
    case PropKind::Boolean: return Variant(std::get<int64_t>(value) != 0);
    case PropKind::Enumeration: return Variant(info.EnumType()->NameOf(std::get<int64_t>(value)));
    case PropKind::Set:
      return Variant(info.EnumType()->SetToText(static_cast<uint64_t>(std::get<int64_t>(value))));
    case PropKind::Float: return Variant(std::get<double>(value));
    case PropKind::Strings: return Variant(static_cast<TStrings*>(std::get<TObject*>(value))->Text());
    // Only String is left here, as require has ruled out the other kinds.
    default: return Variant(std::get<std::string>(value));
  }
}

// Accepts the same kinds as GetPropValue, and takes enumerations and sets as text. Each value is
// converted before Set is called, so a conversion that throws leaves the property as it was.
void SetPropValue(TPersistent& instance, std::string_view name, const Variant& value) {
  const TPropInfo& info =
      require(instance, name, {PropKind::Integer, PropKind::Boolean, PropKind::Enumeration, PropKind::Set,
                               PropKind::Float, PropKind::String, PropKind::Strings});
  switch (info.Kind()) {
    case PropKind::Integer: info.Set(instance, value.AsInt64()); break;
    // The boolean is widened to int64_t because that is the payload type of ordinal properties.
    case PropKind::Boolean: info.Set(instance, int64_t{value.AsBoolean()}); break;
    case PropKind::Enumeration: info.Set(instance, enumOrdinal(info, value.AsString())); break;
    case PropKind::Set:
      info.Set(instance, static_cast<int64_t>(info.EnumType()->TextToSet(value.AsString())));
      break;
    case PropKind::Float: info.Set(instance, value.AsDouble()); break;
    case PropKind::Strings: {
      // This list lives only until the end of the block, so the property's setter has to copy the
      // lines and must not keep the pointer.
      TStringList lines;
      lines.SetText(value.AsString());
      // The cast selects the TObject pointer as payload, the type in which string list properties
      // are passed.
      info.Set(instance, static_cast<TObject*>(&lines));
      break;
    }
    default: info.Set(instance, value.AsString()); break;
  }
}
