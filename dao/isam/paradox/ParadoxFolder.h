#pragma once
// The Paradox formats (Paradox 3.X to 7.X): a folder is the database, each .db file in it a table
// named by the file's name without the extension, with its .mb file of memos beside it.
// docs/isam-paradox.md describes what is read and written.

#include "dao/isam/IsamFormats.h"

namespace dao::isam::paradox {

// 3044 when the path is no folder; 3274 naming a .db file pxlib cannot read. Unkeyed tables take
// changes unless the database is opened read-only; keyed ones refuse them with 3027.
IsamSource OpenParadoxFolder(const IsamRequest& request);

}  // namespace dao::isam::paradox
