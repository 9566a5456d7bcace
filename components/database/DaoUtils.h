#pragma once
// Small routines that the database and table components share: DAO field types in the dataset
// framework's terms, the table's time-stamp text as a DAO date, and the clean-up of date and time
// texts typed by users, which needs the regional date and time separators.
//
// The separators are read once, when the program starts (ReadDateTimeSettings), and emptied when
// it ends. Nothing here raises: bad input gives Null, ftUnknown or a cleaned text.

#include <cstdint>
#include <string>

#include "platform/db/DataTypes.h"
#include "platform/rtl/Variant.h"

namespace daoutils {

// DAO's field type codes, and the code the table passes for an auto-increment Long field.
namespace daotype {
constexpr int32_t Boolean = 1, Byte = 2, Integer = 3, Long = 4, Currency = 5, Single = 6, Double = 7,
                  Date = 8, Binary = 9, Text = 10, LongBinary = 11, Memo = 12, GUID = 15, BigInt = 16,
                  VarBinary = 17, Char = 18, Numeric = 19, Decimal = 20, Float = 21, Time = 22,
                  TimeStamp = 23;
constexpr int32_t AutoIncLong = 40000;
}  // namespace daotype

// The regional separators ("." and ":" when neither the registry nor the profile has one).
extern std::string SystemDateSeparator;
extern std::string SystemTimeSeparator;

// The framework's field type for a DAO type code; ftUnknown for codes it has no type for.
TFieldType DaoTypeToFieldType(int32_t daoType);

// The size a field definition takes: DAO's size for the texts, binaries, memos and GUIDs (codes
// 9, 10, 11, 12, 15, 17, 18), 0 for every other type.
int32_t DaoFieldSize(int32_t daoType, int32_t daoSize);

// "ftString", "ftSmallInt", ...; "ftUnknown" for every type without a name of its own.
std::string FieldTypeName(TFieldType type);

// "<day number> <milliseconds since midnight>" (day 1 = 1 January of year 1) as a variant of the
// date type; Null when there is no blank, a part is not a decimal integer, or the two do not name
// a real moment.
Variant TimeStampTextToDate(const std::string& text);

// Makes a typed date or time readable by the date conversion. Works on bytes: drops the first
// 0xE3 0x2E pair (a year abbreviation in code page 1251), turns every byte that is not a digit,
// '/' or a separator into a blank, and keeps only one blank: the nearest one at or before the
// first time separator. "12. 05. 1999  10:20" -> "12.05.1999 10:20"; "12 May 1999" -> "121999".
std::string CleanDateTimeText(const std::string& text);

// Reads the two separators: "sDate" and "sTime" of HKEY_CURRENT_USER\Control Panel\International;
// when either is missing or empty, both from the profile section "intl" (defaults "." and ":").
void ReadDateTimeSettings();

}  // namespace daoutils
