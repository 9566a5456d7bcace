/*
 * Implements a tagged value and its conversions between numbers, text, dates, dispatch references
 * and arrays. Type() derives the tag from the active alternative of value_, and the As... methods
 * switch on it, many numeric paths meeting in AsDouble. A conversion that has no meaning ends in
 * failCast, while unreadable text and out-of-range numbers raise errors of their own. Arrays sit
 * behind a shared pointer: reads go through Array(), and writes through mutableArray(), which
 * first detaches shared storage.
 */
#include "platform/rtl/Variant.h"

#include <cctype>
#include <cmath>
#include <limits>

#include "platform/rtl/Exceptions.h"

int32_t VarArray::Count() const {
  // Byte arrays keep their elements in bytes and other arrays in items, so the element type
  // decides which vector counts.
  return static_cast<int32_t>(elementType == VarType::Byte ? bytes.size() : items.size());
}

std::string VarTypeName(VarType type) {
  switch (type) {
    case VarType::Empty: return "Empty";
    case VarType::Null: return "Null";
    case VarType::SmallInt: return "SmallInt";
    case VarType::Integer: return "Integer";
    case VarType::Single: return "Single";
    case VarType::Double: return "Double";
    case VarType::Currency: return "Currency";
    case VarType::Date: return "Date";
    case VarType::String: return "String";
    case VarType::Dispatch: return "Dispatch";
    case VarType::Boolean: return "Boolean";
    case VarType::Byte: return "Byte";
    case VarType::Int64: return "Int64";
    case VarType::Array: return "Array";
  }
  return "Unknown";
}

// Null is distinct from Empty: Empty converts to an empty text or 0, whereas Null fails both
// conversions.
Variant Variant::Null() {
  Variant v;
  v.value_ = NullTag{};
  return v;
}

Variant Variant::FromDate(TDateTime value) {
  Variant v;
  // The DateValue wrapper gives dates their own alternative, so Type() reports Date and not
  // Double.
  v.value_ = DateValue{value};
  return v;
}

Variant Variant::CreateArray(int32_t lowBound, int32_t count, VarType elementType) {
  if (count < 0) throw EVariantError("Invalid variant array bounds");
  if (elementType == VarType::Array || elementType == VarType::Null)
    throw EVariantError("Invalid variant array element type");
  auto array = std::make_shared<VarArray>();
  array->elementType = elementType;
  array->lowBound = lowBound;
  // Only one of the two vectors is filled. Bytes start at 0 and items as default-built variants,
  // whatever element type was asked for; a count of 0 makes an empty array.
  if (elementType == VarType::Byte) array->bytes.resize(static_cast<size_t>(count));
  else array->items.resize(static_cast<size_t>(count));
  Variant v;
  v.value_ = array;
  return v;
}

Variant Variant::FromBytes(std::string_view bytes) {
  auto array = std::make_shared<VarArray>();
  array->elementType = VarType::Byte;
  array->bytes.assign(bytes.begin(), bytes.end());
  Variant v;
  v.value_ = array;
  return v;
}

Variant Variant::FromArray(std::vector<Variant> items, int32_t lowBound) {
  auto array = std::make_shared<VarArray>();
  array->elementType = VarType::Empty;  // an array of variants
  array->lowBound = lowBound;
  array->items = std::move(items);
  Variant v;
  v.value_ = array;
  return v;
}

VarType Variant::Type() const {
  // Indexed by the position of the active alternative, so this table must follow the order of
  // value_'s alternatives: index 3 is Integer. Adding or moving an alternative without the same
  // change here makes every later tag wrong.
  static constexpr VarType kTypes[] = {VarType::Empty,  VarType::Null,     VarType::SmallInt,
                                       VarType::Integer, VarType::Single,  VarType::Double,
                                       VarType::Currency, VarType::Date,   VarType::String,
                                       VarType::Dispatch, VarType::Boolean, VarType::Byte,
                                       VarType::Int64,   VarType::Array};
  return kTypes[value_.index()];
}

// Boolean counts as a number, while Date and String do not, even if the text holds digits.
bool Variant::IsNumeric() const {
  switch (Type()) {
    case VarType::SmallInt: case VarType::Integer: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Boolean: case VarType::Byte: case VarType::Int64:
      return true;
    default:
      return false;
  }
}

// Always throws, which is why callers can end a switch with it and return nothing. Arrays are
// named with their element type, as in "Array of Byte".
void Variant::failCast(VarType target) const {
  std::string from = VarTypeName(Type());
  if (IsArray()) from = "Array of " + VarTypeName(Array().elementType);
  throw EVariantError("Could not convert variant of type (" + from + ") into type (" +
                      VarTypeName(target) + ")");
}

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  // Only blanks are stripped: two blanks, "True" and one more blank give start 2, last 5 and
  // length 4.
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// A text as a number: an integer, a real in the format settings, or "True"/"False".
double textToNumber(const std::string& text, VarType target) {
  // The integer parser goes first because it also takes $hex, which the real parser refuses. The
  // result is a double, so integers beyond 2^53 may be rounded.
  if (auto i = TryStrToInt(text)) return static_cast<double>(*i);
  if (auto d = TryStrToFloat(text)) return *d;
  std::string t = trimmed(text);
  // Matches AsDouble, where a Boolean True is also -1.
  if (equalsNoCase(t, "True")) return -1;
  if (equalsNoCase(t, "False")) return 0;
  throw EConvertError("Could not convert variant of type (String) into type (" + VarTypeName(target) +
                      "): '" + text + "' is not a number");
}

}  // namespace

std::string Variant::AsString() const {
  switch (Type()) {
    case VarType::Empty: return {};
    case VarType::SmallInt: return std::to_string(std::get<int16_t>(value_));
    case VarType::Integer: return std::to_string(std::get<int32_t>(value_));
    case VarType::Int64: return std::to_string(std::get<int64_t>(value_));
    case VarType::Byte: return std::to_string(std::get<uint8_t>(value_));
    // Widening happens before formatting, so the digits are those of the double: a Single 0.1
    // shows as 0.100000001490116, with the default separator being a point.
    case VarType::Single: return FloatToStr(static_cast<double>(std::get<float>(value_)));
    case VarType::Double: return FloatToStr(std::get<double>(value_));
    case VarType::Currency: return CurrToStr(std::get<Currency>(value_));
    case VarType::Date: return DateTimeToStr(std::get<DateValue>(value_).value);
    case VarType::Boolean: return std::get<bool>(value_) ? "True" : "False";
    case VarType::String: return std::get<std::string>(value_);
    default: failCast(VarType::String);
  }
}

double Variant::AsDouble() const {
  switch (Type()) {
    case VarType::Empty: return 0;
    case VarType::SmallInt: return std::get<int16_t>(value_);
    case VarType::Integer: return std::get<int32_t>(value_);
    case VarType::Int64: return static_cast<double>(std::get<int64_t>(value_));
    case VarType::Byte: return std::get<uint8_t>(value_);
    case VarType::Single: return std::get<float>(value_);
    case VarType::Double: return std::get<double>(value_);
    case VarType::Currency: return std::get<Currency>(value_).ToDouble();
    case VarType::Date: return std::get<DateValue>(value_).value;
    // True is -1 as a number, the automation convention, so AsInteger on True also gives -1.
    case VarType::Boolean: return std::get<bool>(value_) ? -1 : 0;
    case VarType::String: return textToNumber(std::get<std::string>(value_), VarType::Double);
    default: failCast(VarType::Double);
  }
}

int64_t Variant::AsInt64() const {
  switch (Type()) {
    // Returned directly, because a trip through double would lose digits beyond 2^53.
    case VarType::Int64: return std::get<int64_t>(value_);
    case VarType::Currency: {
      // No range check is needed: the scaled 64-bit value divided by 10000 stays below 1E15.
      // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
      double whole = BankersRound(std::get<Currency>(value_).ToDouble());
      return static_cast<int64_t>(whole);
    }
    default: break;
  }
  double value = BankersRound(AsDouble());
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. The
  // lower bound, -2^63, fits an int64_t, but 2^63 does not, hence the strict upper comparison.
  if (!(value >= -9.2233720368547758e18 && value < 9.2233720368547758e18))
    throw EVariantError("Arithmetic overflow converting variant of type (" + VarTypeName(Type()) +
                        ") into type (Int64)");
  return static_cast<int64_t>(value);
}

int32_t Variant::AsInteger() const {
  int64_t value = AsInt64();
  // Checked after rounding: 2147483647.5 becomes 2147483648 and is refused.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw EVariantError("Arithmetic overflow converting variant of type (" + VarTypeName(Type()) +
                        ") into type (Integer)");
  return static_cast<int32_t>(value);
}

bool Variant::AsBoolean() const {
  switch (Type()) {
    case VarType::Boolean: return std::get<bool>(value_);
    case VarType::String: {
      const std::string& text = std::get<std::string>(value_);
      std::string t = trimmed(text);
      if (equalsNoCase(t, "True")) return true;
      if (equalsNoCase(t, "False")) return false;
      // Text that is neither word must be a real number: "0" is false and "2" is true.
      if (auto d = TryStrToFloat(text)) return *d != 0;
      throw EConvertError("Could not convert variant of type (String) into type (Boolean): '" + text +
                          "' is not a Boolean");
    }
    default:
      if (IsNumeric() || Type() == VarType::Date || IsEmpty()) return AsDouble() != 0;
      failCast(VarType::Boolean);
  }
}

TDateTime Variant::AsDate() const {
  switch (Type()) {
    case VarType::Date: return std::get<DateValue>(value_).value;
    case VarType::String: {
      const std::string& text = std::get<std::string>(value_);
      // Text goes to the date parser alone and skips the numeric range test below.
      if (auto d = TryStrToDateTime(text)) return *d;
      throw EConvertError("Could not convert variant of type (String) into type (Date): '" + text +
                          "' is not a valid date");
    }
    default: {
      if (!IsNumeric() && !IsEmpty()) failCast(VarType::Date);
      double value = AsDouble();
      // isfinite is needed because NaN would pass both comparisons. The lower limit is accepted
      // and the upper one is not: 2958465.75 passes, 2958466.0 fails.
      if (!std::isfinite(value) || value < -657434.0 || value >= 2958466.0)
        throw EVariantError("Could not convert variant of type (" + VarTypeName(Type()) +
                            ") into type (Date): out of range");
      return value;
    }
  }
}

Currency Variant::AsCurrency() const {
  if (Type() == VarType::Currency) return std::get<Currency>(value_);
  if (Type() == VarType::Int64) {
    int64_t v = std::get<int64_t>(value_);
    // The limit is the largest int64_t divided by 10000, so the multiplication below cannot
    // overflow. Working in integers keeps the amount exact: 12 is stored as 120000.
    if (v > 922337203685477 || v < -922337203685477) failCast(VarType::Currency);
    return {v * 10000};
  }
  return Currency::FromDouble(AsDouble());
}

DispatchRef Variant::AsDispatch() const {
  // Nothing converts to a dispatch reference, not even Empty.
  if (Type() != VarType::Dispatch) failCast(VarType::Dispatch);
  return std::get<DispatchRef>(value_);
}

const VarArray& Variant::Array() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return *std::get<ArrayRef>(value_);
}

VarArray& Variant::mutableArray() {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  ArrayRef& ref = std::get<ArrayRef>(value_);
  // Copy on write: if another holder shares the array, this variant gets its own copy before the
  // caller changes it, so the other holder keeps the old elements. Writers must use the reference
  // returned here, not one taken earlier from Array().
  if (ref.use_count() > 1) ref = std::make_shared<VarArray>(*ref);
  return *ref;
}

namespace {
size_t checkedIndex(const VarArray& array, int32_t index) {
  // Widened to 64 bits so the subtraction cannot overflow. With low bound 1 and 3 elements, index
  // 3 gives offset 2, while 0 and 4 give -1 and 3 and are refused.
  int64_t offset = static_cast<int64_t>(index) - array.lowBound;
  if (offset < 0 || offset >= array.Count())
    throw EVariantError("Variant array index " + std::to_string(index) + " out of bounds [" +
                        std::to_string(array.lowBound) + ".." + std::to_string(array.HighBound()) + "]");
  return static_cast<size_t>(offset);
}
}  // namespace

Variant Variant::ArrayItem(int32_t index) const {
  const VarArray& array = Array();
  size_t offset = checkedIndex(array, index);
  if (array.elementType == VarType::Byte) return Variant(array.bytes[offset]);
  // The element is returned by value, so replacing it in the array takes SetArrayItem.
  return array.items[offset];
}

void Variant::SetArrayItem(int32_t index, const Variant& value) {
  // Checked before detaching, so a bad index costs no copy; the offset stays valid because the
  // copy has the same bounds.
  size_t offset = checkedIndex(Array(), index);
  VarArray& array = mutableArray();
  if (array.elementType == VarType::Byte) {
    // AsInteger rounds and converts first: 2.5 is stored as 2, and True becomes -1 and is refused.
    int32_t byte = value.AsInteger();
    if (byte < 0 || byte > 255) throw EVariantError("Value " + std::to_string(byte) + " is not a byte");
    array.bytes[offset] = static_cast<uint8_t>(byte);
  } else {
    array.items[offset] = value;
  }
}

std::string Variant::AsBytes() const {
  // Only a byte array qualifies; a String variant fails here as well.
  if (!IsArray() || Array().elementType != VarType::Byte) failCast(VarType::Byte);
  const auto& bytes = Array().bytes;
  return std::string(bytes.begin(), bytes.end());
}

bool Variant::operator==(const Variant& other) const {
  // No conversion takes place, so Integer 1 and Double 1 are unequal.
  if (value_.index() != other.value_.index()) return false;
  if (IsArray()) {
    const VarArray& a = Array();
    const VarArray& b = other.Array();
    // Arrays compare by content, since comparing value_ would only compare the shared pointers.
    // Bounds and element type must agree too, and nested variants come back through this operator.
    return a.elementType == b.elementType && a.lowBound == b.lowBound && a.bytes == b.bytes &&
           a.items == b.items;
  }
  return value_ == other.value_;
}
