#pragma once
// Office Open XML workbooks (.xlsx): a zip archive (libzip) of XML parts (expat). Read are the
// sheets in workbook order with their cells (shared and inline strings, numbers, Booleans, the
// cached results of formulas, and whether a cell's number format shows a date or money), and the
// workbook-wide named ranges of one area.

#include <string>

#include "dao/isam/excel/Workbook.h"

namespace dao::isam {

// Reads the workbook at `path` (native); `shown` names it in errors. Raises 3274 naming the file
// for an archive or part that is damaged or not a workbook's, and for one whose parts unpack to
// more than the reader takes (kMaxXlsxBytes).
Workbook ReadXlsx(const std::string& path, const std::string& shown);

// The most a workbook's parts may unpack to, together.
constexpr int64_t kMaxXlsxBytes = int64_t(512) << 20;

}  // namespace dao::isam
