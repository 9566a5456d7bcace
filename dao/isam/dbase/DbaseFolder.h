#pragma once
// A dBASE database: a folder whose .dbf files are its tables, each named as Jet names it, by the
// file's name without the extension.

#include <memory>
#include <string>
#include <vector>

#include "dao/isam/dbase/DbfTable.h"

namespace dao::isam::dbase {

class DbaseFolder {
public:
  // The folder at `path` (a native path); raises DaoFailure 3044 naming it when it is no folder.
  DbaseFolder(std::string path, bool readOnly);

  const std::string& Path() const { return path_; }
  // The names of the tables, in the order of their names.
  std::vector<std::string> TableNames() const;
  // Opens a table by its name, in any case; 3078 when the folder has no such file (Jet's error
  // for an unknown table), and Open's errors for a damaged one.
  std::unique_ptr<DbfTable> OpenTable(const std::string& name) const;

private:
  std::string fileOf(const std::string& name) const;

  std::string path_;
  bool readOnly_;
};

}  // namespace dao::isam::dbase
