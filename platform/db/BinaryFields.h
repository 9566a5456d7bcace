#pragma once
// The fields of bytes: fixed and variable byte strings, kept in the record like other values,
// and BLOB fields (binary, memo, graphic), whose values are read and written through the
// dataset's BLOB stream (TDataSet::CreateBlobStream) and may be of any length.

#include <string>

#include "platform/db/Field.h"
#include "platform/rtl/Streams.h"

// Size bytes; shorter values are padded with zeros, longer ones cut.
class TBytesField : public TField {
  ZEDA_CLASS(TBytesField, TField)

public:
  explicit TBytesField(TComponent* owner);
  int DataSize() const override { return Size(); }
  void SetSize(int size) override { setSizeChecked(size); }

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  Variant AsVariant() const override;  // an array of bytes
  void SetAsVariant(const Variant& value) override;

protected:
  TBytesField(TComponent* owner, TFieldType type);
  virtual std::string readBytes() const;
  virtual void writeBytes(const std::string& bytes);
  int DefaultWidth() const override { return Size() * 2; }

private:
  static void DeclarePublished(TPublished<TBytesField>& p);
};

// Up to Size bytes, after a 16-bit length.
class TVarBytesField : public TBytesField {
  ZEDA_CLASS(TVarBytesField, TBytesField)

public:
  explicit TVarBytesField(TComponent* owner);
  int DataSize() const override { return Size() + 2; }

protected:
  std::string readBytes() const override;
  void writeBytes(const std::string& bytes) override;
};

class TBlobField : public TField {
  ZEDA_CLASS(TBlobField, TField)

public:
  explicit TBlobField(TComponent* owner);
  bool IsBlob() const override { return true; }
  TFieldType BlobType() const { return DataType(); }

  // True from a Clear until the dataset's state changes: the value is known to be empty, whatever
  // the dataset's source still holds.
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  // The whole value through the dataset's BLOB stream.
  void SaveToStream(TStream& target) const;
  // Replaces the value by the whole of `source`, from its start.
  void LoadFromStream(TStream& source);
  void SaveToFile(const std::string& path) const;
  void LoadFromFile(const std::string& path);
  int64_t BlobSize() const;

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  // Null when empty; text for memos, an array of bytes for the others.
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;
  void Clear() override;

protected:
  TBlobField(TComponent* owner, TFieldType type);
  // "(Blob)" when null and "(BLOB)" otherwise (Memo and Graphic likewise); a memo's edit text is
  // its value.
  void GetText(std::string& text, bool displayText) const override;

private:
  friend class TDataSet;
  static void DeclarePublished(TPublished<TBlobField>& p);
  bool modified_ = false;
};

class TMemoField : public TBlobField {
  ZEDA_CLASS(TMemoField, TBlobField)

public:
  explicit TMemoField(TComponent* owner);
};

class TGraphicField : public TBlobField {
  ZEDA_CLASS(TGraphicField, TBlobField)

public:
  explicit TGraphicField(TComponent* owner);
};
