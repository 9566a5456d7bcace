/*
 * Checks dates held as a double: whole days counted from 30 December 1899, plus the time as a
 * fraction of a day. The tests encode calendar parts into such values, convert them to and from
 * stamps of day number and milliseconds, and turn them into text and back. Text conversion takes
 * its separators and field order from a settings object passed in, so no global state is involved.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

TEST(TimeStamp, KnownStampsRoundTrip) {
  struct Case {
    int year, month, day, hour, minute, second, msec;
    // The stamp's date counts 1 January of year 1 as day 1, and its time is milliseconds since
    // midnight, so noon is 43200000.
    int32_t stampDate, stampTime;
  };
  const Case cases[] = {
      {2000, 1, 1, 0, 0, 0, 0, 730120, 0},
      {1999, 12, 31, 12, 0, 0, 0, 730119, 43200000},
      {1899, 12, 30, 0, 0, 0, 0, 693594, 0},
      {1, 1, 1, 0, 0, 0, 0, 1, 0},
      {9999, 12, 31, 23, 59, 59, 999, 3652059, 86399999},
      {1899, 12, 29, 6, 0, 0, 0, 693593, 21600000},  // before the OLE epoch: -1.25
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stampDate);
    TDateTime date = EncodeDate(c.year, c.month, c.day);
    TDateTime time = EncodeTime(c.hour, c.minute, c.second, c.msec);
    // The fraction moves away from zero on both sides of the epoch. 29 December 1899 is -1 and
    // 06:00 is 0.25, giving -1.25; adding instead would give -0.75, which means 18:00 on the 30th.
    TDateTime value = date >= 0 ? date + time : date - time;
    TTimeStamp stamp = DateTimeToTimeStamp(value);
    EXPECT_EQ(stamp.Date, c.stampDate);
    EXPECT_EQ(stamp.Time, c.stampTime);
    EXPECT_DOUBLE_EQ(TimeStampToDateTime(stamp), value);
  }
  // The initializer gives the time first and the date second.
  EXPECT_DOUBLE_EQ(TimeStampToDateTime({21600000, 693593}), -1.25);
}

TEST(TimeStamp, TimeOnlyValuesCarryTheEpochDay) {
  TTimeStamp stamp = DateTimeToTimeStamp(EncodeTime(10, 20, 30, 0));
  // A pure time has 0 whole days, which is the epoch day, 693594.
  EXPECT_EQ(stamp.Date, 693594);
  EXPECT_EQ(stamp.Time, (10 * 3600 + 20 * 60 + 30) * 1000);
}

TEST(TimeStamp, InvalidStampsAreRefused) {
  EXPECT_THROW(TimeStampToDateTime({-1, 730120}), EConvertError);
  // The time must stay below MSecsPerDay, as a full day's milliseconds belong to the next date;
  // dates start at 1.
  EXPECT_THROW(TimeStampToDateTime({MSecsPerDay, 730120}), EConvertError);
  EXPECT_THROW(TimeStampToDateTime({0, 0}), EConvertError);
  EXPECT_THROW(DateTimeToTimeStamp(1e300), EConvertError);
}

TEST(EncodeDecode, RejectsImpossibleDatesAndTimes) {
  EXPECT_FALSE(TryEncodeDate(1999, 2, 29));
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29));
  // Century years are leap years only when divisible by 400, so 1900 fails where 2000 passes.
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0));
  EXPECT_THROW(EncodeDate(2001, 13, 1), EConvertError);
  // Three quarters of a day must not disturb the date parts; as a time it is 0.75 * 24 = 18 hours.
  DateParts d = DecodeDate(EncodeDate(2024, 2, 29) + 0.75);
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(DecodeTime(0.75).hour, 18);
  EXPECT_EQ(DayOfWeek(EncodeDate(2000, 1, 1)), 7);  // a Saturday
}

TEST(FormatDateTime, LettersLiteralsAndSeparators) {
  TFormatSettings s;
  s.DateSeparator = '.';
  s.TimeSeparator = ':';
  TDateTime v = EncodeDate(1999, 5, 7) + EncodeTime(14, 3, 9, 45);
  struct Case {
    const char* format;
    const char* expected;
  };
  // Unquoted / and : are placeholders for the configured separators, while quoted text is copied
  // as it stands. A doubled quote is not an escape: 'o''clock' is two adjacent literals and gives
  // oclock.
  const Case cases[] = {
      {"\"mm\"/\"dd\"/\"yyyy hh\":\"nn\":\"ss\"", "mm.dd.yyyy hh:nn:ss"},  // quoted letters stay
      {"mm\"/\"dd\"/\"yyyy hh\":\"nn\":\"ss", "05/07/1999 14:03:09"},      // quoted separators stay
      {"mm/dd/yyyy hh:nn:ss", "05.07.1999 14:03:09"},
      {"d/m/yy", "7.5.99"},
      {"hh:mm", "14:03"},  // m after an hour is minutes
      {"h:nn am/pm", "2:03 pm"},
      {"h:nn AMPM", "2:03 PM"},
      {"ddd, mmmm d", "Fri, May 7"},
      {"'at' hh 'o''clock'", "at 14 oclock"},
      {"zzz", "045"},
      {"yyyy", "1999"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, v, s), c.expected) << c.format;
}

TEST(FormatDateTime, DateTimeToStrOmitsAMidnightTime) {
  TFormatSettings s;
  s.ShortDateFormat = "dd.mm.yyyy";
  s.DateSeparator = '.';
  s.LongTimeFormat = "hh:nn:ss";
  EXPECT_EQ(DateTimeToStr(EncodeDate(2000, 1, 1), s), "01.01.2000");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2000, 1, 1) + 0.5, s), "01.01.2000 12:00:00");
}

TEST(StrToDateTime, FollowsTheFormatSettings) {
  TFormatSettings us;  // m/d/yyyy
  TFormatSettings de;
  de.ShortDateFormat = "dd.mm.yyyy";
  de.DateSeparator = '.';
  EXPECT_DOUBLE_EQ(StrToDate("12/31/1999", us), EncodeDate(1999, 12, 31));
  EXPECT_DOUBLE_EQ(StrToDate("31.12.1999", de), EncodeDate(1999, 12, 31));
  EXPECT_DOUBLE_EQ(StrToDateTime("31.12.1999 10:20:30", de), EncodeDate(1999, 12, 31) + EncodeTime(10, 20, 30, 0));
  EXPECT_DOUBLE_EQ(StrToTime("2:30 PM", us), EncodeTime(14, 30, 0, 0));
  // The digits after the seconds are a decimal fraction, so .5 is 500 milliseconds and not 5.
  EXPECT_DOUBLE_EQ(StrToTime("10:20:30.5", us), EncodeTime(10, 20, 30, 500));
  // These cover a wrong separator, ranges of month, day, hour and minute, an empty field, and a
  // number too long for an int.
  for (const char* bad : {"", "31.12.1999", "13/1/2000", "2/30/2000", "1/1/2000 25:00", "abc", "1//2000",
                          "99999999999/1/1", "12:60"})
    EXPECT_FALSE(TryStrToDateTime(bad, us)) << bad;
  EXPECT_THROW(StrToDate("x", us), EConvertError);
}

}  // namespace
