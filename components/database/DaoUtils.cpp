/*
 * Converts between DAO's values and the dataset framework's, and cleans date texts typed by users.
 * Type codes, sizes and type names are plain lookups with a fallback for unlisted values, and time
 * stamps are parsed strictly, giving Null on bad input. The date clean-up depends on the two
 * global separators, which a static object fills at program start and empties at exit. The
 * clean-up therefore gives full results only between those two moments, or after a further call of
 * ReadDateTimeSettings.
 */
#include "components/database/DaoUtils.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/os/Profile.h"
#include "platform/os/Registry.h"

namespace daoutils {

// Defined above separatorLifetime on purpose: objects of one source file are constructed in order
// and destroyed in reverse, so both strings exist whenever that object fills or clears them.
std::string SystemDateSeparator;
std::string SystemTimeSeparator;

namespace {

using enum TFieldType;

const std::map<int32_t, TFieldType>& fieldTypes() {
  // Several DAO codes share one framework type, so the mapping cannot be reversed: Byte and
  // Integer both give ftSmallint, for example.
  static const std::map<int32_t, TFieldType> table = {
      {daotype::Boolean, ftBoolean},    {daotype::Byte, ftSmallint},    {daotype::Integer, ftSmallint},
      {daotype::Long, ftInteger},       {daotype::BigInt, ftInteger},   {daotype::Currency, ftCurrency},
      {daotype::Single, ftFloat},       {daotype::Double, ftFloat},     {daotype::Numeric, ftFloat},
      {daotype::Decimal, ftFloat},      {daotype::Float, ftFloat},      {daotype::Date, ftDate},
      {daotype::Binary, ftBlob},        {daotype::LongBinary, ftBlob},  {daotype::VarBinary, ftBlob},
      {daotype::Text, ftString},        {daotype::Char, ftString},      {daotype::Memo, ftMemo},
      {daotype::GUID, ftBytes},         {daotype::Time, ftTime},        {daotype::TimeStamp, ftDateTime},
      {daotype::AutoIncLong, ftAutoInc},
  };
  return table;
}

constexpr int32_t kSizedTypes[] = {daotype::Binary, daotype::Text,      daotype::LongBinary, daotype::Memo,
                                   daotype::GUID,   daotype::VarBinary, daotype::Char};

const std::map<TFieldType, std::string>& typeNames() {
  // ftBytes has no entry, so a GUID field, which maps to ftBytes, is named "ftUnknown".
  static const std::map<TFieldType, std::string> table = {
      {ftString, "ftString"},     {ftSmallint, "ftSmallInt"}, {ftInteger, "ftInteger"}, {ftWord, "ftWord"},
      {ftBoolean, "ftBoolean"},   {ftFloat, "ftFloat"},       {ftCurrency, "ftCurrency"}, {ftBCD, "ftBCD"},
      {ftDate, "ftDate"},         {ftTime, "ftTime"},         {ftDateTime, "ftDateTime"}, {ftAutoInc, "ftAutoInc"},
      {ftBlob, "ftBlob"},         {ftMemo, "ftMemo"},
  };
  return table;
}

// A whole text that is a decimal integer with an optional sign.
bool parseInteger(std::string_view text, int32_t& value) {
  // from_chars accepts a leading minus but not a plus, so the plus is taken off first.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Both tests are needed: the error code catches overflow and texts without digits, the end
  // pointer catches trailing characters, as in "12x".
  return error == std::errc() && end == text.data() + text.size();
}

// The bytes that survive as themselves; every other byte becomes a blank.
std::string permittedBytes() { return "1234567890/" + SystemDateSeparator + SystemTimeSeparator; }

void collapseBlanks(std::string& text) {
  // Two neighbours count as equal only when both are blanks, so a run of blanks shrinks to its
  // first one and repeated digits stay.
  auto last = std::unique(text.begin(), text.end(), [](char a, char b) { return a == ' ' && b == ' '; });
  text.erase(last, text.end());
}

void trimBlanksAndControls(std::string& text) {
  // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, and
  // would be trimmed as controls.
  auto isTrimmed = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  auto first = std::find_if_not(text.begin(), text.end(), isTrimmed);
  // The backward search stops at first, so a text of blanks alone gives an empty string.
  auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isTrimmed).base();
  text = std::string(first, last);
}

// The blank that separates the date from the time: the nearest one at or before the first time
// separator; npos when there is none.
size_t dateTimeBlank(const std::string& text) {
  // find reports an empty string as found at position 0, which would pass for a real separator.
  if (SystemTimeSeparator.empty()) return std::string::npos;
  size_t separator = text.find(SystemTimeSeparator);
  if (separator == std::string::npos) return std::string::npos;
  // In "12.05.1999 10:20" with ":" the separator is at 13, and the search back from there finds
  // the blank at 10.
  return text.rfind(' ', separator);
}

std::string readRegistrySeparator(const TRegistry& registry, const char* name) {
  try {
    return registry.ReadString(name);
  } catch (const ERegistryException&) {
    return {};  // a value of another type counts as missing
  }
}

// The unit's start-up and shut-down: the separators live as long as the program.
struct SeparatorLifetime {
  SeparatorLifetime() { ReadDateTimeSettings(); }
  ~SeparatorLifetime() {
    SystemDateSeparator.clear();
    SystemTimeSeparator.clear();
  }
};
const SeparatorLifetime separatorLifetime;

}  // namespace

TFieldType DaoTypeToFieldType(int32_t daoType) {
  auto it = fieldTypes().find(daoType);
  return it == fieldTypes().end() ? ftUnknown : it->second;
}

int32_t DaoFieldSize(int32_t daoType, int32_t daoSize) {
  return std::ranges::find(kSizedTypes, daoType) != std::end(kSizedTypes) ? daoSize : 0;
}

std::string FieldTypeName(TFieldType type) {
  auto it = typeNames().find(type);
  return it == typeNames().end() ? "ftUnknown" : it->second;
}

Variant TimeStampTextToDate(const std::string& text) {
  // Splits at the first blank: "730120 3600000" is day 730120 and 3600000 ms, that is 1 January
  // 2000, 01:00. A second blank stays in the time part, which then fails to parse.
  size_t blank = text.find(' ');
  if (blank == std::string::npos) return Variant::Null();
  TTimeStamp stamp;
  std::string_view whole(text);
  if (!parseInteger(whole.substr(0, blank), stamp.Date) || !parseInteger(whole.substr(blank + 1), stamp.Time))
    return Variant::Null();
  try {
    return Variant::FromDate(TimeStampToDateTime(stamp));
  } catch (const EConvertError&) {
    return Variant::Null();
  }
}

std::string CleanDateTimeText(const std::string& text) {
  if (text.empty()) return text;
  std::string result = text;
  // Has to run before the replacement below: with "." as a separator, only the 0xE3 would be
  // blanked and the dot would stay behind as a stray separator.
  if (size_t year = result.find("\xE3\x2E"); year != std::string::npos) result.erase(year, 2);
  const std::string permitted = permittedBytes();
  std::ranges::replace_if(result, [&](char c) { return permitted.find(c) == std::string::npos; }, ' ');
  collapseBlanks(result);
  trimBlanksAndControls(result);
  // Taken after collapsing and trimming, because the index must fit the text the loop walks. "12.
  // 05. 1999 10:20" has blanks at 3, 7 and 12; the colon is at 15, so 12 is kept. With npos no
  // index matches and all blanks go.
  const size_t kept = dateTimeBlank(result);
  std::string cleaned;
  for (size_t i = 0; i < result.size(); ++i)
    if (result[i] != ' ' || i == kept) cleaned += result[i];
  return cleaned;
}

void ReadDateTimeSettings() {
  // Cleared first, so that a key that cannot be opened leaves both empty and leads on to the
  // profile.
  SystemDateSeparator.clear();
  SystemTimeSeparator.clear();
  TRegistry registry(HKEY_CURRENT_USER);
  if (registry.OpenKeyReadOnly("Control Panel\\International")) {
    SystemDateSeparator = readRegistrySeparator(registry, "sDate");
    SystemTimeSeparator = readRegistrySeparator(registry, "sTime");
  }
  // The separators are taken as a pair from one source: if the registry has only sDate, that value
  // is replaced too.
  if (!SystemDateSeparator.empty() && !SystemTimeSeparator.empty()) return;
  SystemDateSeparator = os::GetProfileString("intl", "sDate", ".", 1000);
  SystemTimeSeparator = os::GetProfileString("intl", "sTime", ":", 1000);
}

}  // namespace daoutils
