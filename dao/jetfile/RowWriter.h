#pragma once
// A row of a Jet 4 table in the bytes the file keeps (DataRows.h reads them back): the column
// count, the fixed columns at their offsets, the variable ones after them in the order of their
// slots, the end of the variable data and their offsets stored backwards, the count of slots, and
// the null mask (a Yes/No value is its bit).
//
// Values come in the storage forms of ColumnValue.h, one per column of the definition (Null is
// monostate). A text is kept as UCS-2; a memo or OLE value as a long value: up to
// kLongValueInRowLimit bytes in the row (its 12-byte header with the length, then the bytes), a
// longer one through `longValues` (LongValueWriter.h), whose header the row keeps.

#include <cstdint>
#include <vector>

#include "dao/jetfile/LongValueWriter.h"
#include "dao/jetfile/TableDefinition.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

// The largest row a Jet 4 data page holds: the page less its header and one row offset.
constexpr uint32_t kLargestJet4Row = 4096 - 14 - 2;

// The row's bytes. Raises, before anything is written: 3163 (field too small) for a text or
// binary value longer than its column, 3349 (numeric overflow) for a number outside its column's
// range, 3421 (conversion error) for a value of another kind than its column's, and 3027 naming
// the table and the reason for a column this engine does not write (Decimal, ACE complex columns)
// or a row that no page would hold.
std::vector<uint8_t> PackJet4Row(const TableDefinition& table, const std::vector<store::ForeignValue>& values, LongValueWriter& longValues);

}  // namespace dao::jetfile
