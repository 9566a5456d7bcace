#pragma once
// The values of a text file's fields: what type Jet gives a column from the rows it scans, a
// field's text read as its column's type, and a value written back as text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dao/isam/text/TextSpec.h"
#include "dao/store/ForeignTable.h"

namespace dao::isam {

constexpr int kTextWidth = 255;  // a text column's size; longer values make the column Memo

// The column Jet makes of these values (the non-empty fields of the scanned rows): Long when all
// are whole numbers of its range, Double when all are numbers, Currency when all are numbers and
// some carry the currency symbol, Date when all are dates, Text otherwise (Memo when one is longer
// than 255 characters, Text when there are no values at all).
TextColumn GuessColumn(std::string name, const std::vector<std::string_view>& values, const TextSpec& spec);

// A field's text in the storage form of its column's type. Null for an empty field and, as Jet
// reads it, for a text that is not a value of that type.
store::ForeignValue ReadTextValue(std::string_view text, const TextColumn& column, const TextSpec& spec);

// A value in the storage form as the field's text, unquoted; nullopt when it is not a value of the
// column's type. Null is the empty text.
std::optional<std::string> WriteTextValue(const store::ForeignValue& value, const TextColumn& column, const TextSpec& spec);

// A date in a DateTimeFormat ("dd.mm.yyyy hh:nn:ss", the class library's letters), nullopt when the
// text does not have that shape.
std::optional<double> ParseFormattedDate(std::string_view text, std::string_view format);

}  // namespace dao::isam
