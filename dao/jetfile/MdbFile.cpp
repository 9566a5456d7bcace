#include "dao/jetfile/MdbFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

LibraryOutput::LibraryOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  capture_ = ::memfd_create("mdbtools-output", MFD_CLOEXEC);
  if (capture_ < 0) return;
  for (int i = 0; i < 2; ++i) {
    saved_[i] = ::fcntl(kDescriptors[i], F_DUPFD_CLOEXEC, 3);
    if (saved_[i] >= 0) ::dup2(capture_, kDescriptors[i]);
  }
}

// What the library left in the C streams' buffers is captured too.
LibraryOutput::~LibraryOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int i = 0; i < 2; ++i) {
    if (saved_[i] < 0) continue;
    ::dup2(saved_[i], kDescriptors[i]);
    ::close(saved_[i]);
  }
  if (capture_ >= 0) ::close(capture_);
}

bool LibraryOutput::ReportedDamage() const {
  if (capture_ < 0) return false;
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::pread(capture_, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  // What the library prints when a page it needs lies past the end of the file, or holds no
  // structure it knows: it then goes on as if the page were empty.
  static const char* const kDamage[] = {"beyond EOF", "Unrecognized format", "Unable to read", "is not a valid"};
  return std::any_of(std::begin(kDamage), std::end(kDamage),
                     [&](const char* phrase) { return text.find(phrase) != std::string::npos; });
}

MdbFile::MdbFile(const std::string& nativePath, const std::string& displayPath, JetFormat format)
    : format_(format), displayPath_(displayPath) {
  std::error_code error;
  auto size = std::filesystem::file_size(nativePath, error);
  // A file cut short rarely ends on a page boundary; one that does is caught below when a page
  // that the catalogue names cannot be read.
  if (error || size < 2u * static_cast<unsigned>(PageSize(format)) || size % PageSize(format) != 0) FailUnreadable();
  pageCount_ = static_cast<uint32_t>(size / PageSize(format));
  LibraryOutput output;
  mdb_ = mdb_open(nativePath.c_str(), MDB_NOFLAGS);
  if (!mdb_) FailUnreadable();
  mdb_set_boolean_fmt_numbers(mdb_);
  if (!mdb_read_catalog(mdb_, MDB_ANY) || mdb_->num_catalog == 0) {
    mdb_close(mdb_);
    mdb_ = nullptr;
    FailUnreadable();
  }
  try {
    requireCatalogWhole();
    if (output.ReportedDamage()) FailUnreadable();
  } catch (...) {
    mdb_close(mdb_);
    mdb_ = nullptr;
    throw;
  }
}

// The catalogue is the table MSysObjects, whose definition starts on page 2.
void MdbFile::requireCatalogWhole() {
  constexpr int kCatalogPage = 2;
  MdbCatalogEntry entry{};
  entry.mdb = mdb_;
  entry.object_type = MDB_SYSTEM_TABLE;
  entry.table_pg = kCatalogPage;
  std::strcpy(entry.object_name, "MSysObjects");
  MdbTableDef* catalog = mdb_read_table(&entry);
  if (!catalog) FailUnreadable();
  bool whole = true;
  try {
    RequireWholeTable(catalog);
  } catch (...) {
    whole = false;
  }
  mdb_free_tabledef(catalog);
  if (!whole) FailUnreadable();
  for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
    auto* item = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
    if (item->table_pg >= pageCount_ || (item->object_type == MDB_TABLE && item->object_name[0] == '\0')) FailUnreadable();
  }
}

// One question to the map (the first page it names past the end) instead of a walk over every page
// it names: a table's map is checked whenever its definition is read, and the walk read a map page
// for each data page, so opening a file cost as much as its largest table.
void MdbFile::RequireWholeTable(MdbTableDef* table) const {
  constexpr unsigned char kInlineMap = 0, kReferenceMap = 1;
  constexpr unsigned kInlineMapHeader = 5;  // the type and the first page the bitmap counts from
  const unsigned char* map = table->usage_map;
  if (!map || table->map_sz < 1 || (map[0] == kInlineMap && table->map_sz < kInlineMapHeader)) FailUnreadable();
  // A reference map names pages that hold bitmaps; mdbtools reads them without checking the end.
  if (map[0] == kReferenceMap)
    for (unsigned at = 1; at + 4 <= table->map_sz; at += 4)
      if (static_cast<uint32_t>(mdb_get_int32(table->usage_map, static_cast<int>(at))) >= pageCount_) FailUnreadable();
  if (mdb_map_find_next(mdb_, table->usage_map, table->map_sz, pageCount_ - 1) > 0) FailUnreadable();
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
