#pragma once
// A Jet or ACE file opened read-only through mdbtools, with its catalogue read.
//
// mdbtools reports its trouble by printing to stderr; QuietStderr keeps those lines out of the
// engine's callers' output while the library works (it moves the process's descriptor 2, so it
// is held only around calls into the library).

#include <string>
#include <vector>

#include "dao/jetfile/JetHeader.h"
#include "dao/jetfile/Mdb.h"

namespace dao::jetfile {

class QuietStderr {
public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

private:
  int saved_ = -1;
};

class MdbFile {
public:
  // Raises DAO's 3343 naming `displayPath` when mdbtools cannot read the file's header or
  // catalogue, or the file does not hold whole pages.
  MdbFile(const std::string& nativePath, const std::string& displayPath, JetFormat format);
  ~MdbFile();
  MdbFile(const MdbFile&) = delete;
  MdbFile& operator=(const MdbFile&) = delete;

  MdbHandle* Handle() const { return mdb_; }
  JetFormat Format() const { return format_; }
  const std::string& DisplayPath() const { return displayPath_; }
  // The catalogue entries of user tables, in the file's order.
  std::vector<MdbCatalogEntry*> UserTables() const;
  // The entry of a table by name, system tables included; nullptr when there is none.
  MdbCatalogEntry* FindTable(const std::string& name) const;
  [[noreturn]] void FailUnreadable() const;  // DAO's 3343 for this file

private:
  MdbHandle* mdb_ = nullptr;
  JetFormat format_;
  std::string displayPath_;
};

}  // namespace dao::jetfile
