#pragma once
// The bytes of a memo or OLE value read from the pages of the file. The row holds a 12-byte
// header: a length word (its top two bits say where the bytes are), a row pointer, four unused
// bytes. The bytes are
//  - in the row, after the header (0x80);
//  - the whole of the row the pointer names (0x40);
//  - along a chain (0x00): each row of it starts with the pointer to the next (0 at the end).
// Every link is checked: a page past the end, a row its page does not have, a row read before,
// a chain that ends short of the length, or a length larger than the file is damage.

#include <cstdint>
#include <span>
#include <string>

#include "dao/jetfile/JetPages.h"

namespace dao::jetfile {

constexpr size_t kLongValueHeader = 12;

// The value whose header starts `field` (the value's bytes in its row, header first). Raises 3343
// naming `table` and the page to blame when it is damaged. A field shorter than the header is an
// empty value.
std::string ReadLongValueBytes(const JetPages& pages, std::span<const uint8_t> field, const std::string& table);

}  // namespace dao::jetfile
