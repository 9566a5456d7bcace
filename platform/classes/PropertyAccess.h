#pragma once
// Reading and writing published properties by name, for objects whose class the caller does not
// know at compile time (an "encrypter" component handed to a table, say).
//
// Names compare without regard to case. The functions that take a name raise EPropertyError when
// the object's class publishes no property of that name or one of another kind; writes run the
// object's own setter, after the checks of TPropInfo::Set.
//
//   if (PropIsType(*encrypter, "EncodedString", PropKind::String) &&
//       PropIsType(*encrypter, "DecodedString", PropKind::String)) {
//     SetStrProp(*encrypter, "EncodedString", stored);
//     std::string plain = GetStrProp(*encrypter, "DecodedString");
//   }

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/classes/Persistent.h"
#include "platform/classes/TypeInfo.h"
#include "platform/rtl/Variant.h"

// The property, or null when the class publishes none of that name.
const TPropInfo* GetPropInfo(const TPersistent& instance, std::string_view name);
// The property, or null when there is none of that name or it is of another kind.
const TPropInfo* GetPropInfo(const TPersistent& instance, std::string_view name, PropKind kind);
bool IsPublishedProp(const TPersistent& instance, std::string_view name);
bool PropIsType(const TPersistent& instance, std::string_view name, PropKind kind);

// Integer, Boolean (0/1), Enumeration (ordinal) and Set (bit mask) properties.
int64_t GetOrdProp(TPersistent& instance, std::string_view name);
void SetOrdProp(TPersistent& instance, std::string_view name, int64_t value);
std::string GetStrProp(TPersistent& instance, std::string_view name);
void SetStrProp(TPersistent& instance, std::string_view name, const std::string& value);
double GetFloatProp(TPersistent& instance, std::string_view name);
void SetFloatProp(TPersistent& instance, std::string_view name, double value);
// Enumeration and Boolean properties by value name ("bsDialog", "True").
std::string GetEnumProp(TPersistent& instance, std::string_view name);
void SetEnumProp(TPersistent& instance, std::string_view name, std::string_view value);
// Set properties as text ("[dgTitles, dgTabs]").
std::string GetSetProp(TPersistent& instance, std::string_view name);
void SetSetProp(TPersistent& instance, std::string_view name, std::string_view value);
// Object, Strings and Component properties. Setting an Object or Strings property assigns from
// `value`; setting a Component property stores the reference (null clears it).
TObject* GetObjectProp(TPersistent& instance, std::string_view name);
void SetObjectProp(TPersistent& instance, std::string_view name, TObject* value);
// Event properties.
TMethod GetMethodProp(TPersistent& instance, std::string_view name);
void SetMethodProp(TPersistent& instance, std::string_view name, const TMethod& value);

// Scalar properties as variants: integers (Integer, or Int64 when the value needs it), Booleans,
// enumeration value names and set texts as strings, strings, doubles; a Strings property as its
// Text. Writing converts the variant to the property's kind (EVariantError / EConvertError when it
// cannot); EPropertyError for object, component and event properties.
Variant GetPropValue(TPersistent& instance, std::string_view name);
void SetPropValue(TPersistent& instance, std::string_view name, const Variant& value);
