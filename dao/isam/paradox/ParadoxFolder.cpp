/*
 * Opens each .db file FolderFiles lists and collects the tables into one source; a file that
 * cannot be opened ends the whole call, even one whose name would be skipped.
 */
#include "dao/isam/paradox/ParadoxFolder.h"

#include "dao/isam/FolderFiles.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"

namespace dao::isam::paradox {

IsamSource OpenParadoxFolder(const IsamRequest& request) {
  IsamSource source;
  source.writable = !request.readOnly;
  for (const auto& file : FolderFiles(request, ".db")) {
    std::unique_ptr<ParadoxTable> table = ParadoxTable::Open(file.string(), request.readOnly);
    if (!store::IsValidObjectName(table->Definition().name)) continue;  // a file DAO could not name is no table
    // The braces evaluate left to right, so the definition is read before the table is moved.
    source.tables.push_back({table->Definition(), std::move(table)});
  }
  return source;
}

}  // namespace dao::isam::paradox
