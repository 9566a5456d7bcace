#pragma once
// Excel 97-2003 workbooks (.xls, BIFF8 in an OLE compound file) through FreeXL, a read-only
// library for the format. Read are the sheets in workbook order with their cells; FreeXL does not
// read a workbook's defined names, so an .xls file offers its sheets only, and it reads a Boolean
// cell as the number 1 or 0.
//
// FreeXL runs in a child process that hands the cells back through a pipe: the library reads
// outside its buffers on some damaged files (found by fuzzing), and a fault there must end that
// process, not the program that opened the file.

#include <string>

#include "dao/isam/excel/Workbook.h"

namespace dao::isam {

// Reads the workbook at `path` (native); `shown` names it in errors. Raises 3274 naming the file
// when FreeXL cannot read it (damaged, encrypted, an older BIFF it cannot decode), when the
// reading process fails, or when it has not finished after kXlsReadSeconds.
Workbook ReadXls(const std::string& path, const std::string& shown);

constexpr int kXlsReadSeconds = 120;

}  // namespace dao::isam
