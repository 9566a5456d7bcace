#include "dao/jetfile/Catalog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "dao/jetfile/LongValue.h"

namespace dao::jetfile {

namespace {

constexpr int kCatalogPage = 2;
// The object's definition page is in the lower three bytes of its Id; the type's high bit is a flag.
constexpr long kPageOfId = 0x00FFFFFF;
constexpr int kTypeMask = 0x7F;

uint32_t littleEndian(const std::string& bytes, size_t at, int width) {
  uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The bytes mdbtools reads for a property value of a fixed-size type, whatever its stored size.
size_t fixedSize(int type) {
  switch (type) {
    case MDB_BOOL: case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT: case MDB_COMPLEX: case MDB_FLOAT: return 4;
    case MDB_DOUBLE: case MDB_DATETIME: case MDB_MONEY: return 8;
    case MDB_REPID: return 16;
    default: return 0;
  }
}

// One block of values: a header (its length, then the length and bytes of the name of the column
// it belongs to), then entries of a length, a type, the number of a name and the value's size
// and bytes. mdbtools moves on by each entry's length without checking it, reads a Currency value
// from its page buffer at the entry's offset, and loses the memory of a value whose name came
// before in the block.
bool soundValueBlock(const std::string& kkd, size_t begin, size_t end, size_t names) {
  constexpr size_t kHeader = 6, kEntryHeader = 8;
  if (end - begin < kHeader) return false;
  std::vector<bool> named(names);
  size_t at = begin + kHeader + littleEndian(kkd, begin + 4, 2);
  if (at > end) return false;
  while (at < end) {
    if (end - at < kEntryHeader) return false;
    size_t length = littleEndian(kkd, at, 2);
    int type = static_cast<unsigned char>(kkd[at + 3]);
    size_t name = littleEndian(kkd, at + 4, 2), size = littleEndian(kkd, at + 6, 2);
    if (length < kEntryHeader || length > end - at || name >= names || named[name]) return false;
    named[name] = true;
    if (kEntryHeader + std::max(size, fixedSize(type)) > length) return false;
    if (type == MDB_MONEY && at - begin + kEntryHeader + 8 > MDB_PGSIZE) return false;
    at += length;
  }
  return true;
}

// The properties of an object as the file keeps them: "KKD" (Jet 3) or "MR2" (Jet 4 and ACE), then
// blocks of a length and a kind: one of names, then blocks of values that refer to the names by
// number. mdbtools' reader trusts every length in it (a length of 0 keeps it in one place for
// ever), so the whole of it is checked first.
bool soundProperties(const std::string& kkd) {
  constexpr size_t kSignature = 4, kBlockHeader = 6;
  constexpr int kNames = 0x80;
  if (kkd.size() < kSignature || (kkd.compare(0, kSignature, std::string("KKD\0", 4)) != 0 &&
                                  kkd.compare(0, kSignature, std::string("MR2\0", 4)) != 0))
    return false;
  size_t names = 0;
  for (size_t at = kSignature; at < kkd.size();) {
    if (kkd.size() - at < kBlockHeader) return false;
    size_t length = littleEndian(kkd, at, 4);
    int kind = static_cast<int>(littleEndian(kkd, at + 4, 2));
    if (length < kBlockHeader || length > kkd.size() - at) return false;
    size_t begin = at + kBlockHeader, end = at + length;
    if (kind == kNames) {
      // mdbtools keys the values by these names: a name given twice loses a value's memory.
      std::set<std::string> seen;
      for (size_t name = begin; name < end;) {
        if (end - name < 2 || littleEndian(kkd, name, 2) > end - name - 2) return false;
        const size_t length = littleEndian(kkd, name, 2);
        if (!seen.insert(kkd.substr(name + 2, length)).second) return false;
        name += 2 + length;
      }
      names = seen.size();
    } else if (kind <= 2 && !soundValueBlock(kkd, begin, end, names)) {
      return false;
    }
    at = end;
  }
  return true;
}

struct Binding {
  const char* column;
  std::vector<char> buffer;
  int length = 0;
  int number = 0;
};

}  // namespace

bool ReadCatalog(const MdbFile& file) {
  MdbHandle* mdb = file.Handle();
  const uint32_t pageCount = file.PageCount();
  mdb_free_catalog(mdb);
  mdb->catalog = g_ptr_array_new();
  mdb->num_catalog = 0;
  MdbCatalogEntry catalog{};
  catalog.mdb = mdb;
  catalog.object_type = MDB_TABLE;
  catalog.table_pg = kCatalogPage;
  std::snprintf(catalog.object_name, sizeof catalog.object_name, "%s", "MSysObjects");
  MdbTableDef* table = mdb_read_table(&catalog);
  if (!table) return false;
  Binding bindings[] = {{"Id", {}}, {"Name", {}}, {"Type", {}}, {"Flags", {}}, {"LvProp", {}}};
  bool bound = true;
  try {
    file.RequireDefinitionFits(table);
  } catch (const store::DaoFailure&) {
    bound = false;  // the definition's pages are damaged or lie past the end
  }
  bound = bound && mdb_read_columns(table) != nullptr;
  for (Binding& b : bindings) {
    if (!bound) break;
    b.buffer.assign(mdb->bind_size + 1, '\0');
    b.number = mdb_bind_column_by_name(table, const_cast<gchar*>(b.column), b.buffer.data(), &b.length);
    bound = b.number > 0;
  }
  bool whole = bound;
  if (bound) {
    auto* properties = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, bindings[4].number - 1));
    mdb_rewind_table(table);
    while (whole && mdb_fetch_row(table)) {
      auto* entry = static_cast<MdbCatalogEntry*>(g_malloc0(sizeof(MdbCatalogEntry)));
      entry->mdb = mdb;
      std::snprintf(entry->object_name, sizeof entry->object_name, "%s", bindings[1].buffer.data());
      entry->object_type = std::atoi(bindings[2].buffer.data()) & kTypeMask;
      entry->table_pg = std::atol(bindings[0].buffer.data()) & kPageOfId;
      entry->flags = std::atol(bindings[3].buffer.data());
      g_ptr_array_add(mdb->catalog, entry);
      ++mdb->num_catalog;
      if (bindings[4].length == 0) continue;
      std::optional<std::string> kkd = ReadLongValue(mdb, properties, pageCount);
      // An object's damaged properties are its own damage, which the page layer reports when the
      // object is opened; the saved queries read here need none of them.
      if (kkd && !kkd->empty() && soundProperties(*kkd)) entry->props = mdb_kkd_to_props(mdb, kkd->data(), kkd->size());
    }
  }
  mdb_free_tabledef(table);
  return whole;
}

}  // namespace dao::jetfile
