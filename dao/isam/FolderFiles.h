#pragma once
// The files of a folder database (dBASE, Paradox) that are its tables.

#include <filesystem>
#include <string>
#include <vector>

#include "dao/isam/IsamFormats.h"

namespace dao::isam {

// The regular files of the request's folder whose extension is `extension` (".dbf"), in any case,
// sorted by name. Raises 3044 naming the folder when it is none.
std::vector<std::filesystem::path> FolderFiles(const IsamRequest& request, const std::string& extension);

}  // namespace dao::isam
