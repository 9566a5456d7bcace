/*
 * Opens each .dbf file found for the request and gathers those with valid object names into one
 * source, writable unless the request is read-only.
 */
#include "dao/isam/dbase/DbaseFolder.h"

#include "dao/isam/FolderFiles.h"
#include "dao/isam/dbase/DbfTable.h"
#include "dao/store/NativeStore.h"

namespace dao::isam::dbase {

IsamSource OpenDbaseFolder(const IsamRequest& request) {
  IsamSource source;
  source.writable = !request.readOnly;
  for (const auto& file : FolderFiles(request, ".dbf")) {
    std::unique_ptr<DbfTable> table = DbfTable::Open(file.string(), request.readOnly);
    if (!store::IsValidObjectName(table->Definition().name)) continue;  // a file DAO could not name is no table
    // Braced initializers run left to right, so Definition() is called before the table is moved
    // from.
    source.tables.push_back({table->Definition(), std::move(table)});
  }
  return source;
}

}  // namespace dao::isam::dbase
