#pragma once
// The Text format: a folder is the database, each .txt, .csv, .tab and .asc file in it a table
// named as Jet names it ("orders.csv" is the table "orders#csv"), described by the folder's
// schema.ini where it has a section for the file and by the connect text's HDR, FMT and
// CharacterSet otherwise. docs/isam-text.md describes what is read and written.

#include "dao/isam/IsamFormats.h"

namespace dao::isam {

// 3044 when the path is no folder; 3274 naming schema.ini or a file that is not in the expected
// format. Tables take appends unless the database is opened read-only.
IsamSource OpenTextFolder(const IsamRequest& request);

// "orders.csv" -> "orders#csv"; empty when the file is not one of the format's kinds.
std::string TextTableName(const std::string& fileName);

}  // namespace dao::isam
