// TMemoryDataSet's BLOB stream: the value of one BLOB field of the record buffer the state
// designated when the stream was opened, read and written in place. A stream must not outlive
// that record's stay in the buffer (it is opened, used and closed within one operation).

#include <algorithm>
#include <cstring>

#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/MemoryDataSet.h"

class TMemoryDataSet::BlobStream : public TStream {
public:
  BlobStream(TMemoryDataSet& dataSet, TField& field, TBlobStreamMode mode) : dataSet_(dataSet), field_(field) {
    TRecordBuffer buffer = dataSet.StateBuffer();
    const Slot* slot = dataSet.slotOf(&field);
    if (buffer && slot && slot->blobIndex >= 0) {
      value_ = &header(buffer).blobs[static_cast<size_t>(slot->blobIndex)];
    }
    if (mode == TBlobStreamMode::bmWrite && value_) {
      value_->clear();
      modified_ = true;
    }
  }

  // Tells the dataset's links that the value changed; nothing may escape a destructor.
  ~BlobStream() override {
    if (!modified_) return;
    try {
      dataSet_.DataEvent(TDataEvent::deFieldChange, {.field = &field_});
    } catch (...) {
      dataSet_.ReportError(std::current_exception());
    }
  }

  int64_t Read(void* buffer, int64_t count) override {
    if (!value_ || count <= 0 || position_ >= size()) return 0;
    int64_t n = std::min(count, size() - position_);
    std::memcpy(buffer, value_->data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
  }

  int64_t Write(const void* buffer, int64_t count) override {
    if (!value_ || count <= 0) return 0;
    if (position_ + count > size()) value_->resize(static_cast<size_t>(position_ + count), '\0');
    std::memcpy(value_->data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    modified_ = true;
    return count;
  }

  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? position_ : size();
    if (base + offset < 0) throw EStreamError("Invalid stream position");
    position_ = base + offset;
    return position_;
  }

  void SetSize(int64_t size) override {
    if (size < 0) throw EStreamError("Invalid stream size");
    if (!value_) return;
    value_->resize(static_cast<size_t>(size), '\0');
    modified_ = true;
  }

  int64_t Size() override { return size(); }

private:
  int64_t size() const { return value_ ? static_cast<int64_t>(value_->size()) : 0; }

  TMemoryDataSet& dataSet_;
  TField& field_;
  std::string* value_ = nullptr;  // the field's value in the record buffer; null without one
  int64_t position_ = 0;
  bool modified_ = false;
};

std::unique_ptr<TStream> TMemoryDataSet::OpenBlobStream(TField* field, TBlobStreamMode mode) {
  return std::make_unique<BlobStream>(*this, *field, mode);
}
