#pragma once
// Variant: the automation value. Every DAO call takes and returns these.
//
// Types and their codes follow automation's: Empty, Null, SmallInt (16-bit), Integer (32-bit),
// Single, Double, Currency, Date (OLE date), String (UTF-8 text), Dispatch (a reference-counted
// automation object), Boolean, Byte, Int64, and one-dimensional arrays with low and high bounds.
// A byte array is an array whose element type is Byte; it holds its bytes packed.
//
// Conversions follow the class library's variants: Empty converts to 0, "" and False; Null and
// arrays convert to nothing and raise EVariantError naming both types; texts convert to numbers,
// Booleans ("True"/"False") and dates in the current format settings.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

class IDispatch;  // the automation object interface, defined by the automation layer
using DispatchRef = std::shared_ptr<IDispatch>;

enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  SmallInt = 2,
  Integer = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Dispatch = 9,
  Boolean = 11,
  Byte = 17,
  Int64 = 20,
  Array = 0x2000,
};

// The type's name as error messages show it ("Null", "String", "Array of Byte", ...).
std::string VarTypeName(VarType type);

class Variant;

// A one-dimensional array with bounds. Byte arrays keep their bytes packed in `bytes`.
struct VarArray {
  VarType elementType = VarType::Byte;
  int32_t lowBound = 0;
  std::vector<Variant> items;   // every element type but Byte
  std::vector<uint8_t> bytes;   // Byte
  int32_t Count() const;
  int32_t HighBound() const { return lowBound + Count() - 1; }
};

class Variant {
public:
  Variant() = default;  // Empty
  Variant(int16_t value) : value_(value) {}
  Variant(int32_t value) : value_(value) {}
  Variant(int64_t value) : value_(value) {}
  Variant(uint8_t value) : value_(value) {}
  Variant(float value) : value_(value) {}
  Variant(double value) : value_(value) {}
  Variant(bool value) : value_(value) {}
  Variant(Currency value) : value_(value) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(std::string_view value) : value_(std::string(value)) {}
  Variant(DispatchRef object) : value_(std::move(object)) {}

  static Variant Null();
  static Variant FromDate(TDateTime value);
  // An array of `count` elements from `lowBound`; elements start Empty (or 0 for bytes).
  static Variant CreateArray(int32_t lowBound, int32_t count, VarType elementType);
  static Variant FromBytes(std::string_view bytes);  // Array of Byte, low bound 0
  static Variant FromArray(std::vector<Variant> items, int32_t lowBound = 0);

  VarType Type() const;
  bool IsEmpty() const { return Type() == VarType::Empty; }
  bool IsNull() const { return Type() == VarType::Null; }
  bool IsEmptyOrNull() const { return IsEmpty() || IsNull(); }
  bool IsArray() const { return Type() == VarType::Array; }
  bool IsDispatch() const { return Type() == VarType::Dispatch; }
  bool IsNumeric() const;  // integers, reals, currency, Boolean and Byte

  // Conversions; each raises EVariantError (or EConvertError for a malformed text) when the
  // value has no form of the asked type.
  std::string AsString() const;
  int32_t AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  bool AsBoolean() const;
  TDateTime AsDate() const;
  Currency AsCurrency() const;
  DispatchRef AsDispatch() const;  // the object, or EVariantError (a Null or Empty is no object)

  // Arrays.
  const VarArray& Array() const;  // EVariantError when not an array
  int32_t ArrayLowBound() const { return Array().lowBound; }
  int32_t ArrayHighBound() const { return Array().HighBound(); }
  Variant ArrayItem(int32_t index) const;  // EVariantError outside the bounds
  void SetArrayItem(int32_t index, const Variant& value);
  // The bytes of an Array of Byte; EVariantError for any other value.
  std::string AsBytes() const;

  // Same type and same value (arrays element by element, objects by identity).
  bool operator==(const Variant& other) const;

private:
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct DateValue {
    TDateTime value;
    bool operator==(const DateValue&) const = default;
  };
  using ArrayRef = std::shared_ptr<VarArray>;
  using Storage = std::variant<std::monostate, NullTag, int16_t, int32_t, float, double, Currency,
                               DateValue, std::string, DispatchRef, bool, uint8_t, int64_t, ArrayRef>;

  [[noreturn]] void failCast(VarType target) const;
  VarArray& mutableArray();  // copy-on-write: arrays behave as values

  Storage value_;
};
