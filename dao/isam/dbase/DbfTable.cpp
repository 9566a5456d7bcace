/*
 * Serves the records of a .dbf image held in memory and edits that image under an undo log.
 * Insert, Update and Delete run through change(), which notes a mark, applies the edit and, when
 * no transaction is active, writes the files at once. Within a transaction the entries in undo_
 * pile up until Commit writes or Rollback replays them backwards. A mark pairs the length of undo_
 * with the memo's size, so returning to it restores records and memo blocks together. Cursors hold
 * only record numbers and read through the table.
 */
#include "dao/isam/dbase/DbfTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dao/DaoErrors.h"
#include "dao/isam/IsamErrors.h"
#include "dao/isam/PrivateCopy.h"
#include "dao/isam/dbase/DbfValues.h"
#include "dao/store/NativeStore.h"

namespace dao::isam::dbase {

namespace {

namespace fs = std::filesystem;

constexpr uint8_t kLive = ' ';
constexpr uint8_t kDeleted = '*';
constexpr uint8_t kEndOfFile = 0x1A;
constexpr int kTypeMismatch = 3464;

bool sameText(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

// The memo file beside `path`: its stem with .dbt or .fpt in any case; the name dBASE would give
// it when there is none.
std::pair<std::string, bool> findMemoFile(const fs::path& path, DbfFlavour flavour) {
  std::string extension = flavour == DbfFlavour::FoxPro ? ".fpt" : ".dbt";
  std::error_code error;
  // A bare file name has an empty parent path, which cannot be iterated, so the current folder
  // stands in.
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  // With the error code given, a folder that cannot be opened yields no entries instead of
  // throwing, and the derived name is returned as not found.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const fs::path& candidate = entry.path();
    if (sameText(candidate.stem().string(), path.stem().string()) && sameText(candidate.extension().string(), extension))
      return {candidate.string(), true};
  }
  fs::path named = path;
  named.replace_extension(extension);
  return {named.string(), false};
}

// Walks the live records numbered from first up to but not including end. It refers to the table
// without owning it, so the table must outlive it. RowId and Value describe a row only after Next
// has returned true.
class DbfCursor : public store::ForeignCursor {
public:
  DbfCursor(const DbfTable& table, uint32_t first, uint32_t end) : table_(table), next_(first), end_(end) {}

  bool Next() override {
    // The record count is asked for anew at each step, so a scan sees records added meanwhile and
    // stops short of those a rollback removed.
    while (next_ < end_ && next_ < table_.RecordCount()) {
      uint32_t record = next_++;
      if (table_.IsLive(record)) {
        current_ = record;
        return true;
      }
    }
    return false;
  }
  // Row ids count from 1 while records count from 0: record 4 has row id 5.
  int64_t RowId() const override { return static_cast<int64_t>(current_) + 1; }
  store::ForeignValue Value(int column) override { return table_.Value(current_, column); }

private:
  const DbfTable& table_;
  uint32_t next_;
  uint32_t end_;
  uint32_t current_ = 0;
};

}  // namespace

std::unique_ptr<DbfTable> DbfTable::Open(const std::string& path, bool readOnly) {
  std::vector<uint8_t> file = ReadWholeFile(path);
  DbfLayout layout = ReadDbfLayout(file, path);
  // The layout check has proved that the file holds all its records, so this only cuts what
  // follows them, such as the end-of-file byte. From here on file_ ends exactly with the last
  // record, which lets Insert append at its end.
  file.resize(layout.headerSize + static_cast<size_t>(layout.recordCount) * layout.recordSize);
  return std::unique_ptr<DbfTable>(new DbfTable(path, std::move(file), std::move(layout), readOnly));
}

// The code page is built from layout_, which is declared before codePage_ and so is initialised
// first.
DbfTable::DbfTable(std::string path, std::vector<uint8_t> file, DbfLayout layout, bool readOnly)
    : path_(std::move(path)), file_(std::move(file)), layout_(std::move(layout)),
      codePage_(CodePageOfDriver(layout_.languageDriver)), readOnly_(readOnly) {
  definition_.name = fs::path(path_).stem().string();
  for (size_t i = 0; i < layout_.columns.size(); ++i) {
    const DbfColumn& column = layout_.columns[i];
    if (column.hidden) continue;
    store::FieldDef field;
    field.name = column.name;
    field.type = DaoTypeOf(column, layout_.flavour);
    field.size = field.type == store::type::Text ? column.length : store::DefaultFieldSize(field.type);
    field.attributes = store::fieldattr::UpdatableField |
                       (field.type == store::type::Text || field.type == store::type::Memo ||
                                field.type == store::type::LongBinary
                            ? store::fieldattr::VariableField
                            : store::fieldattr::FixedField);
    field.allowZeroLength = field.type == store::type::Text || field.type == store::type::Memo;
    definition_.fields.push_back(std::move(field));
    // Maps field numbers to layout columns, which differ once a hidden column is skipped: with the
    // second of three hidden, columns_ is {0, 2} and field 1 is layout column 2.
    columns_.push_back(static_cast<int>(i));
  }
  const bool hasMemos = std::any_of(layout_.columns.begin(), layout_.columns.end(),
                                    [&](const DbfColumn& c) { return IsMemoColumn(c, layout_.flavour); });
  // A memo column requires the memo file, so memo_ is always set when one exists; Value and
  // encodeMemo rely on that when they use it unchecked.
  if (hasMemos) {
    auto [memoPath, exists] = findMemoFile(path_, layout_.flavour);
    memoPath_ = memoPath;
    if (!exists) FailFileNotFound(memoPath_);
    memo_.emplace(layout_.flavour, ReadWholeFile(memoPath_), memoPath_);
  }
}

uint8_t* DbfTable::recordBytes(uint32_t record) {
  return file_.data() + layout_.headerSize + static_cast<size_t>(record) * layout_.recordSize;
}
const uint8_t* DbfTable::recordBytes(uint32_t record) const {
  return file_.data() + layout_.headerSize + static_cast<size_t>(record) * layout_.recordSize;
}

bool DbfTable::IsLive(uint32_t record) const {
  // Only '*' marks a deleted record; any other first byte counts as live. The range is tested
  // first, so no byte outside the image is read.
  return record < layout_.recordCount && recordBytes(record)[0] != kDeleted;
}

store::ForeignValue DbfTable::Value(uint32_t record, int column) const {
  if (record >= layout_.recordCount) return std::monostate{};  // an added record a rollback took back
  const DbfColumn& dbfColumn = layout_.columns.at(static_cast<size_t>(columns_.at(static_cast<size_t>(column))));
  std::span<const uint8_t> bytes(recordBytes(record) + dbfColumn.offset, static_cast<size_t>(dbfColumn.length));
  if (!IsMemoColumn(dbfColumn, layout_.flavour)) return DecodeField(dbfColumn, layout_.flavour, bytes, codePage_);
  auto block = DecodeMemoBlock(dbfColumn, bytes);
  // A field naming no block reads as null without touching the memo file.
  if (!block) return std::monostate{};
  std::vector<uint8_t> value = memo_->Read(*block);
  if (value.empty()) return std::monostate{};  // as a blank character column reads
  // Only 'M' columns hold text in the file's code page; the other memo types are handed out as raw
  // bytes.
  if (dbfColumn.type != 'M') return value;
  return codePage_.Decode(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
}

std::unique_ptr<store::ForeignCursor> DbfTable::Scan() {
  // The open upper bound leaves the table's current record count as the only limit.
  return std::make_unique<DbfCursor>(*this, 0, UINT32_MAX);
}

std::unique_ptr<store::ForeignCursor> DbfTable::Find(int64_t rowId) {
  // The range is tested before the cast, since a row id of 0 or one above 32 bits would otherwise
  // turn into some other record's number.
  if (rowId < 1 || rowId > layout_.recordCount || !IsLive(static_cast<uint32_t>(rowId - 1))) return nullptr;
  // Row id 5 gives the range 4 to 5, so the cursor yields that one record and then ends.
  return std::make_unique<DbfCursor>(*this, static_cast<uint32_t>(rowId - 1), static_cast<uint32_t>(rowId));
}

void DbfTable::checkWritable() const {
  if (readOnly_) store::Fail(err::ReadOnlyObject);
}

uint32_t DbfTable::liveRecord(int64_t rowId) const {
  if (rowId < 1 || rowId > layout_.recordCount || !IsLive(static_cast<uint32_t>(rowId - 1)))
    store::Fail(err::RecordDeleted);
  return static_cast<uint32_t>(rowId - 1);
}

// Stores a memo value in new blocks of memo_ and writes their number into the column's place in
// the record being built. The append happens at once, even if a later column fails; change() then
// cuts it off again.
void DbfTable::encodeMemo(const DbfColumn& column, const store::ForeignValue& value, uint8_t* bytes) {
  std::span<uint8_t> field(bytes + column.offset, static_cast<size_t>(column.length));
  // Null adds no block to the memo file.
  if (std::holds_alternative<std::monostate>(value)) return EncodeMemoBlock(column, std::nullopt, field);
  std::vector<uint8_t> stored;
  if (column.type == 'M') {
    std::string text;
    if (auto s = std::get_if<std::string>(&value)) text = *s;
    else if (auto b = std::get_if<std::vector<uint8_t>>(&value)) text.assign(b->begin(), b->end());
    else throw store::DaoFailure(kTypeMismatch, DaoErrorText(kTypeMismatch) + " (column " + column.name + ": not a text)");
    // A character missing from the code page fails the whole change, so no text is stored altered.
    auto encoded = codePage_.Encode(text);
    if (!encoded)
      throw store::DaoFailure(err::ConversionError, DaoErrorText(err::ConversionError) + " (column " + column.name +
                                                        ": a character code page " + std::to_string(codePage_.Number()) +
                                                        " cannot hold)");
    // The first 0x1A ends a dBASE III value, so one inside the text would cut it off when read
    // back.
    if (layout_.flavour == DbfFlavour::DBase3 && encoded->find('\x1A') != std::string::npos)
      throw store::DaoFailure(err::FieldTooSmall, DaoErrorText(err::FieldTooSmall) + " (column " + column.name +
                                                      ": a dBASE III memo cannot hold the character 0x1A)");
    stored.assign(encoded->begin(), encoded->end());
  } else if (auto b = std::get_if<std::vector<uint8_t>>(&value)) {
    stored = *b;
  } else if (auto s = std::get_if<std::string>(&value)) {
    stored.assign(s->begin(), s->end());
  } else {
    throw store::DaoFailure(kTypeMismatch, DaoErrorText(kTypeMismatch) + " (column " + column.name + ": not binary data)");
  }
  if (layout_.flavour == DbfFlavour::DBase3 && column.type != 'M')
    throw store::DaoFailure(kTypeMismatch, DaoErrorText(kTypeMismatch) + " (column " + column.name +
                                                     ": a dBASE III memo file holds texts only)");
  EncodeMemoBlock(column, memo_->Append(stored, column.type == 'M'), field);
}

std::vector<uint8_t> DbfTable::encodeRecord(const std::vector<store::ForeignValue>& values, const uint8_t* current) {
  // One value is needed for each visible field; hidden columns are not counted.
  if (values.size() != columns_.size()) store::Fail(err::InvalidArgument);
  // Works on a copy, so a value that cannot be encoded leaves the record in file_ untouched. Bytes
  // that no field covers, such as a hidden column's, carry over from current.
  std::vector<uint8_t> record(current, current + layout_.recordSize);
  record[0] = kLive;
  for (size_t i = 0; i < columns_.size(); ++i) {
    const DbfColumn& column = layout_.columns[static_cast<size_t>(columns_[i])];
    if (IsMemoColumn(column, layout_.flavour))
      encodeMemo(column, values[i], record.data());
    else
      EncodeField(column, layout_.flavour, values[i], std::span<uint8_t>(record.data() + column.offset, static_cast<size_t>(column.length)),
                  codePage_);
  }
  return record;
}

DbfTable::Mark DbfTable::mark() const { return {undo_.size(), memo_ ? memo_->Size() : 0}; }

// Takes back changes newest first. The order matters: a record updated twice must end with its
// oldest bytes, and a record added and then updated must be restored before it is cut off. Added
// records always lie at the end of file_, so removing one is a matter of shortening it.
void DbfTable::undoTo(const Mark& target) {
  while (undo_.size() > target.undoCount) {
    Undo& undo = undo_.back();
    if (undo.before) {
      std::copy(undo.before->begin(), undo.before->end(), recordBytes(undo.record));
    } else {
      --layout_.recordCount;
      file_.resize(file_.size() - layout_.recordSize);
    }
    undo_.pop_back();
  }
  // Done even when no record changed, because encodeRecord may have appended memo values before it
  // failed.
  if (memo_) memo_->Truncate(target.memoSize);
  // The header's count must follow layout_.recordCount, which the loop may have lowered.
  StampDbfHeader(file_, layout_.recordCount);
}

template <typename Change>
void DbfTable::change(Change&& apply) {
  // Checked before the mark is taken and outside the try, so a refused change has nothing to undo.
  checkWritable();
  // The mark covers this change alone: a failure inside a transaction undoes it and keeps the
  // earlier changes.
  Mark before = mark();
  try {
    apply();
    // With no transaction active, the files are written now and the log is dropped only after that
    // succeeds, since a failed write still needs it for undoTo.
    if (!marks_.Active()) {
      writeFiles();
      undo_.clear();
    }
  } catch (...) {
    undoTo(before);
    throw;
  }
}

int64_t DbfTable::Insert(const std::vector<store::ForeignValue>& values) {
  int64_t rowId = 0;
  change([&] {
    if (layout_.recordCount == UINT32_MAX) store::Fail(err::InvalidArgument);
    std::vector<uint8_t> blank(layout_.recordSize, ' ');
    // Encoding comes before file_ grows, so a bad value leaves no half-added record.
    std::vector<uint8_t> record = encodeRecord(values, blank.data());
    file_.insert(file_.end(), record.begin(), record.end());
    // The entry has no earlier bytes, which tells undoTo to remove the record.
    undo_.push_back({layout_.recordCount, std::nullopt});
    ++layout_.recordCount;
    StampDbfHeader(file_, layout_.recordCount);
    // The raised count is the new row's id: with 3 records present, the new one has number 3 and
    // row id 4.
    rowId = layout_.recordCount;
  });
  return rowId;
}

void DbfTable::Update(int64_t rowId, const std::vector<store::ForeignValue>& values) {
  change([&] {
    uint32_t record = liveRecord(rowId);
    // Each memo value that is not null goes into new blocks here, even when it equals the stored
    // one.
    std::vector<uint8_t> updated = encodeRecord(values, recordBytes(record));
    undo_.push_back({record, std::vector<uint8_t>(recordBytes(record), recordBytes(record) + layout_.recordSize)});
    std::copy(updated.begin(), updated.end(), recordBytes(record));
  });
}

void DbfTable::Delete(int64_t rowId) {
  change([&] {
    uint32_t record = liveRecord(rowId);
    undo_.push_back({record, std::vector<uint8_t>(recordBytes(record), recordBytes(record) + layout_.recordSize)});
    // Only the mark changes and the record keeps its place, so the row ids of later records stay
    // the same.
    recordBytes(record)[0] = kDeleted;
  });
}

void DbfTable::Begin() {
  // Cleared before the mark is taken, so the transaction's first mark has an undo count of 0.
  undo_.clear();
  marks_.Begin(mark());
}

void DbfTable::Commit() {
  if (!marks_.Active()) return;
  try {
    // Without logged changes neither file is rewritten, which also holds for a read-only table,
    // whose changes are refused before they are logged.
    if (!undo_.empty()) writeFiles();
  } catch (...) {
    // A failed write returns the image to its state at Begin and ends the transaction, then the
    // error goes on to the caller.
    Rollback();
    throw;
  }
  marks_.End();
  undo_.clear();
}

void DbfTable::Rollback() {
  if (!marks_.Active()) return;
  // The mark must be used before End() closes the transaction.
  undoTo(marks_.AtBegin());
  marks_.End();
}

void DbfTable::Savepoint(int level) { marks_.Savepoint(level, mark()); }

void DbfTable::Release(int level) { marks_.Release(level); }

void DbfTable::RollbackTo(int level) {
  // If marks_ yields no mark for the level, the image is left as it is.
  if (auto target = marks_.RollbackTo(level)) undoTo(*target);
}

void DbfTable::writeFiles() {
  // The memo file first: until the .dbf is replaced, the old records name only blocks the new
  // memo file still has.
  if (memo_) ReplaceFile(memoPath_, memo_->Bytes());
  std::vector<uint8_t> bytes;
  bytes.reserve(file_.size() + 1);
  bytes.assign(file_.begin(), file_.end());
  // The end-of-file byte goes on a copy, because file_ must keep ending with its last record for
  // the next Insert.
  bytes.push_back(kEndOfFile);
  ReplaceFile(path_, bytes);
}

}  // namespace dao::isam::dbase
