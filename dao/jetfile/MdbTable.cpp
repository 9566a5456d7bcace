#include "dao/jetfile/MdbTable.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "dao/jetfile/LongValue.h"
#include "platform/rtl/NumberFormat.h"

namespace dao::jetfile {

namespace {

// mdbtools' column types that are DAO's own codes; the numeric type becomes DAO's Decimal.
int daoTypeOf(int mdbType) {
  switch (mdbType) {
    case MDB_BOOL: case MDB_BYTE: case MDB_INT: case MDB_LONGINT: case MDB_MONEY: case MDB_FLOAT:
    case MDB_DOUBLE: case MDB_DATETIME: case MDB_BINARY: case MDB_TEXT: case MDB_OLE: case MDB_MEMO:
    case MDB_REPID:
      return mdbType;
    case MDB_NUMERIC:
      return store::type::Decimal;
    default:
      // readFields takes 0 as a column to skip, readIndexes as a reason to drop the index.
      return 0;
  }
}

// The bytes a value of a fixed-size type takes in the row; 0 for the others.
int fixedSize(int mdbType) {
  switch (mdbType) {
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT: case MDB_FLOAT: return 4;
    case MDB_MONEY: case MDB_DOUBLE: case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    default: return 0;
  }
}

template <typename T>
T raw(const unsigned char* bytes) {
  // Copied rather than cast, because a value can start at any offset in the page and need not be
  // aligned for T.
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

std::string guidText(const unsigned char* b) {
  // 38 characters and the closing null. The first three groups are integers in the machine's byte
  // order, so on a little-endian one the bytes 78 56 34 12 print as 12345678; the last eight bytes
  // print in the order they are stored.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", raw<uint32_t>(b),
                raw<uint16_t>(b + 4), raw<uint16_t>(b + 6), b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
  return text;
}

// mdbtools writes a numeric column as a plain decimal text ("-12", "3.25").
Variant decimalValue(std::string_view text) {
  // "-12" is consumed to its end and stays an integer. "3.25" stops at the point, so the end test
  // fails and it is read again as the double 3.25; a whole number too large for 64 bits also
  // becomes a double.
  int64_t whole = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), whole);
  if (error == std::errc() && end == text.data() + text.size()) return Variant(whole);
  double real = 0;
  std::from_chars(text.data(), text.data() + text.size(), real);
  return Variant(real);
}

}  // namespace

MdbTable::MdbTable(const MdbFile& file, MdbCatalogEntry* entry) : file_(file) {
  LibraryOutput output;
  table_ = mdb_read_table(entry);
  // A page past the end (a cut file) is the file's damage; the rest is the table's.
  if (!table_ && output.ReportedPageBeyondEnd()) file_.FailUnreadable();
  if (!table_) file_.FailDamagedTable(entry->object_name);
  try {
    file_.RequireDefinitionFits(table_);
    if (!mdb_read_columns(table_)) file_.FailDamagedTable(entry->object_name);
    file_.RequireWholeTable(table_);
    if (output.ReportedDamage()) file_.FailUnreadable();
    // mdbtools' index reader gives no answer: it leaves the table's list of indexes empty (null)
    // when the entries run past the definition's pages, as it does the list of columns.
    mdb_read_indices(table_);
    if (!table_->indices || table_->indices->len != table_->num_idxs) file_.FailDamagedTable(entry->object_name);
  } catch (...) {
    mdb_free_tabledef(table_);
    table_ = nullptr;
    throw;
  }
  definition_.name = table_->name;
  readFields();
  readIndexes();
}

MdbTable::~MdbTable() {
  if (table_) mdb_free_tabledef(table_);
}

void MdbTable::readFields() {
  for (unsigned i = 0; i < table_->columns->len; ++i) {
    auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
    int type = daoTypeOf(column->col_type);
    if (type == 0) {
      skipped_.push_back(std::string(column->name) + (column->col_type == MDB_COMPLEX
                                                           ? " (an ACE complex column: attachments, a multi-valued list or a version history)"
                                                           : " (column type " + std::to_string(column->col_type) + ")"));
      continue;
    }
    store::FieldDef field;
    field.name = column->name;
    field.type = type;
    // Jet 4 and ACE keep text as UCS-2, so the stored size is twice the characters DAO counts.
    bool wide = file_.Format() != JetFormat::Jet3 && type == store::type::Text;
    if (type == store::type::Text || type == store::type::Binary) field.size = wide ? column->col_size / 2 : column->col_size;
    field.attributes = column->is_fixed ? store::fieldattr::FixedField : store::fieldattr::VariableField;
    // The file sets the auto-increment flag on complex columns too; only a Long field is one.
    if (column->is_long_auto && type == store::type::Long) field.attributes |= store::fieldattr::AutoIncrField;
    definition_.fields.push_back(std::move(field));
    columns_.push_back(column);
    bindNumbers_.push_back(static_cast<int>(i + 1));
  }
}

void MdbTable::readIndexes() {
  constexpr int kPrimaryKey = 1, kRelationship = 2;
  for (unsigned i = 0; i < table_->indices->len; ++i) {
    auto* index = static_cast<MdbIndex*>(g_ptr_array_index(table_->indices, i));
    // The hidden index Jet keeps for each relationship is the relation's, not a user index.
    if (index->index_type == kRelationship) continue;
    store::IndexDef def;
    def.name = index->name;
    def.primary = index->index_type == kPrimaryKey;
    def.unique = (index->flags & MDB_IDX_UNIQUE) != 0;
    def.ignoreNulls = (index->flags & MDB_IDX_IGNORENULLS) != 0;
    def.required = (index->flags & MDB_IDX_REQUIRED) != 0;
    bool complete = index->num_keys > 0 && index->num_keys <= MDB_MAX_IDX_COLS;
    for (unsigned k = 0; complete && k < index->num_keys; ++k) {
      int number = index->key_col_num[k];
      complete = number >= 1 && static_cast<unsigned>(number) <= table_->columns->len;
      if (!complete) break;
      auto* column = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, number - 1));
      complete = daoTypeOf(column->col_type) != 0;
      def.fields.push_back({column->name, index->key_col_order[k] == MDB_DESC});
    }
    if (complete) definition_.indexes.push_back(std::move(def));
    else skipped_.push_back("index " + std::string(index->name) + " (over a column left out)");
  }
}

void MdbTable::ForEachRecord(const std::function<void(const std::vector<Variant>&)>& record) {
  MdbHandle* mdb = file_.Handle();
  std::vector<std::vector<char>> buffers(columns_.size(), std::vector<char>(mdb->bind_size + 1));
  std::vector<int> lengths(columns_.size());
  LibraryOutput output;
  for (size_t i = 0; i < columns_.size(); ++i)
    if (mdb_bind_column(table_, bindNumbers_[i], buffers[i].data(), &lengths[i]) < 0) file_.FailDamagedTable(table_->name);
  mdb_rewind_table(table_);
  std::vector<Variant> values(columns_.size());
  while (mdb_fetch_row(table_)) {
    // Long values are read last: following their pages may leave the row's page behind.
    for (size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i]->col_type != MDB_MEMO && columns_[i]->col_type != MDB_OLE) values[i] = value(columns_[i], buffers[i], lengths[i]);
    for (size_t i = 0; i < columns_.size(); ++i)
      if (columns_[i]->col_type == MDB_MEMO || columns_[i]->col_type == MDB_OLE) values[i] = value(columns_[i], buffers[i], lengths[i]);
    record(values);
  }
  if (output.ReportedDamage()) file_.FailUnreadable();
  for (size_t i = 0; i < columns_.size(); ++i) mdb_bind_column(table_, bindNumbers_[i], nullptr, nullptr);
}

Variant MdbTable::value(MdbColumn* column, const std::vector<char>& bound, int boundLength) const {
  // A Yes/No value lives in the row's null mask, so it is never Null.
  if (column->col_type == MDB_BOOL) return Variant(bound[0] == '1');
  if (column->col_type == MDB_COMPLEX) return Variant::Null();
  if (column->cur_value_len == 0) return Variant::Null();
  // mdbtools places a value by the row's own offsets: a damaged row puts it outside the page, or
  // gives a fixed-size value fewer bytes than its type.
  const int start = column->cur_value_start, length = column->cur_value_len;
  const int pageSize = static_cast<int>(file_.Handle()->fmt->pg_size);
  if (start < 0 || length < 0 || start > pageSize || length > pageSize - start || length < fixedSize(column->col_type))
    file_.FailUnreadable();
  const unsigned char* bytes = file_.Handle()->pg_buf + start;
  switch (column->col_type) {
    case MDB_BYTE: return Variant(bytes[0]);
    case MDB_INT: return Variant(raw<int16_t>(bytes));
    case MDB_LONGINT: return Variant(raw<int32_t>(bytes));
    case MDB_MONEY: return Variant(Currency{raw<int64_t>(bytes)});
    case MDB_FLOAT: return Variant(raw<float>(bytes));
    case MDB_DOUBLE: return Variant(raw<double>(bytes));
    case MDB_DATETIME: return Variant::FromDate(raw<double>(bytes));
    case MDB_REPID: return Variant(guidText(bytes));
    case MDB_BINARY: return Variant::FromBytes(std::string_view(reinterpret_cast<const char*>(bytes), column->cur_value_len));
    case MDB_NUMERIC: return decimalValue(std::string_view(bound.data(), boundLength));
    case MDB_OLE: return Variant::FromBytes(longValue(column));
    case MDB_MEMO: {
      std::string stored = longValue(column);
      std::string text(stored.size() * 3 + 1, '\0');
      int length = mdb_unicode2ascii(file_.Handle(), stored.data(), stored.size(), text.data(), text.size());
      text.resize(length > 0 ? static_cast<size_t>(length) : 0);
      return Variant(std::move(text));
    }
    default: return Variant(std::string(bound.data(), boundLength));
  }
}

// A memo or OLE value whose chain of pages is damaged makes the file unreadable.
std::string MdbTable::longValue(MdbColumn* column) const {
  std::optional<std::string> bytes = ReadLongValue(file_.Handle(), column, file_.PageCount());
  if (!bytes) file_.FailUnreadable();
  return std::move(*bytes);
}

}  // namespace dao::jetfile
