#pragma once
// Excel 97-2003 workbooks (.xls, BIFF8 in an OLE compound file) through FreeXL, a read-only
// library for the format. Read are the sheets in workbook order with their cells; FreeXL does not
// read a workbook's defined names, so an .xls file offers its sheets only.

#include <string>

#include "dao/isam/excel/Workbook.h"

namespace dao::isam {

// Reads the workbook at `path` (native); `shown` names it in errors. Raises 3274 naming the file
// when FreeXL cannot read it (damaged, encrypted, an older BIFF it cannot decode).
Workbook ReadXls(const std::string& path, const std::string& shown);

}  // namespace dao::isam
