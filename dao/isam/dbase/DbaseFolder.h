#pragma once
// The dBASE formats (dBASE III, dBASE IV, dBASE 5.0): a folder is the database, each .dbf file in
// it a table named as Jet names it, by the file's name without the extension ("CUSTOMER.DBF" is
// the table "CUSTOMER"), with the .dbt or .fpt memo file beside it. docs/isam-dbase.md describes
// what is read and written.

#include "dao/isam/IsamFormats.h"

namespace dao::isam::dbase {

// 3044 when the path is no folder; 3274 naming a .dbf or memo file that is damaged, 3024 naming a
// memo file that is missing. Tables take changes unless the database is opened read-only.
IsamSource OpenDbaseFolder(const IsamRequest& request);

}  // namespace dao::isam::dbase
