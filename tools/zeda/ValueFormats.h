#pragma once
// The text forms of values in the three output formats. Every form can be read back to the same
// value, and Null stays apart from an empty text in each:
//
//   value      tsv                        csv (RFC 4180)              json
//   Null       \N                         empty, unquoted             null
//   ""         empty                      ""                          ""
//   text       \t \n \r \\ escaped        quoted when it holds , " CR LF or is empty; " doubled
//                                                                     JSON string
//   Boolean    True / False               True / False                true / false
//   integer    decimal                    decimal                     number
//   real       shortest form that reads back the same (std::to_chars); json: null for NaN/inf
//   currency   exactly four decimals, from the scaled integer
//   date       yyyy-mm-ddThh:nn:ss (rounded to the second), in json as a string
//   binary     0x and lowercase hex, in json as a string

#include <optional>
#include <string>
#include <string_view>

#include "platform/rtl/Variant.h"

namespace zedatool {

enum class OutputFormat { Tsv, Csv, Json };

// "tsv" (also the default when no format is given), "csv" or "json"; UsageError otherwise.
OutputFormat ParseOutputFormat(const std::optional<std::string>& name);

void AppendValue(std::string& out, const Variant& value, OutputFormat format);
// A text in the format's text form (column names of the header lines, json keys).
void AppendText(std::string& out, std::string_view text, OutputFormat format);

// The parts with one form in every format, for the schema listing as well.
void AppendCurrency(std::string& out, Currency value);
void AppendDate(std::string& out, TDateTime value);
void AppendJsonString(std::string& out, std::string_view text);

}  // namespace zedatool
