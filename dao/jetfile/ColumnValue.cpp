/*
 * Turns the bytes of one field of a row into the value the storage form keeps. The row is cracked
 * into FieldSpans first; ColumnValue then picks the reading by the column's type, taking
 * fixed-width values straight from the page and fetching Memo and OLE values through
 * ReadLongValueBytes. Text and Memo both end in TextOf, so one function decides how the file's
 * text is decoded.
 */
#include "dao/jetfile/ColumnValue.h"

#include <cmath>
#include <cstdio>

#include "dao/jetfile/JetText.h"
#include "dao/jetfile/LongValueChain.h"
#include "dao/sql/DateText.h"

namespace dao::jetfile {

namespace {

using store::ForeignValue;

std::string guidText(const uint8_t* b) {
  // Room for 38 characters and the closing null: 32 digits, 4 hyphens and 2 braces. The first
  // three groups are little-endian numbers and the last eight bytes stand in file order, so a
  // value starting 01 02 03 04 prints as {04030201-.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", Le32(b), Le16(b + 4), Le16(b + 6), b[8], b[9],
                b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

// A numeric value: a sign byte (0x80 negative), then a 128-bit integer as four little-endian
// 32-bit words, the most significant first, scaled by the column's scale.
ForeignValue decimalValue(const uint8_t* b, int scale) {
  unsigned __int128 magnitude = 0;
  for (int word = 0; word < 4; ++word) magnitude = magnitude << 32 | Le32(b + 1 + 4 * word);
  const bool negative = (b[0] & 0x80) != 0;
  unsigned __int128 unit = 1;
  // 10^38 is the largest power of ten that fits 128 bits, so the loop stops there whatever the
  // scale. With scale 2, a magnitude of 1200 gives the integer 12 and 1250 the real 12.5.
  for (int i = 0; i < scale && i < 38; ++i) unit *= 10;
  if (magnitude % unit == 0 && magnitude / unit <= static_cast<unsigned __int128>(INT64_MAX)) {
    const auto whole = static_cast<int64_t>(magnitude / unit);
    return negative ? -whole : whole;
  }
  const double value = static_cast<double>(magnitude) / static_cast<double>(unit);
  return negative ? -value : value;
}

// Jet's dates span the years 100 to 9999; a number outside them (damage, or a file another program
// wrote) keeps its number rather than becoming a text of some other day.
ForeignValue dateValue(double day) {
  constexpr double kFirstDay = -657434.0, kAfterLastDay = 2958466.0;
  if (!std::isfinite(day) || day < kFirstDay || day >= kAfterLastDay) return day;
  return jetsql::FormatStorageDate(day);
}

std::vector<uint8_t> bytesOf(std::span<const uint8_t> bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

// Keep in step with ColumnValue: a type listed here without a case there would read as Null.
bool IsServedColumnType(int type) {
  switch (type) {
    case coltype::Boolean: case coltype::Byte: case coltype::Integer: case coltype::Long: case coltype::Currency: case coltype::Single:
    case coltype::Double: case coltype::DateTime: case coltype::Binary: case coltype::Text: case coltype::Ole: case coltype::Memo:
    case coltype::Guid: case coltype::Numeric: case coltype::Complex: case coltype::BigInt:
      return true;
    default:
      return false;
  }
}

std::string TextOf(const JetPages& pages, std::span<const uint8_t> bytes) {
  return pages.Jet3() ? Jet3Text(bytes, pages.Header().codePage) : Jet4Text(bytes);
}

ForeignValue ColumnValue(const JetPages& pages, const ColumnDefinition& column, const PageBytes& page, const FieldSpan& field,
                         const std::string& table) {
  // Tested before the null flag: CrackRow leaves null set for a Yes/No field and gives its value
  // in truth alone, so the other order would make each of them Null.
  if (column.type == coltype::Boolean) return int64_t{field.truth ? -1 : 0};
  if (field.null || column.type == coltype::Complex) return std::monostate{};
  const std::span<const uint8_t> bytes(page.data() + field.start, field.length);
  const uint8_t* b = bytes.data();
  switch (column.type) {
    case coltype::Byte: return int64_t{b[0]};
    case coltype::Integer: return int64_t{LeValue<int16_t>(b)};
    case coltype::Long: return int64_t{LeValue<int32_t>(b)};
    case coltype::Currency: case coltype::BigInt: return LeValue<int64_t>(b);
    case coltype::Single: return static_cast<double>(LeValue<float>(b));
    case coltype::Double: return LeValue<double>(b);
    case coltype::DateTime: return dateValue(LeValue<double>(b));
    case coltype::Guid: return guidText(b);
    case coltype::Numeric: return decimalValue(b, column.scale);
    case coltype::Binary: return bytesOf(bytes);
    case coltype::Text: return TextOf(pages, bytes);
    case coltype::Ole: {
      std::string value = ReadLongValueBytes(pages, bytes, table);
      return std::vector<uint8_t>(value.begin(), value.end());
    }
    case coltype::Memo: {
      std::string value = ReadLongValueBytes(pages, bytes, table);
      return TextOf(pages, std::span(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
    }
    default: return std::monostate{};
  }
}

}  // namespace dao::jetfile
