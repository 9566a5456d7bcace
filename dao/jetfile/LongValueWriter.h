#pragma once
// Memo and OLE values of a Jet 4 table kept outside their row (LongValueChain.h reads them): a
// value up to a page's row holds is one row of a long-value page (flag 0x40 in its header's length
// word, the header naming that row), a longer one a chain of rows, each starting with the pointer
// to the next (flag 0x00, the header naming the first). Long-value pages are data pages marked
// "LVAL" in place of a table's definition page, so no table's scan reads them.
//
// Rows go on the long-value page this writer last made while it has room, else on a new page at
// the end of the file. The rows of a value that is replaced or deleted are marked deleted.

#include <cstdint>
#include <span>
#include <string>

#include "dao/jetfile/PageWriter.h"

namespace dao::jetfile {

// A value up to this many bytes stays in its row.
constexpr size_t kLongValueInRowLimit = 64;

class LongValueWriter {
public:
  LongValueWriter(PageWriter& writer, std::string table);

  // The 12-byte header a row keeps for `bytes` stored on long-value pages.
  std::string Store(std::span<const uint8_t> bytes);
  // Marks deleted the rows of the value whose row header is `header` (nothing for a value in its row).
  void Free(std::span<const uint8_t> header);

private:
  // Puts `row` on a long-value page with room; its page and slot.
  std::pair<uint32_t, int> placeRow(std::vector<uint8_t> row);

  PageWriter& writer_;
  std::string table_;
  uint32_t lastPage_ = 0;  // the long-value page this writer last made, 0 for none
};

}  // namespace dao::jetfile
