/*
 * Implements fields holding raw bytes, in two families. Byte-string fields move their value
 * through a record buffer of DataSize() bytes with GetData and SetData; the variable-length kind
 * puts a length in front. BLOB fields move theirs through streams that the data set creates, so
 * they need a data set, and their string, variant and file access is built on SaveToStream and
 * LoadFromStream.
 */
#include "platform/db/BinaryFields.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"

namespace {

// Memo content becomes a string variant, other BLOB content a byte array, so callers can tell text
// from binary.
Variant bytesOrText(TFieldType type, const std::string& bytes) {
  return type == TFieldType::ftMemo ? Variant(bytes) : Variant::FromBytes(bytes);
}

std::string bytesOf(const Variant& value) {
  // Byte arrays are taken as they are; other values go through their text form.
  if (value.IsArray() && value.Array().elementType == VarType::Byte) return value.AsBytes();
  return value.AsString();
}

}  // namespace

// ---- Fixed and variable byte strings ----------------------------------------------------------

void TBytesField::DeclarePublished(TPublished<TBytesField>& p) {
  // The default repeats the 16 passed to TField by the constructor, so the two must change
  // together.
  p.Property("Size", &TBytesField::Size, &TBytesField::SetSize).Default(16);
}

TBytesField::TBytesField(TComponent* owner) : TBytesField(owner, TFieldType::ftBytes) {}

TBytesField::TBytesField(TComponent* owner, TFieldType type) : TField(owner, type, 16) {}

TVarBytesField::TVarBytesField(TComponent* owner) : TBytesField(owner, TFieldType::ftVarBytes) {}

std::string TBytesField::readBytes() const {
  std::string buffer(static_cast<size_t>(DataSize()), '\0');
  // GetData returning false gives an empty string rather than a buffer of zeros.
  return GetData(buffer.data()) ? buffer : std::string();
}

void TBytesField::writeBytes(const std::string& bytes) {
  std::string buffer(static_cast<size_t>(DataSize()), '\0');
  // Longer input is cut and shorter input keeps the zero padding: with a DataSize() of 16, 3 bytes
  // are followed by 13 zeros.
  std::memcpy(buffer.data(), bytes.data(), std::min(bytes.size(), buffer.size()));
  SetData(buffer.data());
}

std::string TVarBytesField::readBytes() const {
  std::string buffer(static_cast<size_t>(DataSize()), '\0');
  if (!GetData(buffer.data())) return {};
  uint16_t length = 0;
  std::memcpy(&length, buffer.data(), sizeof length);
  // Skips the two-byte length and limits it to Size(): a stored length of 10 with a Size() of 4
  // yields at most 4 bytes.
  return buffer.substr(2, std::min<size_t>(length, static_cast<size_t>(Size())));
}

void TVarBytesField::writeBytes(const std::string& bytes) {
  std::string buffer(static_cast<size_t>(DataSize()), '\0');
  // The cap at 65535 keeps the length within the 16-bit prefix; 70000 would otherwise wrap to
  // 4464. The copy below relies on DataSize() covering the prefix plus Size() bytes.
  auto length = static_cast<uint16_t>(std::min(bytes.size(), static_cast<size_t>(std::min(Size(), 65535))));
  std::memcpy(buffer.data(), &length, sizeof length);
  std::memcpy(buffer.data() + 2, bytes.data(), length);
  SetData(buffer.data());
}

std::string TBytesField::AsString() const { return readBytes(); }

void TBytesField::SetAsString(const std::string& value) { writeBytes(value); }

Variant TBytesField::AsVariant() const {
  // Tested first because readBytes returns an empty string for null, which would become an empty
  // byte array.
  if (IsNull()) return Variant::Null();
  return Variant::FromBytes(readBytes());
}

void TBytesField::SetAsVariant(const Variant& value) {
  if (!setNullVariant(value)) writeBytes(bytesOf(value));
}

// ---- BLOB fields --------------------------------------------------------------------------------

void TBlobField::DeclarePublished(TPublished<TBlobField>& p) {
  p.Property("Size", &TBlobField::Size, &TBlobField::SetSize).Default(0);
}

TBlobField::TBlobField(TComponent* owner) : TBlobField(owner, TFieldType::ftBlob) {}

TBlobField::TBlobField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}

TMemoField::TMemoField(TComponent* owner) : TBlobField(owner, TFieldType::ftMemo) {}

TGraphicField::TGraphicField(TComponent* owner) : TBlobField(owner, TFieldType::ftGraphic) {}

void TBlobField::SaveToStream(TStream& target) const {
  if (!DataSet()) DatabaseError(dberrors::FieldHasNoDataSet(FieldName()));
  // The const_cast is needed because CreateBlobStream takes a non-const field; the stream is
  // opened for reading only.
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), TBlobStreamMode::bmRead);
  // As in the VCL, a count of 0 means the whole source, not zero bytes.
  target.CopyFrom(*stream, 0);
}

void TBlobField::LoadFromStream(TStream& source) {
  if (!DataSet()) DatabaseError(dberrors::FieldHasNoDataSet(FieldName()));
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, TBlobStreamMode::bmWrite);
  stream->CopyFrom(source, 0);
}

void TBlobField::SaveToFile(const std::string& path) const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  bytes.SaveToFile(path);
}

void TBlobField::LoadFromFile(const std::string& path) {
  TMemoryStream bytes;
  // The file is read into memory before the BLOB is opened for writing, so a failed read leaves
  // the field untouched.
  bytes.LoadFromFile(path);
  LoadFromStream(bytes);
}

int64_t TBlobField::BlobSize() const {
  if (!DataSet()) DatabaseError(dberrors::FieldHasNoDataSet(FieldName()));
  // Opens a new read stream on each call just to ask its size; the stream is gone when the
  // statement ends.
  return DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), TBlobStreamMode::bmRead)->Size();
}

std::string TBlobField::AsString() const {
  TMemoryStream bytes;
  SaveToStream(bytes);
  return bytes.Bytes();
}

void TBlobField::SetAsString(const std::string& value) {
  TMemoryStream bytes(value);
  LoadFromStream(bytes);
}

Variant TBlobField::AsVariant() const {
  if (IsNull()) return Variant::Null();
  return bytesOrText(DataType(), AsString());
}

void TBlobField::SetAsVariant(const Variant& value) {
  if (!setNullVariant(value)) SetAsString(bytesOf(value));
}

void TBlobField::Clear() {
  if (!DataSet()) DatabaseError(dberrors::FieldHasNoDataSet(FieldName()));
  // Opens the value for writing and closes it with nothing written, which leaves it empty.
  DataSet()->CreateBlobStream(this, TBlobStreamMode::bmWrite).reset();
  modified_ = true;
}

// Gives a memo's real text only when displayText is false; otherwise a type name in brackets,
// upper case if there is a value. If FieldTypeName returns "Memo", a filled field shows "(MEMO)"
// and a null one "(Memo)".
void TBlobField::GetText(std::string& text, bool displayText) const {
  if (!displayText && DataType() == TFieldType::ftMemo) {
    text = AsString();
    return;
  }
  std::string name = FieldTypeName(DataType());
  if (!IsNull())
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  text = "(" + name + ")";
}
