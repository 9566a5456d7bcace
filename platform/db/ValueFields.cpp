/*
 * Converts between the binary form a field exchanges with its dataset and the texts, numbers,
 * Booleans, dates and variants callers use. Readers hand GetData a local buffer of the binary
 * type, and a false result counts as null: it reads as zero, false, the empty text or the Null
 * variant. Writers convert and check first and reach SetData last, mostly by passing through one
 * central setter of the class, such as setChecked for the integers. The code after invalidValue
 * and DatabaseError uses the value without a further test, so both have to raise and not return.
 */
#include "platform/db/ValueFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"

namespace {

std::string lowered(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // the bytes of a UTF-8 sequence are where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// ---- TStringField -------------------------------------------------------------------------------

void TStringField::DeclarePublished(TPublished<TStringField>& p) {
  p.Property("Size", &TStringField::Size, &TStringField::SetSize).Default(20);
}

TStringField::TStringField(TComponent* owner) : TField(owner, TFieldType::ftString, 20) {}

std::string TStringField::AsString() const {
  // The buffer of a field of up to 63 characters (UTF-8) is on the stack: reading a text field
  // is the commonest read of all.
  const auto size = static_cast<size_t>(DataSize());
  // Size 63 needs 4 * 63 + 1 = 253 bytes and fits here; Size 64 needs 257 and goes to the heap.
  char local[256];
  std::string heap;
  char* buffer = local;
  if (size > sizeof local) {
    heap.assign(size, '\0');
    buffer = heap.data();
  } else {
    std::memset(local, 0, size);
  }
  if (!GetData(buffer)) return {};
  // strnlen stops at the end of the buffer, so a value that fills it without a zero byte is still
  // read within bounds.
  return std::string(buffer, strnlen(buffer, size));
}

void TStringField::SetAsString(const std::string& value) {
  // The binary form ends at the first zero byte, so anything after one would be lost without
  // notice. The error shows the part before it.
  if (value.find('\0') != std::string::npos) invalidValue(value.substr(0, value.find('\0')));
  // At least DataSize() bytes, so that a dataset copying the full binary form stays inside the
  // buffer, and more for a longer text. With Size 20 a short text gets 81 bytes, and a text of 100
  // bytes gets 101, its zero byte included.
  std::string buffer(std::max(static_cast<size_t>(DataSize()), value.size() + 1), '\0');
  std::memcpy(buffer.data(), value.data(), value.size());
  SetData(buffer.data());
}

int32_t TStringField::AsInteger() const {
  std::string text = AsString();
  if (text.empty()) return 0;
  auto value = TryStrToInt(text);
  // The parsed number is wider than 32 bits, so "3000000000" converts but is refused here instead
  // of wrapping in the cast below.
  if (!value || *value < INT32_MIN || *value > INT32_MAX) invalidValue(text);
  return static_cast<int32_t>(*value);
}

void TStringField::SetAsInteger(int32_t value) { SetAsString(IntToStr(value)); }

double TStringField::AsFloat() const {
  std::string text = AsString();
  // A null field reads as the empty text, so null and empty both give 0 and do not reach the
  // parser, as in the integer and date readers.
  if (text.empty()) return 0;
  auto value = TryStrToFloat(text);
  if (!value) invalidValue(text);
  return *value;
}

void TStringField::SetAsFloat(double value) { SetAsString(FloatToStr(value)); }

bool TStringField::AsBoolean() const {
  std::string text = lowered(AsString());
  if (text == "true" || text == "yes" || text == "1") return true;
  if (text.empty() || text == "false" || text == "no" || text == "0") return false;
  // Reads the text again so that the error shows it as stored, not in lower case.
  invalidValue(AsString());
}

void TStringField::SetAsBoolean(bool value) { SetAsString(value ? "True" : "False"); }

TDateTime TStringField::AsDateTime() const {
  std::string text = AsString();
  if (text.empty()) return 0;
  auto value = TryStrToDateTime(text);
  if (!value) invalidValue(text);
  return *value;
}

void TStringField::SetAsDateTime(TDateTime value) { SetAsString(DateTimeToStr(value)); }

// Asks IsNull first because AsString returns the empty text for null too; an empty text that is
// not null stays a string variant.
Variant TStringField::AsVariant() const { return IsNull() ? Variant::Null() : Variant(AsString()); }

void TStringField::SetAsVariant(const Variant& value) {
  // setNullVariant returns true when it has dealt with a null value, and then there is nothing
  // left to convert.
  if (!setNullVariant(value)) SetAsString(value.AsString());
}

// ---- Integers -----------------------------------------------------------------------------------

TIntegerField::TIntegerField(TComponent* owner) : TIntegerField(owner, TFieldType::ftInteger, INT32_MIN, INT32_MAX) {}

// The limits are 64 bits wide so that setChecked can compare a number beyond 32 bits with them
// before narrowing it.
TIntegerField::TIntegerField(TComponent* owner, TFieldType type, int64_t minValue, int64_t maxValue)
    : TField(owner, type, 0), minValue_(minValue), maxValue_(maxValue) {}

TSmallintField::TSmallintField(TComponent* owner) : TIntegerField(owner, TFieldType::ftSmallint, -32768, 32767) {}

TWordField::TWordField(TComponent* owner) : TIntegerField(owner, TFieldType::ftWord, 0, 65535) {}

TAutoIncField::TAutoIncField(TComponent* owner) : TIntegerField(owner, TFieldType::ftAutoInc, INT32_MIN, INT32_MAX) {}

int32_t TIntegerField::AsInteger() const {
  int32_t value = 0;
  return GetData(&value) ? value : 0;
}

// The one way to SetData for every integer setter, so the limits given to the constructor hold for
// texts, reals and variants alike. For a TWordField, 65535 passes and 65536 or -1 raises. The
// stored form is 4 bytes in the narrower subclasses too.
void TIntegerField::setChecked(int64_t value) {
  if (value < minValue_ || value > maxValue_) {
    DatabaseError(dberrors::FieldOutOfRange(IntToStr(value), DisplayName(), IntToStr(minValue_), IntToStr(maxValue_)),
                  DataSet());
  }
  int32_t stored = static_cast<int32_t>(value);
  SetData(&stored);
}

void TIntegerField::SetAsInteger(int32_t value) { setChecked(value); }

std::string TIntegerField::AsString() const {
  int32_t value = 0;
  return GetData(&value) ? IntToStr(value) : std::string();
}

void TIntegerField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  auto number = TryStrToInt(value);
  if (!number) invalidValue(value);
  setChecked(*number);
}

double TIntegerField::AsFloat() const { return AsInteger(); }

void TIntegerField::SetAsFloat(double value) {
  // Casting a real outside the 64-bit range is undefined, and 9.0e18 lies just below 2^63 (about
  // 9.22e18). The field's own, narrower limits are checked afterwards in setChecked.
  if (!std::isfinite(value) || std::fabs(value) > 9.0e18) invalidValue(FloatToStr(value));
  // Rounding comes before the range check: 2.5 becomes 2, 3.5 becomes 4, and 32767.4 is accepted
  // by a TSmallintField as 32767.
  setChecked(static_cast<int64_t>(BankersRound(value)));
}

Variant TIntegerField::AsVariant() const {
  int32_t value = 0;
  return GetData(&value) ? Variant(value) : Variant::Null();
}

void TIntegerField::SetAsVariant(const Variant& value) {
  if (setNullVariant(value)) return;
  if (value.Type() == VarType::String) {
    SetAsString(value.AsString());
  } else {
    // Goes through a double, which holds every 32-bit integer exactly, so a real variant is
    // rounded like any other real.
    SetAsFloat(value.AsDouble());
  }
}

// ---- TBooleanField ------------------------------------------------------------------------------

void TBooleanField::DeclarePublished(TPublished<TBooleanField>& p) {
  p.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues);
}

TBooleanField::TBooleanField(TComponent* owner) : TField(owner, TFieldType::ftBoolean, 0) {}

void TBooleanField::SetDisplayValues(const std::string& values) {
  size_t separator = values.find(';');
  // "Ja;Nein" splits into "Ja" and "Nein". Without a semicolon the whole text is the true text and
  // the false text is empty; after the first semicolon, further ones belong to the false text.
  trueText_ = values.substr(0, separator);
  falseText_ = separator == std::string::npos ? std::string() : values.substr(separator + 1);
  displayValues_ = values;
  propertyChanged(false);
}

bool TBooleanField::AsBoolean() const {
  // Two bytes, to match DataSize(). Any value but zero counts as true, though SetAsBoolean writes
  // just 0 or 1.
  int16_t value = 0;
  return GetData(&value) && value != 0;
}

void TBooleanField::SetAsBoolean(bool value) {
  int16_t stored = value ? 1 : 0;
  SetData(&stored);
}

std::string TBooleanField::AsString() const {
  int16_t value = 0;
  if (!GetData(&value)) return {};
  return value != 0 ? trueText_ : falseText_;
}

void TBooleanField::SetAsString(const std::string& value) {
  // Tested before the display texts, so when the false text is empty, writing the empty text still
  // makes the field null and not false.
  if (value.empty()) {
    Clear();
    return;
  }
  std::string text = lowered(value);
  // Both sides are lowered, so with "Ja;Nein" the texts "JA" and "ja" are true, and "yes" or "1"
  // still work beside them.
  if (text == lowered(trueText_) || text == "true" || text == "yes" || text == "1") {
    SetAsBoolean(true);
  } else if (text == lowered(falseText_) || text == "false" || text == "no" || text == "0") {
    SetAsBoolean(false);
  } else {
    invalidValue(value);
  }
}

Variant TBooleanField::AsVariant() const {
  int16_t value = 0;
  return GetData(&value) ? Variant(value != 0) : Variant::Null();
}

void TBooleanField::SetAsVariant(const Variant& value) {
  if (setNullVariant(value)) return;
  if (value.Type() == VarType::String) {
    SetAsString(value.AsString());
  } else {
    SetAsBoolean(value.AsBoolean());
  }
}

// ---- Real numbers -------------------------------------------------------------------------------

TFloatField::TFloatField(TComponent* owner) : TFloatField(owner, TFieldType::ftFloat) {}

TFloatField::TFloatField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}

TCurrencyField::TCurrencyField(TComponent* owner) : TFloatField(owner, TFieldType::ftCurrency) {}

TBCDField::TBCDField(TComponent* owner) : TFloatField(owner, TFieldType::ftBCD) {}

double TFloatField::AsFloat() const {
  double value = 0;
  return GetData(&value) ? value : 0;
}

void TFloatField::SetAsFloat(double value) {
  // Infinities and NaN are refused here, which also covers the text, integer and variant setters,
  // since they end in this method.
  if (!std::isfinite(value)) invalidValue(FloatToStr(value));
  SetData(&value);
}

int32_t TFloatField::AsInteger() const {
  double value = BankersRound(AsFloat());
  // Checks the rounded value: 2147483647.4 rounds to the largest 32-bit integer and passes, while
  // 2147483647.5 rounds up to 2147483648 and raises.
  if (value < INT32_MIN || value > INT32_MAX) invalidValue(FloatToStr(value));
  return static_cast<int32_t>(value);
}

std::string TFloatField::AsString() const {
  double value = 0;
  return GetData(&value) ? FloatToStr(value) : std::string();
}

void TFloatField::SetAsString(const std::string& value) {
  if (value.empty()) {
    Clear();
    return;
  }
  auto number = TryStrToFloat(value);
  if (!number) invalidValue(value);
  SetAsFloat(*number);
}

Variant TFloatField::AsVariant() const {
  double value = 0;
  return GetData(&value) ? Variant(value) : Variant::Null();
}

void TFloatField::SetAsVariant(const Variant& value) {
  if (setNullVariant(value)) return;
  // Texts take the parsing route so that an empty string clears the field and a bad one is
  // reported as it was written.
  if (value.Type() == VarType::String) {
    SetAsString(value.AsString());
  } else {
    SetAsFloat(value.AsDouble());
  }
}

// The value is still stored as a double; it becomes a Currency on reading, here and in AsVariant.
// Writing uses the setters of TFloatField unchanged.
std::string TCurrencyField::AsString() const {
  double value = 0;
  return GetData(&value) ? CurrToStr(Currency::FromDouble(value)) : std::string();
}

Variant TCurrencyField::AsVariant() const {
  double value = 0;
  return GetData(&value) ? Variant(Currency::FromDouble(value)) : Variant::Null();
}
