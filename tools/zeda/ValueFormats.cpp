/*
 * Converts values to text by appending to a string the caller owns; nothing already in it is
 * cleared, so a row can be built piece by piece. AppendValue dispatches on the variant's type and
 * hands numbers, dates, binary data and text to the helpers. Text then takes the escaping of the
 * chosen format, while dates and hex need at most surrounding quotes.
 */
#include "tools/zeda/ValueFormats.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/rtl/DateTime.h"
#include "tools/zeda/ToolErrors.h"

namespace zedatool {

namespace {

template <typename Number>
void appendNumber(std::string& out, Number value) {
  // A signed 64-bit integer needs at most 20 characters and a shortest-form double 24, so 32 is
  // enough. to_chars writes no terminator, hence the append up to result.ptr.
  char digits[32];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

void appendReal(std::string& out, double value, bool isSingle, OutputFormat format) {
  // JSON has no literal for NaN or infinity; tsv and csv keep the text to_chars gives.
  if (!std::isfinite(value) && format == OutputFormat::Json) {
    out += "null";
    return;
  }
  // Narrowing back to float makes the shortest form that of a float: a Single 0.1 prints as 0.1,
  // not as 0.10000000149011612.
  if (isSingle) appendNumber(out, static_cast<float>(value));
  else appendNumber(out, value);
}

void appendPadded(std::string& out, int value, int width) {
  char digits[8];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  // Value 7 at width 2 gives "07". A number longer than the width is written whole; the max stops
  // a negative count from becoming a huge size_t.
  out.append(static_cast<size_t>(std::max<ptrdiff_t>(0, width - (result.ptr - digits))), '0');
  out.append(digits, result.ptr);
}

void appendHex(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "0x";
  // The bytes must be unsigned, or values from 0x80 up could index kDigits negatively. 0xAF gives
  // "af".
  for (unsigned char byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
  }
}

// Doubling the backslash keeps a text that reads \N apart from Null: it comes out as \\N.
void appendTsvText(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
}

void appendCsvText(std::string& out, std::string_view text) {
  // Empty text falls through to the quoted form, because Null is written as nothing at all. The
  // text a"b becomes "a""b".
  if (!text.empty() && text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// The length of the well-formed UTF-8 sequence that starts `text`, or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF included).
size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  // Leads below 0xC2 are ASCII, continuation bytes or overlong two-byte forms. ASCII yields 0 too,
  // so callers handle it first, and `text` must not be empty.
  size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
  if (length == 0 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
  if (lead == 0xED && byte(1) > 0x9F) return 0;   // surrogate
  if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
  if (lead == 0xF4 && byte(1) > 0x8F) return 0;   // above U+10FFFF
  return length;
}

bool isBinary(const Variant& value) { return value.IsArray() && value.Array().elementType == VarType::Byte; }

// Values whose form is the same in every format but the quoting json gives strings.
void appendQuotable(std::string& out, const std::string& text, OutputFormat format) {
  // The text goes in unescaped, so it must hold no quote, backslash or control character; dates
  // and hex meet that.
  if (format == OutputFormat::Json) {
    out += '"';
    out += text;
    out += '"';
  } else {
    out += text;
  }
}

}  // namespace

// Matching is exact and case-sensitive: "TSV" or an empty name throws, and only an absent name
// selects the default.
OutputFormat ParseOutputFormat(const std::optional<std::string>& name) {
  if (!name || *name == "tsv") return OutputFormat::Tsv;
  if (*name == "csv") return OutputFormat::Csv;
  if (*name == "json") return OutputFormat::Json;
  throw UsageError("unknown format '" + *name + "' (tsv, csv or json)");
}

void AppendCurrency(std::string& out, Currency value) {
  // The magnitude as unsigned, so the most negative value has one too.
  const bool negative = value.scaled < 0;
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value.scaled) : static_cast<uint64_t>(value.scaled);
  if (negative) out += '-';
  appendNumber(out, magnitude / 10000);
  // The sign is written separately because the whole part may be zero: scaled -5000 gives
  // "-0.5000". Padding keeps the fraction's leading zeros, so 50 gives "0.0050".
  out += '.';
  appendPadded(out, static_cast<int>(magnitude % 10000), 4);
}

void AppendDate(std::string& out, TDateTime value) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  // Rounded to the second: a value stored as 10:00:00 may come back as 09:59:59.9996.
  int64_t msec = stamp.Time + 500;
  // Rounding can carry into the next day: 23:59:59.700 plus 500 ms passes midnight, so the day
  // goes up by one and the time becomes 00:00:00.
  const int32_t day = stamp.Date + static_cast<int32_t>(msec / MSecsPerDay);
  msec %= MSecsPerDay;
  const DateParts date = DecodeDate(TimeStampToDateTime(TTimeStamp{0, day}));
  const int64_t seconds = msec / 1000;
  appendPadded(out, date.year, 4);
  out += '-';
  appendPadded(out, date.month, 2);
  out += '-';
  appendPadded(out, date.day, 2);
  out += 'T';
  appendPadded(out, static_cast<int>(seconds / 3600), 2);
  out += ':';
  appendPadded(out, static_cast<int>(seconds / 60 % 60), 2);
  out += ':';
  appendPadded(out, static_cast<int>(seconds % 60), 2);
}

// A text that is not valid UTF-8 (written into the file by another tool) would make the whole
// line invalid JSON: each byte that starts no well-formed sequence becomes U+FFFD.
void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      const size_t length = utf8SequenceLength(text.substr(i));
      if (length == 0) {
        out += "\\ufffd";
      } else {
        out.append(text.substr(i, length));
        // The loop's own increment supplies the last step past the sequence.
        i += length - 1;
      }
      continue;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out += kDigits[byte >> 4];
          out += kDigits[byte & 0x0F];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

void AppendText(std::string& out, std::string_view text, OutputFormat format) {
  switch (format) {
    case OutputFormat::Tsv: appendTsvText(out, text); break;
    case OutputFormat::Csv: appendCsvText(out, text); break;
    case OutputFormat::Json: AppendJsonString(out, text); break;
  }
}

void AppendValue(std::string& out, const Variant& value, OutputFormat format) {
  const bool json = format == OutputFormat::Json;
  switch (value.Type()) {
    case VarType::Empty:
    case VarType::Null:
      // Csv appends nothing here, which leaves the field empty and unquoted.
      if (format == OutputFormat::Tsv) out += "\\N";
      else if (json) out += "null";
      return;
    case VarType::Boolean:
      if (json) out += value.AsBoolean() ? "true" : "false";
      else out += value.AsBoolean() ? "True" : "False";
      return;
    case VarType::Byte:
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::Int64: appendNumber(out, value.AsInt64()); return;
    case VarType::Single: appendReal(out, value.AsDouble(), true, format); return;
    case VarType::Double: appendReal(out, value.AsDouble(), false, format); return;
    case VarType::Currency: AppendCurrency(out, value.AsCurrency()); return;
    case VarType::Date: {
      std::string date;
      AppendDate(date, value.AsDate());
      appendQuotable(out, date, format);
      return;
    }
    case VarType::String: AppendText(out, value.AsString(), format); return;
    default: break;
  }
  // Byte arrays have to be caught before the fallback, which would ask for their string form
  // instead of writing hex.
  if (isBinary(value)) {
    std::string hex;
    appendHex(hex, value.AsBytes());
    appendQuotable(out, hex, format);
    return;
  }
  // Remaining types are written as escaped text, so in json they appear as strings.
  AppendText(out, value.AsString(), format);
}

}  // namespace zedatool
