#pragma once
// The file's catalogue (the rows of the system table MSysObjects: every object's name, kind, flags,
// definition page and properties), read into the handle's list as mdbtools' own catalogue reader
// leaves it.
//
// mdbtools' reader follows each object's properties (a long value) with no end on a chain that
// loops, so the rows are read here, each long value through ReadLongValue.

#include "dao/jetfile/MdbFile.h"

namespace dao::jetfile {

// Into the file's handle. False when the catalogue cannot be read: its definition is damaged or
// its columns are not there. An object whose properties are damaged is read without them.
bool ReadCatalog(const MdbFile& file);

}  // namespace dao::jetfile
