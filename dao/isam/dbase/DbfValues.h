#pragma once
// A column's bytes in a record and the value they hold, in the storage forms the engine uses
// (docs/sqlite-storage.md): dBASE's texts of numbers, dates and logicals, FoxPro's binary
// integers, currency, date-times and doubles. Memo columns hold a block number here; DbfTable
// resolves it through the memo file.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "dao/isam/dbase/CodePage.h"
#include "dao/isam/dbase/DbfLayout.h"
#include "dao/store/ForeignTable.h"

namespace dao::isam::dbase {

// The DAO type a column shows (Text, Double, Boolean, Date, Memo, LongBinary, Long, Currency).
int DaoTypeOf(const DbfColumn& column, DbfFlavour flavour);
bool IsMemoColumn(const DbfColumn& column, DbfFlavour flavour);

// The value of a column that is not a memo; Null for blanks and for bytes that are no value of
// the type (a date of "NotAYear", an overflowed number of asterisks).
store::ForeignValue DecodeField(const DbfColumn& column, DbfFlavour flavour, std::span<const uint8_t> bytes,
                                const CodePage& codePage);
// The block a memo column names; nothing for a blank reference.
std::optional<uint32_t> DecodeMemoBlock(const DbfColumn& column, std::span<const uint8_t> bytes);

// Writes `value` into the column's bytes. Raises DaoFailure: 3163 when a text is longer than the
// column, 3349 when a number does not fit its digits, 3464 when the value is no value of the
// column's type, and 3163 for a text with a character the file's code page cannot hold. `bytes`
// is unchanged on a failure.
void EncodeField(const DbfColumn& column, DbfFlavour flavour, const store::ForeignValue& value,
                 std::span<uint8_t> bytes, const CodePage& codePage);
// Writes a memo reference (nothing for Null).
void EncodeMemoBlock(const DbfColumn& column, std::optional<uint32_t> block, std::span<uint8_t> bytes);

}  // namespace dao::isam::dbase
