#pragma once
// The fields of dates and times. Values are TDateTime (OLE dates); the binary forms are the
// time-stamp parts of DataTypes.h: a day number for dates, milliseconds since midnight for
// times, milliseconds since the start of day 1 for date-times. Texts are shown in DisplayFormat
// (FormatDateTime letters) when one is set, else in the format settings' short forms, and read
// in the format settings.

#include <optional>
#include <string>

#include "platform/db/Field.h"

class TDateTimeField : public TField {
  ZEDA_CLASS(TDateTimeField, TField)

public:
  explicit TDateTimeField(TComponent* owner);
  int DataSize() const override { return 8; }

  const std::string& DisplayFormat() const { return displayFormat_; }
  void SetDisplayFormat(const std::string& format);

  std::string AsString() const override;
  void SetAsString(const std::string& value) override;
  TDateTime AsDateTime() const override;
  void SetAsDateTime(TDateTime value) override;
  double AsFloat() const override { return AsDateTime(); }
  void SetAsFloat(double value) override { SetAsDateTime(value); }
  Variant AsVariant() const override;
  void SetAsVariant(const Variant& value) override;

protected:
  TDateTimeField(TComponent* owner, TFieldType type);
  void GetText(std::string& text, bool displayText) const override;
  int DefaultWidth() const override { return 18; }
  // The value as a date-time, or nothing when null.
  virtual bool readValue(TDateTime& value) const;
  virtual void writeValue(TDateTime value);
  virtual std::string defaultText(TDateTime value) const;
  virtual std::optional<TDateTime> parse(const std::string& text) const;
  // The time stamp of a value; a value that names no real date raises.
  TTimeStamp stampOf(TDateTime value) const;

private:
  static void DeclarePublished(TPublished<TDateTimeField>& p);
  std::string displayFormat_;
};

class TDateField : public TDateTimeField {
  ZEDA_CLASS(TDateField, TDateTimeField)

public:
  explicit TDateField(TComponent* owner);
  int DataSize() const override { return 4; }

protected:
  int DefaultWidth() const override { return 10; }
  bool readValue(TDateTime& value) const override;
  void writeValue(TDateTime value) override;
  std::string defaultText(TDateTime value) const override;
  std::optional<TDateTime> parse(const std::string& text) const override;
};

class TTimeField : public TDateTimeField {
  ZEDA_CLASS(TTimeField, TDateTimeField)

public:
  explicit TTimeField(TComponent* owner);
  int DataSize() const override { return 4; }

protected:
  int DefaultWidth() const override { return 10; }
  bool readValue(TDateTime& value) const override;
  void writeValue(TDateTime value) override;
  std::string defaultText(TDateTime value) const override;
  std::optional<TDateTime> parse(const std::string& text) const override;
};
