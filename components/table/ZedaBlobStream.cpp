// TZedaBlobStream: the whole value of one memo or BLOB field of one record buffer, in memory.

#include <algorithm>
#include <cstring>

#include "components/database/DaoApi.h"
#include "components/table/TableMessages.h"
#include "components/table/ZedaTable.h"
#include "platform/classes/ExceptionHandler.h"
#include "platform/db/BinaryFields.h"
#include "platform/db/DBErrors.h"

std::unique_ptr<TStream> TZedaTable::OpenBlobStream(TField* field, TBlobStreamMode mode) {
  auto* blob = dynamic_cast<TBlobField*>(field);
  if (!blob) DatabaseError(dberrors::FieldNotBlob(field->DisplayName()), this);
  return std::make_unique<TZedaBlobStream>(*blob, mode);
}

TZedaBlobStream::TZedaBlobStream(TBlobField& field, TBlobStreamMode mode)
    : field_(field), table_(static_cast<TZedaTable&>(*field.DataSet())) {
  if (mode == TBlobStreamMode::bmWrite && table_.readOnly_) throw EDatabaseError(tablemsg::kWriteReadOnly);
  buffer_ = table_.StateBuffer();
  if (!buffer_) return;
  if (mode == TBlobStreamMode::bmWrite) {
    store();
    return;
  }
  if (!field.Modified()) readValue();
}

TZedaBlobStream::~TZedaBlobStream() {
  if (modified_) {
    try {
      table_.DataEvent(TDataEvent::deFieldChange, {.field = &field_});
    } catch (...) {
      HandleApplicationException(std::current_exception(), &table_);
    }
  }
  data_.clear();
  buffer_ = nullptr;
  open_ = false;
}

// Cached values are in the buffer already; the others come from DAO. A new record shows the
// field's default until something is written.
void TZedaBlobStream::readValue() {
  TZedaRecordHeader::Value* value = table_.valueOf(buffer_, field_);
  if (!value) return;
  const TFieldType type = field_.DataType();
  const bool cached = (type == TFieldType::ftMemo && table_.cacheMemos_) || (type == TFieldType::ftBlob && table_.cacheBlobs_);
  if (!cached) {
    data_ = readFromDao(*value);
    return;
  }
  data_ = value->text;
  if (value->changed) return;
  const int index = field_.FieldNo() - 1;
  if (data_.empty() && TZedaTable::Header(buffer_).recNo == -1 && index < table_.defaultValues_.Count()) {
    data_ = table_.defaultValues_.Strings(index);
  }
}

// Reads the value of the buffer's record. In browse state DAO's cursor goes there and back; while
// a record is edited or inserted, moving the cursor would end DAO's edit (and beginning it again
// would forget the record as the edit first read it), so another record is read through a clone.
std::string TZedaBlobStream::readFromDao(TZedaRecordHeader::Value& value) {
  const TZedaRecordHeader& header = TZedaTable::Header(buffer_);
  const int index = field_.FieldNo() - 1;
  const bool editing = table_.State() == TDataSetState::dsEdit || table_.State() == TDataSetState::dsInsert;
  if (table_.State() == TDataSetState::dsInsert && header.recNo == -1) {
    std::string data = value.text;
    if (data.empty() && index < table_.defaultValues_.Count()) data = table_.defaultValues_.Strings(index);
    return data;
  }
  if (!value.text.empty() || value.changed) return value.text;
  const int32_t saved = table_.BookmarkValueOf(table_.recordset_);
  const bool other = header.bookmark > 0 && header.bookmark != saved;
  const bool moves = other && !editing;
  std::string data;
  if (moves) table_.GotoBookmarkValue(header.bookmark);
  try {
    Variant daoField = table_.daoFields()[static_cast<size_t>(index)];
    Variant clone;  // outlives the field read from it
    if (other && editing) {
      clone = daoapi::Call(table_.recordset_, "Clone");
      daoapi::Put(clone, "Bookmark", table_.daoBookmark(header.bookmark));
      daoField = daoapi::Get(daoapi::Get(clone, "Fields"), "Item", {index});
    }
    data = TZedaTable::BlobValueToText(field_, daoapi::Get(daoField, "Value"),
                                       daoapi::Get(daoField, "FieldSize").AsInteger());
    if (table_.encrypterReady_) data = table_.decrypt(data);
  } catch (const Exception&) {
    data.clear();
    if (!table_.forwardOnly() && table_.State() == TDataSetState::dsBrowse) table_.RecoverAfterDelete();
  }
  if (moves && saved > 0) table_.GotoBookmarkValue(saved);
  return data;
}

void TZedaBlobStream::store() {
  modified_ = true;
  if (TZedaRecordHeader::Value* value = table_.valueOf(buffer_, field_)) {
    value->text = data_;
    value->changed = true;
  }
}

int64_t TZedaBlobStream::Read(void* buffer, int64_t count) {
  if (!open_ || position_ < 0) return 0;
  int64_t available = std::min(count, Size() - position_);
  if (available <= 0) return 0;
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(available));
  position_ += available;
  return available;
}

// Everything after the written bytes is discarded: a write in the middle truncates.
int64_t TZedaBlobStream::Write(const void* buffer, int64_t count) {
  if (!open_ || !buffer_ || count <= 0) return 0;
  data_.resize(static_cast<size_t>(position_), '\0');
  data_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
  store();
  position_ += count;
  return count;
}

int64_t TZedaBlobStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : Size();
  if (base + offset < 0) throw EStreamError("Invalid stream position");
  position_ = base + offset;
  return position_;
}

void TZedaBlobStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("Invalid stream size");
  if (!open_ || !buffer_) return;
  data_.resize(static_cast<size_t>(size), '\0');
  store();
}
