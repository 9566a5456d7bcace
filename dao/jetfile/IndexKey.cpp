/*
 * Turns a row's values into key bytes that are meant to be compared byte by byte. EncodeKey goes
 * through the columns in order and appends to one buffer; AppendColumnKey writes the flag byte,
 * stops there for Null, and passes texts to AppendTextKey, binary values to AppendBinary and the
 * rest to AppendValue. WhyCannotEncode tells beforehand whether the column types and sort orders
 * are known, while a value that does not fit is refused with UnencodableValue during encoding.
 */
#include "dao/jetfile/IndexKey.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "dao/jetfile/GeneralSortOrder.h"
#include "dao/sql/DateText.h"

namespace dao::jetfile {

namespace {

constexpr uint8_t kValueFlag = 0x7F, kNullFlag = 0x00;
constexpr uint16_t kGeneralLocale = 1033;

[[noreturn]] void Refuse(const std::string& why) { throw UnencodableValue(why); }

// Takes only the int64 form, so the double 5.0 is refused rather than converted. The range is
// checked before callers cut the number to the column's width: 40000 for an Integer raises an
// error instead of wrapping to a negative number.
int64_t IntegerOf(const store::ForeignValue& value, int64_t low, int64_t high, const char* type) {
  const int64_t* number = std::get_if<int64_t>(&value);
  if (!number) Refuse(std::string("a ") + type + " key needs a whole number");
  if (*number < low || *number > high) Refuse(std::to_string(*number) + " lies outside the range of a " + type);
  return *number;
}

// NaN is refused because it has no place in the number order; infinities pass. An int64 beyond
// 2^53 may be rounded to a neighbouring double.
double RealOf(const store::ForeignValue& value, const char* type) {
  if (const double* real = std::get_if<double>(&value)) {
    if (std::isnan(*real)) Refuse(std::string("a ") + type + " key cannot hold NaN");
    return *real;
  }
  if (const int64_t* whole = std::get_if<int64_t>(&value)) return static_cast<double>(*whole);
  Refuse(std::string("a ") + type + " key needs a number");
}

// A two's complement number, most significant byte first, with its sign bit flipped: negative
// numbers then sort before positive ones byte by byte.
void AppendSigned(uint64_t bits, int size, std::vector<uint8_t>& key) {
  // Taking the low bytes of the widened number keeps its value once the range was checked. With
  // size 2, -2 is FF FE and becomes 7F FE, while 1 becomes 80 01 and so sorts after it.
  for (int i = size - 1; i >= 0; --i) key.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  // The sign byte is counted from the end, as the buffer already holds the flag and any earlier
  // columns.
  key[key.size() - static_cast<size_t>(size)] ^= 0x80;
}

// An IEEE number, most significant byte first: a positive one with its sign bit set, a negative
// one inverted whole, so that larger magnitudes of negative numbers come first.
void AppendReal(uint64_t bits, int size, std::vector<uint8_t>& key) {
  // As Singles, 1.0 (3F800000) becomes BF 80 00 00, -1.0 (BF800000) becomes 40 7F FF FF and -2.0
  // (C0000000) becomes 3F FF FF FF, which sorts them -2, -1, 1.
  const bool negative = (bits >> (8 * size - 1)) & 1;
  const size_t start = key.size();
  for (int i = size - 1; i >= 0; --i) key.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  if (negative)
    for (size_t i = start; i < key.size(); ++i) key[i] = static_cast<uint8_t>(~key[i]);
  else
    key[start] ^= 0x80;
}

// A date as its OLE number, or as the storage text "yyyy-mm-dd hh:nn:ss[.zzz]".
double DateOf(const store::ForeignValue& value) {
  // A text must parse as a storage date. Other forms go through RealOf, so a whole number of days
  // given as int64 works too.
  if (const auto* text = std::get_if<std::string>(&value)) {
    auto date = jetsql::ParseStorageDate(*text);
    if (!date) Refuse("'" + *text + "' is no date");
    return *date;
  }
  return RealOf(value, "Date/Time");
}

// Gives -1 for a character that is no hex digit, which GuidOf tests before it joins two digits
// into a byte.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A GUID as the row keeps its 16 bytes, or as the text {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX},
// whose first three groups the row keeps little-endian.
std::vector<uint8_t> GuidOf(const store::ForeignValue& value) {
  if (const auto* bytes = std::get_if<std::vector<uint8_t>>(&value)) {
    if (bytes->size() != 16) Refuse("a GUID key needs the GUID's 16 bytes");
    return *bytes;
  }
  const auto* text = std::get_if<std::string>(&value);
  // 32 hex digits, 4 hyphens and 2 braces.
  constexpr size_t kGuidText = 38;
  if (!text || text->size() != kGuidText || (*text)[0] != '{' || (*text)[kGuidText - 1] != '}') Refuse("a GUID key needs a GUID");
  std::vector<uint8_t> parsed;
  // Runs between the braces; 9, 14, 19 and 24 are the places of the hyphens. The groups between
  // them have even lengths, so a pair of digits never reaches across a hyphen or the closing
  // brace.
  for (size_t i = 1; i + 1 < kGuidText;) {
    if (i == 9 || i == 14 || i == 19 || i == 24) {
      if ((*text)[i++] != '-') Refuse("'" + *text + "' is no GUID");
      continue;
    }
    const int high = HexDigit((*text)[i]), low = HexDigit((*text)[i + 1]);
    if (high < 0 || low < 0) Refuse("'" + *text + "' is no GUID");
    parsed.push_back(static_cast<uint8_t>(high << 4 | low));
    i += 2;
  }
  // Exactly 16 bytes are parsed by now. A text that starts {01234567-89AB- gave 01 23 45 67 89 AB,
  // which becomes 67 45 23 01 AB 89.
  std::reverse(parsed.begin(), parsed.begin() + 4);
  std::reverse(parsed.begin() + 4, parsed.begin() + 6);
  std::reverse(parsed.begin() + 6, parsed.begin() + 8);
  return parsed;
}

std::string Utf8Of(const store::ForeignValue& value) {
  const std::string* text = std::get_if<std::string>(&value);
  if (!text) Refuse("a text key needs a text");
  return *text;
}

// The value's bytes for an ascending column (texts handle their own order).
void AppendValue(const KeyColumn& column, const store::ForeignValue& value, std::vector<uint8_t>& key) {
  switch (column.type) {
    case jettype::Byte: key.push_back(static_cast<uint8_t>(IntegerOf(value, 0, 255, "Byte"))); return;
    case jettype::Integer: AppendSigned(static_cast<uint64_t>(IntegerOf(value, INT16_MIN, INT16_MAX, "Integer")), 2, key); return;
    case jettype::Long: AppendSigned(static_cast<uint64_t>(IntegerOf(value, INT32_MIN, INT32_MAX, "Long")), 4, key); return;
    case jettype::Currency: AppendSigned(static_cast<uint64_t>(IntegerOf(value, INT64_MIN, INT64_MAX, "Currency")), 8, key); return;
    case jettype::Single: {
      const double real = RealOf(value, "Single");
      // Tested before the cast, because converting a finite double beyond the largest float is
      // undefined in C++. Infinities are let through, as a float can hold them.
      if (std::isfinite(real) && std::fabs(real) > 3.4028234663852886e38) Refuse("the number lies outside the range of a Single");
      AppendReal(std::bit_cast<uint32_t>(static_cast<float>(real)), 4, key);
      return;
    }
    case jettype::Double: AppendReal(std::bit_cast<uint64_t>(RealOf(value, "Double")), 8, key); return;
    case jettype::DateTime: AppendReal(std::bit_cast<uint64_t>(DateOf(value)), 8, key); return;
    case jettype::Complex:
      AppendSigned(static_cast<uint64_t>(IntegerOf(value, INT32_MIN, INT32_MAX, "complex column's")), 4, key);
      return;
    case jettype::Guid: {
      const std::vector<uint8_t> bytes = GuidOf(value);
      key.insert(key.end(), bytes.begin(), bytes.end());
      return;
    }
    // Boolean, Ole and Numeric columns end here. Text, Memo and Binary do not, since
    // AppendColumnKey handles them before it calls this method.
    default: Refuse("column type " + std::to_string(column.type) + " has no key encoding");
  }
}

// Bytes in chunks of 8, each but the last followed by 0x09; the last padded with zeros and
// followed by the count of its own bytes, so that a shorter value sorts before a longer one it
// begins. A descending key inverts the chunks and the count, not the 0x09 between them.
void AppendBinary(const store::ForeignValue& value, bool descending, std::vector<uint8_t>& key) {
  constexpr size_t kChunk = 8;
  constexpr uint8_t kMore = 0x09;
  const auto* bytes = std::get_if<std::vector<uint8_t>>(&value);
  if (!bytes) Refuse("a binary key needs bytes");
  const uint8_t invert = descending ? 0xFF : 0x00;
  // Ten bytes 01 to 0A, ascending, give 01 to 08, then 09, then 09 0A and six zeros, then the
  // count 02. A count is at most 8 and so below the 0x09 that announces more. An empty value adds
  // nothing after the flag byte.
  for (size_t at = 0; at < bytes->size(); at += kChunk) {
    const size_t length = std::min(kChunk, bytes->size() - at);
    for (size_t i = 0; i < kChunk; ++i) key.push_back(static_cast<uint8_t>((i < length ? (*bytes)[at + i] : 0) ^ invert));
    // The test is strict, so a value of exactly 8 bytes ends with the count 08 and no further
    // chunk follows.
    key.push_back(at + kChunk < bytes->size() ? kMore : static_cast<uint8_t>(length ^ invert));
  }
}

}  // namespace

// The version counts only outside Jet 3; a locale other than 1033 gives Other whatever the
// version.
TextSortOrder SortOrderOf(JetFormat format, uint16_t locale, uint8_t version) {
  if (locale != kGeneralLocale) return TextSortOrder::Other;
  if (format == JetFormat::Jet3) return TextSortOrder::General97;
  if (version == 0) return TextSortOrder::GeneralLegacy;
  if (version == 1) return TextSortOrder::General;
  return TextSortOrder::Other;
}

// The first column that cannot be encoded gives the reason for the whole index. The types let
// through here must match those AppendColumnKey and AppendValue handle, or EncodeKey would raise
// an error for an index that was accepted.
std::optional<std::string> WhyCannotEncode(const KeyDefinition& definition) {
  if (definition.columns.empty()) return "the index has no columns";
  for (const KeyColumn& column : definition.columns) {
    switch (column.type) {
      case jettype::Byte: case jettype::Integer: case jettype::Long: case jettype::Currency:
      case jettype::Single: case jettype::Double: case jettype::DateTime: case jettype::Guid:
      case jettype::Binary: case jettype::Complex:
        break;
      case jettype::Text: case jettype::Memo:
        if (auto why = WhyCannotEncodeText(definition.format, column.sortOrder)) return why;
        break;
      default:
        return "column type " + std::to_string(column.type) + " has no key encoding here";
    }
  }
  return std::nullopt;
}

void AppendColumnKey(JetFormat format, const KeyColumn& column, const store::ForeignValue& value, std::vector<uint8_t>& key) {
  const bool null = std::holds_alternative<std::monostate>(value);
  // Null sorts before every value in an ascending column (00 before 7F) and after every value in a
  // descending one (FF after 80).
  key.push_back(static_cast<uint8_t>((null ? kNullFlag : kValueFlag) ^ (column.descending ? 0xFF : 0x00)));
  if (null) return;
  // Texts and binary values take the direction themselves, because some of their bytes, such as
  // the text's closing 0x00, are not inverted.
  if (column.type == jettype::Text || column.type == jettype::Memo) {
    AppendTextKey(format, column.sortOrder, Utf8Of(value), column.descending, key);
    return;
  }
  if (column.type == jettype::Binary) {
    AppendBinary(value, column.descending, key);
    return;
  }
  // Marks the place after the flag byte, which already has its direction and must not be inverted
  // twice. A descending Long 1 gives 80, then 7F FF FF FE.
  const size_t start = key.size();
  AppendValue(column, value, key);
  if (column.descending)
    for (size_t i = start; i < key.size(); ++i) key[i] = static_cast<uint8_t>(~key[i]);
}

// The values must match the columns in number and order. For two ascending Long columns, 1 and
// Null give 7F 80 00 00 01 00: the Null adds its flag and nothing else.
std::vector<uint8_t> EncodeKey(const KeyDefinition& definition, const std::vector<store::ForeignValue>& values) {
  if (values.size() != definition.columns.size())
    Refuse("the index has " + std::to_string(definition.columns.size()) + " columns, not " + std::to_string(values.size()));
  std::vector<uint8_t> key;
  for (size_t i = 0; i < values.size(); ++i) AppendColumnKey(definition.format, definition.columns[i], values[i], key);
  return key;
}

}  // namespace dao::jetfile
