#include "dao/isam/dbase/DbaseFolder.h"

#include <algorithm>
#include <filesystem>

#include "dao/store/NativeStore.h"
#include "dao/store/Schema.h"

namespace dao::isam::dbase {

namespace {

namespace fs = std::filesystem;

bool isDbfFile(const fs::directory_entry& entry) {
  std::error_code error;
  if (!entry.is_regular_file(error)) return false;
  return store::SameName(entry.path().extension().string(), ".dbf");
}

}  // namespace

DbaseFolder::DbaseFolder(std::string path, bool readOnly) : path_(std::move(path)), readOnly_(readOnly) {
  std::error_code error;
  if (!fs::is_directory(path_, error))
    store::Fail(3044, {path_});
}

std::vector<std::string> DbaseFolder::TableNames() const {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path_, error))
    if (isDbfFile(entry)) names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string DbaseFolder::fileOf(const std::string& name) const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(path_, error))
    if (isDbfFile(entry) && store::SameName(entry.path().stem().string(), name)) return entry.path().string();
  store::Fail(3078, {name});
}

std::unique_ptr<DbfTable> DbaseFolder::OpenTable(const std::string& name) const {
  return DbfTable::Open(fileOf(name), readOnly_);
}

}  // namespace dao::isam::dbase
