/*
 * Reads a whole Paradox table into memory and serves its rows to the engine for scanning, lookup
 * and change. Open checks the raw header and block chain, lets pxlib parse the file, then turns
 * each record into a Row holding both its bytes and its decoded values. Insert, Update and Delete
 * run through change, which outside a transaction writes the file at once. Inside one, writing
 * waits for Commit, while Rollback and RollbackTo unwind the undo list to a mark. A row's identity
 * is its position in rows_ plus one.
 */
#include "dao/isam/paradox/ParadoxTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "dao/isam/IsamErrors.h"
#include "dao/isam/PrivateCopy.h"
#include "dao/isam/dbase/CodePage.h"
#include "dao/isam/paradox/MbFile.h"
#include "dao/isam/paradox/ParadoxValues.h"
#include "dao/isam/paradox/ParadoxWriter.h"
#include "dao/isam/paradox/PxlibDocument.h"
#include "dao/DaoErrors.h"
#include "dao/store/NativeStore.h"
#include "dao/sql/DateText.h"
#include "platform/rtl/DateTime.h"

namespace dao::isam::paradox {

namespace {

namespace fs = std::filesystem;
namespace t = store::type;

// Several Paradox types share one DAO type, so the mapping cannot be reversed; the layout keeps
// the original type code for writing.
int daoTypeOf(char paradoxType) {
  switch (paradoxType) {
    case pxfAlpha: return t::Text;
    case pxfDate: case pxfTime: case pxfTimestamp: return t::Date;
    case pxfShort: return t::Integer;
    case pxfLong: case pxfAutoInc: return t::Long;
    case pxfCurrency: return t::Currency;
    case pxfNumber: case pxfBCD: return t::Double;
    case pxfLogical: return t::Boolean;
    case pxfMemoBLOb: case pxfFmtMemoBLOb: return t::Memo;
    default: return t::LongBinary;  // BLOb, OLE, Graphic, Bytes
  }
}

// The lengths a field of each type may have: pxlib's getters copy the header's length into a
// value of the type's own size, so a longer one would overrun it.
bool lengthFits(char type, int length) {
  struct Rule {
    char type;
    int least, most;
  };
  static constexpr Rule kRules[] = {
      {pxfAlpha, 1, 255},   {pxfDate, 4, 4},       {pxfShort, 2, 2},    {pxfLong, 4, 4},       {pxfCurrency, 8, 8},
      {pxfNumber, 8, 8},    {pxfLogical, 1, 1},    {pxfMemoBLOb, 10, 255}, {pxfBLOb, 10, 255}, {pxfFmtMemoBLOb, 10, 255},
      {pxfOLE, 10, 255},    {pxfGraphic, 10, 255}, {pxfTime, 4, 4},     {pxfTimestamp, 8, 8},  {pxfAutoInc, 4, 4},
      {pxfBCD, 17, 17},     {pxfBytes, 1, 255},
  };
  for (const Rule& rule : kRules)
    if (rule.type == type) return length >= rule.least && length <= rule.most;
  // A type without a rule fits no length, so Open refuses it before daoTypeOf's default could take
  // it for a BLOB.
  return false;
}

// Gives an empty text for a date the store cannot keep, where dateOf gives Null. Read uses it for
// times of day, which are fractions of a day from 0 up to 1.
std::string storageDate(TDateTime value) {
  return jetsql::IsStorableDate(value) ? jetsql::FormatStorageDate(value) : std::string();
}

// Frees what pxlib allocated for a value.
struct PxText {
  // The document that allocated the value, whose own free function must release it.
  pxdoc_t* doc;
  char* value = nullptr;
  ~PxText() {
    if (value) doc->free(doc, value);
  }
};

// Decodes one field's raw bytes into a storage value. Open uses it on the records of the file, and
// encodeRow uses it to read back what it has just written.
class Reader {
public:
  Reader(pxdoc_t* doc, const dbase::CodePage& codePage, const MbFile& blobs)
      : doc_(doc), codePage_(codePage), blobs_(blobs) {}

  // A getter result of 0 or less gives Null, except for a Yes/No field. The caller must pass data
  // with at least px_flen bytes behind it, which Open ensures by checking the field lengths.
  store::ForeignValue Read(const pxfield_t& field, char* data) {
    int len = field.px_flen;
    switch (field.px_ftype) {
      case pxfAlpha: {
        PxText text{doc_};
        if (PX_get_data_alpha(doc_, data, len, &text.value) <= 0 || !text.value) return std::monostate{};
        return codePage_.Decode(text.value);
      }
      case pxfDate: {
        long days = 0;
        // Days are counted from 1 January of the year 1, which is day 1; day 730120 is 1 January
        // 2000.
        if (PX_get_data_long(doc_, data, len, &days) <= 0 || days <= 0) return std::monostate{};
        return dateOf(TimeStampToDateTimeChecked(static_cast<int32_t>(days), 0));
      }
      case pxfTime: {
        long msecs = 0;
        if (PX_get_data_long(doc_, data, len, &msecs) <= 0 || msecs < 0 || msecs >= MSecsPerDay) return std::monostate{};
        // Milliseconds since midnight become a fraction of a day: 43200000 gives 0.5, which is
        // noon.
        return storageDate(static_cast<double>(msecs) / MSecsPerDay);
      }
      case pxfTimestamp: {
        double msecs = 0;
        // The negated comparison also turns away a NaN. The upper bound keeps the day count near
        // 4.63 million at most, so the cast to 32 bits below cannot overflow.
        if (PX_get_data_double(doc_, data, len, &msecs) <= 0 || !(msecs > 0) || msecs > 4e14) return std::monostate{};
        auto days = static_cast<int32_t>(msecs / MSecsPerDay);
        // The remainder is the time of day: 172801000 milliseconds split into day 2 and 1000
        // milliseconds.
        return dateOf(TimeStampToDateTimeChecked(days, static_cast<int32_t>(std::fmod(msecs, MSecsPerDay))));
      }
      case pxfShort: {
        short value = 0;
        if (PX_get_data_short(doc_, data, len, &value) <= 0) return std::monostate{};
        return int64_t{value};
      }
      case pxfLong: case pxfAutoInc: {
        long value = 0;
        if (PX_get_data_long(doc_, data, len, &value) <= 0) return std::monostate{};
        return static_cast<int64_t>(value);
      }
      case pxfCurrency: case pxfNumber: {
        double value = 0;
        if (PX_get_data_double(doc_, data, len, &value) <= 0 || !std::isfinite(value)) return std::monostate{};
        if (field.px_ftype == pxfNumber) return value;
        // Currency is held in ten-thousandths, so 12.34 becomes 123400; rounding absorbs the small
        // error a binary real brings to the product.
        return static_cast<int64_t>(std::llround(value * 10000));
      }
      case pxfLogical: {
        char value = 0;
        if (PX_get_data_byte(doc_, data, len, &value) <= 0) return int64_t{0};  // a Yes/No field is never Null
        return int64_t{value ? -1 : 0};
      }
      case pxfBCD: {
        PxText text{doc_};
        // This getter takes the field's number of decimals where the others take its length, and
        // hands back the number as text.
        if (PX_get_data_bcd(doc_, reinterpret_cast<unsigned char*>(data), field.px_fdc, &text.value) <= 0 || !text.value)
          return std::monostate{};
        return std::strtod(text.value, nullptr);
      }
      case pxfBytes: {
        PxText bytes{doc_};
        if (PX_get_data_bytes(doc_, data, len, &bytes.value) <= 0 || !bytes.value) return std::monostate{};
        // The full field length is copied, so a shorter value that was padded with zeros when
        // written comes back with its padding.
        return std::vector<uint8_t>(bytes.value, bytes.value + len);
      }
      default: return blob(field, data);
    }
  }

private:
  // The record holds only a reference that MbFile resolves. A value that is missing or empty
  // becomes Null; a memo is decoded to text through the code page, and the other kinds stay raw
  // bytes.
  store::ForeignValue blob(const pxfield_t& field, char* data) {
    std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(field.px_flen));
    auto value = blobs_.Read(bytes, field.px_ftype == pxfGraphic);
    if (!value || value->empty()) return std::monostate{};
    if (daoTypeOf(field.px_ftype) == t::Memo)
      return codePage_.Decode(std::string_view(reinterpret_cast<const char*>(value->data()), value->size()));
    return std::move(*value);
  }

  static std::optional<TDateTime> TimeStampToDateTimeChecked(int32_t days, int32_t msecs) {
    // Day 3652059 is 31 December 9999, the last day let through.
    if (days <= 0 || days > 3652059 || msecs < 0 || msecs >= MSecsPerDay) return std::nullopt;
    // TTimeStamp holds the time before the date, so the order here is the reverse of the
    // parameters.
    return TimeStampToDateTime({msecs, days});
  }
  static store::ForeignValue dateOf(std::optional<TDateTime> value) {
    if (!value || !jetsql::IsStorableDate(*value)) return std::monostate{};
    return jetsql::FormatStorageDate(*value);
  }

  // None of these is owned: the document, code page and blob file must outlive the Reader.
  pxdoc_t* doc_;
  const dbase::CodePage& codePage_;
  const MbFile& blobs_;
};

// The .mb file beside `path`, in any case of its extension; empty when there is none.
std::string blobFileOf(const fs::path& path) {
  // With an error code, a folder that cannot be opened gives an empty iteration instead of an
  // exception.
  std::error_code error;
  // A bare file name has an empty parent path, which stands for the current folder.
  for (const auto& entry : fs::directory_iterator(path.parent_path().empty() ? fs::path(".") : path.parent_path(), error))
    if (store::SameName(entry.path().stem().string(), path.stem().string()) &&
        store::SameName(entry.path().extension().string(), ".mb"))
      return entry.path().string();
  return {};
}

// Little-endian reads that check no bounds, so callers must know the bytes are there. Bytes 01 02
// give 0x0201, or 513.
uint32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t le32(const uint8_t* p) { return le16(p) | (le16(p + 2) << 16); }

// The key of a password-protected table: at 0x25, or at 0x5C when 0x25 holds the mark that
// says it moved there (Paradox 4 and later); 0 for a table without a password.
uint32_t encryptionOf(const std::vector<uint8_t>& header) {
  constexpr uint32_t kMoved = 0xFF00FF00;
  // The caller has already made sure of 0x58 bytes, enough for this read but not for the one at
  // 0x5C, hence the size test below.
  const uint32_t first = le32(&header[0x25]);
  if (first != kMoved) return first;
  return header.size() >= 0x60 ? le32(&header[0x5C]) : 0;
}

// pxlib follows a table's chain of data blocks without a bound (a chain that loops holds it for
// ever) and trusts the header's sizes: the chain must run from the first block through blocks that
// the file holds, each once, to its end. Password-protected tables are not read (the engine takes
// no Paradox passwords); their blocks would have to be decrypted before the chain could be seen.
void checkTableFile(const std::string& path) {
  constexpr size_t kHeaderFields = 0x58;
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  if (bytes.size() < kHeaderFields) FailNotExpectedFormat(path, "is too short for a Paradox header");
  if (encryptionOf(bytes) != 0) FailNotExpectedFormat(path, "is encrypted (a password-protected table)");
  const size_t headerSize = le16(&bytes[0x02]);
  // The header gives the block size in kilobytes, so a byte of 4 means 4096.
  const size_t blockSize = static_cast<size_t>(bytes[0x05]) * 1024;
  const uint32_t fileBlocks = le16(&bytes[0x0C]);
  if (headerSize < kHeaderFields || headerSize > bytes.size()) FailNotExpectedFormat(path, "gives a header size past its end");
  // A power of two shares no bit with the number below it: 4096 & 4095 is 0, while 3072 & 3071 is
  // 2048 and is refused.
  if (blockSize == 0 || blockSize > 32 * 1024 || (blockSize & (blockSize - 1)) != 0)
    FailNotExpectedFormat(path, "gives a block size of " + std::to_string(blockSize) + " bytes");
  // Blocks are numbered from 1, so one more entry is needed for the last number to be an index.
  std::vector<bool> seen(fileBlocks + 1, false);
  // Block number 0 ends the chain; an empty table may start with it.
  for (uint32_t block = le16(&bytes[0x0E]); block != 0;) {
    // With a header of 2048 bytes and blocks of 2048, block 3 starts at 2048 + 2 * 2048 = 6144.
    const uint64_t at = headerSize + static_cast<uint64_t>(block - 1) * blockSize;
    // The count is tested first because it keeps the index into seen within bounds. The last test
    // wants the whole block inside the file, not just its start.
    if (block > fileBlocks || seen[block] || at + blockSize > bytes.size())
      FailNotExpectedFormat(path, "has a chain of data blocks that leaves the file at block " + std::to_string(block));
    seen[block] = true;
    // A block begins with the number of the next one. Since no block is accepted twice, the loop
    // ends after at most fileBlocks steps.
    block = le16(&bytes[at]);
  }
}

}  // namespace

// Every defect raises, so the caller gets either a complete table or none. The raw check must come
// before pxlib opens the file, because pxlib itself would follow a looping chain.
std::unique_ptr<ParadoxTable> ParadoxTable::Open(const std::string& path, bool readOnly) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) FailFileNotFound(path);
  checkTableFile(path);
  // Declared before the document that is given its address, so that it is destroyed after it.
  std::string errors;
  PxlibDocument document(&errors);
  pxdoc_t* doc = document.doc;
  if (!document.Open(path))
    FailNotExpectedFormat(path, errors.empty() ? "pxlib cannot read it" : errors);
  pxhead_t* head = doc->px_head;
  if (!head || head->px_numfields <= 0 || head->px_recordsize <= 0)
    FailNotExpectedFormat(path, "has no fields");
  // pxlib reads a block cut short as if its missing bytes were there; the header's count of
  // blocks says how long the file must be.
  const uint64_t needed = static_cast<uint64_t>(head->px_headersize) +
                          static_cast<uint64_t>(head->px_fileblocks) * static_cast<uint64_t>(head->px_maxtablesize) * 1024;
  // The block size is in kilobytes here too: a 2048-byte header and 3 blocks of 2 need 2048 + 3 *
  // 2 * 1024 = 8192 bytes.
  if (head->px_maxtablesize <= 0 || needed > fs::file_size(path, error))
    FailNotExpectedFormat(path, "is shorter than the " + std::to_string(head->px_fileblocks) + " blocks its header counts");

  // Stays false when no field can refer to the .mb file, which is then not loaded.
  bool hasBlobs = false;
  auto table = std::unique_ptr<ParadoxTable>(new ParadoxTable());
  table->path_ = path;
  table->readOnly_ = readOnly;
  table->definition_.name = fs::path(path).stem().string();
  const int fieldCount = PX_get_num_fields(doc);
  pxfield_t* fields = PX_get_fields(doc);
  ParadoxLayout& layout = table->layout_;
  layout.recordSize = head->px_recordsize;
  // A header that names no code page is read as 437.
  layout.codePage = head->px_doscodepage > 0 ? head->px_doscodepage : 437;
  layout.fileVersion = head->px_fileversion;
  layout.blockKilobytes = head->px_maxtablesize;
  layout.autoIncrement = head->px_autoinc;
  layout.keyFields = head->px_primarykeyfields;
  // Must be set before the loop below, which decodes the field names with it.
  table->codePage_ = dbase::CodePage(layout.codePage);
  const dbase::CodePage& codePage = table->codePage_;
  int recordBytes = 0;
  for (int i = 0; i < fieldCount; ++i) {
    const pxfield_t& px = fields[i];
    store::FieldDef field;
    field.name = codePage.Decode(px.px_fname ? px.px_fname : "");
    if (field.name.empty()) FailNotExpectedFormat(path, "has a field without a name");
    if (!lengthFits(px.px_ftype, px.px_flen))
      FailNotExpectedFormat(path, "gives field " + field.name + " of type " + std::to_string(px.px_ftype) + " a length of " +
                                      std::to_string(px.px_flen));
    recordBytes += px.px_flen;
    // This keeps every read at the running offset inside the record buffer, which has exactly
    // px_recordsize bytes.
    if (recordBytes > head->px_recordsize) FailNotExpectedFormat(path, "gives its fields more bytes than a record has");
    field.type = daoTypeOf(px.px_ftype);
    field.size = field.type == t::Text ? px.px_flen : store::DefaultFieldSize(field.type);
    if (px.px_ftype == pxfAutoInc) field.attributes |= store::fieldattr::AutoIncrField;
    // A field is marked updatable by the same CanPutType that PutFieldValue asks, so the schema
    // and the writer agree.
    if (!readOnly && CanPutType(px.px_ftype)) field.attributes |= store::fieldattr::UpdatableField;
    hasBlobs = hasBlobs || field.type == t::Memo || field.type == t::LongBinary;
    // The layout keeps the name undecoded, along with the Paradox type, length and decimals, since
    // the file is written anew from it.
    layout.fields.push_back({px.px_fname ? px.px_fname : "", px.px_ftype, px.px_flen, px.px_fdc});
    table->definition_.fields.push_back(std::move(field));
  }
  // The key is made of the first fields, so a count above fieldCount would index past the
  // definition.
  if (head->px_primarykeyfields > 0 && head->px_primarykeyfields <= fieldCount) {
    table->keyed_ = true;
    store::IndexDef key;
    key.name = "PrimaryKey";
    key.primary = key.unique = key.required = true;
    for (int i = 0; i < head->px_primarykeyfields; ++i) key.fields.push_back({table->definition_.fields[i].name});
    table->definition_.indexes.push_back(std::move(key));
  }

  std::string blobFile = blobFileOf(path);
  MbFile blobs(hasBlobs && !blobFile.empty() ? ReadWholeFile(blobFile) : std::vector<uint8_t>(),
               blobFile.empty() ? fs::path(path).replace_extension(".mb").string() : blobFile);

  Reader reader(doc, codePage, blobs);
  const int count = PX_get_num_records(doc);
  for (int recno = 0; recno < count; ++recno) {
    Row row;
    row.bytes.assign(static_cast<size_t>(head->px_recordsize), 0);
    // Records are numbered from 0 for pxlib and from 1 in the message.
    if (!PX_get_record(doc, recno, row.bytes.data()))
      FailNotExpectedFormat(path, "record " + std::to_string(recno + 1) + " cannot be read" +
                                      (errors.empty() ? std::string() : ": " + errors));
    row.values.reserve(static_cast<size_t>(fieldCount));
    int offset = 0;
    for (int i = 0; i < fieldCount; ++i) {
      row.values.push_back(reader.Read(fields[i], row.bytes.data() + offset));
      // Fields lie back to back: after an Alpha of 20 bytes and a Long of 4, the third starts at
      // 24.
      offset += fields[i].px_flen;
    }
    table->rows_.push_back(std::move(row));
  }
  return table;
}

namespace {

// Walks a half-open range of positions in rows_. It holds indexes rather than iterators, so rows
// added during a scan may move the vector without harm. RowId and Value are meaningful only after
// Next has returned true, because current_ starts at 0.
class RowCursor : public store::ForeignCursor {
public:
  RowCursor(const ParadoxTable& table, size_t first, size_t end) : table_(table), next_(first), end_(end) {}
  bool Next() override {
    // The size is read again at each step, so a scan also reaches rows added after it began.
    while (next_ < end_ && next_ < table_.Rows().size()) {
      size_t row = next_++;
      if (table_.Rows()[row].live) {
        current_ = row;
        return true;
      }
    }
    return false;
  }
  int64_t RowId() const override { return static_cast<int64_t>(current_) + 1; }
  store::ForeignValue Value(int column) override {
    if (current_ >= table_.Rows().size()) return std::monostate{};  // an added row a rollback took back
    return table_.Rows()[current_].values.at(static_cast<size_t>(column));
  }

private:
  const ParadoxTable& table_;
  size_t next_, end_, current_ = 0;
};

// The text a refused change of a keyed table gives.
std::string keyedRefusal(const std::string& table) {
  return DaoErrorText(err::ReadOnlyObject) + " (table " + table +
         " is keyed: pxlib writes a keyed table's records but not its .px primary index, so it is not changed)";
}

}  // namespace

std::unique_ptr<store::ForeignCursor> ParadoxTable::Scan() {
  // The end is left open; the table's current size bounds the scan.
  return std::make_unique<RowCursor>(*this, 0, SIZE_MAX);
}

// Gives a cursor over one row, or null for an unknown or deleted one. Row 5 becomes the range from
// 4 up to 5, and the caller still has to call Next to reach it.
std::unique_ptr<store::ForeignCursor> ParadoxTable::Find(int64_t rowId) {
  if (rowId < 1 || static_cast<size_t>(rowId) > rows_.size() || !rows_[static_cast<size_t>(rowId - 1)].live) return nullptr;
  return std::make_unique<RowCursor>(*this, static_cast<size_t>(rowId - 1), static_cast<size_t>(rowId));
}

// Raises unless the table can be changed. The trial write at the end is the costly test, so it
// comes last and its answer is kept.
void ParadoxTable::checkWritable() {
  if (readOnly_) store::Fail(err::ReadOnlyObject);
  if (keyed_) throw store::DaoFailure(err::ReadOnlyObject, keyedRefusal(definition_.name));
  // Whether pxlib would write this table as it is, found once by writing it without records.
  if (!formatRefusal_) {
    try {
      WriteParadoxFile(layout_, {}, path_);
      formatRefusal_ = std::string();
    } catch (const store::DaoFailure& failure) {
      // Only a refusal of the format is remembered. Any other failure passes on and leaves the
      // answer unknown, so the next change tries again.
      if (failure.Number() != err::ReadOnlyObject) throw;
      formatRefusal_ = failure.Message();
    }
  }
  if (!formatRefusal_->empty()) throw store::DaoFailure(err::ReadOnlyObject, *formatRefusal_);
}

size_t ParadoxTable::liveRow(int64_t rowId) const {
  if (rowId < 1 || static_cast<size_t>(rowId) > rows_.size() || !rows_[static_cast<size_t>(rowId - 1)].live)
    store::Fail(err::RecordDeleted);
  return static_cast<size_t>(rowId - 1);
}

// Builds the new form of a row without touching rows_. An update starts from a copy of the current
// bytes, an insert from zeros, and each changed field is encoded into its own slice. The
// auto-increment counter in the layout may move, which is why a Mark records it.
ParadoxTable::Row ParadoxTable::encodeRow(const std::vector<store::ForeignValue>& values, const Row* current) {
  if (values.size() != layout_.fields.size()) store::Fail(err::InvalidArgument);
  std::string errors;
  // No file is opened on this document; it only gives pxlib's put and get calls a context.
  PxlibDocument encoder(&errors);
  const MbFile noBlobs({}, std::string());  // only fields kept in the record are written
  Reader reader(encoder.doc, codePage_, noBlobs);
  Row row;
  row.bytes = current ? current->bytes : std::vector<char>(static_cast<size_t>(layout_.recordSize), 0);
  row.values = values;
  // Counted in a local copy, so a field that fails later leaves the table's counter alone.
  long autoIncrement = layout_.autoIncrement;
  int offset = 0;
  for (size_t i = 0; i < layout_.fields.size(); ++i) {
    const ParadoxLayout::Field& field = layout_.fields[i];
    std::span<char> bytes(row.bytes.data() + offset, static_cast<size_t>(field.length));
    offset += field.length;
    // A value the row already holds keeps its bytes: memos and BLOBs stay in the .mb as they are.
    if (current && current->values[i] == values[i]) continue;
    pxfield_t px{nullptr, field.type, field.length, field.decimals};
    store::ForeignValue value = values[i];
    if (field.type == pxfAutoInc) {
      if (std::holds_alternative<std::monostate>(value)) {
        if (autoIncrement >= 2147483647) store::Fail(err::InvalidArgument);
        // The counter holds the last number used: at 7, a Null field gets 8.
        value = static_cast<int64_t>(++autoIncrement);
        row.values[i] = value;
      } else if (auto given = std::get_if<int64_t>(&value); given && *given > autoIncrement && *given <= 2147483647) {
        // A given number above the counter moves it up, so after 20 the next automatic one is 21.
        // A lower one leaves it unchanged.
        autoIncrement = static_cast<long>(*given);
      }
    }
    PutFieldValue(encoder.doc, px, definition_.fields[i].name, value, codePage_, bytes);
    // The row keeps the value as the file now gives it back (an empty text as Null, a Yes/No as
    // -1 or 0, a whole number given for a Number field as a real).
    row.values[i] = reader.Read(px, bytes.data());
  }
  layout_.autoIncrement = autoIncrement;
  return row;
}

void ParadoxTable::undoTo(const Mark& target) {
  // Entries are undone newest first. A row changed several times thus ends in its oldest state,
  // and an added row is the last in rows_ when its entry is reached, so pop_back removes the right
  // one.
  while (undo_.size() > target.undoCount) {
    Undo& undo = undo_.back();
    if (undo.before) rows_[undo.row] = std::move(*undo.before);
    else rows_.pop_back();
    undo_.pop_back();
  }
  layout_.autoIncrement = target.autoIncrement;
}

// Runs one change so that it either takes effect whole or not at all. The mark is taken before
// apply, and any exception, including one from the file write, returns the rows and the counter to
// it.
template <typename Change>
void ParadoxTable::change(Change&& apply) {
  checkWritable();
  Mark before = mark();
  try {
    apply();
    if (!marks_.Active()) {
      writeFile();
      // Cleared only after the write has succeeded, since a failed write still needs the entries.
      undo_.clear();
    }
  } catch (...) {
    // Inside a transaction this takes back the failed change alone; earlier ones lie below the
    // mark.
    undoTo(before);
    throw;
  }
}

int64_t ParadoxTable::Insert(const std::vector<store::ForeignValue>& values) {
  int64_t rowId = 0;
  change([&] {
    // Encoding comes first because it can refuse a value, and then neither an undo entry nor a row
    // has been added.
    Row row = encodeRow(values, nullptr);
    undo_.push_back({rows_.size(), std::nullopt});
    rows_.push_back(std::move(row));
    rowId = static_cast<int64_t>(rows_.size());
  });
  return rowId;
}

void ParadoxTable::Update(int64_t rowId, const std::vector<store::ForeignValue>& values) {
  change([&] {
    size_t at = liveRow(rowId);
    Row updated = encodeRow(values, &rows_[at]);
    undo_.push_back({at, rows_[at]});
    rows_[at] = std::move(updated);
  });
}

void ParadoxTable::Delete(int64_t rowId) {
  change([&] {
    size_t at = liveRow(rowId);
    // The whole row is saved although only its flag changes, so undoTo can treat a deletion like
    // an update.
    undo_.push_back({at, rows_[at]});
    rows_[at].live = false;
  });
}

void ParadoxTable::Begin() {
  // Emptied before the mark is taken, so the transaction's start is an undo count of 0.
  undo_.clear();
  marks_.Begin(mark());
}

void ParadoxTable::Commit() {
  if (!marks_.Active()) return;
  try {
    // Changes that were all rolled back to a savepoint leave the list empty, and the file is then
    // not rewritten.
    if (!undo_.empty()) writeFile();
  } catch (...) {
    // After a failed write the rows in memory go back to their state at Begin, and the caller
    // still sees the error.
    Rollback();
    throw;
  }
  marks_.End();
  undo_.clear();
}

void ParadoxTable::Rollback() {
  if (!marks_.Active()) return;
  // The file needs no repair, as a transaction's changes stay in memory until Commit. The mark
  // must be used before End closes the transaction.
  undoTo(marks_.AtBegin());
  marks_.End();
}

void ParadoxTable::Savepoint(int level) { marks_.Savepoint(level, mark()); }

// Only the mark is released; the undo entries stay, because an outer rollback may still need them.
void ParadoxTable::Release(int level) { marks_.Release(level); }

void ParadoxTable::RollbackTo(int level) {
  // If the savepoint was set at 3 entries and there are now 5, the last two are undone. Without a
  // mark for the level nothing happens.
  if (auto target = marks_.RollbackTo(level)) undoTo(*target);
}

void ParadoxTable::writeFile() {
  // The spans point into the rows' own bytes, so rows_ must not change until WriteParadoxFile
  // returns.
  std::vector<std::span<const char>> records;
  for (const Row& row : rows_)
    if (row.live) records.emplace_back(row.bytes);
  std::vector<uint8_t> bytes = WriteParadoxFile(layout_, records, path_);
  // The new content is complete in memory before the file is replaced, so a failure to build it
  // leaves the file untouched.
  ReplaceFile(path_, bytes);
}

}  // namespace dao::isam::paradox
