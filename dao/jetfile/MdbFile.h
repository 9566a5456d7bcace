#pragma once
// A Jet or ACE file opened read-only through mdbtools, with its catalogue read.
//
// mdbtools reports its trouble only by printing it, to stderr, and dumps damaged pages to stdout.
// LibraryOutput captures both while the library works, which keeps those lines out of the
// program's output and lets the reader learn that a page lay past the end of a cut file (mdbtools
// then goes on as if the page were empty). It moves the process's descriptors 1 and 2, so it is
// held only around calls into the library, never while the engine's caller could write. It keeps
// the first MiB of the output and loses the rest.

#include <sys/types.h>

#include <span>
#include <string>
#include <vector>

#include "dao/jetfile/JetHeader.h"
#include "dao/DaoErrors.h"
#include "dao/jetfile/Mdb.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

class LibraryOutput {
public:
  LibraryOutput();
  ~LibraryOutput();
  LibraryOutput(const LibraryOutput&) = delete;
  LibraryOutput& operator=(const LibraryOutput&) = delete;

  // True once the library said that a page it read lay past the end of the file or was not what
  // it expected.
  bool ReportedDamage() const;
  // True once the library said that a page it read lay past the end of the file.
  bool ReportedPageBeyondEnd() const;

private:
  bool said(std::span<const char* const> phrases) const;

  static constexpr int kDescriptors[2] = {1, 2};
  static constexpr off_t kCapacity = 1 << 20;
  int capture_ = -1;
  int saved_[2] = {-1, -1};
};

// A table whose definition in the file is damaged: DAO's 3343 naming the file and the table. The
// rest of the file can still be read.
class DamagedTable : public store::DaoFailure {
public:
  explicit DamagedTable(std::string description) : DaoFailure(err::UnrecognizedFormat, std::move(description)) {}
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
  uint32_t PageCount() const { return pageCount_; }
  const std::string& DisplayPath() const { return displayPath_; }
  // The catalogue entries of user tables, in the file's order.
  std::vector<MdbCatalogEntry*> UserTables() const;
  // The entry of a table by name, system tables included; nullptr when there is none.
  MdbCatalogEntry* FindTable(const std::string& name) const;
  [[noreturn]] void FailUnreadable() const;  // DAO's 3343 for this file
  // DAO's 3343 naming this file and one of its tables: "Unrecognized database format 'PATH', table 'NAME'."
  std::string DamagedTableText(const std::string& table) const;
  [[noreturn]] void FailDamagedTable(const std::string& table) const;  // DamagedTable with that text
  // Raises DamagedTable unless the table's definition pages form a chain that holds every column
  // and index entry its counts announce (the file's 3343 when the chain names a page past the end);
  // to be asked before mdbtools reads them.
  void RequireDefinitionFits(MdbTableDef* table) const;
  // A page read with the file's own descriptor (mdbtools' page buffers are left as they are).
  bool ReadPage(uint32_t page, std::vector<unsigned char>& bytes) const;
  // Raises 3343 unless the table's definition and every page its usage map names lie inside the
  // file: mdbtools reads past the end of a cut file as if the rows there did not exist.
  void RequireWholeTable(MdbTableDef* table) const;

private:
  void requireCatalogWhole();

  MdbHandle* mdb_ = nullptr;
  int fd_ = -1;
  uint32_t pageCount_ = 0;
  JetFormat format_;
  std::string displayPath_;
};

}  // namespace dao::jetfile
