#include "dao/isam/paradox/ParadoxWriter.h"

#include <filesystem>
#include <memory>

#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"
#include "dao/isam/paradox/PxlibDocument.h"
#include "dao/store/ForeignTable.h"

namespace dao::isam::paradox {

namespace {

constexpr int kDiskFull = 3026;
constexpr int kDiskError = 3043;

[[noreturn]] void fail(int number, const std::string& path, const std::string& detail) {
  throw store::DaoFailure(number, DaoErrorText(number) + " (" + path + ": " + detail + ")");
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<uint8_t> WriteParadoxFile(const ParadoxLayout& layout, const std::vector<std::span<const char>>& records,
                                      const std::string& path) {
  // pxlib seeks and reads back what it writes, so it writes into an unnamed scratch file (never
  // one a name could lead to), whose bytes then go to the table's private copy.
  std::unique_ptr<std::FILE, FileCloser> scratch(std::tmpfile());
  if (!scratch) fail(kDiskFull, path, "no scratch file for pxlib to write into");
  std::string errors;
  {
    PxlibDocument writer(&errors);
    pxdoc_t* doc = writer.doc;
    if (!doc) fail(kDiskError, path, "pxlib cannot start a document");
    // pxlib owns the field list it is given: the list and the names come from its allocator.
    const int count = static_cast<int>(layout.fields.size());
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, sizeof(pxfield_t) * static_cast<size_t>(count), "fields"));
    if (!fields) fail(kDiskError, path, "pxlib cannot allocate the fields");
    for (int i = 0; i < count; ++i) {
      const ParadoxLayout::Field& field = layout.fields[static_cast<size_t>(i)];
      fields[i] = {PX_strdup(doc, field.rawName.c_str()), field.type, field.length, field.decimals};
    }
    if (PX_create_fp(doc, fields, count, scratch.get(), pxfFileTypNonIndexDB) < 0)
      fail(kDiskError, path, errors.empty() ? "pxlib cannot create the table" : errors);
    writer.opened = true;
    // pxlib writes only the file version and block size it chooses itself; a table it would
    // write otherwise is not changed, since older Paradox could no longer read it.
    if (doc->px_head->px_fileversion != layout.fileVersion || doc->px_head->px_maxtablesize != layout.blockKilobytes)
      throw store::DaoFailure(err::ReadOnlyObject,
                              DaoErrorText(err::ReadOnlyObject) + " (table " + std::filesystem::path(path).stem().string() +
                                  ": a Paradox " + std::to_string(layout.fileVersion / 10) + "." +
                                  std::to_string(layout.fileVersion % 10) + " table with blocks of " +
                                  std::to_string(layout.blockKilobytes) + " KB; pxlib would write it as version " +
                                  std::to_string(doc->px_head->px_fileversion / 10) + "." +
                                  std::to_string(doc->px_head->px_fileversion % 10) + " with blocks of " +
                                  std::to_string(doc->px_head->px_maxtablesize) + " KB)");
    PX_set_parameter(doc, "tablename", std::filesystem::path(path).filename().string().c_str());
    PX_set_value(doc, "codepage", static_cast<float>(layout.codePage));
    if (layout.autoIncrement > 0) PX_set_value(doc, "autoinc", static_cast<float>(layout.autoIncrement));
    if (doc->px_head->px_recordsize != layout.recordSize)
      fail(kDiskError, path, "pxlib lays the record out in " + std::to_string(doc->px_head->px_recordsize) + " bytes, not " +
                                 std::to_string(layout.recordSize));
    for (std::span<const char> record : records) {
      std::vector<char> copy(record.begin(), record.end());  // pxlib takes a record it may scramble
      if (PX_put_record(doc, copy.data()) < 0) fail(kDiskError, path, errors.empty() ? "pxlib cannot add a record" : errors);
    }
  }  // PX_close writes the header
  if (!errors.empty()) fail(kDiskError, path, errors);
  std::FILE* file = scratch.get();
  if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_END) != 0) fail(kDiskFull, path, "the scratch file cannot be written");
  const long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) fail(kDiskError, path, "the scratch file cannot be read");
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) fail(kDiskError, path, "the scratch file cannot be read");
  return bytes;
}

}  // namespace dao::isam::paradox
