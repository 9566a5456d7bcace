#pragma once
// The file's catalogue (the rows of the system table MSysObjects: every object's name, kind, flags,
// definition page and properties), read into the handle's list as mdbtools' own catalogue reader
// leaves it.
//
// mdbtools' reader follows each object's properties (a long value) with no end on a chain that
// loops, so the rows are read here, each long value through ReadLongValue.

#include <cstdint>

#include "dao/jetfile/Mdb.h"

namespace dao::jetfile {

// False when the catalogue cannot be read: its definition or columns are not there, or the
// properties of an object lie on a damaged chain of pages.
bool ReadCatalog(MdbHandle* mdb, uint32_t pageCount);

}  // namespace dao::jetfile
