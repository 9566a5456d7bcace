#pragma once
// Serves the tables of an ISAM source to the engine as a store, so the same SQL, recordset, sort,
// filter, find and seek code works on them: a private temporary SQLite database whose tables are
// the source's readers, as virtual tables (store::NativeStore::CreateForeignTable). No row is
// copied; each statement reads the files through the readers, and a change goes to the reader,
// which takes it or refuses it with its format's error.
//
// The schema is fixed: creating, altering or dropping a table, an index, a relation or a query
// is refused with 3027, as the store could keep none of them. A read-only source (or one opened
// read-only) refuses every change with 3027 before a reader sees it.

#include <memory>
#include <string>

#include "dao/isam/IsamFormats.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

std::unique_ptr<store::NativeStore> ServeIsamSource(IsamSource source);

// Opens `request` with `format` and serves what it opened.
std::unique_ptr<store::NativeStore> OpenIsamDatabase(const IsamFormat& format, const IsamRequest& request);

}  // namespace dao::isam
