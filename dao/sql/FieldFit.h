#pragma once
// Whether a value fits the field that is to hold it, as Jet decides when a value is written. A
// value Jet converts (a numeric text into a number field, a date text into a date field) comes
// back converted; a value the field cannot hold as given is refused and nothing is written:
//
//   too long a text for a Text field            3163 "The field is too small to accept ..."
//   a number out of the field's range, a text   3421 "Data type conversion error." (FieldValue,
//   that is no number or no date, a byte array       the recordset's and parameter's Value)
//   into a text field
//
// SQL statements pass every value they write through jet_fit, which answers with the numbers a
// failed statement gives: 3163 for too long a text, 6 "Overflow" for a number out of range (the
// conversions before it answer 3464 for a text that is no number or date).

#include <span>

#include "dao/sql/FunctionValues.h"
#include "platform/rtl/Variant.h"

namespace jetsql {

// `value` as a field of `daoType` (DaoTypes.h) and `size` (characters of a Text field; 0: no
// limit) holds it: Booleans as Boolean, integers rounded half to even into their type, Currency
// exact, Single rounded to a float, dates as dates, texts as texts. Null and Empty pass as they
// are; types without a conversion of their own (binary, GUID) pass unchanged.
Variant FieldValue(const Variant& value, int daoType, int size);

// jet_fit(value, daoType, size): the value in storage form, unchanged when the field holds it.
std::span<const ScalarEntry> FieldFitFunctions();

}  // namespace jetsql
