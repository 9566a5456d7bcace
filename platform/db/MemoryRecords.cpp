// TMemoryDataSet: the layout of its records and the conversion of loaded values.

#include <cstring>

#include "platform/db/DBErrors.h"
#include "platform/db/MemoryDataSet.h"

namespace {

// Gives the length of a value without its has-value byte. A string takes one byte more for the
// closing zero, and ftVarBytes two more for its length prefix. A type outside the list gives 0,
// which makes storeValue record it as null; BLOB types also end there, but their values live in
// the record's BLOB strings.
int binarySize(TFieldType type, int size) {
  switch (type) {
    case TFieldType::ftString:
      return size + 1;
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftDate:
    case TFieldType::ftTime:
      return 4;
    case TFieldType::ftBoolean:
      return 2;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftDateTime:
      return 8;
    case TFieldType::ftBytes:
      return size;
    case TFieldType::ftVarBytes:
      return size + 2;
    default:
      return 0;
  }
}

bool isBlobType(TFieldType type) {
  return type == TFieldType::ftBlob || type == TFieldType::ftMemo || type == TFieldType::ftGraphic;
}

std::string bytesOf(const Variant& value) {
  if (value.IsArray() && value.Array().elementType == VarType::Byte) return value.AsBytes();
  return value.AsString();
}

template <typename T>
void put(uint8_t* target, T value) {
  std::memcpy(target, &value, sizeof value);
}

// Writes a non-null value's binary form; raises the variant's conversion errors.
void storeBinary(TFieldType type, int size, const Variant& value, uint8_t* target) {
  switch (type) {
    case TFieldType::ftString: {
      std::string text = value.AsString();
      // The closing zero is not written here: it comes from the zero-filled buffer that storeValue
      // passes. With size 3, "abcd" leaves a, b, c and 0.
      std::memcpy(target, text.data(), std::min(text.size(), static_cast<size_t>(size)));
      break;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
      put<int32_t>(target, value.AsInteger());
      break;
    case TFieldType::ftBoolean:
      put<int16_t>(target, value.AsBoolean() ? 1 : 0);
      break;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
      put<double>(target, value.AsDouble());
      break;
    case TFieldType::ftDate:
      put<int32_t>(target, DateTimeToTimeStamp(value.AsDate()).Date);
      break;
    case TFieldType::ftTime:
      put<int32_t>(target, DateTimeToTimeStamp(value.AsDate()).Time);
      break;
    case TFieldType::ftDateTime: {
      TTimeStamp stamp = DateTimeToTimeStamp(value.AsDate());
      // Days and milliseconds merge into one count of milliseconds: day 2 at one second past
      // midnight gives 2 * 86,400,000 + 1,000 = 172,801,000.
      put<double>(target, static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time);
      break;
    }
    case TFieldType::ftBytes: {
      std::string bytes = bytesOf(value);
      std::memcpy(target, bytes.data(), std::min(bytes.size(), static_cast<size_t>(size)));
      break;
    }
    case TFieldType::ftVarBytes: {
      std::string bytes = bytesOf(value);
      // The prefix has 16 bits, so the length is capped at 65535 as well as at the column's size.
      // Six bytes for a column of size 4 store the prefix 4 and the first four bytes.
      auto length = static_cast<uint16_t>(std::min(bytes.size(), static_cast<size_t>(std::min(size, 65535))));
      put<uint16_t>(target, length);
      std::memcpy(target + 2, bytes.data(), length);
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Places the columns one after another without alignment, which is why values are moved with
// memcpy. Integer, string of size 10 and float get the offsets 0, 5 and 17, and rowSize_ becomes
// 26. The members are replaced only at the end, so a raise keeps the old layout.
void TMemoryDataSet::buildLayout() {
  std::vector<Slot> slots;
  int offset = 0;
  int blobs = 0;
  for (const auto& definition : FieldDefs()) {
    Slot slot{definition->Name(), definition->DataType(), definition->Size()};
    slot.dataSize = binarySize(slot.type, slot.size);
    if (isBlobType(slot.type)) {
      slot.blobIndex = blobs++;
    } else {
      slot.offset = offset;
      offset += 1 + slot.dataSize;
    }
    slots.push_back(slot);
  }
  auto sameShape = [](const Slot& a, const Slot& b) { return a.type == b.type && a.size == b.size; };
  // Stored records were written with the old offsets, so types and sizes must match in the same
  // order. Names are not compared: renaming a column keeps the records.
  if (!rows_.empty() && !std::equal(slots.begin(), slots.end(), slots_.begin(), slots_.end(), sameShape)) {
    DatabaseError("The records held do not fit the field definitions; empty the dataset first", this);
  }
  slots_ = std::move(slots);
  rowSize_ = offset;
  blobCount_ = blobs;
}

void TMemoryDataSet::storeValue(const Slot& slot, const Variant& value, uint8_t* data,
                                std::vector<std::string>& blobs) {
  try {
    if (slot.blobIndex >= 0) {
      blobs[static_cast<size_t>(slot.blobIndex)] = value.IsEmptyOrNull() ? std::string() : bytesOf(value);
      return;
    }
    uint8_t* target = data + slot.offset;
    // Conversion goes to a scratch buffer first, so a value that raises leaves the record's bytes
    // as they were. For a null the zeros are copied, which also wipes an earlier value.
    std::vector<uint8_t> binary(static_cast<size_t>(slot.dataSize), 0);
    bool present = !value.IsEmptyOrNull() && slot.dataSize > 0;
    if (present) storeBinary(slot.type, slot.size, value, binary.data());
    target[0] = present ? 1 : 0;
    std::memcpy(target + 1, binary.data(), binary.size());
  } catch (const EDatabaseError&) {
    throw;
  } catch (const Exception&) {
    std::string shown = value.IsArray() ? std::string("array") : value.AsString();
    throw EDatabaseError(dberrors::FieldInvalidValue(shown, slot.name));
  }
}

TMemoryDataSet::Row TMemoryDataSet::newRow(uint32_t id) const {
  // make_unique zeroes the array, so every has-value byte is 0 and the new record starts with all
  // its columns null.
  return Row{id, std::make_unique<uint8_t[]>(static_cast<size_t>(rowSize_)),
             std::vector<std::string>(static_cast<size_t>(blobCount_))};
}

// All ftAutoInc columns share one counter. A given value only raises it: after 4, a given 10 moves
// it to 10 and the next null gets 11, while a given 2 leaves it at 4.
void TMemoryDataSet::numberAutoIncrements(Row& row) {
  for (const Slot& slot : slots_) {
    if (slot.type != TFieldType::ftAutoInc) continue;
    uint8_t* target = row.data.get() + slot.offset;
    int32_t value = 0;
    if (target[0]) {
      std::memcpy(&value, target + 1, sizeof value);
      lastAutoInc_ = std::max(lastAutoInc_, value);
      continue;
    }
    value = ++lastAutoInc_;
    target[0] = 1;
    std::memcpy(target + 1, &value, sizeof value);
  }
}

void TMemoryDataSet::AddRecord(const std::vector<Variant>& values) {
  CheckInactive();
  if (FieldDefs().Count() == 0) DatabaseError("The dataset has no field definitions", this);
  buildLayout();
  Row row = newRow(nextId_);
  size_t count = std::min(values.size(), slots_.size());
  for (size_t i = 0; i < count; ++i) storeValue(slots_[i], values[i], row.data.get(), row.blobs);
  // Runs after all conversions, so a rejected record uses up neither a number nor an id.
  numberAutoIncrements(row);
  ++nextId_;
  rows_.push_back(std::move(row));
}
