/*
 * Converts between stored time-stamp parts and TDateTime values. The base class builds its text,
 * variant and date accessors on four virtual hooks, readValue, writeValue, defaultText and parse,
 * and the date and time fields replace just those. Stored data that cannot be read as a date
 * counts as null, while a bad value being written raises an error.
 */
#include "platform/db/DateTimeFields.h"

#include <cmath>

#include "platform/db/DBErrors.h"
#include "platform/db/DataSet.h"

namespace {

constexpr double kMaxMilliseconds = 3.2e14;  // beyond year 9999

}  // namespace

// invalidValue must not return, since nothing follows it in the handler.
TTimeStamp TDateTimeField::stampOf(TDateTime value) const {
  try {
    return DateTimeToTimeStamp(value);
  } catch (const EConvertError&) {
    invalidValue(FloatToStr(value));
  }
}

// ---- TDateTimeField -----------------------------------------------------------------------------

void TDateTimeField::DeclarePublished(TPublished<TDateTimeField>& p) {
  p.Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}

TDateTimeField::TDateTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* owner, TFieldType type) : TField(owner, type, 0) {}

void TDateTimeField::SetDisplayFormat(const std::string& format) {
  displayFormat_ = format;
  propertyChanged(false);
}

bool TDateTimeField::readValue(TDateTime& value) const {
  double milliseconds = 0;
  if (!GetData(&milliseconds)) return false;
  // The range test comes before the casts: converting NaN or an oversized double to an integer is
  // undefined, and within the limit the day number stays below four million, well inside 32 bits.
  if (!std::isfinite(milliseconds) || milliseconds < 0 || milliseconds > kMaxMilliseconds) return false;
  auto whole = static_cast<int64_t>(milliseconds);
  // For example, 90,000,000 gives day 1 and 3,600,000 ms, which is 01:00 on 1 January of year 1.
  // Any fraction of a millisecond was cut off above.
  TTimeStamp stamp{static_cast<int32_t>(whole % MSecsPerDay), static_cast<int32_t>(whole / MSecsPerDay)};
  try {
    value = TimeStampToDateTime(stamp);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

void TDateTimeField::writeValue(TDateTime value) {
  TTimeStamp stamp = stampOf(value);
  // The day is widened to double before multiplying, as the product far exceeds 32 bits. Day 1 at
  // 3,600,000 ms gives 90,000,000 again.
  double milliseconds = static_cast<double>(stamp.Date) * MSecsPerDay + stamp.Time;
  SetData(&milliseconds);
}

std::string TDateTimeField::defaultText(TDateTime value) const { return DateTimeToStr(value); }

std::optional<TDateTime> TDateTimeField::parse(const std::string& text) const { return TryStrToDateTime(text); }

TDateTime TDateTimeField::AsDateTime() const {
  TDateTime value = 0;
  // Null gives 0, which is also a real date, so callers that must tell them apart use AsVariant or
  // IsNull.
  return readValue(value) ? value : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime value) { writeValue(value); }

std::string TDateTimeField::AsString() const {
  std::string text;
  // Passing false leaves DisplayFormat out, so the text keeps the default form rather than a
  // display-only one.
  GetText(text, false);
  return text;
}

void TDateTimeField::GetText(std::string& text, bool displayText) const {
  TDateTime value = 0;
  if (!readValue(value)) {
    text.clear();
  } else if (displayText && !displayFormat_.empty()) {
    text = FormatDateTime(displayFormat_, value);
  } else {
    text = defaultText(value);
  }
}

void TDateTimeField::SetAsString(const std::string& value) {
  // Empty text means null. Text that cannot be parsed raises before writeValue, so the old value
  // stays.
  if (value.empty()) {
    Clear();
    return;
  }
  auto parsed = parse(value);
  if (!parsed) invalidValue(value);
  writeValue(*parsed);
}

Variant TDateTimeField::AsVariant() const {
  TDateTime value = 0;
  return readValue(value) ? Variant::FromDate(value) : Variant::Null();
}

void TDateTimeField::SetAsVariant(const Variant& value) {
  if (setNullVariant(value)) return;
  // Strings go through parse, and so follow the rules of each field class; other types are
  // converted by the variant itself.
  if (value.Type() == VarType::String) {
    SetAsString(value.AsString());
  } else {
    SetAsDateTime(value.AsDate());
  }
}

// ---- TDateField ---------------------------------------------------------------------------------

TDateField::TDateField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftDate) {}

bool TDateField::readValue(TDateTime& value) const {
  int32_t day = 0;
  if (!GetData(&day)) return false;
  try {
    value = TimeStampToDateTime({0, day});
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

void TDateField::writeValue(TDateTime value) {
  // Only the day is stored; a time of day in the value is dropped and reads back as midnight.
  int32_t day = stampOf(value).Date;
  SetData(&day);
}

std::string TDateField::defaultText(TDateTime value) const { return DateToStr(value); }

std::optional<TDateTime> TDateField::parse(const std::string& text) const { return TryStrToDate(text); }

// ---- TTimeField ---------------------------------------------------------------------------------

TTimeField::TTimeField(TComponent* owner) : TDateTimeField(owner, TFieldType::ftTime) {}

bool TTimeField::readValue(TDateTime& value) const {
  int32_t milliseconds = 0;
  if (!GetData(&milliseconds)) return false;
  try {
    // DateDelta is the day number of TDateTime's day zero, so the result is a bare fraction of a
    // day: 21,600,000 ms gives 0.25, or 06:00.
    value = TimeStampToDateTime({milliseconds, DateDelta});
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

void TTimeField::writeValue(TDateTime value) {
  // The date part is dropped, so values differing only in their day store the same time.
  int32_t milliseconds = stampOf(value).Time;
  SetData(&milliseconds);
}

std::string TTimeField::defaultText(TDateTime value) const { return TimeToStr(value); }

std::optional<TDateTime> TTimeField::parse(const std::string& text) const { return TryStrToTime(text); }
