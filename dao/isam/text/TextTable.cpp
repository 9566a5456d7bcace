/*
 * Serves a text file as a table held in memory. The constructor reads, decodes and splits the
 * whole file and settles the columns; cursors then walk records_ by position. A new row goes
 * through encodedLine to bytes in the file's code page, and those are either written by append at
 * once or queued in pending_ until Commit. records_ already holds the rows of an open transaction,
 * and committedRecords_ marks where they begin, so undoing is a cut at the end of both lists.
 */
#include "dao/isam/text/TextTable.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "dao/DaoErrors.h"
#include "dao/isam/CodePages.h"
#include "dao/isam/FieldNames.h"
#include "dao/isam/IsamErrors.h"
#include "dao/isam/text/TextValues.h"
#include "dao/store/NativeStore.h"

namespace dao::isam {

namespace {

// An empty file succeeds with no bytes: inserting nothing sets the fail state of `buffer`, while
// the result looks only at `in`.
bool readWhole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  bytes = buffer.str();
  return !in.bad();
}

// A byte-order mark decides the code page over what the spec says.
int codePageOf(std::string& bytes, int declared) {
  // The mark is cut off before decoding, or it would stay in front of the first field, which may
  // be a column name.
  if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) return bytes.erase(0, 3), kUtf8;
  if (bytes.rfind("\xFF\xFE", 0) == 0) return bytes.erase(0, 2), kUtf16;
  return declared;
}

}  // namespace

// Walks the half-open range [first, last) of positions in the table's records_. It keeps a
// reference, so the table must outlive it, and Next must have returned true before RowId or Value
// is asked.
class TextTable::Cursor : public store::ForeignCursor {
public:
  Cursor(const TextTable& table, size_t first, size_t last) : table_(table), next_(first), last_(last) {}
  bool Next() override {
    // The range was fixed when the cursor was made, but a rollback may have shortened records_
    // since: a scan made over 10 rows stops at 7 once 3 are undone.
    if (next_ >= std::min(last_, table_.records_.size())) return false;
    current_ = next_++;
    return true;
  }
  int64_t RowId() const override { return static_cast<int64_t>(current_) + 1; }
  store::ForeignValue Value(int column) override {
    const TextRecord& record = table_.records_[current_];
    // A record may be shorter than the column list; the columns it lacks read as Null.
    if (column < 0 || static_cast<size_t>(column) >= table_.columns_.size() || static_cast<size_t>(column) >= record.fields.size())
      return std::monostate{};
    return ReadTextValue(record.fields[column], table_.columns_[column], table_.spec_);
  }

private:
  const TextTable& table_;
  size_t next_, last_, current_ = 0;
};

// The order matters: the byte-order mark settles the code page before decoding, and makeColumns
// takes the header out of `records` before they become the table's rows.
TextTable::TextTable(std::string path, std::string shown, TextSpec spec, bool writable)
    : path_(std::move(path)), shown_(std::move(shown)), spec_(std::move(spec)), writable_(writable) {
  std::string bytes;
  if (!readWhole(path_, bytes)) FailFileNotFound(shown_);
  spec_.codePage = codePageOf(bytes, spec_.codePage);
  std::string text = DecodeToUtf8(bytes, spec_.codePage);
  // The first break in the text decides for appended rows; a text with none keeps the default.
  if (size_t first = text.find_first_of("\r\n"); first != std::string::npos)
    lineBreak_ = text.compare(first, 2, "\r\n") == 0 ? "\r\n" : text.substr(first, 1);
  // An empty file counts as ended, so its first appended row gets no blank line above it.
  endsWithBreak_ = text.empty() || text.back() == '\n' || text.back() == '\r';
  std::vector<TextRecord> records = ReadTextRecords(text, spec_, shown_);
  makeColumns(records);
  records_ = std::move(records);
  committedRecords_ = records_.size();
  checkRagged();
}

void TextTable::makeColumns(std::vector<TextRecord>& records) {
  std::vector<std::string> headers;
  if (spec_.hasHeader && !records.empty()) {
    headers = std::move(records.front().fields);
    records.erase(records.begin());
  }
  // Declared columns win over the header, whose record has still been removed above and whose
  // names go unused.
  if (!spec_.columns.empty()) {
    columns_ = spec_.columns;
    std::set<std::string> taken;
    for (size_t i = 0; i < columns_.size(); ++i) columns_[i].name = MakeFieldName(columns_[i].name, i, taken);
    return;
  }
  // With a header the header gives the columns (a longer record is ragged); without one the
  // widest record does, and a shorter one has Nulls at its end.
  size_t count = headers.size();
  if (!spec_.hasHeader)
    for (const TextRecord& record : records) count = std::max(count, record.fields.size());
  if (count == 0) count = 1;  // an empty file is a table of one text column, F1
  // Rows past the scanned ones have no say in the type: after 25 whole numbers the column is Long,
  // and "abc" in row 26 reads as Null.
  size_t scanned = spec_.maxScanRows == 0 ? records.size() : std::min<size_t>(records.size(), spec_.maxScanRows);
  std::set<std::string> taken;
  for (size_t column = 0; column < count; ++column) {
    std::vector<std::string_view> values;
    // Empty fields are left out, so gaps do not turn a column of numbers into Text. The views
    // point into `records`, which must not change until GuessColumn returns.
    for (size_t row = 0; row < scanned; ++row)
      if (column < records[row].fields.size() && !records[row].fields[column].empty())
        values.push_back(records[row].fields[column]);
    columns_.push_back(GuessColumn(MakeFieldName(column < headers.size() ? headers[column] : "", column, taken), values, spec_));
  }
}

// Only a surplus is an error: with three columns a record of four fields refuses the file, while
// one of two passes.
void TextTable::checkRagged() const {
  for (const TextRecord& record : records_)
    if (record.fields.size() > columns_.size())
      FailNotExpectedFormat(shown_, "line " + std::to_string(record.line) + ": " + std::to_string(record.fields.size()) +
                                        " fields where the table has " + std::to_string(columns_.size()));
}

store::TableDef TextTable::Definition(const std::string& name) const {
  store::TableDef table;
  table.name = name;
  for (const TextColumn& column : columns_) {
    store::FieldDef field;
    field.name = column.name;
    field.type = column.type;
    // Only Text has a size: a width of 50 gives 50, while 0 or 300 gives 255.
    field.size = column.type == store::type::Text ? (column.width > 0 ? std::min(column.width, kTextWidth) : kTextWidth) : 0;
    field.attributes = store::fieldattr::VariableField;
    field.allowZeroLength = column.type == store::type::Text || column.type == store::type::Memo;
    table.fields.push_back(std::move(field));
  }
  return table;
}

std::unique_ptr<store::ForeignCursor> TextTable::Scan() {
  return std::make_unique<Cursor>(*this, 0, records_.size());
}

// Row ids are positions counted from one, so id 5 is the range [4, 5). An id outside the table
// gives an empty cursor, not an error.
std::unique_ptr<store::ForeignCursor> TextTable::Find(int64_t rowId) {
  if (rowId < 1 || static_cast<size_t>(rowId) > records_.size()) return std::make_unique<Cursor>(*this, 0, 0);
  return std::make_unique<Cursor>(*this, static_cast<size_t>(rowId - 1), static_cast<size_t>(rowId));
}

// Checks the count, types, widths and characters of a row and changes no member, so a row refused
// here leaves both the file and the lists as they were.
std::string TextTable::encodedLine(const std::vector<store::ForeignValue>& values) const {
  if (values.size() != columns_.size()) store::Fail(err::InvalidArgument);
  std::vector<std::string> fields;
  std::vector<bool> quoted;
  for (size_t i = 0; i < values.size(); ++i) {
    auto text = WriteTextValue(values[i], columns_[i], spec_);
    if (!text) store::Fail(err::ConversionError);
    fields.push_back(std::move(*text));
    // Null is an empty field; text, a zero-length one too, is quoted as Jet writes it.
    quoted.push_back((columns_[i].type == store::type::Text || columns_[i].type == store::type::Memo) &&
                     !std::holds_alternative<std::monostate>(values[i]));
  }
  std::string line, problem;
  if (!WriteTextRecord(fields, quoted, spec_, line, problem))
    throw store::DaoFailure(err::FieldTooSmall, DaoErrorText(err::FieldTooSmall) + " " + shown_ + ": " + problem);
  // The break is encoded together with the row, so that it too is in the file's code page.
  auto bytes = EncodeFromUtf8(line + lineBreak_, spec_.codePage);
  if (!bytes)
    throw store::DaoFailure(err::ConversionError, DaoErrorText(err::ConversionError) + " " + shown_ +
                                                      ": a character of the row has no place in the file's code page");
  return *bytes;
}

int64_t TextTable::Insert(const std::vector<store::ForeignValue>& values) {
  if (!writable_) store::Fail(err::ReadOnlyObject);
  std::string bytes = encodedLine(values);
  // The encoded line is read back by the file's own reader, so the record in memory matches what
  // reopening the file would give.
  std::vector<TextRecord> parsed = ReadTextRecords(DecodeToUtf8(bytes, spec_.codePage), spec_, shown_);
  TextRecord record = parsed.empty() ? TextRecord{} : std::move(parsed.front());
  // Fields that the reader did not return are filled in empty and read as Null.
  record.fields.resize(columns_.size());
  if (inTransaction_) {
    pending_.push_back(std::move(bytes));
  } else {
    // The write comes before the change to records_, so a failed append adds no row. The new row
    // is not in records_ yet, hence the + 1.
    append(bytes);
    committedRecords_ = records_.size() + 1;
  }
  records_.push_back(std::move(record));
  return static_cast<int64_t>(records_.size());
}

void TextTable::Update(int64_t, const std::vector<store::ForeignValue>&) { store::Fail(err::IsamCannotUpdate); }
void TextTable::Delete(int64_t) { store::Fail(err::IsamCannotDelete); }

// No mark is needed here: outside a transaction committedRecords_ equals the size of records_.
void TextTable::Begin() {
  inTransaction_ = true;
  pending_.clear();
  savepoints_.clear();
}

void TextTable::Commit() {
  inTransaction_ = false;
  std::string bytes;
  for (const std::string& row : pending_) bytes += row;
  pending_.clear();
  savepoints_.clear();
  try {
    // All rows go in one append, which succeeds or is undone as a whole. On failure the rows leave
    // memory too, and the transaction is over.
    if (!bytes.empty()) append(bytes);
  } catch (...) {
    records_.resize(committedRecords_);
    throw;
  }
  committedRecords_ = records_.size();
}

void TextTable::Rollback() {
  inTransaction_ = false;
  pending_.clear();
  savepoints_.clear();
  records_.resize(committedRecords_);
}

void TextTable::Savepoint(int level) { savepoints_[level] = pending_.size(); }

// Forgets this savepoint and those of higher levels; their rows stay pending.
void TextTable::Release(int level) { savepoints_.erase(savepoints_.lower_bound(level), savepoints_.end()); }

// Cuts back to the count marked at the level and keeps that mark for another use, dropping only
// higher ones. Insert adds to both lists in step, so with 5 pending rows and a mark of 2, two
// pending rows stay and records_ holds committedRecords_ + 2.
void TextTable::RollbackTo(int level) {
  auto mark = savepoints_.find(level);
  size_t kept = mark == savepoints_.end() ? 0 : mark->second;  // unmarked: the state at Begin
  pending_.resize(std::min(kept, pending_.size()));
  records_.resize(committedRecords_ + pending_.size());
  savepoints_.erase(savepoints_.upper_bound(level), savepoints_.end());
}

// Appends whole or not at all: a short write is cut back off. Never through a symbolic link.
void TextTable::append(const std::string& bytes) {
  // Without O_CREAT a file that has vanished is reported, not made anew. Other failures, a
  // symbolic link among them, are reported as read-only.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) store::Fail(errno == ENOENT ? err::FileNotFound : err::ReadOnlyObject, {shown_});
  struct stat status {};
  ::fstat(fd, &status);
  const off_t before = status.st_size;
  std::string data = bytes;
  // A last line without a break would run into the new row: "a,b" must become "a,b", a break, then
  // "c,d".
  if (!endsWithBreak_) {
    auto lineBreak = EncodeFromUtf8(lineBreak_, spec_.codePage);
    data.insert(0, *lineBreak);
  }
  size_t written = 0;
  while (written < data.size()) {
    ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because ftruncate and close may overwrite errno.
      int error = errno;
      if (::ftruncate(fd, before) != 0) {
        // The cut failed too: the file keeps a partial row, which the next open reports.
      }
      ::close(fd);
      store::Fail(error == ENOSPC ? err::DiskFull : err::DiskError, {shown_});
    }
    // A write may take only part of the data; the loop goes on from there.
    written += static_cast<size_t>(n);
  }
  ::close(fd);
  endsWithBreak_ = true;
}

}  // namespace dao::isam
