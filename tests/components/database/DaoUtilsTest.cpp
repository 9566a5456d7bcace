// Field types, sizes and names of DAO fields; time-stamp texts; typed date and time texts and the
// regional separators they depend on.

#include <gtest/gtest.h>

#include "DatabaseTestEnvironment.h"
#include "components/database/DaoUtils.h"
#include "platform/os/Profile.h"
#include "platform/os/Registry.h"

namespace {

using namespace daoutils;
using enum TFieldType;

// Codes 0, -1, 13, 14 and 24 come back as ftUnknown instead of raising. Several codes share one
// type, so the mapping cannot be reversed: 6, 7, 19, 20 and 21 are all ftFloat.
TEST(DaoUtils, FieldTypesOfEveryDaoCode) {
  const std::pair<int32_t, TFieldType> cases[] = {
      {1, ftBoolean}, {2, ftSmallint}, {3, ftSmallint}, {4, ftInteger},  {5, ftCurrency}, {6, ftFloat},
      {7, ftFloat},   {8, ftDate},     {9, ftBlob},     {10, ftString},  {11, ftBlob},    {12, ftMemo},
      {13, ftUnknown}, {14, ftUnknown}, {15, ftBytes},  {16, ftInteger}, {17, ftBlob},    {18, ftString},
      {19, ftFloat},  {20, ftFloat},   {21, ftFloat},   {22, ftTime},    {23, ftDateTime}, {24, ftUnknown},
      {0, ftUnknown}, {-1, ftUnknown}, {40000, ftAutoInc}};
  for (const auto& [code, type] : cases) EXPECT_EQ(DaoTypeToFieldType(code), type) << code;
}

// DaoFieldSize either hands back the size it was given or answers 0. With 50 passed in, code 10
// gives 50 and code 4 gives 0.
TEST(DaoUtils, OnlyTextsBinariesMemosAndGuidsKeepTheirSize) {
  for (int32_t code = 0; code <= 24; ++code) {
    // Code 16 lies between two sized codes but maps to ftInteger, so a range check such as 15 to
    // 18 would be wrong here.
    const bool sized = code == 9 || code == 10 || code == 11 || code == 12 || code == 15 || code == 17 || code == 18;
    EXPECT_EQ(DaoFieldSize(code, 50), sized ? 50 : 0) << code;
  }
  EXPECT_EQ(DaoFieldSize(40000, 4), 0);
}

// Not every type has a name of its own: ftBytes, which DaoTypeToFieldType returns for code 15, is
// named "ftUnknown". The name of ftSmallint is spelled with a capital I, and the comparison is
// case-sensitive.
TEST(DaoUtils, FieldTypeNames) {
  const std::pair<TFieldType, const char*> cases[] = {
      {ftString, "ftString"},     {ftSmallint, "ftSmallInt"}, {ftInteger, "ftInteger"},   {ftWord, "ftWord"},
      {ftBoolean, "ftBoolean"},   {ftFloat, "ftFloat"},       {ftCurrency, "ftCurrency"}, {ftBCD, "ftBCD"},
      {ftDate, "ftDate"},         {ftTime, "ftTime"},         {ftDateTime, "ftDateTime"}, {ftAutoInc, "ftAutoInc"},
      {ftBlob, "ftBlob"},         {ftMemo, "ftMemo"},         {ftUnknown, "ftUnknown"},   {ftBytes, "ftUnknown"},
      {ftVarBytes, "ftUnknown"},  {ftGraphic, "ftUnknown"}};
  for (const auto& [type, name] : cases) EXPECT_EQ(daoutils::FieldTypeName(type), name);
}

// The text is a day count, a blank and the milliseconds since midnight. Day 730120 is 1 January
// 2000.
TEST(DaoUtils, TimeStampTexts) {
  Variant midnight = TimeStampTextToDate("730120 0");
  ASSERT_EQ(midnight.Type(), VarType::Date);
  EXPECT_EQ(midnight.AsDate(), EncodeDate(2000, 1, 1));
  // 12 h is 43200000 ms, 34 min is 2040000 and 56.789 s is 56789, which add up to 45296789.
  EXPECT_EQ(TimeStampTextToDate("730120 45296789").AsDate(), EncodeDate(2000, 1, 1) + EncodeTime(12, 34, 56, 789));
  // Bad input yields Null, not an exception. Both numbers must be present and whole, the day must
  // be above 0, and 86400000 is refused because it is already the next midnight.
  for (const char* bad : {"730120", "abc 0", "730120 x", "730120 ", " 0", "", "0 0", "730120 86400000", "730120 -1",
                          "730120 1.5"})
    EXPECT_TRUE(TimeStampTextToDate(bad).IsNull()) << '"' << bad << '"';
}

// The separators are globals, so the fixture saves them before setting known ones and puts them
// back afterwards; otherwise the outcome of later tests would depend on the order they run in.
class CleanDateTimeTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    saved_ = {SystemDateSeparator, SystemTimeSeparator};
    UseSeparators(".", ":");
  }
  void TearDown() override { UseSeparators(saved_.first, saved_.second); }
  static void UseSeparators(std::string date, std::string time) {
    SystemDateSeparator.swap(date);
    SystemTimeSeparator.swap(time);
  }
  std::pair<std::string, std::string> saved_;
};

// In these cases one blank at most survives, the last one ahead of the time separator. Hence "12
// May 1999", without a colon, closes up to "121999", while "10 : 20" keeps the blank before its
// colon and loses the one after it. The slash stays although the date separator is a full stop.
TEST_F(CleanDateTimeTextTest, KeepsOneBlankBetweenDateAndTime) {
  const std::pair<std::string, std::string> cases[] = {
      {"12.05.1999 10:20:30", "12.05.1999 10:20:30"},
      {"12. 05. 1999  10:20", "12.05.1999 10:20"},
      {"12 May 1999", "121999"},
      {"12.05.1999 \xE3\x2E", "12.05.1999"},
      {"10 : 20", "10 :20"},
      {"", ""},
      {"  \t12/05/1999\r\n", "12/05/1999"},
      // Only the first pair goes; of a second one the full stop stays, being the date separator.
      {"1999\xE3\x2E 10:20 \xE3\x2E", "1999 10:20."},
      {"a:b", ":"},
  };
  for (const auto& [typed, cleaned] : cases) EXPECT_EQ(CleanDateTimeText(typed), cleaned) << '"' << typed << '"';
}

TEST_F(CleanDateTimeTextTest, OtherSeparatorsArePermitted) {
  UseSeparators("-", "h");
  EXPECT_EQ(CleanDateTimeText("1999-05-12 10h20"), "1999-05-12 10h20");
  // Neither the full stop nor the colon is a separator now, so both go, and without an "h" in the
  // text the blank goes too.
  EXPECT_EQ(CleanDateTimeText("12.05.1999 10:20"), "120519991020");
  UseSeparators("-", "");
  EXPECT_EQ(CleanDateTimeText("1999-05-12 10 20"), "1999-05-121020");
}

class DateTimeSettingsTest : public DatabaseTest {
protected:
  void TearDown() override {
    // This must come before the base class deletes the folder, because the settings are read from
    // the files in it.
    ReadDateTimeSettings();
    DatabaseTest::TearDown();
  }
  static void International(const char* name, const std::string& value) {
    os::WriteRegistryValue(os::RegistryFile::User, HKEY_CURRENT_USER, "Control Panel\\International", name, value);
  }
};

TEST_F(DateTimeSettingsTest, RegistryFirstThenProfileThenDefaults) {
  WriteText(Path("win.ini"), "[intl]\nsDate=-\nsTime=h\n");
  International("sDate", "/");
  International("sTime", ".");
  ReadDateTimeSettings();
  EXPECT_EQ(SystemDateSeparator, "/");
  EXPECT_EQ(SystemTimeSeparator, ".");

  // One value missing: both come from the profile.
  WriteText(Path("user.reg"), "[HKEY_CURRENT_USER\\Control Panel\\International]\n\"sDate\"=\"/\"\n");
  // WriteText replaced the whole file, so the sTime written earlier is gone. The remaining "/" is
  // not combined with the profile's "h"; the two separators are taken from one source.
  ReadDateTimeSettings();
  EXPECT_EQ(SystemDateSeparator, "-");
  EXPECT_EQ(SystemTimeSeparator, "h");

  // A profile whose [intl] section lacks them: the defaults.
  WriteText(Path("win.ini"), "[intl]\nsShortDate=dd/MM/yyyy\n");
  // The registry still holds sDate alone and is still passed over, which is why the date separator
  // is "." and not "/".
  ReadDateTimeSettings();
  EXPECT_EQ(SystemDateSeparator, ".");
  EXPECT_EQ(SystemTimeSeparator, ":");
}

}  // namespace
