/*
 * Encodes one storage value into the bytes of one Paradox field, the reverse of the table's
 * Reader. PutFieldValue writes zeros for Null, turns away types CanPutType excludes, then checks
 * the value by type and hands it to pxlib. The checks come before any byte is written, so a
 * refused value leaves the field as it was and raises a DaoFailure naming it.
 */
#include "dao/isam/paradox/ParadoxValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"
#include "dao/sql/DateText.h"
#include "platform/rtl/DateTime.h"

namespace dao::isam::paradox {

namespace {

// Never returns, which lets callers use an optional right after testing it.
[[noreturn]] void fail(int number, const std::string& fieldName, const std::string& detail) {
  throw store::DaoFailure(number, DaoErrorText(number) + " (field " + fieldName + ": " + detail + ")");
}

// A whole number from an integer or an integral real; nothing for any other value.
std::optional<int64_t> wholeNumber(const store::ForeignValue& value) {
  if (auto i = std::get_if<int64_t>(&value)) return *i;
  if (auto d = std::get_if<double>(&value)) {
    // The limit lies just under 2^63, so the cast cannot overflow. 3.0 gives 3, while 3.5 gives
    // nothing.
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return static_cast<int64_t>(*d);
  }
  return std::nullopt;
}

std::optional<double> realNumber(const store::ForeignValue& value) {
  if (auto d = std::get_if<double>(&value)) return std::isfinite(*d) ? std::optional<double>(*d) : std::nullopt;
  if (auto i = std::get_if<int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

// Both bounds are included.
int64_t inRange(const store::ForeignValue& value, int64_t least, int64_t most, const std::string& fieldName) {
  auto number = wholeNumber(value);
  if (!number) fail(err::ConversionError, fieldName, "not a whole number");
  if (*number < least || *number > most)
    fail(err::ConversionError, fieldName, std::to_string(*number) + " is outside " + std::to_string(least) + " to " + std::to_string(most));
  return *number;
}

TTimeStamp stampOf(const store::ForeignValue& value, const std::string& fieldName) {
  auto text = std::get_if<std::string>(&value);
  std::optional<TDateTime> date = text ? jetsql::ParseStorageDate(*text) : std::nullopt;
  if (!date) fail(err::ConversionError, fieldName, "not a date");
  return DateTimeToTimeStamp(*date);
}

}  // namespace

// Null may be stored even in the types refused here, since PutFieldValue handles it first.
bool CanPutType(char paradoxType) {
  switch (paradoxType) {
    case pxfMemoBLOb: case pxfFmtMemoBLOb: case pxfBLOb: case pxfOLE: case pxfGraphic: case pxfBCD: return false;
    default: return true;
  }
}

void PutFieldValue(pxdoc_t* doc, const pxfield_t& field, const std::string& fieldName, const store::ForeignValue& value,
                   const dbase::CodePage& codePage, std::span<char> data) {
  const int len = static_cast<int>(data.size());
  if (std::holds_alternative<std::monostate>(value)) {
    std::fill(data.begin(), data.end(), 0);  // Paradox's Null in every type
    return;
  }
  if (!CanPutType(field.px_ftype))
    fail(err::ReadOnlyObject, fieldName,
         field.px_ftype == pxfBCD ? "BCD values are not written"
                                  : "pxlib cannot write into an existing .mb file, so memo and binary values stay as they are");
  switch (field.px_ftype) {
    case pxfAlpha: {
      auto text = std::get_if<std::string>(&value);
      if (!text) fail(err::ConversionError, fieldName, "not a text");
      auto encoded = codePage.Encode(*text);
      if (!encoded) fail(err::ConversionError, fieldName, "a character code page " + std::to_string(codePage.Number()) + " cannot hold");
      // Reading back stops at the first zero byte, so such a text would be cut short.
      if (encoded->find('\0') != std::string::npos) fail(err::ConversionError, fieldName, "a text holding the character 0");
      // The size is compared after encoding, because the field's length counts bytes of the code
      // page.
      if (encoded->size() > data.size())
        fail(err::FieldTooSmall, fieldName, std::to_string(encoded->size()) + " bytes in a field of " + std::to_string(len));
      // Clears what a longer earlier text would leave behind; an empty text stays all zeros and so
      // reads as Null.
      std::fill(data.begin(), data.end(), 0);
      if (!encoded->empty()) PX_put_data_alpha(doc, data.data(), len, encoded->data());
      return;
    }
    case pxfShort:
      // -32768 is left out because Paradox stores integers with the sign bit inverted, which would
      // make it all zeros, its Null. The same holds for the lowest Long.
      PX_put_data_short(doc, data.data(), len, static_cast<short>(inRange(value, -32767, 32767, fieldName)));
      return;
    case pxfLong: case pxfAutoInc:
      PX_put_data_long(doc, data.data(), len, static_cast<int>(inRange(value, -2147483647, 2147483647, fieldName)));
      return;
    case pxfLogical: {
      auto number = wholeNumber(value);
      if (!number) fail(err::ConversionError, fieldName, "not a Yes/No value");
      // Any number but 0 is stored as 1, which the Reader gives back as -1.
      PX_put_data_byte(doc, data.data(), len, *number != 0 ? 1 : 0);
      return;
    }
    case pxfNumber: case pxfCurrency: {
      auto number = realNumber(value);
      if (!number) fail(err::ConversionError, fieldName, "not a number");
      // Currency arrives in ten-thousandths; Paradox keeps money as a real number of units.
      if (field.px_ftype == pxfCurrency) {
        // A real is refused because the division assumes ten-thousandths: 123400 becomes 12.34.
        if (!std::holds_alternative<int64_t>(value)) fail(err::ConversionError, fieldName, "not a currency amount");
        *number /= 10000;
      }
      PX_put_data_double(doc, data.data(), len, *number);
      return;
    }
    case pxfDate: {
      TTimeStamp stamp = stampOf(value, fieldName);
      // Refused rather than cut off, so no time of day is lost silently.
      if (stamp.Time != 0) fail(err::ConversionError, fieldName, "a Paradox date holds no time of day");
      if (stamp.Date <= 0) fail(err::ConversionError, fieldName, "a date before the year 1");
      PX_put_data_long(doc, data.data(), len, stamp.Date);
      return;
    }
    case pxfTime: {
      auto text = std::get_if<std::string>(&value);
      std::optional<TDateTime> date = text ? jetsql::ParseStorageDate(*text) : std::nullopt;
      if (!date) fail(err::ConversionError, fieldName, "not a time");
      // Only a fraction of a day passes: 0.5 is stored as 43200000 milliseconds.
      if (*date < 0 || *date >= 1) fail(err::ConversionError, fieldName, "a Paradox time holds no date");
      TTimeStamp stamp = DateTimeToTimeStamp(*date);
      PX_put_data_long(doc, data.data(), len, stamp.Time);
      return;
    }
    case pxfTimestamp: {
      TTimeStamp stamp = stampOf(value, fieldName);
      if (stamp.Date <= 0) fail(err::ConversionError, fieldName, "a date before the year 1");
      // The cast comes first so that the product is computed as a real, as it would overflow 32
      // bits. Day 2 and 1000 milliseconds give 172801000.
      PX_put_data_double(doc, data.data(), len, static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time);
      return;
    }
    case pxfBytes: {
      std::string bytes;
      if (auto b = std::get_if<std::vector<uint8_t>>(&value)) bytes.assign(b->begin(), b->end());
      else fail(err::ConversionError, fieldName, "not binary data");
      if (bytes.size() > data.size())
        fail(err::FieldTooSmall, fieldName, std::to_string(bytes.size()) + " bytes in a field of " + std::to_string(len));
      // pxlib is told to take len bytes, so the buffer is padded to that length.
      bytes.resize(data.size(), '\0');
      PX_put_data_bytes(doc, data.data(), len, bytes.data());
      return;
    }
    // Reached by a type that CanPutType lets through by default but that has no case here.
    default: fail(err::ReadOnlyObject, fieldName, "a field of type " + std::to_string(field.px_ftype) + " is not written");
  }
}

}  // namespace dao::isam::paradox
