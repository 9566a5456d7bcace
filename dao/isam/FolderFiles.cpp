/*
 * Lists a folder database's table files: it settles the folder, checks it, then filters and sorts
 * the entries.
 */
#include "dao/isam/FolderFiles.h"

#include <algorithm>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"
#include "platform/os/Files.h"

namespace dao::isam {

std::vector<std::filesystem::path> FolderFiles(const IsamRequest& request, const std::string& extension) {
  // The request's path wins over DATABASE; with neither, the empty name raises the error below.
  std::string shownFolder = request.path.empty() ? request.connect.Value("DATABASE").value_or("") : request.path;
  std::filesystem::path folder(os::NativePath(shownFolder));
  std::error_code error;
  if (shownFolder.empty() || !std::filesystem::is_directory(folder, error)) store::Fail(err::NotValidPath, {shownFolder});
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error) && store::SameName(entry.path().extension().string(), extension))
      files.push_back(entry.path());
  // Directory iteration has no set order, so the sort keeps the tables' order steady between runs.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace dao::isam
