#pragma once
// Serves the tables of an ISAM source to the engine as a store, so the same SQL, recordset, sort,
// filter, find and seek code works on them.
//
// Today the store is a read-only mirror: a private temporary SQLite database holds the tables'
// definitions at once and a table's rows the first time the engine asks for that table, read
// through its store::ForeignTable. Every change through the engine is refused with 3027, also for
// a source whose readers take appends (those are reached through the readers themselves).

#include <memory>
#include <string>

#include "dao/isam/IsamFormats.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

std::unique_ptr<store::NativeStore> ServeIsamSource(IsamSource source);

// Opens `request` with `format` and serves what it opened.
std::unique_ptr<store::NativeStore> OpenIsamDatabase(const IsamFormat& format, const IsamRequest& request);

}  // namespace dao::isam
