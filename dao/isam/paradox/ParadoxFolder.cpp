#include "dao/isam/paradox/ParadoxFolder.h"

#include <algorithm>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/isam/paradox/ParadoxTable.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::isam::paradox {

IsamSource OpenParadoxFolder(const IsamRequest& request) {
  std::string shownFolder = request.path.empty() ? request.connect.Value("DATABASE").value_or("") : request.path;
  std::filesystem::path folder(os::NativePath(shownFolder));
  std::error_code error;
  if (shownFolder.empty() || !std::filesystem::is_directory(folder, error)) store::Fail(err::NotValidPath, {shownFolder});

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file() && store::SameName(entry.path().extension().string(), ".db")) files.push_back(entry.path());
  std::sort(files.begin(), files.end());

  IsamSource source;
  for (const auto& file : files) {
    std::unique_ptr<ParadoxTable> table = ParadoxTable::Open(file.string());
    if (!store::IsValidObjectName(table->Definition().name)) continue;  // a file DAO could not name is no table
    store::TableDef definition = table->Definition();
    source.tables.push_back({std::move(definition), std::move(table)});
  }
  return source;
}

}  // namespace dao::isam::paradox
