#include "dao/jetfile/MdbFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/jetfile/Catalog.h"
#include "dao/store/NativeStore.h"

namespace dao::jetfile {

// The capture is a file of a fixed size that cannot grow: what the library prints past its end is
// lost (the write fails), so a library that prints without end cannot fill the memory.
LibraryOutput::LibraryOutput() {
  std::fflush(stdout);
  std::fflush(stderr);
  capture_ = ::memfd_create("mdbtools-output", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (capture_ < 0) return;
  if (::ftruncate(capture_, kCapacity) != 0 || ::fcntl(capture_, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK) != 0) {
    ::close(capture_);
    capture_ = -1;
    return;
  }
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
  // A write refused at the capture's end marks the stream in error; the program's own output
  // that follows must not inherit the mark.
  std::clearerr(stdout);
  std::clearerr(stderr);
  if (capture_ >= 0) ::close(capture_);
}

bool LibraryOutput::ReportedDamage() const {
  // What the library prints when a page it needs lies past the end of the file, or holds no
  // structure it knows: it then goes on as if the page were empty.
  static const char* const kDamage[] = {"beyond EOF", "Unrecognized format", "Unable to read", "is not a valid"};
  return said(kDamage);
}

bool LibraryOutput::ReportedPageBeyondEnd() const {
  static const char* const kBeyondEnd[] = {"beyond EOF"};
  return said(kBeyondEnd);
}

bool LibraryOutput::said(std::span<const char* const> phrases) const {
  if (capture_ < 0) return false;
  std::fflush(stdout);
  std::fflush(stderr);
  // Descriptors 1 and 2 share the capture's offset: it is where the output written so far ends.
  const off_t written = ::lseek(capture_, 0, SEEK_CUR);
  if (written <= 0) return false;
  std::string text(static_cast<size_t>(written), '\0');
  const ssize_t n = ::pread(capture_, text.data(), text.size(), 0);
  text.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return std::any_of(phrases.begin(), phrases.end(), [&](const char* phrase) { return text.find(phrase) != std::string::npos; });
}

MdbFile::MdbFile(const std::string& nativePath, const std::string& displayPath, JetFormat format)
    : format_(format), displayPath_(displayPath) {
  std::error_code error;
  auto size = std::filesystem::file_size(nativePath, error);
  // A file cut short rarely ends on a page boundary; one that does is caught below when a page
  // that the catalogue names cannot be read.
  if (error || size < 2u * static_cast<unsigned>(PageSize(format)) || size % PageSize(format) != 0) FailUnreadable();
  pageCount_ = static_cast<uint32_t>(size / PageSize(format));
  fd_ = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) FailUnreadable();
  LibraryOutput output;
  mdb_ = mdb_open(nativePath.c_str(), MDB_NOFLAGS);
  if (!mdb_) {
    ::close(fd_);
    FailUnreadable();
  }
  mdb_set_boolean_fmt_numbers(mdb_);
  try {
    if (!ReadCatalog(*this) || mdb_->num_catalog == 0) FailUnreadable();
    requireCatalogWhole();
    if (output.ReportedDamage()) FailUnreadable();
  } catch (...) {
    mdb_close(mdb_);
    mdb_ = nullptr;
    ::close(fd_);
    fd_ = -1;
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
  if (fd_ >= 0) ::close(fd_);
}

void MdbFile::FailUnreadable() const { store::Fail(err::UnrecognizedFormat, {displayPath_}); }

std::string MdbFile::DamagedTableText(const std::string& table) const {
  return DaoErrorText(err::UnrecognizedFormat, {displayPath_ + "', table '" + table});
}

void MdbFile::FailDamagedTable(const std::string& table) const { throw DamagedTable(DamagedTableText(table)); }

bool MdbFile::ReadPage(uint32_t page, std::vector<unsigned char>& bytes) const {
  const size_t size = static_cast<size_t>(PageSize(format_));
  bytes.resize(size);
  if (page >= pageCount_) return false;
  return ::pread(fd_, bytes.data(), size, static_cast<off_t>(page) * static_cast<off_t>(size)) == static_cast<ssize_t>(size);
}

// A definition runs over a chain of pages of its own kind (each names the next at byte 4, the last
// names none). The counts at its start say how many entries follow: the definition must hold them
// all, or mdbtools reads on along the chain and beyond it, looping when the chain does.
void MdbFile::RequireDefinitionFits(MdbTableDef* table) const {
  constexpr unsigned char kDefinitionPage = 0x02;
  constexpr size_t kPageHeader = 8;
  const bool jet3 = format_ == JetFormat::Jet3;
  const MdbFormatConstants& layout = *mdb_->fmt;
  const size_t pageSize = static_cast<size_t>(PageSize(format_));
  std::vector<unsigned char> page;
  std::vector<bool> seen(pageCount_);
  size_t pages = 0;
  if (table->entry->table_pg == 0) FailDamagedTable(table->name);
  for (uint32_t at = static_cast<uint32_t>(table->entry->table_pg); at != 0; ++pages) {
    if (at >= pageCount_) FailUnreadable();
    if (seen[at] || !ReadPage(at, page) || page[0] != kDefinitionPage) FailDamagedTable(table->name);
    seen[at] = true;
    at = static_cast<uint32_t>(mdb_get_int32(page.data(), 4));
  }
  const uint64_t room = pageSize + (pages - 1) * (pageSize - kPageHeader);
  // Per column its entry and its name's length; per index counted in the definition an entry at
  // the start and one after the columns; per index of any kind an entry and its name's length.
  const uint64_t lengthBytes = jet3 ? 1 : 2;
  const uint64_t needed = layout.tab_cols_start_offset +
                          uint64_t{table->num_real_idxs} * (layout.tab_ridx_entry_size + (jet3 ? 39u : 52u)) +
                          uint64_t{table->num_cols} * (layout.tab_col_entry_size + lengthBytes) +
                          uint64_t{table->num_idxs} * ((jet3 ? 20u : 28u) + lengthBytes);
  if (table->num_real_idxs > table->num_idxs || needed > room) FailDamagedTable(table->name);
}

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
