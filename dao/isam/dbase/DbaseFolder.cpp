#include "dao/isam/dbase/DbaseFolder.h"

#include <algorithm>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/isam/dbase/DbfTable.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::isam::dbase {

IsamSource OpenDbaseFolder(const IsamRequest& request) {
  std::string shownFolder = request.path.empty() ? request.connect.Value("DATABASE").value_or("") : request.path;
  std::filesystem::path folder(os::NativePath(shownFolder));
  std::error_code error;
  if (shownFolder.empty() || !std::filesystem::is_directory(folder, error)) store::Fail(err::NotValidPath, {shownFolder});

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && store::SameName(entry.path().extension().string(), ".dbf")) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  IsamSource source;
  source.writable = !request.readOnly;
  for (const auto& file : files) {
    std::unique_ptr<DbfTable> table = DbfTable::Open(file.string(), request.readOnly);
    if (!store::IsValidObjectName(table->Definition().name)) continue;  // a file DAO could not name is no table
    store::TableDef definition = table->Definition();
    source.tables.push_back({std::move(definition), std::move(table)});
  }
  return source;
}

}  // namespace dao::isam::dbase
