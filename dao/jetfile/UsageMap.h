#pragma once
// A usage map: which pages belong to a table (or index). The map is a row on some page, named by
// a row pointer in the definition, in one of two forms:
//  - inline (kind 0): a start page, then a bitmap, one bit a page from the start page on;
//  - reference (kind 1): page numbers of bitmap pages (type 5), the i-th covering the pages from
//    i * (page size - 4) * 8 on, its bitmap after a 4-byte header.
// The pages come out in increasing order; every page number is checked against the file.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/jetfile/JetPages.h"
#include "dao/jetfile/LittleEndian.h"

namespace dao::jetfile {

// The pages the map at `where` names. Raises 3343 naming `table` (and the page to blame) when the
// map's row is not on its page, its kind is unknown, or it names a page past the end of the file
// or a bitmap page that is none.
std::vector<uint32_t> ReadUsageMap(const JetPages& pages, RowPointer where, const std::string& table);

}  // namespace dao::jetfile
