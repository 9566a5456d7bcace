#pragma once
// Copies the tables of an ISAM source (a text folder, a workbook, ...) into a new native database,
// with their fields and rows, so that they can be edited there.

#include <cstdint>
#include <string>
#include <vector>

#include "dao/isam/IsamFormats.h"

namespace dao::isam {

struct IsamCopyReport {
  int tables = 0;
  int64_t records = 0;
};

// Opens `request` with `format` and copies every table into a new native database at
// `destination` (3204 when it exists). A failure half-way leaves no destination behind; the
// source's own errors (3274 naming its file, ...) are raised as they are.
IsamCopyReport CopyIsamSource(const IsamFormat& format, const IsamRequest& request, const std::string& destination);

}  // namespace dao::isam
