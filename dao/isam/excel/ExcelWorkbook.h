#pragma once
// The Excel format: a workbook is the database, each sheet a table named with a '$' after it
// ("Sheet1$") and each workbook-wide named range a table of its name. Both kinds of workbook open
// under every Excel connect type, told apart by their first bytes (an OLE compound file is an
// Excel 97-2003 workbook, a zip archive an .xlsx one). Read-only. docs/isam-excel.md has the rules.

#include "dao/isam/IsamFormats.h"

namespace dao::isam {

// 3024 when the file is missing, 3274 naming it when it is no workbook or a damaged one.
// HDR=No in the connect text: no row of column names; IMEX=1: columns of mixed kinds are Text.
IsamSource OpenExcelWorkbook(const IsamRequest& request);

}  // namespace dao::isam
