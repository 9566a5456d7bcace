#include "IndexFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "Mdb.h"

namespace jetindex_test {

namespace {

using dao::jetfile::TextSortOrder;

// The header page hides its fields under RC4 with a fixed key, from byte 0x18 on.
std::vector<uint8_t> HeaderFields(const std::vector<uint8_t>& bytes, size_t length) {
  const uint8_t key[4] = {0xc7, 0xda, 0x39, 0x6b};
  uint8_t state[256];
  for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
  for (int i = 0, j = 0; i < 256; ++i) {
    j = (j + state[i] + key[i % 4]) & 0xff;
    std::swap(state[i], state[j]);
  }
  std::vector<uint8_t> header(bytes.begin(), bytes.begin() + 0x18 + length);
  for (size_t n = 0, i = 0, j = 0; n < length; ++n) {
    i = (i + 1) & 0xff;
    j = (j + state[i]) & 0xff;
    std::swap(state[i], state[j]);
    header[0x18 + n] ^= state[(state[i] + state[j]) & 0xff];
  }
  return header;
}

// The file's default text sort order: 2 bytes at 0x3A in Jet 3; in Jet 4 the locale at 0x6E and
// the version in the byte after the next.
TextSortOrder DefaultSortOrder(JetFormat format, const std::vector<uint8_t>& bytes) {
  if (format == JetFormat::Jet3) {
    auto header = HeaderFields(bytes, 126);
    return dao::jetfile::SortOrderOf(format, static_cast<uint16_t>(header[0x3a] | header[0x3b] << 8), 0);
  }
  auto header = HeaderFields(bytes, 128);
  return dao::jetfile::SortOrderOf(format, static_cast<uint16_t>(header[0x6e] | header[0x6f] << 8), header[0x71]);
}

template <typename T>
T Raw(const unsigned char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
  } else if (c < 0x10000) {
    out += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  } else {
    out += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
            static_cast<char>(0x80 | (c & 0x3F))};
  }
}

// A Jet 4 text as the row stores it, UCS-2 or (after FF FE) compressed, where a 0x00 byte switches
// between single bytes and two-byte units. mdbtools' own conversion turns characters beyond the
// first plane into '?', so the test decodes the bytes mdbtools located.
std::string Jet4Text(const unsigned char* bytes, size_t length) {
  std::u16string units;
  if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bool single = true;
    for (size_t i = 2; i < length;) {
      if (bytes[i] == 0) {
        single = !single;
        ++i;
      } else if (single) {
        units += static_cast<char16_t>(bytes[i++]);
      } else if (i + 1 < length) {
        units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        i += 2;
      } else {
        break;
      }
    }
  } else {
    for (size_t i = 0; i + 1 < length; i += 2) units += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  }
  std::string text;
  for (size_t i = 0; i < units.size(); ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size()) c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    AppendUtf8(c, text);
  }
  return text;
}

// A value in the encoder's form, from the bytes mdbtools located in the row (numbers, dates,
// GUIDs) or from its own text (texts, converted to UTF-8 by mdbtools).
ForeignValue ValueOf(MdbHandle* mdb, MdbColumn* column, const std::vector<char>& bound, int boundLength, std::optional<bool> present) {
  if (column->col_type == MDB_BOOL) return int64_t{bound[0] == '1'};
  // mdbtools gives an empty value and Null the same length; the row's null mask tells them apart.
  if (column->cur_value_len == 0 && present.value_or(false)) {
    if (column->col_type == MDB_TEXT || column->col_type == MDB_MEMO) return std::string();
    if (column->col_type == MDB_BINARY || column->col_type == MDB_OLE) return std::vector<uint8_t>();
  }
  if (column->cur_value_len == 0) return std::monostate{};
  const unsigned char* bytes = mdb->pg_buf + column->cur_value_start;
  switch (column->col_type) {
    case MDB_BYTE: return int64_t{bytes[0]};
    case MDB_INT: return int64_t{Raw<int16_t>(bytes)};
    case MDB_LONGINT: return int64_t{Raw<int32_t>(bytes)};
    case MDB_MONEY: return Raw<int64_t>(bytes);
    case MDB_FLOAT: return double{Raw<float>(bytes)};
    case MDB_DOUBLE: case MDB_DATETIME: return Raw<double>(bytes);
    case MDB_COMPLEX: return int64_t{Raw<int32_t>(bytes)};
    case MDB_TEXT: case MDB_MEMO:
      if (!IS_JET3(mdb) && column->col_type == MDB_TEXT) return Jet4Text(bytes, static_cast<size_t>(column->cur_value_len));
      return std::string(bound.data(), static_cast<size_t>(boundLength));
    default: return std::vector<uint8_t>(bytes, bytes + column->cur_value_len);
  }
}

// Whether each column of the row just fetched has a value, from the null mask at the row's end
// (a set bit for a value); nothing when the row on the page does not look like the one fetched
// (a row moved to an overflow page).
std::vector<std::optional<bool>> ValuesPresent(MdbHandle* mdb, MdbTableDef* table) {
  std::vector<std::optional<bool>> present(table->num_cols);
  int start = 0;
  size_t length = 0;
  if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &length) != 0 || length < 2) return present;
  // The row table's entry keeps its flags (0x4000 a row moved to another page, 0x8000 deleted).
  constexpr int kMoved = 0x4000, kOffset = 0x1fff;
  if (start & kMoved) return present;
  start &= kOffset;
  if (static_cast<size_t>(start) + length > static_cast<size_t>(mdb->fmt->pg_size)) return present;
  const unsigned char* row = mdb->pg_buf + start;
  const unsigned columns = IS_JET3(mdb) ? row[0] : static_cast<unsigned>(row[0] | row[1] << 8);
  const size_t maskSize = (columns + 7) / 8;
  if (columns < table->num_cols || maskSize > length) return present;
  const unsigned char* mask = row + length - maskSize;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    const auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    const auto bit = static_cast<unsigned>(column->row_col_num);
    if (bit < columns) present[i] = (mask[bit / 8] >> (bit % 8) & 1) != 0;
  }
  return present;
}

void ReadRows(MdbHandle* mdb, MdbTableDef* table, FixtureTable& out) {
  std::vector<std::vector<char>> buffers(table->num_cols, std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lengths(table->num_cols);
  for (unsigned i = 0; i < table->num_cols; ++i) mdb_bind_column(table, static_cast<int>(i + 1), buffers[i].data(), &lengths[i]);
  mdb_rewind_table(table);
  while (mdb_fetch_row(table)) {
    FixtureRow row;
    row.position = {table->cur_phys_pg, static_cast<uint8_t>(table->cur_row - 1)};
    const auto present = ValuesPresent(mdb, table);
    for (unsigned i = 0; i < table->num_cols; ++i)
      row.values.push_back(ValueOf(mdb, static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)), buffers[i], lengths[i], present[i]));
    out.rows.push_back(std::move(row));
  }
  for (unsigned i = 0; i < table->num_cols; ++i) mdb_bind_column(table, static_cast<int>(i + 1), nullptr, nullptr);
}

FixtureTable ReadTable(MdbHandle* mdb, MdbTableDef* table) {
  FixtureTable out;
  out.name = table->name;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
    out.columnNames.push_back(column->name);
    out.columnTypes.push_back(column->col_type);
  }
  for (unsigned i = 0; table->indices && i < table->indices->len; ++i) {
    auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table->indices, i));
    FixtureIndex def;
    def.name = index->name;
    def.rootPage = index->first_pg;
    def.kind = index->index_type;
    def.flags = index->flags;
    for (unsigned k = 0; k < index->num_keys; ++k) {
      def.columns.push_back(index->key_col_num[k] - 1);
      def.descending.push_back(index->key_col_order[k] == MDB_DESC);
    }
    out.indexes.push_back(std::move(def));
  }
  ReadRows(mdb, table, out);
  return out;
}

}  // namespace

uint32_t FixtureFile::PageCount() const { return static_cast<uint32_t>(bytes.size() / dao::jetfile::PageSize(format)); }

dao::jetfile::PageSource FixtureFile::Pages() const {
  return [this](uint32_t number) -> std::span<const uint8_t> {
    const size_t size = static_cast<size_t>(dao::jetfile::PageSize(format));
    if (number >= PageCount()) return {};
    return std::span<const uint8_t>(bytes).subspan(number * size, size);
  };
}

FixtureFile ReadFixture(const std::string& path) {
  FixtureFile file;
  file.name = path.substr(path.find_last_of('/') + 1);
  std::ifstream in(path, std::ios::binary);
  file.bytes.assign(std::istreambuf_iterator<char>(in), {});
  auto format = dao::jetfile::ReadJetFormat(path);
  EXPECT_TRUE(format) << path;
  if (!format) return file;
  file.format = *format;
  file.sortOrder = DefaultSortOrder(file.format, file.bytes);
  MdbHandle* mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  EXPECT_NE(mdb, nullptr) << path;
  if (!mdb) return file;
  mdb_read_catalog(mdb, MDB_TABLE);
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type != MDB_TABLE) continue;
    MdbTableDef* table = mdb_read_table(entry);
    if (!table) continue;
    mdb_read_columns(table);
    mdb_read_indices(table);
    file.tables.push_back(ReadTable(mdb, table));
    mdb_free_tabledef(table);
  }
  mdb_close(mdb);
  return file;
}

dao::jetfile::KeyDefinition KeyDefinitionOf(const FixtureFile& file, const FixtureTable& table, const FixtureIndex& index) {
  dao::jetfile::KeyDefinition key{file.format, {}};
  for (size_t k = 0; k < index.columns.size(); ++k) {
    const int type = index.columns[k] >= 0 && static_cast<size_t>(index.columns[k]) < table.columnTypes.size()
                         ? table.columnTypes[static_cast<size_t>(index.columns[k])] : 0;
    key.columns.push_back({static_cast<uint8_t>(type), index.descending[k], file.sortOrder});
  }
  return key;
}

}  // namespace jetindex_test
