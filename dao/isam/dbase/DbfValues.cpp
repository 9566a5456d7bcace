/*
 * Converts single column values between a record's raw bytes and the engine's ForeignValue, in
 * both directions. Decoding is lenient: bytes that cannot be read as the column's type come out as
 * Null. Encoding is strict: EncodeField picks an encoder by the column's type letter, and the
 * encoder converts and checks the value before its first write, so a failure leaves the record's
 * bytes as they were. Memo references take their own pair of functions, because the column holds a
 * block number and not the value. The code keeps no state between calls.
 */
#include "dao/isam/dbase/DbfValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "dao/DaoErrors.h"
#include "dao/sql/DateText.h"
#include "dao/store/NativeStore.h"
#include "dao/store/Schema.h"

namespace dao::isam::dbase {

namespace {

constexpr int kFieldTooSmall = 3163;
constexpr int kNumericOverflow = 3349;
constexpr int kTypeMismatch = 3464;
constexpr int kConversionError = 3421;
constexpr int32_t kJulianDayOfDayOne = 1721425;  // the Julian day before 1 January 0001
constexpr int32_t kLastDay = 3652059;            // 31 December 9999, counted from 1 January 0001

std::string_view asView(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view trimmed(std::string_view text) {
  auto notBlank = [](char c) { return c != ' ' && c != '\0'; };
  auto first = std::find_if(text.begin(), text.end(), notBlank);
  auto last = std::find_if(text.rbegin(), text.rend(), notBlank).base();
  return first < last ? std::string_view(&*first, static_cast<size_t>(last - first)) : std::string_view();
}

// Blank text gives nothing, because from_chars finds no digits in it. A leading '+' is removed as
// from_chars does not accept one, and a comma counts as a decimal point: "1,5" is 1.5, while
// "1,234.5" becomes "1.234.5", is not consumed to its end and gives nothing. The result can still
// be infinite or NaN, since from_chars reads "inf" and "nan", so callers that need a finite number
// must check.
std::optional<double> parseNumber(std::string_view text) {
  text = trimmed(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  std::string copy(text);
  std::replace(copy.begin(), copy.end(), ',', '.');
  double value = 0;
  auto [end, error] = std::from_chars(copy.data(), copy.data() + copy.size(), value);
  if (error != std::errc() || end != copy.data() + copy.size() || copy.empty()) return std::nullopt;
  return value;
}

// Walks from the last byte to the first, so the result does not depend on the machine's byte
// order: 01 02 gives 0x0201, or 513. The result is unsigned; callers cast to a signed type of the
// field's width to get the sign back.
uint64_t readLe(std::span<const uint8_t> bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = (value << 8) | bytes[i];
  return value;
}

// The span's size decides how many bytes are written; higher bits of the value are dropped.
void writeLe(std::span<uint8_t> bytes, uint64_t value) {
  for (auto& b : bytes) {
    b = static_cast<uint8_t>(value);
    value >>= 8;
  }
}

store::ForeignValue dateOf(std::string_view digits) {
  // The digits are checked before std::stoi sees them, as it throws on text without a number and
  // would accept blanks or a sign in front.
  if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::monostate{};
  int year = std::stoi(std::string(digits.substr(0, 4)));
  int month = std::stoi(std::string(digits.substr(4, 2)));
  int day = std::stoi(std::string(digits.substr(6, 2)));
  auto date = TryEncodeDate(year, month, day);
  if (!date || !jetsql::IsStorableDate(*date)) return std::monostate{};
  return jetsql::FormatStorageDate(*date);
}

// The first four bytes are a Julian day, the next four the milliseconds since midnight. Julian day
// 2451545 less 1721425 is day 730120, which is 1 January 2000. A field of zeros, as EncodeField
// writes for Null, fails the first test and reads as Null again.
store::ForeignValue dateTimeOf(std::span<const uint8_t> bytes) {
  auto julian = static_cast<int32_t>(readLe(bytes.subspan(0, 4)));
  auto msecs = static_cast<int32_t>(readLe(bytes.subspan(4, 4)));
  // The lower bound is tested first, so the subtraction after it cannot overflow on a large
  // negative day.
  if (julian <= kJulianDayOfDayOne || julian - kJulianDayOfDayOne > kLastDay || msecs < 0 || msecs >= MSecsPerDay)
    return std::monostate{};
  TDateTime value = TimeStampToDateTime({msecs, julian - kJulianDayOfDayOne});
  if (!jetsql::IsStorableDate(value)) return std::monostate{};
  return jetsql::FormatStorageDate(value);
}

// Being noreturn lets callers use the value right after a failed check, and lets textOf end
// without a return.
[[noreturn]] void fail(int number, const DbfColumn& column, const std::string& detail) {
  throw store::DaoFailure(number, DaoErrorText(number) + " (column " + column.name + ": " + detail + ")");
}

std::optional<double> numberOf(const store::ForeignValue& value) {
  if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  if (auto d = std::get_if<double>(&value)) return *d;
  if (auto s = std::get_if<std::string>(&value)) return parseNumber(*s);
  return std::nullopt;
}

std::string textOf(const DbfColumn& column, const store::ForeignValue& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  if (auto i = std::get_if<int64_t>(&value)) return std::to_string(*i);
  if (auto d = std::get_if<double>(&value)) {
    char buffer[32];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, so 0.1 becomes "0.1"; 32 characters are enough for any double in that form.
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return std::string(buffer, end);
  }
  fail(kTypeMismatch, column, "binary data for a text column");
}

// Numbers are taken as date values without a check, so both callers test the result with
// IsStorableDate.
std::optional<TDateTime> dateValueOf(const store::ForeignValue& value) {
  if (auto s = std::get_if<std::string>(&value)) return jetsql::ParseDateText(*s);
  if (auto d = std::get_if<double>(&value)) return *d;
  if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

// Left-aligns the text and fills the rest with blanks. The text must fit, since all of it is
// copied; callers check or format its length first.
void putText(std::span<uint8_t> bytes, std::string_view text) {
  std::fill(bytes.begin(), bytes.end(), ' ');
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (!text.empty()) std::memcpy(bytes.data(), text.data(), text.size());
}

// Right-aligns the number in the column and rounds it to the column's decimals. With length 6 and
// 2 decimals, 3.14159 becomes "  3.14", while 12345.6 needs the eight characters of "12345.60" and
// raises 3349.
void encodeNumber(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto number = numberOf(value);
  if (!number) fail(kTypeMismatch, column, "not a number");
  if (!std::isfinite(*number)) fail(kNumericOverflow, column, "not a finite number");
  char buffer[400];
  int written = std::snprintf(buffer, sizeof buffer, "%*.*f", column.length, column.decimals, *number);
  // snprintf returns the length the whole text needs even when the buffer cut it short, so this
  // test also stops very large numbers before the buffer is used.
  if (written < 0 || written > column.length)
    fail(kNumericOverflow, column, "needs more than " + std::to_string(column.length) + " characters");
  putText(bytes, std::string_view(buffer, static_cast<size_t>(written)));
}

void encodeDate(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto date = dateValueOf(value);
  if (!date || !jetsql::IsStorableDate(*date)) fail(kTypeMismatch, column, "not a date");
  DateParts parts = DecodeDate(*date);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", parts.year, parts.month, parts.day);
  putText(bytes, std::string_view(buffer, 8));
}

// The reverse of dateTimeOf: day 730120 plus 1721425 is stored as Julian day 2451545, followed by
// the milliseconds of the day.
void encodeDateTime(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto date = dateValueOf(value);
  if (!date || !jetsql::IsStorableDate(*date)) fail(kTypeMismatch, column, "not a date");
  TTimeStamp stamp = DateTimeToTimeStamp(*date);
  writeLe(bytes.subspan(0, 4), static_cast<uint32_t>(stamp.Date + kJulianDayOfDayOne));
  writeLe(bytes.subspan(4, 4), static_cast<uint32_t>(stamp.Time));
}

void encodeInteger(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto number = numberOf(value);
  if (!number) fail(kTypeMismatch, column, "not a number");
  double rounded = std::nearbyint(*number);
  // Written as a negated range test so that NaN, which fails each comparison, is refused too. It
  // has to come before the cast, because casting a double outside the int32_t range is undefined.
  if (!(rounded >= INT32_MIN && rounded <= INT32_MAX)) fail(kNumericOverflow, column, "outside the Long range");
  writeLe(bytes, static_cast<uint32_t>(static_cast<int32_t>(rounded)));
}

// An int64_t is taken as an amount already counted in ten-thousandths, the form DecodeField
// returns for this type, and is stored as it is. Doubles and texts are whole units and are scaled
// here: 12.5 is stored as 125000.
void encodeCurrency(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  if (auto i = std::get_if<int64_t>(&value)) return writeLe(bytes, static_cast<uint64_t>(*i));
  auto number = numberOf(value);
  if (!number) fail(kTypeMismatch, column, "not an amount");
  double scaled = std::nearbyint(*number * 10000);
  // The limit lies a little below 2^63, about 9.223e18, so the cast to int64_t is defined for each
  // value that passes; NaN fails the comparison and is refused.
  if (!(std::fabs(scaled) < 9.2e18)) fail(kNumericOverflow, column, "outside the Currency range");
  writeLe(bytes, static_cast<uint64_t>(static_cast<int64_t>(scaled)));
}

// Copies the double's bit pattern into an integer so that writeLe fixes the byte order;
// DecodeField does the same in reverse.
void encodeDouble(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto number = numberOf(value);
  if (!number) fail(kTypeMismatch, column, "not a number");
  uint64_t bits = 0;
  std::memcpy(&bits, &*number, sizeof bits);
  writeLe(bytes, bits);
}

void encodeLogical(const DbfColumn& column, const store::ForeignValue& value, std::span<uint8_t> bytes) {
  auto number = numberOf(value);
  if (!number) fail(kTypeMismatch, column, "not a Yes/No value");
  bytes[0] = *number != 0 ? 'T' : 'F';
}

}  // namespace

// Type B depends on the flavour: a double stored in the record for FoxPro, a memo reference
// otherwise. DaoTypeOf and DecodeField make the same split and must stay in step with this.
bool IsMemoColumn(const DbfColumn& column, DbfFlavour flavour) {
  switch (column.type) {
    case 'M': case 'G': case 'P': return true;
    case 'B': return flavour != DbfFlavour::FoxPro;
    default: return false;
  }
}

int DaoTypeOf(const DbfColumn& column, DbfFlavour flavour) {
  namespace t = store::type;
  switch (column.type) {
    case 'C': return t::Text;
    case 'N': case 'F': return t::Double;
    case 'L': return t::Boolean;
    case 'D': case 'T': return t::Date;
    case 'M': return t::Memo;
    case 'I': return t::Long;
    case 'Y': return t::Currency;
    case 'B': return flavour == DbfFlavour::FoxPro ? t::Double : t::LongBinary;
    default: return t::LongBinary;  // G and P: OLE objects and pictures
  }
}

store::ForeignValue DecodeField(const DbfColumn& column, DbfFlavour flavour, std::span<const uint8_t> bytes,
                                const CodePage& codePage) {
  switch (column.type) {
    case 'C': {
      std::string_view text = asView(bytes);
      // Only trailing blanks and NULs are padding; leading blanks belong to the value. The
      // explicit length 2 keeps the NUL in the search set, which would otherwise end at the blank.
      // A field of padding alone is Null, not an empty text.
      size_t end = text.find_last_not_of(std::string_view(" \0", 2));
      if (end == std::string_view::npos) return std::monostate{};
      return codePage.Decode(text.substr(0, end + 1));
    }
    case 'N': case 'F': {
      auto number = parseNumber(asView(bytes));
      if (!number) return std::monostate{};
      return *number;
    }
    case 'L':
      switch (bytes[0]) {
        case 'T': case 't': case 'Y': case 'y': return int64_t{-1};
        default: return int64_t{0};  // F, N and the unset '?': a Yes/No field is never Null in this engine
      }
    case 'D': return dateOf(trimmed(asView(bytes)).empty() ? std::string_view() : asView(bytes));
    case 'T': return dateTimeOf(bytes);
    // The cast through int32_t restores the sign: FF FF FF FF is read as 4294967295 and becomes
    // -1.
    case 'I': return static_cast<int64_t>(static_cast<int32_t>(readLe(bytes)));
    case 'Y': return static_cast<int64_t>(readLe(bytes));
    case 'B': {
      if (flavour != DbfFlavour::FoxPro) break;
      uint64_t bits = readLe(bytes);
      double value = 0;
      std::memcpy(&value, &bits, sizeof value);
      return value;
    }
    default: break;
  }
  return std::monostate{};
}

// A column of length 4 holds the block as a binary integer; other lengths hold it as decimal text.
// Block 0 means no memo in both forms.
std::optional<uint32_t> DecodeMemoBlock(const DbfColumn& column, std::span<const uint8_t> bytes) {
  if (column.length == 4) {
    auto block = static_cast<uint32_t>(readLe(bytes));
    return block == 0 ? std::nullopt : std::optional<uint32_t>(block);
  }
  auto number = parseNumber(asView(bytes));
  // The range is checked before the cast to uint32_t. A fraction such as "1.5" is refused, and so
  // is NaN, which is unequal to its own floor.
  if (!number || *number < 1 || *number > UINT32_MAX || *number != std::floor(*number)) return std::nullopt;
  return static_cast<uint32_t>(*number);
}

void EncodeField(const DbfColumn& column, DbfFlavour flavour, const store::ForeignValue& value,
                 std::span<uint8_t> bytes, const CodePage& codePage) {
  // Null has no mark of its own in these bytes. Binary types get zeros, which DecodeField reads
  // back as Null for T but as 0 for I, Y and a FoxPro B. Text types get blanks, and a logical gets
  // '?', which reads back as 0.
  if (std::holds_alternative<std::monostate>(value)) {
    bool binary = column.type == 'I' || column.type == 'Y' || column.type == 'T' ||
                  (column.type == 'B' && flavour == DbfFlavour::FoxPro);
    std::fill(bytes.begin(), bytes.end(), binary ? 0 : ' ');
    if (column.type == 'L') bytes[0] = '?';
    return;
  }
  switch (column.type) {
    case 'C': {
      auto encoded = codePage.Encode(textOf(column, value));
      if (!encoded) fail(kConversionError, column, "a character code page " + std::to_string(codePage.Number()) + " cannot hold");
      // The length is compared after encoding, because the column's limit is in bytes of the code
      // page and not in characters of the source text. putText relies on this check.
      if (encoded->size() > bytes.size())
        fail(kFieldTooSmall, column, std::to_string(encoded->size()) + " bytes for " + std::to_string(bytes.size()));
      return putText(bytes, *encoded);
    }
    case 'N': case 'F': return encodeNumber(column, value, bytes);
    case 'L': return encodeLogical(column, value, bytes);
    case 'D': return encodeDate(column, value, bytes);
    case 'T': return encodeDateTime(column, value, bytes);
    case 'I': return encodeInteger(column, value, bytes);
    case 'Y': return encodeCurrency(column, value, bytes);
    case 'B': return encodeDouble(column, value, bytes);
    default: fail(kTypeMismatch, column, "a column of a type this engine does not write");
  }
}

// Writes what DecodeMemoBlock reads: a binary integer for length 4, otherwise right-aligned
// digits, so block 57 in a column of length 10 is eight blanks and "57". No block becomes zero or
// blanks, and both decode to nothing.
void EncodeMemoBlock(const DbfColumn& column, std::optional<uint32_t> block, std::span<uint8_t> bytes) {
  if (column.length == 4) return writeLe(bytes, block.value_or(0));
  if (!block) return putText(bytes, {});
  char buffer[16];
  int written = std::snprintf(buffer, sizeof buffer, "%*u", column.length, *block);
  putText(bytes, std::string_view(buffer, static_cast<size_t>(written)));
}

}  // namespace dao::isam::dbase
