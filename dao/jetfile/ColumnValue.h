#pragma once
// A column's value in the storage form of docs/sqlite-storage.md, from its bytes in a row: the
// forms the read-only mirror stores, so a table served from the pages and one copied give the
// same values.
//
//   Yes/No        -1 or 0, never Null       Date      "yyyy-mm-dd hh:nn:ss[.zzz]"
//   Byte..Long    integers                  Currency  the integer count of ten-thousandths
//   Single        the float's value         GUID      "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
//   Decimal       an integer when whole, else a real
//   Text, Memo    UTF-8                     Binary, OLE  the bytes
//   complex       Null (its values live in hidden tables)

#include <string>

#include "dao/jetfile/DataRows.h"
#include "dao/store/ForeignTable.h"

namespace dao::jetfile {

// True for the column types the engine serves.
bool IsServedColumnType(int type);

// The value of `column` whose bytes `field` places in `page`. Raises 3343 naming `table` when a
// long value's pages are damaged.
store::ForeignValue ColumnValue(const JetPages& pages, const ColumnDefinition& column, const PageBytes& page, const FieldSpan& field,
                                const std::string& table);

// A Jet text's bytes (a Text or Memo value, a name) as UTF-8, in the file's format.
std::string TextOf(const JetPages& pages, std::span<const uint8_t> bytes);

}  // namespace dao::jetfile
