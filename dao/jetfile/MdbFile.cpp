#include "dao/jetfile/MdbFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

QuietStderr::QuietStderr() {
  int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
  ::close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  ::dup2(saved_, STDERR_FILENO);
  ::close(saved_);
}

MdbFile::MdbFile(const std::string& nativePath, const std::string& displayPath, JetFormat format)
    : format_(format), displayPath_(displayPath) {
  std::error_code error;
  auto size = std::filesystem::file_size(nativePath, error);
  // A file cut short rarely ends on a page boundary; one that does is caught below when a page
  // that the catalogue names cannot be read.
  if (error || size < 2u * static_cast<unsigned>(PageSize(format)) || size % PageSize(format) != 0) FailUnreadable();
  QuietStderr quiet;
  mdb_ = mdb_open(nativePath.c_str(), MDB_NOFLAGS);
  if (!mdb_) FailUnreadable();
  mdb_set_boolean_fmt_numbers(mdb_);
  if (!mdb_read_catalog(mdb_, MDB_ANY) || mdb_->num_catalog == 0) {
    mdb_close(mdb_);
    mdb_ = nullptr;
    FailUnreadable();
  }
}

MdbFile::~MdbFile() {
  if (mdb_) mdb_close(mdb_);
}

void MdbFile::FailUnreadable() const { store::Fail(err::UnrecognizedFormat, {displayPath_}); }

std::vector<MdbCatalogEntry*> MdbFile::UserTables() const {
  std::vector<MdbCatalogEntry*> tables;
  for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
    if (mdb_is_user_table(entry)) tables.push_back(entry);
  }
  return tables;
}

MdbCatalogEntry* MdbFile::FindTable(const std::string& name) const {
  for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
    if (entry->object_type == MDB_TABLE && store::SameName(entry->object_name, name)) return entry;
  }
  return nullptr;
}

}  // namespace dao::jetfile
