#pragma once
// The bytes of a memo or OLE value (a long value) of the row mdbtools has just read: a 12-byte
// header in the row (the length and where the bytes are), then the bytes in the row itself, on one
// other page, or along a chain of pages, each naming the next.
//
// mdbtools follows a chain for as long as its links go on, so a damaged page whose link names
// itself, or an earlier link, keeps it reading (and growing its buffer) for ever. This reader
// checks each link before mdbtools follows it: a chain that comes back to a row it already read,
// names a page past the end of the file, or ends before the value's length is damaged.

#include <cstdint>
#include <optional>
#include <string>

#include "dao/jetfile/Mdb.h"

namespace dao::jetfile {

// The value of `column` in the current row; nullopt when its chain is damaged. The column must be
// bound to a buffer of the handle's bind size.
std::optional<std::string> ReadLongValue(MdbHandle* mdb, MdbColumn* column, uint32_t pageCount);

}  // namespace dao::jetfile
