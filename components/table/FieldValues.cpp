// TZedaTable: field values in the record buffers - numbers and dates as DAO hands them, everything
// else as the table's text form - read from DAO, handed to the framework in its binary forms and
// taken back, and passed through the encrypter.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "components/database/DaoApi.h"
#include "components/table/ZedaTable.h"
#include "platform/classes/PropertyAccess.h"
#include "platform/com/Dispatch.h"
#include "platform/com/RecordCursor.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberFormat.h"

namespace {

using enum TFieldType;

constexpr int32_t kRecordDeleted = 3167;
// Day part given to a time-only value, so its text has the same two-part form as other stamps and
// parseStamp accepts it.
constexpr int32_t kTimeOnlyDay = 693594;

// The function-local static is built on the first call and reused by later ones, so reading a
// record does not construct the member anew.
const com::Member& memberBookmark() {
  static const com::Member member("Bookmark");
  return member;
}

const com::Member& memberRecordValues() {
  static const com::Member member("RecordValues");
  return member;
}

const com::Member& memberValue() {
  static const com::Member member("Value");
  return member;
}

bool isDateType(TFieldType type) { return type == ftDate || type == ftTime || type == ftDateTime; }
bool isBlobType(TFieldType type) { return type == ftBlob || type == ftMemo || type == ftGraphic; }

std::string stampText(int32_t date, int32_t time) { return std::to_string(date) + " " + std::to_string(time); }

// The text of a value read from DAO, for a field of `type`.
std::string textOfDaoValue(TFieldType type, const Variant& value) {
  // Empty text is how the record buffers hold null; ReadFieldValue reports such a field as having
  // no value.
  if (value.IsEmptyOrNull()) return {};
  if (isDateType(type)) {
    TTimeStamp stamp = DateTimeToTimeStamp(value.AsDate());
    return stampText(stamp.Date, stamp.Time);
  }
  if (type == ftBoolean) return value.AsBoolean() ? "True" : "False";
  return value.AsString();
}

// "<day> <milliseconds>": both parts, or nothing.
bool parseStamp(const std::string& text, int64_t& day, int64_t& msecs) {
  // Splits at the first blank: "693594 21600000" gives day 693594 and 21600000 milliseconds, which
  // is 06:00. The outputs are assigned only after both parts have parsed, so a failure leaves them
  // untouched.
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return false;
  auto first = TryStrToInt(text.substr(0, blank));
  auto second = TryStrToInt(text.substr(blank + 1));
  if (!first || !second) return false;
  day = *first;
  msecs = *second;
  return true;
}

// Copies bytes instead of casting the pointer, because the framework's buffers are untyped and may
// not be aligned for T. T must be trivially copyable.
template <typename T>
void put(void* destination, T value) {
  std::memcpy(destination, &value, sizeof value);
}

template <typename T>
T get(const void* source) {
  T value{};
  std::memcpy(&value, source, sizeof value);
  return value;
}

// Writes four bytes whatever the integer type, the same width textOfBinary reads back. Empty text
// writes 0 but returns false, meaning null. Text with a fraction is rounded, halves away from
// zero: 2.5 becomes 3.
bool readInteger(const std::string& text, void* destination) {
  if (text.empty()) {
    put<int32_t>(destination, 0);
    return false;
  }
  if (auto value = TryStrToInt(text)) {
    put<int32_t>(destination, static_cast<int32_t>(*value));
  } else if (auto real = TryStrToFloat(text)) {
    put<int32_t>(destination, static_cast<int32_t>(std::lround(*real)));
  }
  return true;
}

bool readBoolean(const std::string& text, void* destination) {
  // The words must be lower case, since only the field's text is lowered before comparing. "-1" is
  // listed so that it becomes 1; as a plain number it would be stored as -1, which textOfBinary
  // turns into empty text, that is, null.
  static const std::pair<const char*, int16_t> words[] = {{"false", 0}, {"no", 0}, {"true", 1}, {"yes", 1},
                                                          {"", 0},      {"-1", 1}};
  for (const auto& [word, value] : words) {
    // The length test must come first: std::equal runs over the length of the text and would read
    // past the end of a shorter word.
    if (text.size() == std::strlen(word) &&
        std::equal(text.begin(), text.end(), word, [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
      put<int16_t>(destination, value);
      return !text.empty();
    }
  }
  if (auto value = TryStrToInt(text)) put<int16_t>(destination, static_cast<int16_t>(*value));
  return true;
}

bool readFloat(const std::string& text, void* destination) {
  if (text.empty()) {
    put<double>(destination, 0.0);
    return false;
  }
  if (auto value = TryStrToFloat(text)) put<double>(destination, *value);
  return true;
}

// A date is passed as its day number, a time as milliseconds since midnight, and a date-time as a
// double counting milliseconds: "2 1000" gives 2 * 86400000 + 1000 = 172801000. Empty text has no
// blank, so it fails to parse and reads as null with the destination untouched.
bool readStamp(TFieldType type, const std::string& text, void* destination) {
  int64_t day = 0, msecs = 0;
  if (!parseStamp(text, day, msecs)) return false;
  if (type == ftDate) put<int32_t>(destination, static_cast<int32_t>(day));
  if (type == ftTime) put<int32_t>(destination, static_cast<int32_t>(msecs));
  if (type == ftDateTime) put<double>(destination, static_cast<double>(day) * MSecsPerDay + static_cast<double>(msecs));
  return true;
}

// ---- Values kept in their own type ----------------------------------------------------------------

bool isIntegerType(TFieldType type) { return type == ftSmallint || type == ftInteger || type == ftAutoInc || type == ftWord; }
bool isFloatType(TFieldType type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }
bool isSmallWhole(VarType type) { return type == VarType::SmallInt || type == VarType::Integer || type == VarType::Byte; }

// Currencies up to 2^53 ten-thousandths divide exactly as their text reads.
constexpr int64_t kExactCurrency = int64_t{1} << 53;

// Whether a DAO value of this variant type is kept as it is for a field of `type`: only where the
// field's read of it equals the read of its text form, so that no program sees a difference.
bool keepsOwnType(TFieldType type, const Variant& value) {
  const VarType vt = value.Type();
  if (isIntegerType(type)) return isSmallWhole(vt);
  if (isFloatType(type)) {
    if (vt == VarType::Double) return std::isfinite(value.AsDouble());
    if (vt == VarType::Currency) return std::abs(value.AsCurrency().scaled) < kExactCurrency;
    return vt == VarType::Single || isSmallWhole(vt);
  }
  if (isDateType(type)) return vt == VarType::Date;
  return false;
}

// The double a finite value's text form (fifteen significant digits) reads back as. When a
// decimal m / 10^p of at most fifteen digits is the double itself, the text is that decimal and
// reads back as the value: decimals of fifteen digits lie further apart than doubles, so only one
// can round to it. Only other values are written out and read back.
double asReadFromText(double value) {
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // 10^-7 ... 10^14: the place of the value's first digit, found without a logarithm. Near a power
  // of ten the place found may be one off, which only sends the value the long way.
  static constexpr double kMagnitudes[] = {1e-7, 1e-6, 1e-5, 1e-4, 1e-3, 1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,
                                           1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14};
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return value;
  if (magnitude >= 1e-7 && magnitude < 1e15) {
    const auto above = std::upper_bound(std::begin(kMagnitudes), std::end(kMagnitudes), magnitude);
    const int exponent = static_cast<int>(above - std::begin(kMagnitudes)) - 8;  // 10^exponent <= magnitude
    const int places = 14 - exponent;
    if (places >= 0 && places <= 22) {
      const double digits = std::nearbyint(value * kPowers[places]);
      if (std::fabs(digits) < 1e15 && digits / kPowers[places] == value) return value;
    }
  }
  char buffer[64];
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  double result = value;
  std::from_chars(buffer, written.ptr, result);
  return result;
}

// The framework's binary form of a value kept in its own type (keepsOwnType said yes).
void readKeptValue(TFieldType type, const Variant& value, void* destination) {
  if (isIntegerType(type)) {
    put<int32_t>(destination, value.AsInteger());
  } else if (isFloatType(type)) {
    const VarType vt = value.Type();
    const bool real = vt == VarType::Double || vt == VarType::Single;
    put<double>(destination, real ? asReadFromText(value.AsDouble()) : value.AsDouble());
  } else {
    const TTimeStamp stamp = DateTimeToTimeStamp(value.AsDate());
    if (type == ftDate) put<int32_t>(destination, stamp.Date);
    if (type == ftTime) put<int32_t>(destination, stamp.Time);
    if (type == ftDateTime)
      put<double>(destination, static_cast<double>(stamp.Date) * MSecsPerDay + static_cast<double>(stamp.Time));
  }
}

// The text of a binary value the framework hands over.
// The bytes of the first `count` characters of a UTF-8 text, but no more than `bytes`: a text
// that is not UTF-8 stays within the buffer too.
size_t leadingCharacters(const std::string& text, size_t count, size_t bytes) {
  size_t end = 0;
  for (size_t seen = 0; end < text.size() && seen < count; ++seen) {
    size_t next = end + 1;
    while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
    if (next > bytes) break;
    end = next;
  }
  return end;
}

std::string textOfBinary(const TField& field, const void* source) {
  if (!source) return {};
  switch (field.DataType()) {
    case ftString:
      // Whole, however long: TStringField hands its text zero-terminated, and DAO refuses a text
      // its field cannot hold when the record is posted.
      return std::string(static_cast<const char*>(source));
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
      return std::to_string(get<int32_t>(source));
    case ftBoolean: {
      int16_t value = get<int16_t>(source);
      return value == 0 ? "False" : value == 1 ? "True" : "";
    }
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return FloatToStr(get<double>(source));
    case ftDate:
      return std::to_string(get<int32_t>(source)) + " 0";
    case ftTime:
      return stampText(kTimeOnlyDay, get<int32_t>(source));
    case ftDateTime: {
      auto msecs = static_cast<int64_t>(std::llround(get<double>(source)));
      return stampText(static_cast<int32_t>(msecs / MSecsPerDay), static_cast<int32_t>(msecs % MSecsPerDay));
    }
    default:
      return {};
  }
}

}  // namespace

// ---- The encrypter --------------------------------------------------------------------------------

bool TZedaTable::passesEncrypter(const TField& field) const {
  // Ask this before calling decrypt or encrypt: both use the encrypter and its two properties
  // without checking that they are there.
  return encrypterReady_ && (field.DataType() == ftString || field.IsBlob());
}

// The encrypter works through a pair of linked properties: writing the encoded text to one makes
// the plain text readable from the other. encrypt uses the same pair the other way round, so the
// write must come before the read.
std::string TZedaTable::decrypt(const std::string& text) {
  encoderProperty_->Set(*encrypter_, text);
  return std::get<std::string>(decoderProperty_->Get(*encrypter_));
}

std::string TZedaTable::encrypt(const std::string& text) {
  decoderProperty_->Set(*encrypter_, text);
  return std::get<std::string>(encoderProperty_->Get(*encrypter_));
}

// ---- Reading a record from DAO -----------------------------------------------------------------------

void TZedaTable::bindFieldComponents() {
  // Keeps one entry per field definition, null where no component exists, so that an index here
  // also fits the buffer's values and the DAO Fields collection. The pointers are not owned; the
  // list must be rebuilt when the field components change.
  fieldOfDef_.clear();
  for (const auto& definition : FieldDefs()) fieldOfDef_.push_back(FindField(definition->Name()));
}

// The values of the record `source` stands on, all in one call where the recordset can; null
// (read field by field) where it cannot or the call fails for another reason than a deleted record.
// False when DAO reports the record deleted by another user. The table's own recordset hands its
// values over by reference through its typed cursor; others give a variant array, kept in `held`.
bool TZedaTable::readWholeRecord(const Variant& source, Variant& held, const std::vector<Variant>*& values) {
  values = nullptr;
  try {
    if (&source == &recordset_ && cursor_) {
      values = &cursor_->CurrentValues();
    } else if (readsWholeRecords_) {
      held = memberRecordValues().Get(source);
      if (held.IsArray()) values = &held.Array().items;
    }
  } catch (const EOleException& error) {
    if (error.Number() == kRecordDeleted) return false;
  } catch (const Exception&) {
  }
  return true;
}

namespace {

int32_t bookmarkNumber(const Variant& bookmark) {
  std::string bytes = bookmark.AsBytes();
  int32_t number = 0;
  if (bytes.size() >= 4) std::memcpy(&number, bytes.data(), 4);
  return number;
}

}  // namespace

// Copies the current DAO record into `buffer`; false when DAO reports it deleted by another user.
bool TZedaTable::FillRecordBuffer(const Variant& source, TRecordBuffer buffer, const com::IRecordCursor::Step* step) {
  TZedaRecordHeader& header = Header(buffer);
  // The fetch stands on a record, so the bookmark is read without asking BOF and EOF first.
  const bool typed = &source == &recordset_ && cursor_;
  if (!bookmarkable_) {
    header.bookmark = 0;
  } else if (step) {
    header.bookmark = step->bookmark;
  } else {
    header.bookmark = typed ? cursor_->BookmarkNumber() : bookmarkNumber(memberBookmark().Get(source));
  }
  header.recNo = currentRecNo_;
  header.flag = TBookmarkFlag::bfCurrent;
  Variant held;
  const std::vector<Variant>* recordValues = nullptr;
  if (step) {
    if (step->deleted) return false;
    recordValues = step->values;
  } else if (!readWholeRecord(source, held, recordValues)) {
    return false;
  }
  const bool ownFields = &source == &recordset_;
  const size_t count = std::min(fieldOfDef_.size(), header.values.size());
  for (size_t i = 0; i < count; ++i) {
    TField* field = fieldOfDef_[i];
    if (!field) continue;
    const TFieldType type = field->DataType();
    TZedaRecordHeader::Value& slot = header.values[i];
    slot.changed = false;
    const bool read = !isBlobType(type) || (type == ftMemo && cacheMemos_) || (type == ftBlob && cacheBlobs_);
    if (!read) {
      slot.SetText(passesEncrypter(*field) ? decrypt({}) : std::string());
      continue;
    }
    auto daoField = [&] {
      return ownFields ? daoFields()[i] : daoapi::Item(daoapi::Get(source, "Fields"), static_cast<int32_t>(i));
    };
    Variant fieldValue;
    const Variant* value = nullptr;
    if (recordValues && i < recordValues->size()) {
      value = &(*recordValues)[i];
    } else {
      fieldValue = Variant::Null();
      try {
        fieldValue = memberValue().Get(daoField());
      } catch (const EOleException& error) {
        if (error.Number() == kRecordDeleted) return false;
      } catch (const Exception&) {
      }
      value = &fieldValue;
    }
    const bool encrypted = passesEncrypter(*field);
    if (!encrypted && keepsOwnType(type, *value)) {
      slot.read = *value;
      slot.textMade = false;
      continue;
    }
    std::string text = type == ftBlob ? BlobValueToText(static_cast<TBlobField&>(*field), *value,
                                                        daoapi::Get(daoField(), "FieldSize").AsInteger())
                                      : textOfDaoValue(type, *value);
    if (encrypted) text = decrypt(text);
    slot.SetText(std::move(text));
  }
  return true;
}

const std::string& TZedaTable::TextOf(const TZedaRecordHeader::Value& value, const TField& field) {
  if (!value.textMade) {
    value.text = textOfDaoValue(field.DataType(), value.read);
    value.textMade = true;
  }
  return value.text;
}

// `count` is the field's size in DAO and caps binary data: 12 bytes with a count of 10 are cut to
// 10. For a memo it matters only when it is zero or less, which gives empty text.
std::string TZedaTable::BlobValueToText(const TBlobField& field, const Variant& value, int32_t count) {
  if (value.IsEmptyOrNull() || count <= 0) return {};
  if (field.BlobType() == ftMemo) return value.AsString();
  std::string bytes = value.IsArray() ? value.AsBytes() : value.AsString();
  if (bytes.size() > static_cast<size_t>(count)) bytes.resize(static_cast<size_t>(count));
  return bytes;
}

Variant TZedaTable::TextToBlobValue(const TBlobField& field, const std::string& text) {
  if (field.BlobType() == ftMemo) return Variant(text);
  return Variant::FromBytes(text);
}

// ---- The framework's reads and writes ---------------------------------------------------------------

TZedaRecordHeader::Value* TZedaTable::valueOf(TRecordBuffer buffer, const TField& field) {
  if (!buffer) return nullptr;
  // Field numbers start at 1 and the values at 0, so field 1 is values[0]. A field number of 0
  // gives -1 and therefore no value.
  int index = field.FieldNo() - 1;
  auto& values = Header(buffer).values;
  return index >= 0 && index < static_cast<int>(values.size()) ? &values[static_cast<size_t>(index)] : nullptr;
}

bool TZedaTable::ReadFieldValue(TField* field, void* destination) {
  TRecordBuffer buffer = cursorOpen_ ? StateBuffer() : nullptr;
  if (!buffer) return false;
  if (field->FieldKind() != TFieldKind::fkData) {
    const char* area = buffer + calcOffset_ + field->Offset();
    if (area[0] != 1) return false;
    if (destination) std::memcpy(destination, area + 1, static_cast<size_t>(field->DataSize()));
    return true;
  }
  const TZedaRecordHeader::Value* value = valueOf(buffer, *field);
  if (!value) return false;
  if (!value->read.IsEmpty()) {
    if (destination) readKeptValue(field->DataType(), value->read, destination);
    return true;
  }
  const std::string& text = value->text;
  if (!destination) return !text.empty();
  switch (field->DataType()) {
    case ftString: {
      // Bounded to the field's size in characters: an encrypter may hand back a longer text than
      // the field holds. A text of no more bytes than both bounds has no more characters either.
      const auto characters = static_cast<size_t>(std::max(field->Size(), 0));
      const auto bytes = static_cast<size_t>(std::max(field->DataSize() - 1, 0));
      const size_t length = text.size() <= std::min(characters, bytes) ? text.size()
                                                                         : leadingCharacters(text, characters, bytes);
      std::memcpy(destination, text.data(), length);
      static_cast<char*>(destination)[length] = '\0';
      return true;
    }
    case ftSmallint:
    case ftInteger:
    case ftAutoInc:
    case ftWord:
    case ftBytes:
      return readInteger(text, destination);
    case ftBoolean:
      return readBoolean(text, destination);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return readFloat(text, destination);
    case ftDate:
    case ftTime:
    case ftDateTime:
      return readStamp(field->DataType(), text, destination);
    default:
      return false;
  }
}

void TZedaTable::WriteFieldValue(TField* field, const void* source) {
  TRecordBuffer buffer = StateBuffer();
  if (!buffer) return;
  if (field->FieldKind() == TFieldKind::fkData) {
    field->Validate(source);
    if (field->ReadOnly()) return;
    TZedaRecordHeader::Value* value = valueOf(buffer, *field);
    if (!value) return;
    value->SetText(textOfBinary(*field, source));
    value->changed = true;
  } else {
    char* area = buffer + calcOffset_ + field->Offset();
    area[0] = source ? 1 : 0;
    if (source) std::memcpy(area + 1, source, static_cast<size_t>(field->DataSize()));
  }
  TDataSetState state = State();
  if (state != TDataSetState::dsCalcFields && state != TDataSetState::dsFilter && state != TDataSetState::dsNewValue) {
    DataEvent(TDataEvent::deFieldChange, {.field = field});
  }
}

void TZedaTable::MemoDisplayText(TField* field, std::string& text, bool displayText) {
  // Without caching the buffers hold no memo text, so a fixed placeholder stands in for it.
  if (!cacheMemos_) {
    text = displayText ? "(Memo)" : "(MEMO)";
    return;
  }
  const TZedaRecordHeader::Value* value = valueOf(StateBuffer(), *field);
  if (!value) return;
  // Shows the first line only: a memo of "ab", a line break and "cd" displays "ab". With no
  // carriage return, find gives npos and the whole text is taken.
  text = value->text.substr(0, value->text.find('\r'));
}
