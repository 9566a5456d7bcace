#pragma once
// The fields of plain values: strings, integers, Booleans and real numbers. Their binary forms
// are listed in DataTypes.h. Writing a text converts it in the current format settings; a text
// that does not convert, or a number outside the type's range, raises EDatabaseError naming the
// field and changes nothing. The empty text clears the value.

#include <string>

#include "platform/db/Field.h"

// Size counts characters; the binary form holds Size characters of UTF-8 and a zero byte. A text
// is handed to the dataset whole, zero-terminated, even when it is longer than Size characters:
// whether the field holds it is for the dataset (or the database behind it) to decide, so that a
// text is never cut on its way. A text with a zero byte in it is no value of a string field.
class TStringField : public TField {
  ZEDA_CLASS(TStringField, TField)

public:
  static constexpr int kMaxCharacterBytes = 4;  // the longest UTF-8 sequence
  explicit TStringField(TComponent* owner);
  int DataSize() const override { return kMaxCharacterBytes * Size() + 1; }

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;

protected:
  int DefaultWidth() const override { return Size(); }

private:
  static void DeclarePublished(TPublished<TStringField>& p);
};

// Integers of 32 bits; the subclasses narrow the range.
class TIntegerField : public TField {
  ZEDA_CLASS(TIntegerField, TField)

public:
  explicit TIntegerField(TComponent* owner);
  int DataSize() const override { return 4; }

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override;
  double AsFloat() const override;
  void SetAsFloat(double value) override;  // rounded half to even
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;

  int64_t MinValue() const { return minValue_; }
  int64_t MaxValue() const { return maxValue_; }

protected:
  TIntegerField(TComponent* owner, TFieldType type, int64_t minValue, int64_t maxValue);
  int DefaultWidth() const override { return 11; }

private:
  void setChecked(int64_t value);
  int64_t minValue_;
  int64_t maxValue_;
};

class TSmallintField : public TIntegerField {
  ZEDA_CLASS(TSmallintField, TIntegerField)

public:
  explicit TSmallintField(TComponent* owner);

protected:
  int DefaultWidth() const override { return 6; }
};

class TWordField : public TIntegerField {
  ZEDA_CLASS(TWordField, TIntegerField)

public:
  explicit TWordField(TComponent* owner);

protected:
  int DefaultWidth() const override { return 5; }
};

// Numbered by the dataset's source; controls do not edit it.
class TAutoIncField : public TIntegerField {
  ZEDA_CLASS(TAutoIncField, TIntegerField)

public:
  explicit TAutoIncField(TComponent* owner);
};

// Shown and read as the two texts of DisplayValues ("True;False" unless set); reading a text
// also accepts "True"/"False", "Yes"/"No" and "1"/"0", without regard to case.
class TBooleanField : public TField {
  ZEDA_CLASS(TBooleanField, TField)

public:
  explicit TBooleanField(TComponent* owner);
  int DataSize() const override { return 2; }

  const std::string& DisplayValues() const { return displayValues_; }
  void SetDisplayValues(const std::string& values);

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  bool AsBoolean() const override;
  void SetAsBoolean(bool value) override;
  int32_t AsInteger() const override { return AsBoolean() ? 1 : 0; }
  void SetAsInteger(int32_t value) override { SetAsBoolean(value != 0); }
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;

protected:
  int DefaultWidth() const override { return 5; }

private:
  static void DeclarePublished(TPublished<TBooleanField>& p);
  std::string displayValues_ = "True;False";
  std::string trueText_ = "True";
  std::string falseText_ = "False";
};

class TFloatField : public TField {
  ZEDA_CLASS(TFloatField, TField)

public:
  explicit TFloatField(TComponent* owner);
  int DataSize() const override { return 8; }

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  int32_t AsInteger() const override;
  void SetAsInteger(int32_t value) override { SetAsFloat(value); }
  double AsFloat() const override;
  void SetAsFloat(double value) override;
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;

protected:
  TFloatField(TComponent* owner, TFieldType type);
  int DefaultWidth() const override { return 15; }
};

// Money; its variant is a Currency.
class TCurrencyField : public TFloatField {
  ZEDA_CLASS(TCurrencyField, TFloatField)

public:
  explicit TCurrencyField(TComponent* owner);
  std::string AsString() const override;
  Variant AsVariant() const override;
};

// Fixed-point numbers, held as reals in this framework's binary form.
class TBCDField : public TFloatField {
  ZEDA_CLASS(TBCDField, TFloatField)

public:
  explicit TBCDField(TComponent* owner);
};
